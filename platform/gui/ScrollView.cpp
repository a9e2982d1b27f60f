/*
 * Scrolls a view over content larger than its window, with positions in device pixels.
 * SetScrollSizes stores the content, page and line sizes, and UpdateBars derives the bars from
 * them and from the window size. Bar messages go through OnScroll, and the wheel directly, to
 * OnScrollBy, which limits the new position, moves the pixels and sets the bars. The scroll
 * position itself is kept only in the bars; OnPrepareDC reads it back to shift the drawing.
 */
#include "ScrollView.h"

#include <algorithm>
#include <limits>

IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

// Matches no case in Moved, so the axis given this code stays where it is.
constexpr BYTE kNoScroll = 0xFF;
constexpr int kWheelLines = 3;

int Moved(BYTE code, UINT thumb, int line, int page, int current)
{
    switch (code) {
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        // Meant to lie beyond the content; OnScrollBy brings it down to the limit. Half the
        // maximum leaves room for the subtraction in OnScroll.
        return std::numeric_limits<int>::max() / 2;
    case SB_LINEUP:
        return current - line;
    case SB_LINEDOWN:
        return current + line;
    case SB_PAGEUP:
        return current - page;
    case SB_PAGEDOWN:
        return current + page;
    case SB_THUMBTRACK:
        return static_cast<int>(thumb);
    default:
        return current;
    }
}

} // namespace

void CScrollView::SetScrollSizes(int, SIZE total, const SIZE& page, const SIZE& line)
{
    m_totalLog = CSize(std::max<LONG>(total.cx, 0), std::max<LONG>(total.cy, 0));
    // A zero page or line falls back to a tenth: a content width of 1000 gives a page of 100 and a
    // line of 10.
    m_pageDev = CSize(page.cx ? page.cx : m_totalLog.cx / 10, page.cy ? page.cy : m_totalLog.cy / 10);
    m_lineDev = CSize(line.cx ? line.cx : m_pageDev.cx / 10, line.cy ? line.cy : m_pageDev.cy / 10);
    if (!m_hWnd)
        return;
    UpdateBars();
    Invalidate(TRUE);
}

CPoint CScrollView::GetScrollPosition() const
{
    return GetDeviceScrollPosition();
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    const DWORD style = GetStyle();
    return CPoint((style & WS_HSCROLL) ? GetScrollPos(SB_HORZ) : 0, (style & WS_VSCROLL) ? GetScrollPos(SB_VERT) : 0);
}

void CScrollView::ScrollToPosition(POINT position)
{
    const CPoint current = GetDeviceScrollPosition();
    OnScrollBy(CSize(position.x - current.x, position.y - current.y), TRUE);
}

void CScrollView::FillOutsideRect(CDC* dc, CBrush* brush)
{
    CRect client;
    GetClientRect(&client);
    // Moves the client rectangle into content coordinates, to match the origin set by OnPrepareDC.
    client.OffsetRect(GetDeviceScrollPosition().x, GetDeviceScrollPosition().y);
    if (client.right > m_totalLog.cx)
        dc->FillRect(CRect(std::max<LONG>(client.left, m_totalLog.cx), client.top, client.right, client.bottom), brush);
    if (client.bottom > m_totalLog.cy)
        dc->FillRect(CRect(client.left, std::max<LONG>(client.top, m_totalLog.cy), client.right, client.bottom), brush);
}

void CScrollView::OnPrepareDC(CDC* dc)
{
    const CPoint position = GetDeviceScrollPosition();
    dc->SetViewportOrg(-position.x, -position.y);
    CView::OnPrepareDC(dc);
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT position, BOOL doScroll)
{
    const CPoint current = GetDeviceScrollPosition();
    const int x = Moved(LOBYTE(scrollCode), position, m_lineDev.cx, m_pageDev.cx, current.x);
    const int y = Moved(HIBYTE(scrollCode), position, m_lineDev.cy, m_pageDev.cy, current.y);
    const BOOL moved = OnScrollBy(CSize(x - current.x, y - current.y), doScroll);
    if (moved && doScroll)
        UpdateWindow();
    return moved;
}

BOOL CScrollView::OnScrollBy(CSize scroll, BOOL doScroll)
{
    const DWORD style = GetStyle();
    const CPoint current = GetDeviceScrollPosition();
    // The sum is done in 64 bits, so a large step cannot overflow before the clamp.
    const int x = (style & WS_HSCROLL)
        ? std::clamp<long long>(static_cast<long long>(current.x) + scroll.cx, 0, GetScrollLimit(SB_HORZ))
        : 0;
    const int y = (style & WS_VSCROLL)
        ? std::clamp<long long>(static_cast<long long>(current.y) + scroll.cy, 0, GetScrollLimit(SB_VERT))
        : 0;
    if (x == current.x && y == current.y)
        return FALSE;
    if (doScroll) {
        // The content moves against the position: going from 10 to 30 shifts the pixels by -20.
        ScrollWindow(current.x - x, current.y - y);
        if (x != current.x)
            SetScrollPos(SB_HORZ, x);
        if (y != current.y)
            SetScrollPos(SB_VERT, y);
    }
    return TRUE;
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

void CScrollView::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar != GetScrollBarCtrl(SB_HORZ))
        return;
    OnScroll(MAKEWORD(static_cast<BYTE>(code), kNoScroll), position);
}

void CScrollView::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar != GetScrollBarCtrl(SB_VERT))
        return;
    OnScroll(MAKEWORD(kNoScroll, static_cast<BYTE>(code)), position);
}

BOOL CScrollView::OnMouseWheel(UINT flags, short delta, CPoint)
{
    // Shift and Ctrl turns of the wheel are not scrolling.
    if (flags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    const DWORD style = GetStyle();
    // A delta of 120 gives -3 lines, which is up; the distance is then held to one page either
    // way.
    const int lines = -delta * kWheelLines / WHEEL_DELTA;
    BOOL moved = FALSE;
    if (style & WS_VSCROLL) {
        const int distance = std::clamp(lines * m_lineDev.cy, -m_pageDev.cy, m_pageDev.cy);
        moved = OnScrollBy(CSize(0, distance), TRUE);
    } else if (style & WS_HSCROLL) {
        const int distance = std::clamp(lines * m_lineDev.cx, -m_pageDev.cx, m_pageDev.cx);
        moved = OnScrollBy(CSize(distance, 0), TRUE);
    }
    if (moved)
        UpdateWindow();
    return moved;
}

void CScrollView::UpdateBars()
{
    // Changing the bars can resize the client area, and OnSize then calls back into this method;
    // the flag stops that.
    if (m_insideUpdate || !m_hWnd)
        return;
    m_insideUpdate = true;
    const CPoint before = GetDeviceScrollPosition();
    CRect client;
    GetClientRect(&client);
    const DWORD style = GetStyle();
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    // What the window shows without bars, and the bars the content needs there.
    const CSize full(client.Width() + ((style & WS_VSCROLL) ? barWidth : 0),
        client.Height() + ((style & WS_HSCROLL) ? barHeight : 0));
    bool across = m_totalLog.cx > full.cx;
    bool down = m_totalLog.cy > full.cy;
    // One bar takes room from the other axis. With 300 by 200 available, bars 17 thick and content
    // of 290 by 400, the vertical bar leaves 283 across, so the horizontal bar is needed too and
    // 283 by 183 is shown.
    if (down && !across)
        across = m_totalLog.cx > full.cx - barWidth;
    if (across && !down)
        down = m_totalLog.cy > full.cy - barHeight;
    const CSize shown(full.cx - (down ? barWidth : 0), full.cy - (across ? barHeight : 0));
    const auto setBar = [&](int bar, int total, int page, int position) {
        // The range includes its end, hence total - 1. A total of 0 gives the range 0 to 0, which
        // a page of 1 or more covers, so no bar is needed.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(total - 1, 0),
            static_cast<UINT>(std::max(page, 0)), position, 0};
        SetScrollInfo(bar, &info, TRUE);
    };
    setBar(SB_HORZ, across ? m_totalLog.cx : 0, shown.cx, before.x);
    setBar(SB_VERT, down ? m_totalLog.cy : 0, shown.cy, before.y);
    const CPoint after = GetDeviceScrollPosition();
    // A larger window can lower the limit and with it the position, so the pixels already on
    // screen are shifted to match.
    if (after.x != before.x || after.y != before.y)
        ScrollWindow(before.x - after.x, before.y - after.y);
    m_insideUpdate = false;
}
