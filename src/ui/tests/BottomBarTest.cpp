// The bottom bar: the collapsible bar's text, arrow and folding clicks; the splitter's caption, cursor and
// drags within their limits.

#include "BarsTestSupport.h"
#include "StringTable.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mlt::test::BitmapPixels;
using mlt::test::kFrameOnScreen;
using mlt::test::Mouse;
using mlt::test::RectInParent;
using mlt::test::SendMouse;
using mlt::test::ShowsBitmapPart;

// The sizes are compared first: the pixel comparison covers only the area of b, so without them a
// larger image that begins with b would pass as equal.
bool SameImages(const CWindowImage& a, const CWindowImage& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height()
        && ShowsBitmapPart(a, 0, 0, b, 0, 0, b.Width(), b.Height());
}

class BottomBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_frame.Create(kFrameOnScreen));
    }

    // The collapsible bar (fixed) folded at the frame's bottom, or the splitter 24 pixels high at y.
    void CreateCollapsible()
    {
        ASSERT_TRUE(m_bar.Create(&m_frame, RGB(1, 2, 3), TRUE));
        m_bar.MoveWindow(0, kFrameOnScreen.Height() - CBottomBar::kBarHeight, 400, CBottomBar::kBarHeight);
        // Requests sent while the bar was created and moved must not count, so each test starts
        // from zero.
        m_frame.layoutRequests = 0;
    }
    void CreateSplitter(int y)
    {
        ASSERT_TRUE(m_bar.Create(&m_frame, RGB(1, 2, 3), FALSE));
        m_bar.MoveWindow(0, y, 300, 24);
        m_frame.layoutRequests = 0;
    }

    // The number of selected pictures is a plain field of the frame, and changing it tells the bar
    // nothing. The bar is therefore invalidated before each capture, so that it paints from the
    // present values.
    CWindowImage Shown()
    {
        m_bar.Invalidate();
        return CaptureWindow(m_bar.GetSafeHwnd());
    }

    // The frame stands before the bar because the bar is constructed with a reference to it;
    // members are destroyed in reverse order, so the bar also goes first.
    mlt::test::CStandInBarFrame m_frame;
    CBottomBar m_bar{m_frame};
};

TEST_F(BottomBars, ShowsTheTitleUntilTwoPicturesAreSelected)
{
    CreateCollapsible();
    const CString counted = [] {
        CString text;
        text.Format(LoadStringResource(41356), 2);
        return text;
    }();
    // Pins the resource text itself, so that the image comparisons below cannot agree on a wrong
    // or empty string.
    EXPECT_EQ(CString(u"选定 2 张图片 "), counted);

    // Painting the count text as a title gives a reference image: the later capture with two
    // pictures must match it pixel for pixel, whatever font the bar uses.
    m_bar.SetTitle(counted);
    const CWindowImage countShownAsTitle = Shown();
    m_bar.SetTitle(u"我的图片");
    m_frame.selectedPictures = 1;
    const CWindowImage titleWithOne = Shown();
    m_frame.selectedPictures = 0;
    EXPECT_TRUE(SameImages(titleWithOne, Shown())) << "one selected picture shows the title";
    EXPECT_FALSE(SameImages(titleWithOne, countShownAsTitle));

    // The title is still the other text here, so a match with the reference can come only from the
    // count.
    m_frame.selectedPictures = 2;
    EXPECT_TRUE(SameImages(countShownAsTitle, Shown())) << "two show the count, whatever the title";

    bool grey = false;
    // One pixel of the exact colour is enough, since smoothed letter edges have other shades. The
    // search ends at column 300, clear of the arrow at the right end.
    for (int x = 100; x < 300 && !grey; ++x) {
        for (int y = 0; y < CBottomBar::kBarHeight && !grey; ++y)
            grey = countShownAsTitle.GetPixel(x, y) == RGB(118, 118, 118);
    }
    EXPECT_TRUE(grey) << "the text's colour";
}

TEST_F(BottomBars, TheBandAndTheArrowFollowWhetherThePanelIsOpen)
{
    CreateCollapsible();
    const CWindowImage band = BitmapPixels(554);
    ASSERT_FALSE(band.IsEmpty());

    const CWindowImage folded = Shown();
    EXPECT_EQ(59U, m_bar.GetArrowBitmap());
    // The arrow is 23 pixels wide and ends at the bar's right edge, so it covers columns 377 to
    // 399 of 400.
    EXPECT_TRUE(ShowsBitmapPart(folded, 400 - 23, 0, BitmapPixels(59), 0, 0, 23, CBottomBar::kBarHeight));
    for (int y = 0; y < CBottomBar::kBarHeight; ++y) {
        EXPECT_EQ(band.GetPixel(0, y), folded.GetPixel(3, y)) << y;
        // Column 376 is the last one before the arrow; like column 3 it must show the first column
        // of the band bitmap, row by row.
        EXPECT_EQ(band.GetPixel(0, y), folded.GetPixel(376, y)) << y;
    }

    // The frame is 600 high and the folded bar's top is at 579. At 100 the bar no longer touches
    // the bottom, and that alone makes it count as open.
    m_bar.MoveWindow(0, 100, 400, CBottomBar::kBarHeight);
    const CWindowImage open = Shown();
    EXPECT_EQ(58U, m_bar.GetArrowBitmap());
    EXPECT_TRUE(ShowsBitmapPart(open, 400 - 23, 0, BitmapPixels(58), 0, 0, 23, CBottomBar::kBarHeight));
}

TEST_F(BottomBars, EachClickOpensOrFoldsThe80PixelPanel)
{
    CreateCollapsible();
    const int bottom = kFrameOnScreen.Height();
    const CPoint inside(200, 10);
    SendMouse(m_bar.GetSafeHwnd(), Mouse::LeftDown, inside);
    SendMouse(m_bar.GetSafeHwnd(), Mouse::LeftUp, inside);
    // Opening moves the bar up by the panel's 80 pixels, from rows 579 to 600 to rows 499 to 520.
    EXPECT_EQ(CRect(0, bottom - 101, 400, bottom - 80), RectInParent(m_bar));
    EXPECT_EQ(58U, m_bar.GetArrowBitmap());
    EXPECT_EQ(1, m_frame.layoutRequests);
    EXPECT_FALSE(m_bar.IsPressed()) << "the collapsible bar holds no mouse";

    SendMouse(m_bar.GetSafeHwnd(), Mouse::LeftDown, inside);
    SendMouse(m_bar.GetSafeHwnd(), Mouse::LeftUp, inside);
    EXPECT_EQ(CRect(0, bottom - 21, 400, bottom), RectInParent(m_bar));
    EXPECT_EQ(59U, m_bar.GetArrowBitmap());
    EXPECT_EQ(2, m_frame.layoutRequests);

    CPoint onBar(200, 10);
    m_bar.ClientToScreen(&onBar);
    ::SetCursor(nullptr);
    EXPECT_EQ(HTCLIENT, m_bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)));
    // SetCursor returns the cursor it replaces, so this call reads the one the hit test has set.
    // The cursor was cleared before the hit test, so a leftover from elsewhere cannot pass for it.
    const HCURSOR hand = ::SetCursor(nullptr);
    EXPECT_NE(nullptr, hand);
    EXPECT_NE(LoadCursor(nullptr, IDC_SIZENS), hand);
}

TEST_F(BottomBars, ASplitterFollowsTheMouseWithinItsDragLimits)
{
    // A move beyond a limit is ignored, not brought to the limit: from 100 a cursor at -1 leaves
    // the top at 100, while 0 moves it to 0. At the lower end 576 is the last accepted top for a
    // parent 600 high and a bar 24 high.
    struct Step {
        int offsetFromTop; // the cursor's screen y, from the frame's top
        int expectedTop;
    };
    struct Case {
        const char* name;
        int limits;
        int startTop;
        std::vector<Step> steps;
    };
    const int height = kFrameOnScreen.Height();
    const std::vector<Case> cases{
        {"inside the parent", 0, 400,
            {{100, 100}, {-1, 100}, {0, 0}, {height - 24, height - 24}, {height - 23, height - 24}, {300, 300}}},
        {"288 below the top, 90 above the bottom", 1, 400,
            {{287, 400}, {288, 288}, {height - 90, height - 90}, {height - 89, height - 90}, {350, 350}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBottomBar bar(m_frame);
        ASSERT_TRUE(bar.Create(&m_frame, 0, FALSE));
        bar.SetDragLimits(c.limits);
        bar.MoveWindow(0, c.startTop, 300, 24);
        m_frame.layoutRequests = 0;
        // The bar moves between the events, so each screen position is turned into client
        // coordinates anew, just before it is sent.
        const auto mouse = [&](Mouse action, int offset) {
            CPoint point(5, kFrameOnScreen.top + offset);
            bar.ScreenToClient(&point);
            SendMouse(bar.GetSafeHwnd(), action, point);
        };
        // The press is 5 pixels below the bar's top, yet a move to 100 puts the top at 100 and not
        // 95: the top goes to the cursor itself.
        mouse(Mouse::LeftDown, c.startTop + 5);
        EXPECT_TRUE(bar.IsPressed());
        int moves = 0;
        int top = c.startTop;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.offsetFromTop);
            mouse(Mouse::Move, step.offsetFromTop);
            EXPECT_EQ(step.expectedTop, RectInParent(bar).top);
            // Ignored moves must not ask for a layout. The first case changes the top four times
            // (100, 0, 576, 300), the second three times (288, 510, 350).
            moves += step.expectedTop != top ? 1 : 0;
            top = step.expectedTop;
        }
        EXPECT_EQ(moves, m_frame.layoutRequests);
        mouse(Mouse::LeftUp, 300);
        EXPECT_FALSE(bar.IsPressed());
    }
}

TEST_F(BottomBars, ASplitterShowsGripCaptionAndTheSizingCursor)
{
    CreateSplitter(50);
    m_bar.SetTitleId(42369);
    const CWindowImage image = Shown();
    EXPECT_TRUE(ShowsBitmapPart(image, 0, 0, BitmapPixels(191), 0, 0, 18, 24));
    const CWindowImage caption = BitmapPixels(192);
    EXPECT_EQ(caption.GetPixel(0, 3), image.GetPixel(40, 3));
    bool dark = false;
    // The caption is drawn at the right, so only the last third of the 300 pixels is searched,
    // without the final four columns.
    for (int x = 200; x < 300 - 4 && !dark; ++x) {
        for (int y = 0; y < 24 && !dark; ++y)
            dark = image.GetPixel(x, y) == RGB(51, 51, 51);
    }
    EXPECT_TRUE(dark) << "the caption at the right end";

    CPoint onBar(100, 10);
    m_bar.ClientToScreen(&onBar);
    EXPECT_EQ(HTCLIENT, m_bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)));
    // LoadCursor returns the same shared handle for a system cursor each time, so comparing the
    // handles is enough.
    EXPECT_EQ(LoadCursor(nullptr, IDC_SIZENS), ::SetCursor(nullptr));
}

} // namespace
