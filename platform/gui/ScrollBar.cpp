/*
 * Wraps a scroll bar control by turning calls into messages to it, so range, page and position are
 * kept by the window. GetScrollLimit is the one result worked out here, from the range and page it
 * asks for.
 */
#include "ScrollBar.h"

#include <algorithm>

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"ScrollBar", nullptr, style, rect, parent, id);
}

int CScrollBar::GetScrollPos() const
{
    return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS, 0, 0));
}

int CScrollBar::SetScrollPos(int position, BOOL redraw)
{
    return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(position), redraw));
}

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const
{
    ::SendMessage(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL redraw)
{
    SendMessage(redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return FALSE;
    SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info));
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask)
{
    if (!info)
        return FALSE;
    // The mask argument replaces whatever the caller put in the structure.
    info->fMask = mask;
    return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

int CScrollBar::GetScrollLimit()
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&info, SIF_RANGE | SIF_PAGE);
    // The last page must still fit: a range of 0 to 99 with a page of 20 gives 99 - 19 = 80. A
    // page of 0 takes nothing off, and a page larger than the range gives the minimum.
    return std::max(info.nMin, info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0));
}

void CScrollBar::ShowScrollBar(BOOL show)
{
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CScrollBar::EnableScrollBar(UINT arrows)
{
    return static_cast<BOOL>(SendMessage(SBM_ENABLE_ARROWS, arrows));
}
