/*
 * Drives a bitmap slider and a static link with sent mouse and key events and checks what they
 * show and report. The slider posts its position to its parent, which collects the positions in a
 * list; Posted pumps the messages and hands that list over, so each check sees only what came
 * since the last one. The links go through a recording opener, which notes the targets and can be
 * told to fail. Each fixture creates a real popup window as parent, since the controls are child
 * windows.
 */
#include "BitmapSlider.h"
#include "RecordingOpener.h"
#include "StaticLink.h"
#include "UiFont.h"
#include "UiTestSupport.h"
#include "VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::PumpFor;
using mlt::test::SendKey;
using mlt::test::SendMouse;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr DWORD kIconStyle = 0x0003; // SS_ICON

// A parent that records the positions its sliders post.
class CSliderParent : public CWnd {
public:
    std::vector<int> positions;

protected:
    // The position travels in the high word of wParam and is therefore limited to 16 bits. The
    // lParam is 0, so the parent is not told which control sent it.
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam)
    {
        EXPECT_EQ(SB_THUMBPOSITION, LOWORD(wParam));
        EXPECT_EQ(0, lParam);
        positions.push_back(HIWORD(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Mapped as a plain message so that the handler gets wParam and lParam undecoded and can check
// both.
BEGIN_MESSAGE_MAP(CSliderParent, CWnd)
ON_MESSAGE(WM_HSCROLL, &CSliderParent::OnHScroll)
END_MESSAGE_MAP()

class BitmapSlider : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
        // The 10 by 10 pixels are only a start: SetChannelBitmaps gives the control the size of
        // the channel bitmap.
        ASSERT_TRUE(m_slider.Create(u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 20, 20), &m_parent, 1220));
        ASSERT_TRUE(m_slider.SetChannelBitmaps(632, 0, FALSE, 0, 0, 0));
        ASSERT_TRUE(m_slider.SetThumbBitmaps(633, 0, TRUE, kMagenta, 0, 0));
        m_slider.m_topMargin = 7;
        // The range comes before the position because SetPos holds the position within the range.
        // 20 is the middle of 10 to 30.
        m_slider.SetRangeMin(10);
        m_slider.SetRangeMax(30);
        m_slider.SetPos(20);
    }

    // Positions posted since the last call.
    std::vector<int> Posted()
    {
        // The slider posts and does not send, so nothing has reached the parent until messages are
        // pumped.
        PumpFor(20);
        std::vector<int> posted;
        // Swapping with an empty vector takes the positions and clears the parent's list in one
        // go.
        posted.swap(m_parent.positions);
        return posted;
    }

    // Declared before the slider, so the slider is destroyed first, while its parent still exists.
    CSliderParent m_parent;
    CBitmapSlider m_slider;
};

TEST_F(BitmapSlider, TakesTheChannelsSizeAndDrawsTheThumbThroughItsKeyColour)
{
    CRect window;
    m_slider.GetWindowRect(&window);
    const CWindowImage channel = mlt::test::BitmapPixels(632);
    const CWindowImage thumb = mlt::test::BitmapPixels(633);
    EXPECT_EQ(CSize(channel.Width(), channel.Height()), window.Size());

    const CWindowImage image = CaptureWindow(m_slider);
    mlt::test::SaveScreenshot(m_parent, "bitmap_slider");
    const int centre = m_slider.PositionToPixel(20);
    const int left = centre - thumb.Width() / 2;
    for (int y = 0; y < thumb.Height(); ++y) {
        for (int x = 0; x < thumb.Width(); ++x) {
            // Magenta in the thumb bitmap stands for a hole: there the channel must show through
            // at the same place. The 7 added to y is the top margin set in SetUp.
            const COLORREF expected
                = thumb.GetPixel(x, y) == kMagenta ? channel.GetPixel(left + x, 7 + y) : thumb.GetPixel(x, y);
            ASSERT_EQ(expected, image.GetPixel(left + x, 7 + y)) << x << "," << y;
        }
    }
    EXPECT_EQ(channel.GetPixel(2, 13), image.GetPixel(2, 13)) << "the channel elsewhere";
}

TEST_F(BitmapSlider, MapsPositionsToPixelsAndBack)
{
    // Positions outside 10 to 30 are moved to the nearer end, not refused.
    m_slider.SetPos(5);
    EXPECT_EQ(10, m_slider.GetPos());
    m_slider.SetPos(40);
    EXPECT_EQ(30, m_slider.GetPos());
    const int width = mlt::test::BitmapPixels(632).Width();
    EXPECT_EQ(6, m_slider.PositionToPixel(10));
    // The ends lie 6 pixels inside the channel on either side, so the 20 steps of the range share
    // width - 12 pixels.
    EXPECT_EQ(6 + (width - 12), m_slider.PositionToPixel(30));
    for (int position = 10; position <= 30; ++position) {
        const int back = m_slider.PixelToPosition(m_slider.PositionToPixel(position));
        // Going to pixels and back rounds, so a difference of one position is allowed.
        EXPECT_LE(std::abs(back - position), 1) << position;
    }
}

TEST_F(BitmapSlider, AFarPressMovesTheThumbUnderTheMouseAndPostsOnPressAndRelease)
{
    const int target = m_slider.PositionToPixel(28);
    SendMouse(m_slider, Mouse::LeftDown, CPoint(target, 13));
    // Rounding may give a neighbour of 28, so the posts are compared with the position actually
    // reached.
    const int reached = m_slider.GetPos();
    EXPECT_NEAR(28, reached, 1);
    EXPECT_EQ(std::vector<int>{reached}, Posted());
    SendMouse(m_slider, Mouse::LeftUp, CPoint(target, 13));
    EXPECT_EQ(std::vector<int>{reached}, Posted()) << "the release posts the same position again";

    // The button is up again, so a move close to the left end must not pull the thumb there.
    SendMouse(m_slider, Mouse::Move, CPoint(5, 13));
    EXPECT_TRUE(Posted().empty()) << "no drag, no move";
}

TEST_F(BitmapSlider, KeysMoveAndPost)
{
    m_slider.SetRangeMin(0);
    m_slider.SetRangeMax(60);
    struct Step {
        UINT key;
        int from;
        int to;
    };
    // A page is 20 positions here: Page Up takes 30 to 10, and Page Down from 55 would give 75 and
    // stops at 60. Up at 0 stays at 0 and still posts, so the parent hears of each key, not only
    // of changes.
    for (const Step& step : {Step{VK_NEXT, 55, 60}, Step{VK_PRIOR, 30, 10}, Step{VK_HOME, 30, 0}, Step{VK_END, 30, 60},
             Step{VK_RIGHT, 30, 31}, Step{VK_DOWN, 30, 31}, Step{VK_LEFT, 30, 29}, Step{VK_UP, 0, 0}}) {
        m_slider.SetPos(step.from);
        SendKey(m_slider, step.key);
        EXPECT_EQ(step.to, m_slider.GetPos()) << step.key;
        EXPECT_EQ(std::vector<int>{step.to}, Posted()) << step.key;
    }
    // By this answer the control keeps the arrow keys for itself; a dialog would otherwise use
    // them to move the focus.
    EXPECT_EQ(DLGC_WANTALLKEYS, static_cast<LRESULT>(m_slider.SendMessage(WM_GETDLGCODE)));

    m_slider.SetPos(30);
    m_slider.Enable(FALSE);
    // Home would take 30 to 0 and the press near the left end would pull the thumb the same way,
    // so an unchanged 30 shows that both were ignored.
    SendKey(m_slider, VK_HOME);
    SendMouse(m_slider, Mouse::LeftDown, CPoint(2, 13));
    SendMouse(m_slider, Mouse::LeftUp, CPoint(2, 13));
    EXPECT_EQ(30, m_slider.GetPos()) << "a disabled slider neither moves";
    EXPECT_TRUE(Posted().empty()) << "nor posts";
}

class StaticLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 40), nullptr, 0));
    }

    // Only the press is sent: the link opens on it and does not wait for the release.
    void Click(CWnd& link) { SendMouse(link, Mouse::LeftDown, CPoint(3, 3)); }

    mlt::test::CRecordingOpenerScope m_opener;
    CWnd m_parent;
};

TEST_F(StaticLink, OpensItsTargetOrItsTextAndShowsTheLinkColour)
{
    // The target differs from the text shown, and it has a blank and a semicolon in it to show
    // that it is passed on whole, neither split nor changed.
    CStaticLink link(u"https://example.org/a b;rm -rf");
    ASSERT_TRUE(link.Create(u"注册一个账号", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 200, 26), &m_parent, 4000));
    link.SetFont(&g_uiFont);
    link.Invalidate();
    const CWindowImage image = CaptureWindow(link);
    mlt::test::SaveScreenshot(m_parent, "static_link");
    bool linkColoured = false;
    // One pixel of the exact colour is enough, since smoothed letters consist largely of mixed
    // colours; the search ends at the first one found.
    for (int x = 0; x < image.Width() && !linkColoured; ++x)
        for (int y = 0; y < image.Height() && !linkColoured; ++y)
            linkColoured = image.GetPixel(x, y) == CStaticLink::kUnvisitedColor;
    EXPECT_TRUE(linkColoured);
    // A static control created without SS_NOTIFY normally answers that it is transparent, and
    // clicks would go to the parent instead.
    EXPECT_EQ(HTCLIENT, link.SendMessage(WM_NCHITTEST));

    Click(link);
    EXPECT_EQ(std::vector<std::string>{"https://example.org/a b;rm -rf"}, m_opener.Opened())
        << "the whole target as one argument";

    CStaticLink byText;
    ASSERT_TRUE(byText.Create(
        u"https://example.org/text", WS_CHILD | WS_VISIBLE | kIconStyle, CRect(10, 28, 200, 38), &m_parent, 4001));
    Click(byText);
    // The opener still holds the first link's target, so only the last entry belongs to this
    // click.
    EXPECT_EQ("https://example.org/text", m_opener.Opened().back()) << "no string 4001: the text, whatever the style";
}

TEST_F(StaticLink, AnEmptyLinkIgnoresClicksAndAFailedOpenKeepsTheColour)
{
    CStaticLink empty;
    ASSERT_TRUE(empty.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 26), &m_parent, 4002));
    Click(empty);
    EXPECT_TRUE(m_opener.Opened().empty());

    m_opener.SetSucceed(false);
    CStaticLink unreachable(u"https://unreachable.invalid/");
    ASSERT_TRUE(unreachable.Create(u"x", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 26), &m_parent, 4003));
    Click(unreachable);
    // A failed attempt does not use the link up: the second click tries again, and both attempts
    // are recorded.
    Click(unreachable);
    EXPECT_EQ(2U, m_opener.Opened().size());
    EXPECT_EQ(CStaticLink::kUnvisitedColor, unreachable.GetTextColor());

    CStaticLink notAnAddress(u"file.txt; reboot");
    ASSERT_TRUE(notAnAddress.Create(u"x", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 26), &m_parent, 4004));
    Click(notAnAddress);
    // The opener records failed attempts too, so an attempt to open this text would have raised
    // the count to 3.
    EXPECT_EQ(2U, m_opener.Opened().size()) << "neither an address nor a file: nothing is run";
}

} // namespace
