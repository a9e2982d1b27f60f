// The grid's scroll bar, and the size slider above the grid: the slider sizes the cells of the grid, and zooms
// the picture in the picture views (its two zoom buttons are the single-picture view's commands).

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "MainFrameGeometry.h"

#include <algorithm>

void CMainFrame::OnVScroll(UINT code, UINT trackPosition, CScrollBar* bar)
{
    if (m_thumbScrollBar.GetSafeHwnd()) {
        SetFocus();
        const int cellHeight = g_cellSize.cy;
        // A page is the rows the grid shows whole.
        const int pageHeight = std::max(g_thumbnailPanel.GetRowCount(), 1) * cellHeight;
        int position = m_thumbScrollBar.GetScrollPos();
        switch (code) {
        case SB_LINEUP:
            position -= cellHeight;
            break;
        case SB_LINEDOWN:
            position += cellHeight;
            break;
        case SB_PAGEUP:
            position -= pageHeight;
            break;
        case SB_PAGEDOWN:
            position += pageHeight;
            break;
        case SB_THUMBTRACK: {
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_TRACKPOS;
            m_thumbScrollBar.GetScrollInfo(&info, SIF_TRACKPOS);
            position = info.nTrackPos;
            break;
        }
        default:
            break;
        }
        ScrollGridTo(std::clamp(position, 0, std::max(m_thumbScrollBar.GetScrollLimit(), 0)));
    }
    CMltClientFrame::OnVScroll(code, trackPosition, bar);
}

LRESULT CMainFrame::OnScrollGridTo(WPARAM position, LPARAM)
{
    if (m_thumbScrollBar.GetSafeHwnd())
        ScrollGridTo(static_cast<int>(position));
    return 0;
}

void CMainFrame::ScrollGridTo(int position)
{
    g_thumbnailPanel.ScrollBy(position - m_thumbScrollBar.GetScrollPos());
    m_thumbScrollBar.SetScrollPos(position);
    CRect grid;
    InvalidateRect(GetThumbnailRect(&grid), FALSE);
}

void CMainFrame::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (code <= SB_THUMBTRACK && m_thumbSlider.GetSafeHwnd()) {
        const int sliderPosition = m_thumbSlider.GetPos();
        g_cellSize = CellSizeOfSlider(sliderPosition);
        g_zoomSliderPos = sliderPosition;
        SendMessage(WM_ZOOM_CHANGED, 0, 0);
        m_thumbSlider.SetPos(g_zoomSliderPos);
    }
    CMltClientFrame::OnHScroll(code, position, bar);
}
