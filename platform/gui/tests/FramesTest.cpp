/*
 * Exercises top-level windows of a Win32-style window layer that runs on Qt, from creation and hit
 * testing to dragging, maximising, activation, opacity and lookup by point. One CWnd subclass
 * stores the messages it gets in vectors that the tests read back, and the other replaces the
 * default non-client area with its own. Simulated mouse input takes client coordinates, so the
 * caption and the top and left borders have negative ones, while hit tests take screen
 * coordinates. State that may change late is waited for by pumping messages, and the assertions
 * that depend on it come after that wait.
 */
#include "DC.h"
#include "GuiTestSupport.h"
#include "WindowCapture.h"
#include "Wnd.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SendMouse;

// A window that records what the frame tells it.
class CRecordingFrame : public CWnd {
public:
    // WS_VISIBLE is added here, so the window is shown as part of its creation. The vectors may
    // therefore hold entries before a test does anything, which is why tests clear them or look at
    // the last entry.
    BOOL CreateFrame(DWORD style, const CRect& rect, DWORD exStyle = 0)
    {
        return CreateEx(exStyle, nullptr, u"窗口标题", style | WS_VISIBLE, rect, nullptr, 0);
    }

    std::vector<UINT> sizeKinds;
    std::vector<UINT> systemCommands;
    std::vector<CPoint> moves;
    std::vector<UINT> activations; // WM_ACTIVATE states
    std::vector<CSize> positionChanges;
    // The drag test starts from a width of 400, so these limits leave room to run into both: 300
    // when shrinking and 600 when growing.
    CSize minimumTrackSize{300, 200};
    CSize maximumTrackSize{600, 500};

protected:
    // Messages are recorded before the base class handles them, so an entry stands ahead of those
    // for any further messages that the handling sets off.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
            sizeKinds.push_back(static_cast<UINT>(wParam));
        // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked
        // off before the value is compared with an SC_ constant.
        if (message == WM_SYSCOMMAND)
            systemCommands.push_back(static_cast<UINT>(wParam & 0xFFF0));
        // The GET_ macros keep the sign, so a window left of or above the primary screen records
        // negative coordinates, which LOWORD and HIWORD would turn into large positive ones.
        if (message == WM_MOVE)
            moves.emplace_back(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The low word is the activation state; the high word tells whether the window is
        // minimised and would spoil the comparison with WA_ constants.
        if (message == WM_ACTIVATE)
            activations.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Sets just the two tracking limits. The maximised size and position stay as they arrived in
    // the structure.
    void OnGetMinMaxInfo(MINMAXINFO* info)
    {
        info->ptMinTrackSize = POINT{minimumTrackSize.cx, minimumTrackSize.cy};
        info->ptMaxTrackSize = POINT{maximumTrackSize.cx, maximumTrackSize.cy};
    }
    void OnWindowPosChanging(WINDOWPOS* position)
    {
        // The base class goes first, so the size recorded below is the one left after it has had
        // its chance to change the structure.
        CWnd::OnWindowPosChanging(position);
        // With SWP_NOSIZE set, cx and cy carry no meaning and would put false sizes into the
        // record.
        if (!(position->flags & SWP_NOSIZE))
            positionChanges.emplace_back(position->cx, position->cy);
    }

    DECLARE_MESSAGE_MAP()
};

// The map lists just the messages with handlers of their own; sizes, moves, commands and
// activations are caught earlier, in WindowProc.
BEGIN_MESSAGE_MAP(CRecordingFrame, CWnd)
ON_WM_GETMINMAXINFO()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

LRESULT HitTest(CWnd& window, int x, int y)
{
    // The point is in screen coordinates, packed into 16 bits each, unlike the client coordinates
    // passed to SendMouse.
    return window.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

CRect WindowRect(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return rect;
}

QRect WorkArea()
{
    // A QRect's right() and bottom() lie one less than the exclusive edges a CRect uses, so
    // comparisons convert this with ToRect first.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(Frames, ADefaultFrameNamesItsPartsForHitTesting)
{
    CRecordingFrame frame;
    ASSERT_TRUE(frame.CreateFrame(WS_OVERLAPPEDWINDOW, CRect(100, 100, 500, 400)));
    CRect client;
    frame.GetClientRect(&client);
    // The window is 400 by 300. Two borders of 4 leave a width of 392; two borders and the
    // caption, 4 + 26 + 4, leave a height of 266.
    EXPECT_EQ(CRect(0, 0, 392, 266), client) << "a sizing border of 4 and a caption of 26";
    CPoint origin;
    frame.ClientToScreen(&origin);
    // The client origin lies one border in from the left, 100 + 4, and a border and a caption down
    // from the top, 100 + 4 + 26.
    EXPECT_EQ(CPoint(104, 130), origin);

    struct Case {
        int x, y;
        LRESULT hit;
    };
    // The window spans x 100 to 500 and y 100 to 400. A point 2 pixels in from an edge is on the 4
    // pixel border, and where two borders meet the corner wins over the side. At y 115, between
    // 104 and 130, the points are in the caption, whose buttons run minimise, maximise, close from
    // left to right.
    const Case cases[] = {
        {101, 101, HTTOPLEFT},
        {300, 101, HTTOP},
        {498, 102, HTTOPRIGHT},
        {101, 250, HTLEFT},
        {498, 250, HTRIGHT},
        {300, 398, HTBOTTOM},
        {101, 398, HTBOTTOMLEFT},
        {498, 398, HTBOTTOMRIGHT},
        {200, 115, HTCAPTION},
        {480, 115, HTCLOSE},
        {450, 115, HTMAXBUTTON},
        {415, 115, HTMINBUTTON},
        {200, 200, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, HitTest(frame, c.x, c.y)) << c.x << ", " << c.y;
}

TEST(Frames, BordersResizeWithinTheTrackingLimitsAndTheCaptionMoves)
{
    CRecordingFrame frame;
    ASSERT_TRUE(frame.CreateFrame(WS_OVERLAPPEDWINDOW, CRect(100, 100, 500, 400)));
    // The right border: client x 393 is the window's x 397.
    SendMouse(frame, Mouse::LeftDown, {393, 100});
    // 50 to the right of the press, so the right edge goes from 500 to 550. The left edge stays,
    // and with it the origin the client coordinates count from.
    SendMouse(frame, Mouse::Move, {443, 100});
    EXPECT_EQ(CRect(100, 100, 550, 400), WindowRect(frame));
    // 300 to the right of the press asks for a width of 700; the limit of 600 puts the right edge
    // at 700.
    SendMouse(frame, Mouse::Move, {693, 100});
    EXPECT_EQ(CRect(100, 100, 700, 400), WindowRect(frame)) << "no wider than WM_GETMINMAXINFO allows";
    // 300 to the left of the press asks for a width of 100; the limit of 300 puts the right edge
    // at 400. The drag is still measured from the original press, not from the clamped size.
    SendMouse(frame, Mouse::Move, {93, 100});
    EXPECT_EQ(CRect(100, 100, 400, 400), WindowRect(frame)) << "no narrower than WM_GETMINMAXINFO allows";
    SendMouse(frame, Mouse::LeftUp, {93, 100});
    ASSERT_FALSE(frame.positionChanges.empty());
    EXPECT_EQ(CSize(300, 300), frame.positionChanges.back()) << "WM_WINDOWPOSCHANGING tells the new size";

    // The top left corner keeps the bottom right where it is.
    SendMouse(frame, Mouse::LeftDown, {-3, -28});
    // Both coordinates fall by 20, so left and top go from 100 to 80 and the window becomes 320 by
    // 320, inside the limits.
    SendMouse(frame, Mouse::Move, {-23, -48});
    SendMouse(frame, Mouse::LeftUp, {-23, -48});
    EXPECT_EQ(CRect(80, 80, 400, 400), WindowRect(frame));

    // Creation and the corner drag may have recorded moves too, so the vector is emptied to leave
    // those of the caption drag.
    frame.moves.clear();
    SendMouse(frame, Mouse::LeftDown, {50, -10});
    SendMouse(frame, Mouse::Move, {80, 10});
    SendMouse(frame, Mouse::LeftUp, {80, 10});
    // The pointer went 30 right and 20 down, which takes the corner from (80, 80) to (110, 100)
    // and keeps the size of 320 by 320.
    EXPECT_EQ(CRect(110, 100, 430, 420), WindowRect(frame));
    ASSERT_FALSE(frame.moves.empty());
    // Border and caption lie between the window's corner and its client area: 110 + 4 and 100 + 4
    // + 26.
    EXPECT_EQ(CPoint(114, 130), frame.moves.back()) << "WM_MOVE names the client area's origin";

    SendMouse(frame, Mouse::LeftDown, {50, -10});
    // A movement of 2 by 1 pixels between press and release still counts as a click, where 30 by
    // 20 was a drag.
    SendMouse(frame, Mouse::Move, {52, -9});
    SendMouse(frame, Mouse::LeftUp, {52, -9});
    EXPECT_EQ(CRect(110, 100, 430, 420), WindowRect(frame)) << "a click on the caption moves nothing";
}

TEST(Frames, TheSystemsWorkAreaIsThePrimaryScreensAvailablePart)
{
    RECT area{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(mlt::gui::impl::ToRect(WorkArea()), CRect(area));
    // With nowhere to write the rectangle, the call has to report failure.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfo(0, 0, &area, 0)) << "an action the layer does not answer";
}

TEST(Frames, MaximisingFillsTheWorkAreaAndRestoringGoesBack)
{
    CRecordingFrame frame;
    ASSERT_TRUE(frame.CreateFrame(WS_OVERLAPPEDWINDOW, CRect(100, 100, 500, 400)));
    frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    // The new geometry may come in later through the event loop, so it is waited for. The
    // assertion ends the test on a timeout, since what follows needs a maximised window.
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(frame) == mlt::gui::impl::ToRect(WorkArea()); }));
    EXPECT_TRUE(frame.IsZoomed());
    EXPECT_TRUE(frame.GetStyle() & WS_MAXIMIZE);
    EXPECT_EQ(UINT{SIZE_MAXIMIZED}, frame.sizeKinds.back());
    // One pixel in from the corner would be HTTOPLEFT on a restored window with this style.
    EXPECT_EQ(HTBORDER, HitTest(frame, WorkArea().left() + 1, WorkArea().top() + 1))
        << "a maximised window has no sizing border";
    // The first member is the structure's length, which Win32 callers set before asking for the
    // placement.
    WINDOWPLACEMENT placement{sizeof placement};
    ASSERT_TRUE(frame.GetWindowPlacement(&placement));
    EXPECT_EQ(UINT{SW_SHOWMAXIMIZED}, placement.showCmd);
    // The placement keeps the restored rectangle while the window is maximised, and that is where
    // restoring returns to.
    EXPECT_EQ(CRect(100, 100, 500, 400), CRect(placement.rcNormalPosition));

    // The caption's maximise button restores it now.
    const CRect maximised = WindowRect(frame);
    // The position is counted from the right edge because the width depends on the screen. A y of
    // -10 lies above the client area, in the caption.
    SendMouse(frame, Mouse::LeftDown, {maximised.Width() - 60, -10});
    SendMouse(frame, Mouse::LeftUp, {maximised.Width() - 60, -10});
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(frame) == CRect(100, 100, 500, 400); }));
    // The button works by way of WM_SYSCOMMAND, so a frame that handles that message sees the
    // click as a command.
    EXPECT_EQ(UINT{SC_RESTORE}, frame.systemCommands.back());
    EXPECT_FALSE(frame.IsZoomed());
    EXPECT_EQ(UINT{SIZE_RESTORED}, frame.sizeKinds.back());

    frame.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return frame.IsIconic() != FALSE; }));
    EXPECT_EQ(UINT{SIZE_MINIMIZED}, frame.sizeKinds.back());
    frame.ShowWindow(SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return frame.IsIconic() == FALSE; }));
    // SIZE_MINIMIZED was last in the record, so this entry has to come from the restoring just
    // done.
    EXPECT_EQ(UINT{SIZE_RESTORED}, frame.sizeKinds.back());

    // A double click arrives as press, release, double click, release: the double click message
    // stands in for the second press.
    SendMouse(frame, Mouse::LeftDown, {150, -10});
    SendMouse(frame, Mouse::LeftUp, {150, -10});
    SendMouse(frame, Mouse::LeftDoubleClick, {150, -10});
    SendMouse(frame, Mouse::LeftUp, {150, -10});
    EXPECT_TRUE(PumpUntil([&] { return frame.IsZoomed() != FALSE; })) << "a double click on the caption maximises";
}

// A frame that draws its own non-client area, as the program's main frame does.
class CPaintedFrame : public CWnd {
public:
    // The four parts have clearly different colours, so a single captured pixel tells which part
    // was drawn there.
    static constexpr COLORREF kDark = RGB(20, 24, 36);
    static constexpr COLORREF kCaption = RGB(91, 125, 173);
    static constexpr COLORREF kGrip = RGB(190, 196, 206);
    static constexpr COLORREF kClient = RGB(249, 249, 249);

    BOOL CreateFrame(const CRect& rect)
    {
        // Without WS_CAPTION the base class provides just the sizing border; the caption strip
        // exists through the handlers below.
        return CreateEx(0, nullptr, u"painted", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, rect, nullptr, 0);
    }

protected:
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
    {
        // The first rectangle comes in as the window's and leaves as the client area's. The base
        // class takes 4 off each side, so just the rest is taken here: 5 left and right, 26 at the
        // top and 21 at the bottom in total. A window of 400 by 300 gets a client area of 390 by
        // 253.
        RECT& rect = params->rgrc[0];
        rect.left += 5 - 4;
        rect.top += 26 - 4;
        rect.right -= 5 - 4;
        rect.bottom -= 21 - 4;
        CWnd::OnNcCalcSize(calcValidRects, params);
    }
    void OnNcPaint()
    {
        CRect window;
        GetWindowRect(&window);
        // A window DC has its origin at the window's top left corner, so the screen rectangle is
        // shifted to start at 0, 0.
        window.OffsetRect(-window.left, -window.top);
        CWindowDC dc(this);
        // The dark fill comes first because the caption and the grip are drawn over it. It spans
        // the whole window; the client colour comes from OnEraseBkgnd.
        dc.FillSolidRect(&window, kDark);
        dc.FillSolidRect(0, 0, window.Width(), 26, kCaption);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        CRect title(10, 0, window.Width(), 26);
        dc.DrawText(CString(u"Mirelto图片管理专家"), &title, DT_VCENTER | DT_SINGLELINE);
        // This is the corner that OnNcHitTest reports as a sizing handle, so the two must change
        // together.
        dc.FillSolidRect(window.Width() - 20, window.Height() - 21, 20, 21, kGrip);
    }
    LRESULT OnNcHitTest(CPoint point)
    {
        const LRESULT hit = CWnd::OnNcHitTest(point);
        CRect window;
        GetWindowRect(&window);
        // The base class keeps its say over the border and the client area. The strips that
        // OnNcCalcSize added are nowhere to it, and they are named below.
        if (hit != HTNOWHERE)
            return hit;
        if (point.y < window.top + 26)
            return HTCAPTION;
        if (point.x > window.right - 20 && point.y > window.bottom - 21)
            return HTBOTTOMRIGHT;
        return hit;
    }
    void OnWindowPosChanging(WINDOWPOS* position)
    {
        CWnd::OnWindowPosChanging(position);
        // Without a new size the region still fits, and cx and cy hold nothing to build one from.
        if (position->flags & SWP_NOSIZE)
            return;
        CRgn region;
        // The right and bottom edges given to CreateRoundRectRgn are exclusive, and the 1 added
        // makes the region reach the window's last column and row.
        region.CreateRoundRectRgn(0, 0, position->cx + 1, position->cy + 1, 13, 13);
        SetWindowRgn(region, TRUE);
    }
    BOOL OnEraseBkgnd(CDC* dc)
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, kClient);
        // TRUE says the background is done, so no default erasing follows.
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedFrame, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_WINDOWPOSCHANGING()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TEST(Frames, APaintedFrameDrawsItsOwnNonClientAreaAndSizesByItsGrip)
{
    CPaintedFrame frame;
    ASSERT_TRUE(frame.CreateFrame(CRect(50, 60, 450, 360)));
    // The size is the one it already has, but without SWP_NOSIZE the handler still sees a size and
    // builds the region.
    frame.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER); // takes the rounded region
    CRect client;
    frame.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 390, 253), client);
    CPoint origin;
    frame.ClientToScreen(&origin);
    EXPECT_EQ(CPoint(55, 86), origin);

    const CWindowImage picture = CaptureWindow(frame);
    ASSERT_EQ(400, picture.Width());
    // Picture coordinates start at the window's corner: y 3 is in the 26 pixel caption, x 2 in the
    // 5 pixel left edge, and (395, 295) in the grip, which starts at (380, 279).
    EXPECT_EQ(CPaintedFrame::kCaption, picture.GetPixel(200, 3));
    EXPECT_EQ(CPaintedFrame::kDark, picture.GetPixel(2, 150));
    EXPECT_EQ(CPaintedFrame::kGrip, picture.GetPixel(395, 295));
    EXPECT_EQ(CPaintedFrame::kClient, picture.GetPixel(200, 150));
    EXPECT_EQ(0, picture.GetAlpha(0, 0)) << "the region rounds the corners";
    mlt::test::SaveScreenshot(frame, "frame_painted");

    // The window's top is 60, so the caption reaches down to y 86. The grip begins past x 430 and
    // y 339, which are 450 - 20 and 360 - 21.
    EXPECT_EQ(HTCAPTION, HitTest(frame, 250, 70));
    EXPECT_EQ(HTBOTTOMRIGHT, HitTest(frame, 440, 350));
    SendMouse(frame, Mouse::LeftDown, {385, 260}); // the grip, below the client area
    SendMouse(frame, Mouse::Move, {425, 280});
    SendMouse(frame, Mouse::LeftUp, {425, 280});
    // The pointer moved by 40 and 20, so the size goes from 400 by 300 to 440 by 320 while the top
    // left corner stays.
    EXPECT_EQ(CRect(50, 60, 490, 380), WindowRect(frame));
    CRgn shape;
    // GetWindowRgn copies into a region that already exists, so an empty one is made first.
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(0, frame.GetWindowRgn(shape));
    CRect box;
    shape.GetRgnBox(&box);
    EXPECT_EQ(CRect(0, 0, 440, 320), box) << "the region follows the new size";
}

TEST(Frames, ACaptionedWindowShowsTheLayersCaption)
{
    CRecordingFrame frame;
    ASSERT_TRUE(frame.CreateFrame(WS_OVERLAPPEDWINDOW, CRect(40, 40, 360, 240)));
    frame.SetForegroundWindow();
    // The result is not asserted: the wait gives the window time to become active before the
    // picture, but the check below does not depend on it.
    PumpUntil([&] { return !frame.activations.empty(); });
    const CWindowImage picture = CaptureWindow(frame);
    EXPECT_NE(picture.GetPixel(150, 15), picture.GetPixel(150, 100)) << "caption and client differ";
    mlt::test::SaveScreenshot(frame, "frame_default");
}

TEST(Frames, ActivationTellsTheFrameAndNamesTheActiveWindow)
{
    CRecordingFrame first;
    CRecordingFrame second;
    ASSERT_TRUE(first.CreateFrame(WS_POPUP | WS_BORDER, CRect(10, 10, 110, 110)));
    ASSERT_TRUE(second.CreateFrame(WS_POPUP | WS_BORDER, CRect(200, 10, 300, 110)));
    first.SetForegroundWindow();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == first.GetSafeHwnd(); }));
    // Drops what was recorded while the first window became active, so that just its deactivation
    // remains for the exact comparison below.
    first.activations.clear();
    second.SetForegroundWindow();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == second.GetSafeHwnd(); }));
    // The static call returns the very C++ object attached to the active handle, not a temporary
    // wrapper.
    EXPECT_EQ(CWnd::GetActiveWindow(), &second);
    EXPECT_EQ((std::vector<UINT>{WA_INACTIVE}), first.activations);
    EXPECT_EQ(UINT{WA_ACTIVE}, second.activations.back());
}

TEST(Frames, LayeredWindowsShowTheirOpacityAndLeaveTheirKeyColourOut)
{
    CWnd window;
    ASSERT_TRUE(
        window.CreateEx(WS_EX_LAYERED, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    CClientDC dc(&window);
    dc.FillSolidRect(0, 0, 60, 40, RGB(10, 20, 30));
    // This square is filled with the colour that becomes the key below, so it should vanish while
    // the rest of the window stays visible.
    dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 255));
    ASSERT_TRUE(window.SetLayeredWindowAttributes(RGB(255, 0, 255), 160, LWA_ALPHA | LWA_COLORKEY));
    const CWindowImage picture = CaptureWindow(window);
    // (30, 20) is outside the key square and has the window's opacity; (5, 5) is inside it and
    // fully transparent whatever the opacity.
    EXPECT_EQ(160, picture.GetAlpha(30, 20));
    EXPECT_EQ(0, picture.GetAlpha(5, 5));
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window, &key, &alpha, &flags));
    EXPECT_EQ(RGB(255, 0, 255), key);
    EXPECT_EQ(160, alpha);

    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_FALSE(plain.SetLayeredWindowAttributes(0, 100, LWA_ALPHA)) << "only a layered window";
}

TEST(Frames, ScreensTopmostAndThePointer)
{
    // This is the full screen, not the available part that the maximising test compares with.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CWnd viewer;
    ASSERT_TRUE(viewer.CreateEx(WS_EX_TOPMOST, nullptr, u"mirelto", WS_POPUP,
        CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), nullptr, 0));
    viewer.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(viewer) == mlt::gui::impl::ToRect(screen); }));
    // Reaches the Qt widget behind the window, to check that its flags follow the Win32 styles.
    const auto live = mlt::gui::impl::FindWindowPtr(viewer);
    EXPECT_TRUE(live->widget->windowState() & Qt::WindowFullScreen) << "a window over the whole screen is full screen";
    EXPECT_TRUE(live->widget->windowFlags() & Qt::WindowStaysOnTopHint);

    // SWP_NOMOVE and SWP_NOSIZE make the zeros irrelevant, so just the topmost state changes, in
    // the extended style and in the widget's flags alike.
    viewer.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(viewer.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(live->widget->windowFlags() & Qt::WindowStaysOnTopHint);
    viewer.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(viewer.GetExStyle() & WS_EX_TOPMOST);
    // A rectangle smaller than the screen has to end the full screen state as well as move the
    // window.
    viewer.MoveWindow(10, 10, 200, 100);
    EXPECT_FALSE(live->widget->windowState() & Qt::WindowFullScreen);

    // ShowCursor returns a counter that starts at 0, and the pointer is hidden while it is
    // negative. Hides and shows must balance, because the override cursor belongs to the whole
    // application and would outlast this test.
    EXPECT_EQ(-1, ShowCursor(FALSE));
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(Qt::BlankCursor, QGuiApplication::overrideCursor()->shape());
    EXPECT_EQ(-2, ShowCursor(FALSE));
    EXPECT_EQ(-1, ShowCursor(TRUE));
    EXPECT_NE(nullptr, QGuiApplication::overrideCursor()) << "shown again only at 0";
    EXPECT_EQ(0, ShowCursor(TRUE));
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

TEST(Frames, TheWindowUnderAPointIsTheDeepestShownOne)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, CRect(40, 40, 340, 240), nullptr, 0));
    CWnd left;
    CWnd inner;
    CWnd hidden;
    CWnd over;
    ASSERT_TRUE(left.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &frame, 1));
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &left, 2));
    ASSERT_TRUE(hidden.Create(nullptr, nullptr, WS_CHILD, CRect(100, 100, 190, 190), &left, 3));
    // Made later, so above the left window where they overlap.
    ASSERT_TRUE(over.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(150, 0, 300, 100), &frame, 4));
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(frame) == CRect(40, 40, 340, 240); }));

    // Points are screen coordinates and child rectangles are relative to their parents, so the
    // left window covers (40, 40) to (240, 240), the inner one (50, 50) to (100, 100), the hidden
    // one (140, 140) to (230, 230) and the one above (190, 40) to (340, 140).
    const struct {
        const char* what;
        CPoint point;
        HWND window;
    } cases[] = {
        {"a child of a child", {70, 70}, inner.GetSafeHwnd()},
        {"the later of two overlapping children", {210, 90}, over.GetSafeHwnd()},
        {"a hidden child is not there", {160, 160}, left.GetSafeHwnd()},
        {"the frame where no child is", {290, 220}, frame.GetSafeHwnd()},
        {"outside every window", {10, 10}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.window, ::WindowFromPoint(c.point)) << c.what;
}

} // namespace
