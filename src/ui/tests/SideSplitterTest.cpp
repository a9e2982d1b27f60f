// The side splitters: folding by a click on the grip, dragging by mouse within the caption bars' limits, the
// fixed bar, the painted bar and its cursors, and the tooltip.

#include "BarsTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::kFrameOnScreen;

using mlt::test::Mouse;
using mlt::test::RectInParent;
using mlt::test::SendMouse;

// Expected on a fixed bar and around the grip. The colour handed to Create in CreateBar is a
// different one, so it cannot be mistaken for this.
constexpr COLORREF kBarFill = RGB(205, 205, 205);

class SideSplitters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.Create(kFrameOnScreen));
        // Caption bars 250 pixels from either edge of the frame.
        m_frame.leftCaptionEdge = kFrameOnScreen.left + 250;
        m_frame.rightCaptionEdge = kFrameOnScreen.right - 250;
    }

    // A bar over the frame's height, its left edge at x (frame client coordinates).
    void CreateBar(CSideSplitter& bar, int side, int x, BOOL fixed = FALSE)
    {
        ASSERT_TRUE(bar.Create(&m_frame, RGB(1, 2, 3), fixed));
        bar.SetSide(side);
        bar.MoveWindow(x, 0, 7, kFrameOnScreen.Height());
        // Counting starts here, so layouts asked for while the bar was being set up do not disturb
        // the counts the tests expect.
        m_frame.layoutRequests = 0;
    }

    // A mouse event at a screen x, half way down the bar and away from its grip.
    static void MouseAtScreenX(CSideSplitter& bar, Mouse action, int screenX)
    {
        CPoint point(screenX, kFrameOnScreen.top + 100);
        // Converted with the bar's place at this moment. After a drag has moved the bar, the same
        // screen x gives another client x, which is why the tests speak in screen positions.
        bar.ScreenToClient(&point);
        SendMouse(bar.GetSafeHwnd(), action, point);
    }

    // Belongs to the fixture, so it outlives the bars, which are locals of the test bodies and
    // hold on to it.
    mlt::test::CStandInBarFrame m_frame;
};

// Folding happens on the press, not on the release, and a second press brings the bar back to the
// place it had before.
TEST_F(SideSplitters, AClickOnTheGripFoldsAndUnfoldsThePane)
{
    struct Case {
        int side;
        int openX;
        int foldedX;
        UINT gripOpen;
        UINT gripFolded;
    };
    const int width = kFrameOnScreen.Width();
    // The cases mirror each other: the left bar begins 200 pixels from the left edge, and the
    // right bar, 7 wide at width - 207, ends 200 pixels from the right one. The grips swap
    // accordingly: 193 where a click moves the bar left, 57 where it moves it right.
    for (const Case& c : {Case{0, 200, 0, 193, 57}, Case{1, width - 207, width - 7, 57, 193}}) {
        SCOPED_TRACE(c.side);
        CSideSplitter bar(m_frame);
        CreateBar(bar, c.side, c.openX);
        // The last row of the grip, which takes the 120 rows from 60 above the middle to 59 below
        // it.
        const CPoint grip(3, kFrameOnScreen.Height() / 2 + 59);

        SendMouse(bar.GetSafeHwnd(), Mouse::LeftDown, grip);
        EXPECT_EQ(CRect(c.foldedX, 0, c.foldedX + 7, kFrameOnScreen.Height()), RectInParent(bar));
        EXPECT_EQ(c.gripFolded, bar.GetGripBitmap());
        EXPECT_EQ(1, m_frame.layoutRequests);
        EXPECT_FALSE(bar.IsPressed()) << "a fold is no drag";
        EXPECT_TRUE(mlt::test::ShowsBitmapPart(CaptureWindow(bar.GetSafeHwnd()), 0, kFrameOnScreen.Height() / 2 - 60,
            mlt::test::BitmapPixels(c.gripFolded), 0, 0, 7, 120))
            << "the grip shown turns at once";
        SendMouse(bar.GetSafeHwnd(), Mouse::LeftUp, grip);

        SendMouse(bar.GetSafeHwnd(), Mouse::LeftDown, grip);
        EXPECT_EQ(c.openX, RectInParent(bar).left);
        EXPECT_EQ(c.gripOpen, bar.GetGripBitmap());
        EXPECT_EQ(2, m_frame.layoutRequests);
        SendMouse(bar.GetSafeHwnd(), Mouse::LeftUp, grip);
    }
}

TEST_F(SideSplitters, TheLeftBarFollowsTheMouseUntil300PixelsBeforeTheRightCaptionBar)
{
    CSideSplitter bar(m_frame);
    CreateBar(bar, 0, 200);
    // A screen coordinate, like the caption edge it comes from; the expected positions subtract
    // the frame's left edge again.
    const int limit = m_frame.rightCaptionEdge - 300; // the bar's right edge may reach it, not pass it

    MouseAtScreenX(bar, Mouse::LeftDown, kFrameOnScreen.left + 203);
    EXPECT_TRUE(bar.IsPressed());
    // With the capture, real mouse moves keep reaching the bar after the pointer has left its 7
    // pixels.
    EXPECT_EQ(bar.GetSafeHwnd(), CWnd::GetCapture()->GetSafeHwnd());

    struct Step {
        int screenX;
        int expectedLeft; // frame client coordinates
    };
    const int left = kFrameOnScreen.left;
    // The bar's left edge is put 2 pixels left of the mouse, although it was gripped at its pixel
    // 3: 120 gives 118. At limit - 5 the left edge is limit - 7 and the right edge exactly the
    // limit; one pixel further is held back, as is everything beyond.
    for (const Step& step : {Step{left + 120, 118}, Step{limit - 5, limit - 7 - left},
             Step{limit - 4, limit - 7 - left}, Step{left + 400, limit - 7 - left}, Step{left + 40, 38}}) {
        SCOPED_TRACE(step.screenX);
        MouseAtScreenX(bar, Mouse::Move, step.screenX);
        EXPECT_EQ(step.expectedLeft, RectInParent(bar).left);
    }
    // Five mouse moves, three changes of place: to 118, to the limit and back to 38. The two moves
    // that stay at the limit must not ask for a layout.
    EXPECT_EQ(3, m_frame.layoutRequests) << "only the moves that happened";

    MouseAtScreenX(bar, Mouse::LeftUp, left + 40);
    EXPECT_FALSE(bar.IsPressed());
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    MouseAtScreenX(bar, Mouse::Move, left + 150);
    EXPECT_EQ(38, RectInParent(bar).left) << "released: no more following";
}

TEST_F(SideSplitters, TheRightBarKeepsClearOfTheLeftCaptionBarAndInsideTheFrame)
{
    CSideSplitter bar(m_frame);
    CreateBar(bar, 1, 593);
    const int left = kFrameOnScreen.left;
    // Also a screen coordinate. For this bar the left edge is the one that is limited, so the
    // bar's width does not enter.
    const int nearest = m_frame.leftCaptionEdge + 300; // the bar's left edge may reach it, not pass it

    MouseAtScreenX(bar, Mouse::LeftDown, left + 596);
    struct Step {
        int screenX;
        int expectedLeft;
    };
    // Tries each limit with two neighbouring pixels. Near the caption bar, nearest + 2 reaches the
    // limit exactly and nearest + 1 is held there. At the frame's edge, right - 5 puts the bar's 7
    // pixels flush with the edge and right - 4 may not push it out.
    for (const Step& step : {Step{nearest + 2, nearest - left}, Step{nearest + 1, nearest - left},
             Step{kFrameOnScreen.right - 5, kFrameOnScreen.Width() - 7},
             Step{kFrameOnScreen.right - 4, kFrameOnScreen.Width() - 7}, Step{left + 700, 698}}) {
        SCOPED_TRACE(step.screenX);
        MouseAtScreenX(bar, Mouse::Move, step.screenX);
        EXPECT_EQ(step.expectedLeft, RectInParent(bar).left);
    }
    MouseAtScreenX(bar, Mouse::LeftUp, left + 700);
}

TEST_F(SideSplitters, AFixedBarIsPlainGreyAndNeitherFoldsNorDrags)
{
    CSideSplitter bar(m_frame);
    CreateBar(bar, 0, 200, TRUE);
    const CWindowImage image = CaptureWindow(bar.GetSafeHwnd());
    // Takes every seventh row but all seven columns; a grip of 120 rows could not slip between the
    // samples.
    for (int y = 0; y < image.Height(); y += 7) {
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(kBarFill, image.GetPixel(x, y)) << x << "," << y;
    }

    // A place where a bar that is not fixed would fold, so the unchanged position shows that the
    // press was ignored and not merely missed.
    const CPoint grip(3, kFrameOnScreen.Height() / 2);
    SendMouse(bar.GetSafeHwnd(), Mouse::LeftDown, grip);
    MouseAtScreenX(bar, Mouse::Move, kFrameOnScreen.left + 150);
    SendMouse(bar.GetSafeHwnd(), Mouse::LeftUp, grip);
    EXPECT_EQ(200, RectInParent(bar).left);
    EXPECT_EQ(0, m_frame.layoutRequests);

    // The fixed state given at creation can be lifted later, and the same press then folds the bar
    // from 200 to 0.
    bar.SetLocked(FALSE);
    SendMouse(bar.GetSafeHwnd(), Mouse::LeftDown, grip);
    EXPECT_EQ(0, RectInParent(bar).left) << "released, it folds again";
}

TEST_F(SideSplitters, PaintsTheGripThatPointsWhereAClickWouldMoveTheBar)
{
    struct Case {
        int side;
        int x;
        UINT grip;
    };
    const int width = kFrameOnScreen.Width();
    // The grip depends on side and place together. A left bar at 200 can only fold to the left and
    // shows 193; folded at 0 it can only come back and shows 57. The right bar has them the other
    // way round.
    for (const Case& c : {Case{0, 200, 193}, Case{0, 0, 57}, Case{1, width - 207, 57}, Case{1, width - 7, 193}}) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.x);
        CSideSplitter bar(m_frame);
        CreateBar(bar, c.side, c.x);
        bar.SetSide(c.side == 0 ? 1 : 0); // the grip the side gives is replaced by the one the place gives
        bar.SetSide(c.side);
        bar.Invalidate();
        const CWindowImage image = CaptureWindow(bar.GetSafeHwnd());
        const CWindowImage grip = mlt::test::BitmapPixels(c.grip);
        ASSERT_EQ(120, grip.Height());
        const int top = kFrameOnScreen.Height() / 2 - 60;
        EXPECT_TRUE(mlt::test::ShowsBitmapPart(image, 0, top, grip, 0, 0, 7, 120));
        // The rows directly above and below the grip are plain, so the picture is neither shifted
        // nor repeated.
        EXPECT_EQ(kBarFill, image.GetPixel(3, top - 1));
        EXPECT_EQ(kBarFill, image.GetPixel(3, top + 120));
        EXPECT_EQ(kBarFill, image.GetPixel(0, 0));
        EXPECT_EQ(c.grip, bar.GetGripBitmap());
    }
}

TEST_F(SideSplitters, ShowsTheProgramCursorOverTheGripAndTheSizingCursorElsewhere)
{
    CSideSplitter bar(m_frame);
    CreateBar(bar, 0, 200);
    // SetCursor returns the cursor it replaces. The first call clears whatever was set, the hit
    // test sets the bar's choice, and the second call reads it, so a cursor left from an earlier
    // row cannot pass for an answer.
    const auto cursorAt = [&](int y) {
        CPoint point(3, y);
        bar.ClientToScreen(&point);
        ::SetCursor(nullptr);
        EXPECT_EQ(HTCLIENT, bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)));
        return ::SetCursor(nullptr);
    };
    const int mid = kFrameOnScreen.Height() / 2;
    // The system's own cursors are shared, so loading one again gives the same handle and handles
    // can be compared.
    const HCURSOR sizing = LoadCursor(nullptr, IDC_SIZEWE);
    // The four rows sit on both sides of the grip's ends: mid - 60 and mid + 59 are its first and
    // last row, mid - 61 and mid + 60 the nearest outside it.
    EXPECT_EQ(sizing, cursorAt(mid - 61));
    const HCURSOR grip = cursorAt(mid - 60);
    EXPECT_NE(nullptr, grip);
    EXPECT_NE(sizing, grip);
    EXPECT_EQ(grip, cursorAt(mid + 59));
    EXPECT_EQ(sizing, cursorAt(mid + 60));
    // TRUE tells the system that the cursor is settled; default handling could otherwise replace
    // the one chosen in the hit test.
    EXPECT_TRUE(bar.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(bar.GetSafeHwnd()), HTCLIENT))
        << "the cursor of the hit test stays";
}

TEST_F(SideSplitters, TheTooltipKeepsOneToolAndIgnoresAnEmptyText)
{
    CSideSplitter bar(m_frame);
    CreateBar(bar, 0, 200);
    bar.SetToolTipText(u"", TRUE);
    EXPECT_EQ(nullptr, bar.GetToolTip().GetSafeHwnd()) << "nothing made for an empty text";

    bar.SetToolTipText(u"隐藏左侧窗格", TRUE);
    bar.SetToolTipText(u"显示左侧窗格", FALSE);
    // An empty text neither removes the tool nor clears its text: the second text is still there
    // afterwards, and the count of 1 shows that it replaced the first one instead of adding a
    // tool.
    bar.SetToolTipText(u"", TRUE);
    EXPECT_EQ(1, bar.GetToolTip().GetToolCount());
    EXPECT_EQ(CString(u"显示左侧窗格"), bar.GetToolTip().GetText(&bar, 2));
}

} // namespace
