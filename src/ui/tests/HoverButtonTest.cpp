/*
 * Checks a bitmap button by sending it messages and comparing its captured pixels with the frames
 * of its own strip. Every test starts from a button that has loaded a three-frame strip, and
 * ShownFrame turns what is on screen into a frame number. Mouse, focus, checked and enabled state
 * each change that number, so the order of messages within a test matters. The remaining tests
 * cover stretching, the tooltip and the cursor.
 */
#include "HoverButton.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::BitmapPixels;
using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SendMouse;
using mlt::test::ShowsBitmapPart;

constexpr UINT kOkStrip = 608; // three frames of 68 × 24

class HoverButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 120), nullptr, 0));
        // Created at 10 × 10 on purpose: the size test passes only if loading the strip resizes
        // the button to 68 × 24.
        ASSERT_TRUE(m_button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20), &m_parent, 100));
        m_button.LoadStateBitmap(kOkStrip, 3);
        m_strip = BitmapPixels(kOkStrip);
        ASSERT_FALSE(m_strip.IsEmpty());
    }

    // The frame the button shows now, by comparing it with the strip's frames.
    int ShownFrame(int frameCount = 3)
    {
        // Frames are tried from the left and the first match wins, so identical frames would
        // report the lower number; -1 means the button shows none of them unaltered. Frame width
        // follows from the count: 204 / 3 = 68, or 204 / 4 = 51.
        const CWindowImage shown = CaptureWindow(m_button);
        const int width = m_strip.Width() / frameCount;
        for (int frame = 0; frame < frameCount; ++frame) {
            if (ShowsBitmapPart(shown, 0, 0, m_strip, frame * width, 0, width, m_strip.Height()))
                return frame;
        }
        return -1;
    }

    CWnd m_parent;
    CHoverButton m_button;
    CWindowImage m_strip;
};

TEST_F(HoverButton, ASizeOfOneFrameFromItsStrip)
{
    CRect client;
    m_button.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, m_strip.Width() / 3, m_strip.Height()), client);
}

TEST_F(HoverButton, ShowsItsNormalHoverAndPressedFrames)
{
    EXPECT_EQ(0, ShownFrame());
    // The move only starts tracking. Hovering begins later, when the pointer has rested, so it has
    // to be waited for while messages are pumped.
    SendMouse(m_button, Mouse::Move, {5, 5});
    EXPECT_TRUE(m_button.IsTracking());
    ASSERT_TRUE(PumpUntil([&] { return m_button.IsHovering() != FALSE; })) << "hover after resting 10 ms";
    EXPECT_EQ(1, ShownFrame());
    SendMouse(m_button, Mouse::LeftDown, {5, 5});
    EXPECT_EQ(2, ShownFrame());
    SendMouse(m_button, Mouse::LeftUp, {5, 5});
    EXPECT_EQ(1, ShownFrame());
    SendMouse(m_button, Mouse::Leave, {});
    ASSERT_TRUE(PumpUntil([&] { return m_button.IsHovering() == FALSE; }));
    EXPECT_FALSE(m_button.IsTracking()) << "the next move tracks again";
    EXPECT_EQ(1, ShownFrame()) << "the click gave it the focus, which looks like hover";
    // Taking the focus away removes the last reason for the hover look, which leaves frame 0.
    m_parent.SetFocus();
    EXPECT_EQ(0, ShownFrame());
}

TEST_F(HoverButton, ACheckedButtonShowsPressedWhileIdleAndReleasedWhilePressed)
{
    m_button.SetChecked(TRUE);
    m_button.Invalidate();
    // Checking swaps the two looks: idle shows frame 2, and holding the button down shows frame 0.
    EXPECT_EQ(2, ShownFrame());
    SendMouse(m_button, Mouse::LeftDown, {5, 5});
    EXPECT_EQ(0, ShownFrame());
    SendMouse(m_button, Mouse::LeftUp, {5, 5});
}

TEST_F(HoverButton, ADisabledButtonShowsFrameThreeEvenWhenHovered)
{
    m_button.LoadStateBitmap(kOkStrip, 4); // read as four frames of 51 pixels
    // Sent directly, so the hover state is set when the call returns and no waiting is needed.
    // Disabled must then win over hover.
    m_button.SendMessage(WM_MOUSEHOVER, 0, 0);
    EXPECT_TRUE(m_button.IsHovering());
    m_button.EnableWindow(FALSE);
    EXPECT_EQ(3, ShownFrame(4));
}

TEST_F(HoverButton, ADisabledButtonWithoutADisabledFrameShowsItsNormalFrameFaded)
{
    // With three frames loaded, a frame 3 would start at x 204, just past the strip, so the look
    // has to be made from frame 0.
    m_button.EnableWindow(FALSE);
    const CWindowImage shown = CaptureWindow(m_button);
    int lighter = 0;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            // Frame 0 starts at the strip's left edge, so the button's x and y address the same
            // pixel in both images. The green channel stands for brightness.
            const COLORREF normal = m_strip.GetPixel(x, y);
            const COLORREF faded = shown.GetPixel(x, y);
            ASSERT_GE(GetGValue(faded), GetGValue(normal)) << x << "," << y << ": nothing darker than the frame";
            lighter += GetGValue(faded) > GetGValue(normal) ? 1 : 0;
        }
    }
    // Fading cannot lighten a pixel that is already white, so more than half of them is asked for,
    // here over 816 of 1632, and not all.
    EXPECT_GT(lighter, shown.Width() * shown.Height() / 2) << "not black past the strip's end, but faded";
}

TEST_F(HoverButton, ExtraWidthRepeatsAColumnAtTheLeft)
{
    const int frame = m_strip.Width() / 3;
    // The button becomes 68 + 12 = 80 pixels wide: the frame moves to x 12, and columns 0 to 11
    // each repeat column 1 of the strip.
    m_button.MoveWindow(10, 10, frame + 12, m_strip.Height());
    const CWindowImage shown = CaptureWindow(m_button);
    EXPECT_TRUE(ShowsBitmapPart(shown, 12, 0, m_strip, 0, 0, frame, m_strip.Height()));
    for (int x = 0; x < 12; ++x)
        EXPECT_TRUE(ShowsBitmapPart(shown, x, 0, m_strip, 1, 0, 1, m_strip.Height())) << x;

    m_button.SetStretchLeft(FALSE);
    m_button.Invalidate();
    const CWindowImage right = CaptureWindow(m_button);
    EXPECT_TRUE(ShowsBitmapPart(right, 0, 0, m_strip, 0, 0, frame, m_strip.Height()));
    // Now the frame stays at x 0 and the extra space is at its right: column 73, for example,
    // repeats strip column 66.
    EXPECT_TRUE(ShowsBitmapPart(right, frame + 5, 0, m_strip, frame - 2, 0, 1, m_strip.Height()));
}

TEST_F(HoverButton, KeepsOneToolWhoseTextChanges)
{
    m_button.SetToolTipText(nullptr, TRUE);
    // The tooltip window may not exist yet after a null text, so its handle is checked before
    // tools are counted; both cases count as 0.
    EXPECT_EQ(0, m_button.GetToolTip().GetSafeHwnd() ? m_button.GetToolTip().GetToolCount() : 0);
    m_button.SetToolTipText(u"确定", TRUE);
    m_button.SetToolTipText(u"保存", TRUE);
    // The second text must replace the first under tool id 1, not register another tool.
    EXPECT_EQ(1, m_button.GetToolTip().GetToolCount());
    EXPECT_EQ(CString(u"保存"), m_button.GetToolTip().GetText(&m_button, 1));
}

TEST_F(HoverButton, ShowsACursorOfItsOwnUntilRemoved)
{
    EXPECT_TRUE(m_button.SetCursorId(137));
    // A true result tells Windows that the cursor has been set and stops further handling.
    EXPECT_TRUE(m_button.SendMessage(
        WM_SETCURSOR, reinterpret_cast<WPARAM>(m_button.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // Id 0 takes the own cursor away and counts as success, unlike the unknown id at the end.
    EXPECT_TRUE(m_button.SetCursorId(0));
    EXPECT_FALSE(m_button.SendMessage(
        WM_SETCURSOR, reinterpret_cast<WPARAM>(m_button.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)))
        << "the window's default cursor handling again";
    EXPECT_FALSE(m_button.SetCursorId(4711));
}

} // namespace
