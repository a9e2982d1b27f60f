// The drag of the selected cells inside the grid: a press on a selected cell becomes a drag once the pointer is
// more than the threshold away from it; over the grid the panel opens a gap where the pictures would land or marks
// the folder cell under the pointer; the release drops there (a new place in the hand order, or a move into the
// folder). Other windows take no drop of cells.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"

#include <cstdlib>

namespace {

// A press that wanders no further than this in x and in y stays a click.
constexpr int kDragThreshold = 16;
constexpr UINT kDropAllowedCursor = 447;
constexpr UINT kNoDropCursor = 448;

HCURSOR DragCursor(bool dropAllowed)
{
    return LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(dropAllowed ? kDropAllowedCursor : kNoDropCursor));
}

} // namespace

void CMainFrame::BeginPictureDragPastThreshold(CPoint client)
{
    if (g_thumbDragActive || !m_dragCandidate || m_viewMode != kThumbnailView)
        return;
    const CPoint moved = client - m_dragPressPoint;
    if (std::abs(moved.x) > kDragThreshold || std::abs(moved.y) > kDragThreshold)
        g_thumbDragActive = 1;
}

void CMainFrame::TrackPictureDrag(CPoint client)
{
    CRect grid;
    GetThumbnailRect(&grid);
    const bool overGrid = grid.PtInRect(client) != FALSE;
    if (overGrid || g_dragOverGrid) {
        g_dragOverGrid = overGrid ? 1 : 0;
        g_dropPoint = client - grid.TopLeft();
        InvalidateRect(&grid, FALSE);
    }
    m_dragCursor = DragCursor(overGrid);
    ::SetCursor(m_dragCursor);
}

void CMainFrame::DropPictures(CPoint client)
{
    CRect grid;
    GetThumbnailRect(&grid);
    const bool overGrid = grid.PtInRect(client) != FALSE;
    if (overGrid) {
        // The panel finds the gap or the folder cell as it paints: it paints the last point first.
        g_dropPoint = client - grid.TopLeft();
        UpdateWindow();
    }
    g_dragOverGrid = 0;
    if (overGrid && g_thumbnailPanel.DropSelection()) {
        g_dropPoint = {0, 0};
        // A move into a folder cell took cells away; the one in the current item's place is shown.
        OnSelectionChanged(0, 0);
    }
    g_dropTargetId = -1;
    InvalidateThumbnailsIf(TRUE);
}
