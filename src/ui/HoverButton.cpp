/*
 * Draws a button from a strip of equal frames and tracks the state that picks the frame. Mouse
 * messages set m_hover and m_tracking, OnSize records how much wider the button is than one frame,
 * and DrawItem combines these with the owner-draw state into one off-screen picture.
 * LoadStateBitmap has to come first, because the frame size it stores is what OnSize and DrawItem
 * calculate with.
 */
#include "HoverButton.h"

#include "OffscreenDC.h"

BEGIN_MESSAGE_MAP(CHoverButton, CBitmapButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CHoverButton::~CHoverButton()
{
    DestroyOwnCursor();
}

BOOL CHoverButton::LoadStateBitmap(UINT bitmapId, int frameCount)
{
    m_strip.DeleteObject();
    m_strip.LoadBitmap(bitmapId);
    BITMAP info{};
    m_strip.GetBitmap(&info);
    m_frameCount = frameCount;
    // A strip 300 pixels wide with 3 frames gives 100 per frame; a count of 0 must not reach the
    // division.
    m_frameWidth = frameCount > 0 ? info.bmWidth / frameCount : 0;
    m_frameHeight = info.bmHeight;
    // The frame size is stored before this call because a change of size runs OnSize, which
    // subtracts m_frameWidth.
    SetWindowPos(nullptr, 0, 0, m_frameWidth, m_frameHeight, SWP_NOMOVE | SWP_NOOWNERZORDER);
    return TRUE;
}

void CHoverButton::SetToolTipText(LPCTSTR text, BOOL activate)
{
    m_toolTip.SetText(text, activate);
}

void CHoverButton::SetChecked(BOOL checked)
{
    m_checked = checked;
}

void CHoverButton::DestroyOwnCursor()
{
    if (m_cursor)
        DestroyCursor(m_cursor);
    // Cleared so that the destructor, which runs after OnDestroy, does not destroy the same handle
    // again.
    m_cursor = nullptr;
}

BOOL CHoverButton::SetCursorId(UINT cursorId)
{
    DestroyOwnCursor();
    if (cursorId == 0)
        return TRUE;
    m_cursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(cursorId));
    return m_cursor != nullptr;
}

void CHoverButton::SetStretchLeft(BOOL stretchLeft)
{
    m_stretchLeft = stretchLeft;
}

BOOL CHoverButton::PreTranslateMessage(MSG* msg)
{
    m_toolTip.Relay(msg);
    return CBitmapButton::PreTranslateMessage(msg);
}

void CHoverButton::OnMouseMove(UINT flags, CPoint point)
{
    // One request lasts until the pointer leaves; OnMouseLeave clears the flag so that the next
    // entry asks again. If the request fails, the flag stays FALSE and the next move retries.
    if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 10};
        m_tracking = TrackMouseEvent(&track);
    }
    CBitmapButton::OnMouseMove(flags, point);
}

void CHoverButton::OnMouseHover(UINT, CPoint)
{
    m_hover = TRUE;
    Invalidate(TRUE);
}

void CHoverButton::OnMouseLeave()
{
    m_tracking = FALSE;
    m_hover = FALSE;
    Invalidate(TRUE);
}

BOOL CHoverButton::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (!m_cursor)
        return CBitmapButton::OnSetCursor(window, hitTest, message);
    ::SetCursor(m_cursor);
    // TRUE ends the handling of the message, so the default cursor does not replace this one.
    return TRUE;
}

BOOL CHoverButton::OnEraseBkgnd(CDC*)
{
    // DrawItem paints through an off-screen bitmap; erasing first would only flicker.
    return TRUE;
}

void CHoverButton::OnSize(UINT type, int cx, int cy)
{
    CBitmapButton::OnSize(type, cx, cy);
    // Zero or negative when the button is no wider than a frame; DrawItem stretches only when it
    // is positive.
    m_extraWidth = cx - m_frameWidth;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CHoverButton::OnClose()
{
    m_strip.DeleteObject();
    CBitmapButton::OnClose();
}

void CHoverButton::OnDestroy()
{
    CBitmapButton::OnDestroy();
    m_strip.DeleteObject();
    DestroyOwnCursor();
}

namespace {

constexpr BYTE kDisabledFade = 160;

void FadeToWhite(CDC& dc, const CRect& area)
{
    CDC white;
    white.CreateCompatibleDC(&dc);
    CBitmap pixel;
    // Made compatible with the target, since a new memory DC still holds a monochrome bitmap. The
    // one white pixel is stretched over the area at 160/255, so a channel of 100 becomes about
    // 197.
    pixel.CreateCompatibleBitmap(&dc, 1, 1);
    CBitmap* old = white.SelectObject(&pixel);
    white.SetPixelV(0, 0, RGB(255, 255, 255));
    dc.AlphaBlend(area.left, area.top, area.Width(), area.Height(), &white, 0, 0, 1, 1,
        BLENDFUNCTION{AC_SRC_OVER, 0, kDisabledFade, 0});
    white.SelectObject(old);
}

} // namespace

void CHoverButton::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* target = CDC::FromHandle(drawItem->hDC);
    COffscreenDC dc(target, CRect(drawItem->rcItem));
    dc.SetBkMode(TRANSPARENT);
    CDC strip;
    strip.CreateCompatibleDC(target);
    CBitmap* old = strip.SelectObject(&m_strip);

    const UINT state = drawItem->itemState;
    int frame = 0;
    bool withExtraWidth = true;
    // The order decides when several states hold: pressed beats disabled, disabled beats hover or
    // focus, and those beat the checked look.
    if (state & ODS_SELECTED) {
        frame = m_checked ? 0 : 2; // a pressed toggle shows released
    } else if (state & ODS_DISABLED) {
        frame = 3;
        withExtraWidth = false;
    } else if (m_hover || ((state & ODS_FOCUS) && m_focusAsHover)) {
        frame = 1;
    } else if (m_checked) {
        frame = 2;
        withExtraWidth = false;
    }
    const int w = m_frameWidth;
    const int h = m_frameHeight;
    const int x = m_extraWidth;
    const int source = frame * w;
    if (withExtraWidth && x > 0) {
        if (m_stretchLeft) {
            // With w = 100, x = 30 and frame 1, strip column 101 fills 0 to 29 and the whole frame
            // follows at 30 to 129.
            dc.StretchBlt(0, 0, x, h, &strip, source + 1, 0, 1, h, SRCCOPY);
            dc.BitBlt(x, 0, w, h, &strip, source, 0, SRCCOPY);
        } else {
            dc.BitBlt(0, 0, w, h, &strip, source, 0, SRCCOPY);
            // The same sizes here put the frame at 0 to 99 and stretch column 198 over 100 to 129.
            dc.StretchBlt(w, 0, x, h, &strip, source + w - 2, 0, 1, h, SRCCOPY);
        }
    } else if (frame < m_frameCount) {
        // Frame 3 exists only in a strip of four or more; with three frames a disabled button
        // takes the branch below.
        dc.BitBlt(0, 0, w, h, &strip, source, 0, SRCCOPY);
    } else {
        // A strip without a disabled frame: its normal frame, faded.
        dc.BitBlt(0, 0, w, h, &strip, 0, 0, SRCCOPY);
        FadeToWhite(dc, CRect(0, 0, w, h));
    }
    strip.SelectObject(old);
}
