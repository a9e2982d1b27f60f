/*
 * Draws the window's border and caption from bitmaps and handles the mouse on them. OnNcCalcSize
 * reserves the space, OnNcPaint fills it, and OnNcHitTest says which parts move or size the
 * window. The caption buttons work through m_activeCaptionButton: hovering or pressing sets it and
 * repaints, and a release clears it and sends the system command if the pointer is still on the
 * same button. OnCreate builds the menu bar, which OnSize docks again and which gets the messages
 * the frame's own translation leaves over.
 */
#include "MltClientFrame.h"

#include "CommandBarTheme.h"
#include "CommandBars.h"
#include "DC.h"
#include "OffscreenDC.h"

namespace {

// The painted non-client area: the client area lies this far inside the window's edges.
constexpr int kCaptionHeight = 26;
constexpr int kSideFrame = 5;
constexpr int kBottomFrame = 21;
constexpr int kCornerEllipse = 13;
constexpr COLORREF kFrameColour = RGB(20, 24, 36);

constexpr UINT kCaptionMiddleBitmap = 230;
constexpr UINT kCaptionLeftBitmap = 231;
constexpr UINT kCaptionRightBitmap = 232;
constexpr UINT kCloseBitmap = 234;
constexpr UINT kRestoreBitmap = 235;
constexpr UINT kSizeGripBitmap = 236;
constexpr UINT kMinimiseBitmap = 1695;
constexpr UINT kMaximiseBitmap = 1696;
constexpr UINT kMainMenu = 125;

constexpr CSize kCaptionLeftSize{172, kCaptionHeight};
constexpr CSize kCaptionRightSize{7, kCaptionHeight};
constexpr CSize kSizeGripSize{20, 21};
// Each button bitmap holds two frames side by side: normal, then active.
constexpr CSize kButtonSize{13, 12};
// Centres the 12-pixel button in the 26-pixel caption, with 7 pixels above and 7 below.
constexpr int kButtonTop = 7;

void DrawBitmap(CDC& dc, int x, int y, CSize size, CBitmap& bitmap)
{
    dc.DrawState(CPoint(x, y), size, &bitmap, DST_BITMAP | DSS_NORMAL);
}

} // namespace

IMPLEMENT_DYNCREATE(CMltClientFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMltClientFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_NCPAINT()
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_WINDOWPOSCHANGING()
ON_WM_SIZE()
END_MESSAGE_MAP()

CMltClientFrame::CMltClientFrame() = default;

// Defined here because the header only declares CCommandBar, and the unique_ptr needs the complete
// type to delete it.
CMltClientFrame::~CMltClientFrame() = default;

int CMltClientFrame::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CFrameWnd::OnCreate(createStruct) == -1)
        return -1;
    SetMenu(nullptr);
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    m_captionLeft.LoadBitmap(kCaptionLeftBitmap);
    m_captionRight.LoadBitmap(kCaptionRightBitmap);
    m_captionMiddle.LoadBitmap(kCaptionMiddleBitmap);
    m_sizeGrip.LoadBitmap(kSizeGripBitmap);
    m_close.LoadBitmap(kCloseBitmap);
    m_minimise.LoadBitmap(kMinimiseBitmap);
    m_maximise.LoadBitmap(kMaximiseBitmap);
    m_restore.LoadBitmap(kRestoreBitmap);

    // The theme first: the bar lays itself out with it.
    SetCommandBarPaintManager(std::make_unique<CCommandBarTheme>(
        RGB(140, 163, 196), RGB(91, 125, 173), RGB(122, 149, 187), RGB(74, 111, 165)));
    m_menuBar = std::make_unique<CCommandBar>(CommandBarType::MenuBar, u"Menu Bar");
    m_menuBar->SetFlags(kBarFlagStretched);
    if (!m_menuBar->LoadMenuBar(kMainMenu) || !m_menuBar->Create(this, CommandBarPosition::Top))
        return -1;
    CRect client;
    GetClientRect(&client);
    m_menuBar->DockAtTop(client.Width());
    return 0;
}

void CMltClientFrame::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    // A size message can arrive during creation, before OnCreate has made the bar.
    if (!m_menuBar)
        return;
    // Views send themselves WM_SIZE 0, 0 for a new layout: the bar takes the client's width, not that size.
    CRect client;
    GetClientRect(&client);
    m_menuBar->DockAtTop(client.Width());
}

BOOL CMltClientFrame::PreTranslateMessage(MSG* msg)
{
    // The range covers key presses, releases and characters, with or without Alt. FALSE leaves the
    // message to be dispatched to the edit box, so typing there sets off no accelerator. Tab,
    // Enter and Escape still go to the frame; their characters have the same codes (9, 13, 27), so
    // one test serves both kinds of message.
    const bool key = msg->message >= WM_KEYDOWN && msg->message <= WM_SYSDEADCHAR;
    const bool dialogKey = msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE;
    const CWnd* focus = CWnd::GetFocus();
    if (key && !dialogKey && focus && IsOnCommandBar(focus->GetSafeHwnd()))
        return FALSE;
    if (CFrameWnd::PreTranslateMessage(msg))
        return TRUE;
    return m_menuBar && m_menuBar->TranslateOwnerMessage(*msg);
}

void CMltClientFrame::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
{
    RECT& client = params->rgrc[0];
    // The base class takes off the standard 4 pixels a side afterwards, so only the difference is
    // applied here: 5 - 4 = 1 at the left and right, 26 - 4 = 22 at the top, 21 - 4 = 17 at the
    // bottom.
    client.left += kSideFrame - m_standardFrameMargins.left;
    client.top += kCaptionHeight - m_standardFrameMargins.top;
    client.right -= kSideFrame - m_standardFrameMargins.right;
    client.bottom -= kBottomFrame - m_standardFrameMargins.bottom;
    CFrameWnd::OnNcCalcSize(calcValidRects, params);
}

void CMltClientFrame::OnWindowPosChanging(WINDOWPOS* position)
{
    CFrameWnd::OnWindowPosChanging(position);
    // The rounded region depends only on the size, so a mere move keeps the present one.
    if (position->flags & SWP_NOSIZE)
        return;
    CRgn region;
    region.CreateRoundRectRgn(0, 0, position->cx, position->cy, kCornerEllipse, kCornerEllipse);
    SetWindowRgn(region, TRUE);
}

void CMltClientFrame::OnNcPaint()
{
    CRect window;
    GetWindowRect(&window);
    const int w = window.Width();
    const int h = window.Height();
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(-window.left, -window.top);

    CWindowDC dc(this);
    CRgn frame;
    frame.CreateRoundRectRgn(0, 0, w, h, kCornerEllipse, kCornerEllipse);
    CRgn clientArea;
    clientArea.CreateRectRgnIndirect(&client);
    // The buffer is copied over the whole window, so the client area is cut out of the clip region
    // to keep the menu bar and the views from being painted over.
    frame.CombineRgn(&frame, &clientArea, RGN_DIFF);
    dc.SelectClipRgn(&frame);

    // Reaches the window only when it goes out of scope at the end of the method, through the clip
    // region selected above.
    COffscreenDC buffer(&dc, CRect(0, 0, w, h));
    buffer.FillSolidRect(0, 0, w, h, kFrameColour);
    DrawBitmap(buffer, 0, 0, kCaptionLeftSize, m_captionLeft);
    // One-pixel columns fill the gap between the end pieces: in an 800-pixel window from 172 to
    // 792, with the right piece starting at 793.
    for (int x = kCaptionLeftSize.cx; x <= w - 8; ++x)
        DrawBitmap(buffer, x, 0, CSize(1, kCaptionHeight), m_captionMiddle);
    DrawBitmap(buffer, w - kCaptionRightSize.cx, 0, kCaptionRightSize, m_captionRight);
    DrawBitmap(buffer, w - kSizeGripSize.cx, h - kSizeGripSize.cy, kSizeGripSize, m_sizeGrip);
    DrawCaptionButtons(buffer, w);
}

void CMltClientFrame::DrawCaptionButtons(CDC& dc, int width)
{
    struct Button {
        CaptionButton id;
        CBitmap* bitmap;
        int x;
    };
    const Button buttons[] = {
        {kCloseButton, &m_close, width - 22},
        {kMaximiseButton, IsZoomed() ? &m_restore : &m_maximise, width - 40},
        {kMinimiseButton, &m_minimise, width - 58},
    };
    CDC bitmaps;
    bitmaps.CreateCompatibleDC(&dc);
    for (const Button& button : buttons) {
        CBitmap* old = bitmaps.SelectObject(button.bitmap);
        const int frame = button.id == m_activeCaptionButton ? kButtonSize.cx : 0;
        dc.BitBlt(button.x, kButtonTop, kButtonSize.cx, kButtonSize.cy, &bitmaps, frame, 0, SRCCOPY);
        bitmaps.SelectObject(old);
    }
}

CMltClientFrame::CaptionButton CMltClientFrame::CaptionButtonAt(CPoint screen) const
{
    CRect window;
    GetWindowRect(&window);
    // Going from right to left, each test needs only a zone's left edge. With the window's right
    // edge at 800, close begins at 778, maximise at 759 and minimise at 740, so the zones also
    // cover the gaps between the drawn buttons and must move with the positions in
    // DrawCaptionButtons.
    if (screen.y >= window.top + kCaptionHeight)
        return kNoCaptionButton;
    if (screen.x > window.right - 23)
        return kCloseButton;
    if (screen.x > window.right - 42)
        return kMaximiseButton;
    if (screen.x > window.right - 61)
        return kMinimiseButton;
    return kNoCaptionButton;
}

LRESULT CMltClientFrame::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CFrameWnd::OnNcHitTest(point);
    if (hit != HTNOWHERE)
        return hit;
    CRect window;
    GetWindowRect(&window);
    if (point.y < window.top + kCaptionHeight) {
        const CaptionButton button = CaptionButtonAt(point);
        // Hit tests come with mouse movement, so the frame is redrawn only when another button
        // becomes active.
        if (button != kNoCaptionButton && button != m_activeCaptionButton) {
            m_activeCaptionButton = button;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        }
        // The whole band moves the window, the buttons too: they act on release.
        return HTCAPTION;
    }
    if (point.x > window.right - kSizeGripSize.cx && point.y > window.bottom - kSizeGripSize.cy)
        return HTBOTTOMRIGHT;
    return hit;
}

void CMltClientFrame::OnNcLButtonDown(UINT hitTest, CPoint point)
{
    if (hitTest == HTCAPTION) {
        if (const CaptionButton button = CaptionButtonAt(point); button != kNoCaptionButton) {
            // With the capture, the release comes to OnLButtonUp even if the pointer has left the
            // button.
            SetCapture();
            m_activeCaptionButton = button;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        }
    }
    CFrameWnd::OnNcLButtonDown(hitTest, point);
}

void CMltClientFrame::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_activeCaptionButton == kNoCaptionButton) {
        CFrameWnd::OnLButtonUp(flags, point);
        return;
    }
    const CaptionButton pressed = m_activeCaptionButton;
    m_activeCaptionButton = kNoCaptionButton;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    ReleaseCapture();
    // The release comes in client coordinates, but the zones are in screen coordinates. Letting go
    // elsewhere cancels the press, and a button that was only hovered over does not act on a click
    // in the client area.
    ClientToScreen(&point);
    if (CaptionButtonAt(point) != pressed)
        return;
    UINT command = SC_CLOSE;
    if (pressed == kMinimiseButton)
        command = SC_MINIMIZE;
    else if (pressed == kMaximiseButton)
        command = IsZoomed() ? SC_RESTORE : SC_MAXIMIZE;
    // Sent last, with the state already reset, because SC_CLOSE can end in the frame's
    // destruction.
    SendMessage(WM_SYSCOMMAND, command);
}
