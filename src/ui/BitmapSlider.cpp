/*
 * Turns mouse and key input into a position within a range and paints it as a thumb over a
 * channel. Input handlers change the position through SetPos, which clamps and invalidates, and
 * then call NotifyParent; painting turns the position into pixels with PositionToPixel, and
 * dragging goes the other way with PixelToPosition. Both conversions depend on the control's
 * width, the margins and the thumb's width, so bitmaps and margins have to be set first. Unless
 * the channel is opaque, the pixels under the thumb are kept from one paint to the next.
 */
#include "BitmapSlider.h"

#include "DC.h"
#include "OffscreenDC.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr COLORREF kKeyFromPixel = 0xFF000000;

// The key colour of a transparent image: the given one, or the colour of its pixel (keyX, keyY).
COLORREF KeyColourOf(CDC* screen, CBitmap& image, COLORREF key, int keyX, int keyY)
{
    if (key != kKeyFromPixel)
        return key;
    CDC imageDC;
    imageDC.CreateCompatibleDC(screen);
    // GetPixel needs the image selected into a DC. It is taken out again because a bitmap can be
    // in only one DC at a time and Draw selects it later.
    CBitmap* old = imageDC.SelectObject(&image);
    const COLORREF pixel = imageDC.GetPixel(keyX, keyY);
    imageDC.SelectObject(old);
    return pixel;
}

} // namespace

BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_SETFOCUS, &CBitmapSlider::OnFocusChange)
ON_MESSAGE(WM_KILLFOCUS, &CBitmapSlider::OnFocusChange)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CBitmapSlider::CSkinImage::Load(
    CDC* screen, UINT bitmapId, UINT activeBitmapId, BOOL makeTransparent, COLORREF key, int keyX, int keyY)
{
    // The old images go first, so a failed load leaves nothing loaded rather than the previous
    // skin.
    Unload();
    if (!image.LoadBitmap(bitmapId) || (activeBitmapId && !active.LoadBitmap(activeBitmapId))) {
        Unload();
        return FALSE;
    }
    BITMAP info{};
    image.GetBitmap(&info);
    width = info.bmWidth;
    height = info.bmHeight;
    transparent = makeTransparent;
    if (transparent) {
        imageKey = KeyColourOf(screen, image, key, keyX, keyY);
        if (activeBitmapId)
            activeKey = KeyColourOf(screen, active, key, keyX, keyY);
    }
    loaded = TRUE;
    return TRUE;
}

void CBitmapSlider::CSkinImage::Unload()
{
    image.DeleteObject();
    active.DeleteObject();
    loaded = FALSE;
    width = 0;
    height = 0;
}

void CBitmapSlider::CSkinImage::Draw(CDC& dc, int x, int y, BOOL dragging) const
{
    const bool useActive = dragging && active.GetSafeHandle();
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(const_cast<CBitmap*>(useActive ? &active : &image));
    if (transparent)
        dc.TransparentBlt(x, y, width, height, &source, 0, 0, width, height, useActive ? activeKey : imageKey);
    else
        dc.BitBlt(x, y, width, height, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
}

BOOL CBitmapSlider::LoadSkinImage(
    CSkinImage& skin, UINT bitmapId, UINT activeBitmapId, BOOL transparent, COLORREF key, int keyX, int keyY)
{
    if (!bitmapId) {
        skin.Unload();
        return TRUE;
    }
    CClientDC screen(this);
    return skin.Load(&screen, bitmapId, activeBitmapId, transparent, key, keyX, keyY);
}

BOOL CBitmapSlider::SetChannelBitmaps(
    UINT bitmapId, UINT activeBitmapId, BOOL transparent, COLORREF key, int keyX, int keyY)
{
    if (!LoadSkinImage(m_channel, bitmapId, activeBitmapId, transparent, key, keyX, keyY))
        return FALSE;
    if (!bitmapId)
        return TRUE;
    m_width = m_channel.width;
    m_height = m_channel.height;
    SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(&m_client);
    return TRUE;
}

BOOL CBitmapSlider::SetThumbBitmaps(
    UINT bitmapId, UINT activeBitmapId, BOOL transparent, COLORREF key, int keyX, int keyY)
{
    if (!LoadSkinImage(m_thumb, bitmapId, activeBitmapId, transparent, key, keyX, keyY))
        return FALSE;
    if (bitmapId && !m_channel.loaded) {
        GetClientRect(&m_client);
        m_width = m_client.Width();
        m_height = m_client.Height();
    }
    return TRUE;
}

void CBitmapSlider::SetRangeMin(int minimum, BOOL redraw)
{
    m_minimum = minimum;
    if (redraw)
        Invalidate();
}

void CBitmapSlider::SetRangeMax(int maximum, BOOL redraw)
{
    m_maximum = maximum;
    if (redraw)
        Invalidate();
}

void CBitmapSlider::SetPos(int position)
{
    // The minimum is applied last, so it wins if the range is reversed.
    m_position = std::max(std::min(position, m_maximum), m_minimum);
    Invalidate();
}

void CBitmapSlider::Enable(BOOL enable)
{
    m_enabled = enable;
    // OnLButtonUp does nothing while the slider is disabled, so the capture has to be released
    // here or it would outlast the drag.
    if (!m_enabled && m_dragging) {
        m_dragging = FALSE;
        ReleaseCapture();
    }
    Invalidate();
}

// Maps the range onto the travel left for the thumb, then adds half a thumb to reach its centre.
// With a width of 200, a thumb of 20 and no margins, position 50 of 0 to 100 gives 0.5 × 180 + 10
// = 100. The maximum must differ from the minimum, as their difference is the divisor.
int CBitmapSlider::PositionToPixel(int position) const
{
    const double share = static_cast<double>(position - m_minimum) / (m_maximum - m_minimum);
    const int travel = m_width - m_rightMargin - m_thumb.width - m_leftMargin;
    return m_leftMargin + static_cast<int>(share * travel) + m_thumb.width / 2;
}

int CBitmapSlider::PixelToPosition(int x) const
{
    const double travel = m_width - m_rightMargin - m_leftMargin - m_thumb.width;
    const int fromStart = x - m_thumb.width / 2 - m_leftMargin;
    return static_cast<int>(fromStart / travel * (m_maximum - m_minimum) + m_minimum);
}

// Posted, so the parent handles it after the input handler has returned. The position is cut to
// the 16 bits of the high word; GetPos has the full value.
void CBitmapSlider::NotifyParent()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_position), 0);
}

void CBitmapSlider::OnPaint()
{
    CPaintDC paint(this);
    COffscreenDC dc(&paint, m_client);
    // With a transparent channel the buffer starts from the window's present pixels, the previous
    // thumb included; RestoreThumbBackground then wipes that thumb.
    if (m_channel.loaded && m_channel.transparent)
        dc.BitBlt(0, 0, m_client.Width(), m_client.Height(), &paint, 0, 0, SRCCOPY);
    else
        dc.FillSolidRect(&m_client, paint.GetBkColor());
    if (m_channel.loaded)
        m_channel.Draw(dc, 0, 0, m_dragging);
    RestoreThumbBackground(dc);
    if (m_thumb.loaded) {
        const int x = PositionToPixel(m_position) - m_thumb.width / 2;
        // Saved before the thumb is drawn, or the thumb itself would be in the copy. An opaque
        // channel covers the old thumb when it is repainted and needs no copy.
        if (!m_channel.loaded || m_channel.transparent)
            SaveThumbBackground(dc, x, m_topMargin);
        m_thumb.Draw(dc, x, m_topMargin, m_dragging);
    }
}

void CBitmapSlider::SaveThumbBackground(CDC& dc, int x, int y)
{
    m_thumbBackground.DeleteObject();
    m_thumbBackground.CreateCompatibleBitmap(&dc, m_thumb.width, m_thumb.height);
    CDC saved;
    saved.CreateCompatibleDC(&dc);
    CBitmap* old = saved.SelectObject(&m_thumbBackground);
    saved.BitBlt(0, 0, m_thumb.width, m_thumb.height, &dc, x, y, SRCCOPY);
    saved.SelectObject(old);
    m_thumbBackgroundAt = CPoint(x, y);
}

void CBitmapSlider::RestoreThumbBackground(CDC& dc)
{
    if (m_thumbBackgroundAt.x < 0 || !m_thumbBackground.GetSafeHandle())
        return;
    CDC saved;
    saved.CreateCompatibleDC(&dc);
    CBitmap* old = saved.SelectObject(&m_thumbBackground);
    dc.BitBlt(m_thumbBackgroundAt.x, m_thumbBackgroundAt.y, m_thumb.width, m_thumb.height, &saved, 0, 0, SRCCOPY);
    saved.SelectObject(old);
    m_thumbBackground.DeleteObject();
    m_thumbBackgroundAt = CPoint(-1, -1);
}

// Erasing would wipe the pixels that OnPaint copies for a transparent channel.
BOOL CBitmapSlider::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CBitmapSlider::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_enabled)
        return;
    SetCapture();
    SetFocus();
    m_dragging = TRUE;
    const int centre = PositionToPixel(m_position);
    // A press on the thumb keeps its distance from the centre, so the thumb does not jump. With a
    // thumb of 20 centred at 100, a press at 104 stores 4, and dragging to 124 puts the centre at
    // 120. A press at 130 stores 0 and brings the centre there.
    m_clickOffset = std::abs(point.x - centre) > m_thumb.width / 2 ? 0 : point.x - centre;
    OnMouseMove(flags, point);
    Invalidate();
    CStatic::OnLButtonDown(flags, point);
}

void CBitmapSlider::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_dragging || !m_enabled)
        return;
    const int lowest = m_leftMargin + m_thumb.width / 2;
    const int highest = m_width - m_thumb.width / 2 - m_rightMargin;
    const int x = std::min(std::max(point.x - m_clickOffset, lowest), highest);
    // PixelToPosition truncates, so it may not give back the position a pixel came from: with a
    // travel of 180, a thumb of 20 and a range of 0 to 100, position 1 lies at pixel 11, which
    // converts to 0. This test keeps a press without movement from shifting the position.
    if (x != PositionToPixel(m_position)) {
        SetPos(PixelToPosition(x));
        NotifyParent();
    }
    CStatic::OnMouseMove(flags, point);
}

void CBitmapSlider::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_enabled)
        return;
    ReleaseCapture();
    m_dragging = FALSE;
    Invalidate();
    NotifyParent();
    CStatic::OnLButtonUp(flags, point);
}

UINT CBitmapSlider::OnGetDlgCode()
{
    // The arrow and page keys are the slider's; Tab still moves on.
    if (GetKeyState(VK_TAB) >= 0)
        return DLGC_WANTALLKEYS;
    return CStatic::OnGetDlgCode();
}

void CBitmapSlider::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!m_enabled)
        return;
    // Stays empty for other keys, which then neither move the thumb nor notify. The cases need no
    // bounds of their own, since SetPos clamps: 95 plus a page of 20 ends at 100 when that is the
    // maximum.
    std::optional<int> moved;
    switch (key) {
    case VK_PRIOR:
        moved = m_position - m_page;
        break;
    case VK_NEXT:
        moved = m_position + m_page;
        break;
    case VK_END:
        moved = m_maximum;
        break;
    case VK_HOME:
        moved = m_minimum;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        moved = m_position + 1;
        break;
    case VK_LEFT:
    case VK_UP:
        moved = m_position - 1;
        break;
    default:
        break;
    }
    if (moved) {
        SetPos(*moved);
        NotifyParent();
    }
    CStatic::OnKeyDown(key, repeat, flags);
}

LRESULT CBitmapSlider::OnFocusChange(WPARAM, LPARAM)
{
    Invalidate();
    return Default();
}

void CBitmapSlider::OnDestroy()
{
    m_channel.Unload();
    m_thumb.Unload();
    m_thumbBackground.DeleteObject();
    CStatic::OnDestroy();
}
