/*
 * Checks painting by letting windows draw and then reading pixels from a captured image. The
 * painting window erases to red and draws a blue square, so each pixel shows which step touched it
 * last. Many tests call UpdateWindow first, so that no pending paint can cover what they draw
 * afterwards through a device context. The last tests cover a watch that is told once when a
 * window and its panes have their pixels on the screen.
 */
#include "GuiTestSupport.h"
#include "Presentation.h"
#include "TestCanvas.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "Wnd.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using mlt::test::kMagenta;

using mlt::test::PumpUntil;

constexpr COLORREF kErase = RGB(200, 30, 30);
constexpr COLORREF kPaint = RGB(30, 30, 200);

// Erases red, paints a blue square at (10, 10, 30, 30), and records the order.
class CPaintingWnd : public CWnd {
public:
    // Visible by default. The presentation tests leave out WS_VISIBLE to get a window that exists
    // but has not been shown.
    BOOL CreatePopup(DWORD style = WS_POPUP | WS_VISIBLE)
    {
        return CreateEx(0, nullptr, nullptr, style, CRect(0, 0, 60, 40), nullptr, 0);
    }

    // The messages in the order they were handled, written by the two handlers below.
    std::vector<UINT> calls;

protected:
    BOOL OnEraseBkgnd(CDC* dc)
    {
        calls.push_back(WM_ERASEBKGND);
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, kErase);
        // TRUE says the background is done, so no default erase follows.
        return TRUE;
    }

    void OnPaint()
    {
        // Constructing the paint DC begins the paint, and this is when a pending erase is sent.
        // WM_ERASEBKGND is therefore logged before WM_PAINT; with the next line moved above this
        // one the order would be reversed.
        CPaintDC dc(this);
        calls.push_back(WM_PAINT);
        dc.FillSolidRect(10, 10, 20, 20, kPaint);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Painting, APaintCycleErasesThenPaints)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    // Delivers the pending paint at once instead of waiting for the message loop.
    window.UpdateWindow();
    EXPECT_EQ((std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}), window.calls);
    const CWindowImage image = CaptureWindow(window);
    EXPECT_EQ(kErase, image.GetPixel(2, 2));
    EXPECT_EQ(kPaint, image.GetPixel(15, 15));

    window.calls.clear();
    // FALSE asks for a repaint without an erase, so just WM_PAINT is expected.
    window.InvalidateRect(CRect(0, 0, 5, 5), FALSE);
    window.UpdateWindow();
    EXPECT_EQ((std::vector<UINT>{WM_PAINT}), window.calls) << "no erase unless asked";
    window.calls.clear();
    window.UpdateWindow();
    EXPECT_TRUE(window.calls.empty()) << "the paint validated the window";
}

TEST(Painting, DrawingThroughAWindowDcShowsWithoutAPaintCycle)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    // Gets the first paint out of the way; left pending, it could erase the green strip drawn
    // next.
    window.UpdateWindow();
    CDC* dc = window.GetDC();
    dc->FillSolidRect(40, 0, 20, 40, RGB(0, 160, 0));
    window.ReleaseDC(dc);
    const CWindowImage image = CaptureWindow(window);
    EXPECT_EQ(RGB(0, 160, 0), image.GetPixel(50, 20));
    EXPECT_EQ(kPaint, image.GetPixel(15, 15));
}

TEST(Painting, AWorkerDrawsOnAWindowThroughItsOwnDc)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    window.UpdateWindow();
    std::thread worker([&] {
        CClientDC dc(&window);
        dc.FillSolidRect(0, 30, 60, 10, RGB(250, 200, 0));
    });
    // Joined without pumping, so the worker's drawing must not need this thread.
    worker.join();
    // The yellow strip covers rows 30 to 39, below the blue square; (5, 35) is inside it.
    EXPECT_EQ(RGB(250, 200, 0), CaptureWindow(window).GetPixel(5, 35));
}

TEST(Painting, MemoryDcsCopyStretchAndKeyOutMagenta)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    window.UpdateWindow();
    CClientDC screen(&window);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 4, 2));
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap* old = memory.SelectObject(&bitmap);
    EXPECT_EQ(nullptr, old) << "the DC's own default bitmap";
    // The 4 × 2 bitmap becomes two magenta columns on the left and two teal ones on the right.
    memory.FillSolidRect(0, 0, 2, 2, kMagenta);
    memory.FillSolidRect(2, 0, 2, 2, RGB(0, 128, 128));
    EXPECT_EQ(RGB(0, 128, 128), memory.GetPixel(3, 1));

    screen.TransparentBlt(0, 0, 4, 2, &memory, 0, 0, 4, 2, kMagenta);
    screen.BitBlt(0, 10, 4, 2, &memory, 0, 0, SRCCOPY);
    // The source is column 3 alone, 1 wide and 2 high, which is teal. It fills the square from
    // (40, 0) to (60, 20).
    screen.StretchBlt(40, 0, 20, 20, &memory, 3, 0, 1, 2, SRCCOPY);
    memory.SelectObject(old);

    const CWindowImage image = CaptureWindow(window);
    // The keyed copy went to the same corner, so red here means magenta pixels were skipped, while
    // (3, 1) shows that teal ones were copied.
    EXPECT_EQ(kErase, image.GetPixel(0, 0)) << "magenta left the background as it was";
    EXPECT_EQ(RGB(0, 128, 128), image.GetPixel(3, 1));
    EXPECT_EQ(kMagenta, image.GetPixel(0, 10)) << "a plain copy keeps magenta";
    EXPECT_EQ(RGB(0, 128, 128), image.GetPixel(55, 15)) << "one column stretched over 20 × 20";
}

TEST(Painting, PackedBitmapsDrawBottomRowFirstThroughTheirPalette)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    window.UpdateWindow();
    // Two rows of two 8-bit pixels (rows padded to four bytes), stored bottom row first.
    struct {
        // The palette must follow the header directly, because the whole struct is passed as a
        // BITMAPINFO. The positive height of 2 is what makes the rows bottom-up.
        BITMAPINFOHEADER header;
        // An RGBQUAD is stored as blue, green, red, so entry 0 is red and entry 1 is blue.
        RGBQUAD palette[2];
    } info{{40, 2, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 255, 0}, {255, 0, 0, 0}}};
    // The bottom row is 0, 1, giving red then blue, and the top row is 1, 1, both blue. The last
    // two bytes of each row are padding.
    const BYTE bits[] = {0, 1, 0, 0, /* top row: */ 1, 1, 0, 0};
    CClientDC dc(&window);
    // The result is the number of rows read. Each source pixel is stretched to 10 × 10, so (5, 15)
    // falls in the lower left one.
    EXPECT_EQ(2,
        StretchDIBits(
            dc, 0, 0, 20, 20, 0, 0, 2, 2, bits, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY));
    const CWindowImage image = CaptureWindow(window);
    EXPECT_EQ(RGB(0, 0, 255), image.GetPixel(5, 5)) << "top left: palette entry 1";
    EXPECT_EQ(RGB(255, 0, 0), image.GetPixel(5, 15)) << "bottom left: palette entry 0";
    EXPECT_EQ(RGB(0, 0, 255), image.GetPixel(15, 15));
    info.header.biCompression = 1; // run-length encoded: not drawn
    EXPECT_EQ(0,
        StretchDIBits(
            dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY));
}

TEST(Painting, RoundRectRegionsCutCornersAndLeaveOutTheLastColumn)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    CRgn region;
    // The region is 100 high against a window of 40, which puts its lower corners out of sight. A
    // corner ellipse of 12 × 12 has a radius of 6, so (0, 0) is cut off and (6, 0) is inside.
    ASSERT_TRUE(region.CreateRoundRectRgn(0, 0, 60, 40 + 60, 12, 12));
    EXPECT_FALSE(region.PtInRegion(0, 0));
    EXPECT_TRUE(region.PtInRegion(6, 0));
    EXPECT_TRUE(region.PtInRegion(58, 39));
    EXPECT_FALSE(region.PtInRegion(59, 20)) << "the region ends one pixel before its right edge";
    window.SetWindowRgn(region, TRUE);
    const CWindowImage image = CaptureWindow(window);
    // Pixels outside the region are transparent in the captured image, those inside are opaque.
    EXPECT_EQ(0, image.GetAlpha(0, 0));
    EXPECT_EQ(0, image.GetAlpha(59, 20));
    EXPECT_EQ(255, image.GetAlpha(30, 20));
    EXPECT_EQ(255, image.GetAlpha(0, 39)) << "the bottom corners lie below the window";
}

TEST(Painting, ChildEdgesNarrowTheClientArea)
{
    CPaintingWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    CWnd child;
    ASSERT_TRUE(
        child.CreateEx(WS_EX_STATICEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(5, 5, 25, 15), &parent, 3));
    CRect client;
    child.GetClientRect(&client);
    // The child is 20 × 10 outside, and the static edge takes one pixel from each side: 18 × 8.
    EXPECT_EQ(CRect(0, 0, 18, 8), client);
    CPoint origin;
    child.ClientToScreen(&origin);
    CPoint parentOrigin;
    parent.ClientToScreen(&parentOrigin);
    // The child sits at (5, 5) in its parent and its client area starts one pixel further in, at
    // (6, 6).
    EXPECT_EQ(CPoint(parentOrigin.x + 6, parentOrigin.y + 6), origin);
    EXPECT_EQ(3, child.GetDlgCtrlID());
    EXPECT_EQ(&parent, child.GetParent());
}

TEST(Painting, TextIsDrawnInTheRectangleAsAligned)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    window.UpdateWindow();
    CClientDC dc(&window);
    CFont font;
    // A negative height sets the em size rather than the line height, here 12 pixels.
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"));
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    const CString text = u"中文";
    CRect measured(0, 0, 100, 0);
    // DT_CALCRECT draws nothing; it fits the rectangle to the text and returns its height.
    EXPECT_EQ(12, dc.DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE));
    EXPECT_EQ(24, measured.Width()) << "two characters of one em each";
    CRect right(0, 0, 60, 40);
    dc.DrawText(text, &right, DT_RIGHT);
    const CWindowImage image = CaptureWindow(window);
    // Starts at the window's width, so if no text pixel is found it stays 60 and the upper bound
    // below fails.
    int leftmost = 60;
    for (int x = 0; x < 60; ++x) {
        for (int y = 0; y < 10; ++y) { // above the blue square
            if (image.GetPixel(x, y) != kErase && x < leftmost)
                leftmost = x;
        }
    }
    // The text is 24 wide, so it starts no further left than 36. The bound of 40 leaves a few
    // pixels for the blank margin inside the first character.
    EXPECT_GE(leftmost, 60 - 24) << "flush with the right edge";
    EXPECT_LT(leftmost, 60 - 20);
}

// Whether the window's widget has put its pixels on the screen.
bool IsOnScreen(const CWnd& window)
{
    // False for a window that is gone, has no widget yet, or has a widget that has not painted.
    const auto live = mlt::gui::impl::FindWindowPtr(window.GetSafeHwnd());
    return live && live->widget && live->widget->HasPainted();
}

TEST(Presentation, IsToldOnceTheWindowAndEveryPaneOfItAreOnTheScreen)
{
    CPaintingWnd frame;
    ASSERT_TRUE(frame.CreatePopup(WS_POPUP));
    int told = 0;
    mlt::gui::WatchPresentation(frame.GetSafeHwnd(), [&told] { ++told; });
    // Nothing is expected to happen, so there is no condition to wait for. A few rounds of
    // handling whatever is queued give a premature call the chance to show.
    for (int pass = 0; pass < 3; ++pass)
        PumpWaitingMessages();
    EXPECT_EQ(0, told) << "a hidden window is not on the screen";

    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&told] { return told > 0; }));
    EXPECT_TRUE(IsOnScreen(frame));

    // A pane that appears in a window already on the screen holds the next watch back until it has painted too.
    CPaintingWnd pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 20), &frame, 1));
    // Empty until the watch is told. The value is taken inside the callback, because by the time
    // the wait ends the pane could have painted anyway.
    std::optional<bool> paneOnScreen;
    mlt::gui::WatchPresentation(frame.GetSafeHwnd(), [&] { paneOnScreen = IsOnScreen(pane); });
    ASSERT_TRUE(PumpUntil([&paneOnScreen] { return paneOnScreen.has_value(); }));
    EXPECT_TRUE(*paneOnScreen);
    // The first watch has not fired again although the window was presented a second time with the
    // pane.
    EXPECT_EQ(1, told) << "each watch is told once";
}

TEST(Presentation, AWindowThatGoesBeforeItShowsIsNeverTold)
{
    // Declared outside the block because the callback holds a reference to it and the window goes
    // away inside.
    bool told = false;
    {
        CPaintingWnd frame;
        ASSERT_TRUE(frame.CreatePopup(WS_POPUP));
        mlt::gui::WatchPresentation(frame.GetSafeHwnd(), [&told] { told = true; });
        frame.DestroyWindow();
    }
    CPaintingWnd other;
    ASSERT_TRUE(other.CreatePopup());
    bool otherTold = false;
    // A second window serves as the clock: once its watch has been told, a call for the destroyed
    // one would have had its chance too.
    mlt::gui::WatchPresentation(other.GetSafeHwnd(), [&otherTold] { otherTold = true; });
    ASSERT_TRUE(PumpUntil([&otherTold] { return otherTold; }));
    EXPECT_FALSE(told);
}

} // namespace
