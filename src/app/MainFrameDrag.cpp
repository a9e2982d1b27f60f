// The drag of the selected cells: a press on a selected cell becomes a drag once the pointer is more than the
// threshold away from it. The window under the pointer decides where the cells would land, and the cursor says
// whether they may: over the grid the panel opens a gap where the pictures would land or marks the folder cell
// under the pointer; over the folder and favourites trees the folder under the pointer is marked, over the album
// tree the album; a hover over the album tab (or, from the disk and date pages, the disk tab) opens that page, so
// that its tree can be reached. The release drops there: a new place in the hand order, a move into a folder (the
// grid's folder cell, a folder of the trees or a favourite's folder), new favourites for folders dropped on the
// favourites tree, the pictures added to an album, the selection kept in the information bar's strip, or an
// upload from the web panel's pages. The information bar's album menu moves and adds pictures through the same
// operations.
#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogPaths.h"
#include "DropPlaces.h"
#include "FileSystem.h"
#include "MainWindowLinks.h"
#include "ShellFolderTree.h"

#include <cstdlib>
#include <mutex>

namespace {

// A press that wanders no further than this in x and in y stays a click.
constexpr int kDragThreshold = 16;
constexpr UINT kDropAllowedCursor = 447;
constexpr UINT kNoDropCursor = 448;

HCURSOR DragCursor(bool dropAllowed)
{
    return LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(dropAllowed ? kDropAllowedCursor : kNoDropCursor));
}

bool IsWindowOrChildOf(const CWnd& window, HWND under)
{
    const HWND handle = window.GetSafeHwnd();
    return handle && under && (under == handle || ::IsChild(handle, under));
}

// The shell and favourites trees take cells dragged from the disk and tag pages only.
bool FolderTreesTakeDragsFrom(int page)
{
    return page == kDiskPage || page == kTagPage;
}

} // namespace

struct CMainFrame::PictureDropSpot {
    enum class Target { None, Grid, InfoBarStrip, Folder, Favourites, Album, WebSpace, WebAlbum, LeftTab };
    Target target = Target::None;
    // The folder's path (Folder) or the album's name (Album).
    CString name;
    // The tree item marked while the pointer is over it.
    CTreeCtrl* tree = nullptr;
    HTREEITEM item = nullptr;
    // The left page a hover over its tab opens (LeftTab).
    int page = -1;
};

void CMainFrame::BeginPictureDragPastThreshold(CPoint client)
{
    if (g_thumbDragActive || !m_dragCandidate || m_viewMode != kThumbnailView)
        return;
    const CPoint moved = client - m_dragPressPoint;
    if (std::abs(moved.x) > kDragThreshold || std::abs(moved.y) > kDragThreshold)
        g_thumbDragActive = 1;
}

CMainFrame::PictureDropSpot CMainFrame::PictureDropSpotAt(CPoint screen)
{
    PictureDropSpot spot;
    // The web panel knows its own pages.
    switch (m_webCommands.WebUploads().DropTargetAt(screen)) {
    case IWebUploads::kWebSpacePage:
        spot.target = PictureDropSpot::Target::WebSpace;
        return spot;
    case IWebUploads::kWebAlbumPage:
        spot.target = PictureDropSpot::Target::WebAlbum;
        return spot;
    case IWebUploads::kNoWebPage:
        break;
    }
    const HWND under = ::WindowFromPoint(screen);
    if (under == GetSafeHwnd()) {
        CPoint client = screen;
        ScreenToClient(&client);
        CRect grid;
        if (CRect(*GetThumbnailRect(&grid)).PtInRect(client))
            spot.target = PictureDropSpot::Target::Grid;
        return spot;
    }
    if (IsWindowOrChildOf(m_infoBar, under)) {
        if (m_infoBar.HitTestInfoRect(screen))
            spot.target = PictureDropSpot::Target::InfoBarStrip;
        return spot;
    }
    if (IsWindowOrChildOf(m_folderPane.GetShellTree(), under))
        return ShellTreeDropSpot(screen);
    if (IsWindowOrChildOf(m_folderPane.GetFavouritesTree(), under))
        return FavouritesDropSpot(screen);
    if (IsWindowOrChildOf(m_albumPane.GetTree(), under))
        return AlbumTreeDropSpot(screen);
    // The pages lie inside the tab control: only its strip of tabs is the control itself.
    if (under == m_leftTab.GetSafeHwnd())
        return LeftTabDropSpot(screen);
    return spot;
}

CMainFrame::PictureDropSpot CMainFrame::FolderDropSpot(const CString& folder, CTreeCtrl& tree, HTREEITEM item)
{
    CString shown;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        shown = m_viewKey;
    }
    if (folder.IsEmpty() || folder == kComputerPathText
        || PathWithoutTrailingSeparator(folder) == PathWithoutTrailingSeparator(shown)
        || LiesOnAnyDrive(folder, m_driveArrivals.RemovableDrives()))
        return {};
    return {PictureDropSpot::Target::Folder, PathWithoutTrailingSeparator(folder), &tree, item};
}

CMainFrame::PictureDropSpot CMainFrame::ShellTreeDropSpot(CPoint screen)
{
    if (!FolderTreesTakeDragsFrom(m_leftPage))
        return {};
    CShellFolderTree& tree = m_folderPane.GetShellTree();
    const HTREEITEM item = TreeItemAtScreenPoint(tree, screen);
    return item ? FolderDropSpot(tree.GetItemPath(item), tree, item) : PictureDropSpot{};
}

CMainFrame::PictureDropSpot CMainFrame::FavouritesDropSpot(CPoint screen)
{
    if (!FolderTreesTakeDragsFrom(m_leftPage))
        return {};
    CPaneTreeCtrl& tree = m_folderPane.GetFavouritesTree();
    const HTREEITEM item = TreeItemAtScreenPoint(tree, screen);
    if (item && item != tree.GetRootItem())
        return FolderDropSpot(FavouriteFolderOf(item), tree, item);
    // Off the favourites, folders dropped become favourites themselves.
    const int kind = GetSelectionKind();
    if (kind == kOneFolder || kind == kSeveralFolders)
        return {PictureDropSpot::Target::Favourites};
    return {};
}

CMainFrame::PictureDropSpot CMainFrame::AlbumTreeDropSpot(CPoint screen)
{
    CPaneTreeCtrl& tree = m_albumPane.GetTree();
    // Only an album item is a target, and only pictures go into albums.
    const HTREEITEM item = TreeItemAtScreenPoint(tree, screen);
    const int kind = GetSelectionKind();
    if (!item || kind == kOneFolder || kind == kSeveralFolders)
        return {};
    return {PictureDropSpot::Target::Album, NodeNameOfItemText(tree.GetItemText(item)), &tree, item};
}

CMainFrame::PictureDropSpot CMainFrame::LeftTabDropSpot(CPoint screen)
{
    TCHITTESTINFO hit{screen, 0};
    m_leftTab.ScreenToClient(&hit.pt);
    const int page = m_leftTab.HitTest(&hit);
    // The album tab opens for a drag from any page, the disk tab for one from the disk or date page; the other
    // tabs stay shut.
    const bool opens
        = page == kAlbumPage || (page == kDiskPage && (m_leftPage == kDiskPage || m_leftPage == kDatePage));
    if (!opens)
        return {};
    PictureDropSpot spot{PictureDropSpot::Target::LeftTab};
    spot.page = page;
    return spot;
}

void CMainFrame::TrackPictureDrag(CPoint client)
{
    CPoint screen = client;
    ClientToScreen(&screen);
    const PictureDropSpot spot = PictureDropSpotAt(screen);
    const bool overGrid = spot.target == PictureDropSpot::Target::Grid;
    CRect grid;
    GetThumbnailRect(&grid);
    if (overGrid || g_dragOverGrid) {
        g_dragOverGrid = overGrid ? 1 : 0;
        g_dropPoint = client - grid.TopLeft();
        InvalidateRect(&grid, FALSE);
    }
    CTreeCtrl* const trees[]
        = {&m_folderPane.GetShellTree(), &m_folderPane.GetFavouritesTree(), &m_albumPane.GetTree()};
    for (CTreeCtrl* tree : trees) {
        const HTREEITEM marked = tree == spot.tree ? spot.item : nullptr;
        if (tree->GetSafeHwnd() && tree->GetDropHilightItem() != marked)
            tree->SelectDropTarget(marked);
    }
    // The page shows at once, but becomes the left page only when the drag ends: its list would take the place
    // of the cells being dragged.
    if (spot.target == PictureDropSpot::Target::LeftTab && m_leftTab.GetCurSel() != spot.page)
        m_leftTab.SelectPage(spot.page);
    m_dragCursor = DragCursor(spot.target != PictureDropSpot::Target::None);
    ::SetCursor(m_dragCursor);
}

void CMainFrame::DropPictures(CPoint client)
{
    CPoint screen = client;
    ClientToScreen(&screen);
    const PictureDropSpot spot = PictureDropSpotAt(screen);
    // The marks go before the work: a move runs behind its popup.
    m_webCommands.DropSites().EndDrop();
    switch (spot.target) {
    case PictureDropSpot::Target::Grid: {
        // The panel finds the gap or the folder cell as it paints: it paints the last point first.
        CRect grid;
        GetThumbnailRect(&grid);
        g_dropPoint = client - grid.TopLeft();
        UpdateWindow();
        g_dragOverGrid = 0;
        if (g_thumbnailPanel.DropSelection()) {
            g_dropPoint = {0, 0};
            // A move into a folder cell took cells away; the one in the current item's place is shown.
            OnSelectionChanged(0, 0);
        }
        break;
    }
    case PictureDropSpot::Target::InfoBarStrip:
        // The selection's pictures stay in the strip whatever is selected later.
        g_thumbnailPanel.PinMosaicCells();
        m_infoBar.InvalidateInfoRect();
        UpdateInfoBar();
        break;
    case PictureDropSpot::Target::Folder:
        MoveSelectionIntoFolder(spot.name);
        break;
    case PictureDropSpot::Target::Favourites:
        AddSelectedFoldersToFavourites();
        break;
    case PictureDropSpot::Target::Album:
        StartMovePictures(spot.name, kSelectionToAlbum);
        break;
    case PictureDropSpot::Target::WebSpace:
        m_webCommands.UploadSelection(CWebCommands::UploadTarget::WithoutAlbum);
        break;
    case PictureDropSpot::Target::WebAlbum:
        m_webCommands.UploadSelection(CWebCommands::UploadTarget::ToHoverAlbum);
        break;
    case PictureDropSpot::Target::LeftTab:
    case PictureDropSpot::Target::None:
        break;
    }
    EndPictureDrag();
}

void CMainFrame::ReleasePictureDrag(CPoint client)
{
    m_dragCandidate = FALSE;
    ReleaseCapture();
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (g_thumbDragActive)
        DropPictures(client);
    g_thumbDragActive = 0;
}

void CMainFrame::EndPictureDrag()
{
    m_webCommands.DropSites().EndDrop();
    g_dragOverGrid = 0;
    g_dropTargetId = -1;
    InvalidateThumbnailsIf(TRUE);
    if (m_leftTab.GetSafeHwnd() && m_leftTab.GetCurSel() != m_leftPage) {
        NMHDR change{
            m_leftTab.GetSafeHwnd(), static_cast<UINT_PTR>(m_leftTab.GetDlgCtrlID()), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessage(WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
    }
}

void CMainFrame::MoveSelectionIntoFolder(const CString& folder)
{
    // The same move as a drop on a folder cell: files and rows together, a refusal told with its file and cause.
    if (g_thumbnailPanel.MoveFilesToFolder(folder, FALSE))
        OnSelectionChanged(0, 0);
}

void CMainFrame::AddSelectedFoldersToFavourites()
{
    for (const CThumbnailPanel::SelectedItem& item : g_thumbnailPanel.GetSelectedItems()) {
        if (item.kind != CThumbnailCell::kFolderKind)
            continue;
        if (item.path.IsEmpty() || item.path == kComputerPathText)
            break;
        m_folderCommands.AddFavouriteFolder(WithOneTrailingSeparator(item.path));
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
