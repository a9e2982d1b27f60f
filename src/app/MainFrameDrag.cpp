// The drag of the selected cells: a press on a selected cell becomes a drag once the pointer is more than the
// threshold away from it; over the grid the panel opens a gap where the pictures would land or marks the folder
// cell under the pointer; over the album tree the album under the pointer is marked. The release drops there (a
// new place in the hand order, a move into the folder, or the pictures added to the album); a drop on the web
// panel's pages uploads them. Other windows take no drop of cells. The information bar's album menu moves and
// adds pictures through the same operation.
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
    const bool overAlbum = TrackAlbumTreeDrop(client);
    CPoint screen = client;
    ClientToScreen(&screen);
    const bool overWebPage = WebUploads().DropTargetAt(screen) != IWebUploads::kNoWebPage;
    m_dragCursor = DragCursor(overGrid || overAlbum || overWebPage);
    ::SetCursor(m_dragCursor);
}

bool CMainFrame::TrackAlbumTreeDrop(CPoint client)
{
    CPaneTreeCtrl& tree = m_albumPane.GetTree();
    if (!tree.GetSafeHwnd() || !tree.IsWindowVisible())
        return false;
    CPoint screen = client;
    ClientToScreen(&screen);
    CRect area;
    tree.GetWindowRect(&area);
    CPoint inTree = screen;
    tree.ScreenToClient(&inTree);
    // Only an album item is a target: a drop on the tree's empty space would go to whichever album was passed last.
    const HTREEITEM item = area.PtInRect(screen) ? tree.HitTest(inTree) : nullptr;
    if (item != tree.GetDropHilightItem())
        tree.SelectDropTarget(item);
    m_albumPane.m_dropAlbumKey = item ? NodeNameOfItemText(tree.GetItemText(item)) : CString();
    return item != nullptr;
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

    // Tracked once more at the release, so that the album is the one under the pointer now.
    if (TrackAlbumTreeDrop(client))
        StartMovePictures(m_albumPane.m_dropAlbumKey, kSelectionToAlbum);
    if (m_albumPane.GetTree().GetSafeHwnd())
        m_albumPane.GetTree().SelectDropTarget(nullptr);
    m_albumPane.m_dropAlbumKey.Empty();

    // On the web panel's pages the pictures are uploaded: into the web album under the pointer on the album page.
    CPoint screen = client;
    ClientToScreen(&screen);
    switch (WebUploads().DropTargetAt(screen)) {
    case IWebUploads::kWebSpacePage:
        m_dropTargetKind = kUploadWithoutAlbum;
        UploadSelection();
        break;
    case IWebUploads::kWebAlbumPage:
        m_dropTargetKind = kUploadToHoverAlbum;
        UploadSelection();
        break;
    case IWebUploads::kNoWebPage:
        break;
    }
}

void CMainFrame::StartMovePictures(const CString& target, int mode)
{
    if (RefusedWhilePictureScanRuns())
        return;
    const int done = mode == kMosaicToFolder
        ? g_thumbnailPanel.MoveFilesToFolder(target, TRUE)
        : g_thumbnailPanel.AddSelectionToAlbum(target, mode == kMosaicToAlbum ? TRUE : FALSE);
    if (done != 1)
        return;
    // The album tree has its new counts from the catalogue's notice; the grid and the bar show what moved.
    CRect grid;
    InvalidateRect(GetThumbnailRect(&grid), FALSE);
    UpdateInfoBar();
}
