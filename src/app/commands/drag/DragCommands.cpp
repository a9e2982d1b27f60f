#include "DragCommands.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogPaths.h"
#include "DropPlaces.h"
#include "FileSystem.h"
#include "FolderTreePane.h"
#include "LeftPage.h"
#include "MainFrameView.h"
#include "SelectionKind.h"
#include "NodeTreePanes.h"
#include "PaneTabCtrl.h"
#include "PictureInfoBar.h"
#include "ShellFolderTree.h"
#include "ThumbnailPanel.h"
#include "WebUploads.h"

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

bool IsFolderSelection(int kind)
{
    return kind == kOneFolder || kind == kSeveralFolders;
}

} // namespace

struct CDragCommands::DropSpot {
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

void CDragCommands::Press(CPoint client)
{
    m_pressed = TRUE;
    m_pressPoint = client;
}

void CDragCommands::BeginPastThreshold(CPoint client)
{
    if (g_thumbDragActive || !m_pressed || m_host.GetViewMode() != kThumbnailView)
        return;
    const CPoint moved = client - m_pressPoint;
    if (std::abs(moved.x) > kDragThreshold || std::abs(moved.y) > kDragThreshold)
        g_thumbDragActive = 1;
}

CDragCommands::DropSpot CDragCommands::DropSpotAt(CPoint screen)
{
    DropSpot spot;
    // The web panel knows its own pages.
    switch (m_host.WebUploads().DropTargetAt(screen)) {
    case IWebUploads::kWebSpacePage:
        spot.target = DropSpot::Target::WebSpace;
        return spot;
    case IWebUploads::kWebAlbumPage:
        spot.target = DropSpot::Target::WebAlbum;
        return spot;
    case IWebUploads::kNoWebPage:
        break;
    }
    const HWND under = ::WindowFromPoint(screen);
    if (under == m_window.GetSafeHwnd()) {
        CPoint client = screen;
        m_window.ScreenToClient(&client);
        CRect grid;
        if (CRect(*m_host.GetThumbnailRect(&grid)).PtInRect(client))
            spot.target = DropSpot::Target::Grid;
        return spot;
    }
    CPictureInfoBar& infoBar = m_panes.infoBar;
    if (IsWindowOrChildOf(infoBar, under)) {
        if (infoBar.HitTestInfoRect(screen))
            spot.target = DropSpot::Target::InfoBarStrip;
        return spot;
    }
    CFolderTreePane& folderPane = m_panes.folderPane;
    if (IsWindowOrChildOf(folderPane.GetShellTree(), under))
        return ShellTreeDropSpot(screen);
    if (IsWindowOrChildOf(folderPane.GetFavouritesTree(), under))
        return FavouritesDropSpot(screen);
    if (IsWindowOrChildOf(m_panes.albumPane.GetTree(), under))
        return AlbumTreeDropSpot(screen);
    // The pages lie inside the tab control: only its strip of tabs is the control itself.
    if (under == m_panes.leftTab.GetSafeHwnd())
        return LeftTabDropSpot(screen);
    return spot;
}

CDragCommands::DropSpot CDragCommands::FolderDropSpot(const CString& folder, CTreeCtrl& tree, HTREEITEM item)
{
    const CString shown = m_host.ViewKey();
    if (folder.IsEmpty() || folder == kComputerPathText
        || PathWithoutTrailingSeparator(folder) == PathWithoutTrailingSeparator(shown)
        || LiesOnAnyDrive(folder, m_host.RemovableDrives()))
        return {};
    return {DropSpot::Target::Folder, PathWithoutTrailingSeparator(folder), &tree, item};
}

CDragCommands::DropSpot CDragCommands::ShellTreeDropSpot(CPoint screen)
{
    if (!FolderTreesTakeDragsFrom(m_host.LeftPage()))
        return {};
    CShellFolderTree& tree = m_panes.folderPane.GetShellTree();
    const HTREEITEM item = TreeItemAtScreenPoint(tree, screen);
    return item ? FolderDropSpot(tree.GetItemPath(item), tree, item) : DropSpot{};
}

CDragCommands::DropSpot CDragCommands::FavouritesDropSpot(CPoint screen)
{
    if (!FolderTreesTakeDragsFrom(m_host.LeftPage()))
        return {};
    CPaneTreeCtrl& tree = m_panes.folderPane.GetFavouritesTree();
    const HTREEITEM item = TreeItemAtScreenPoint(tree, screen);
    if (item && item != tree.GetRootItem())
        return FolderDropSpot(m_host.FavouriteFolderOf(item), tree, item);
    // Off the favourites, folders dropped become favourites themselves.
    if (IsFolderSelection(m_host.GetSelectionKind()))
        return {DropSpot::Target::Favourites};
    return {};
}

CDragCommands::DropSpot CDragCommands::AlbumTreeDropSpot(CPoint screen)
{
    CPaneTreeCtrl& tree = m_panes.albumPane.GetTree();
    // Only an album item is a target, and only pictures go into albums.
    const HTREEITEM item = TreeItemAtScreenPoint(tree, screen);
    if (!item || IsFolderSelection(m_host.GetSelectionKind()))
        return {};
    return {DropSpot::Target::Album, NodeNameOfItemText(tree.GetItemText(item)), &tree, item};
}

CDragCommands::DropSpot CDragCommands::LeftTabDropSpot(CPoint screen)
{
    CPaneTabCtrl& leftTab = m_panes.leftTab;
    TCHITTESTINFO hit{screen, 0};
    leftTab.ScreenToClient(&hit.pt);
    const int page = leftTab.HitTest(&hit);
    // The album tab opens for a drag from any page, the disk tab for one from the disk or date page; the other
    // tabs stay shut.
    const int leftPage = m_host.LeftPage();
    const bool opens = page == kAlbumPage || (page == kDiskPage && (leftPage == kDiskPage || leftPage == kDatePage));
    if (!opens)
        return {};
    DropSpot spot{DropSpot::Target::LeftTab};
    spot.page = page;
    return spot;
}

void CDragCommands::Track(CPoint client)
{
    CPoint screen = client;
    m_window.ClientToScreen(&screen);
    const DropSpot spot = DropSpotAt(screen);
    const bool overGrid = spot.target == DropSpot::Target::Grid;
    CRect grid;
    m_host.GetThumbnailRect(&grid);
    if (overGrid || g_dragOverGrid) {
        g_dragOverGrid = overGrid ? 1 : 0;
        g_dropPoint = client - grid.TopLeft();
        m_window.InvalidateRect(&grid, FALSE);
    }
    CFolderTreePane& folderPane = m_panes.folderPane;
    CTreeCtrl* const trees[]
        = {&folderPane.GetShellTree(), &folderPane.GetFavouritesTree(), &m_panes.albumPane.GetTree()};
    for (CTreeCtrl* tree : trees) {
        const HTREEITEM marked = tree == spot.tree ? spot.item : nullptr;
        if (tree->GetSafeHwnd() && tree->GetDropHilightItem() != marked)
            tree->SelectDropTarget(marked);
    }
    // The page shows at once, but becomes the left page only when the drag ends: its list would take the place
    // of the cells being dragged.
    CPaneTabCtrl& leftTab = m_panes.leftTab;
    if (spot.target == DropSpot::Target::LeftTab && leftTab.GetCurSel() != spot.page)
        leftTab.SelectPage(spot.page);
    m_cursor = DragCursor(spot.target != DropSpot::Target::None);
    ::SetCursor(m_cursor);
}

void CDragCommands::Drop(CPoint client)
{
    CPoint screen = client;
    m_window.ClientToScreen(&screen);
    const DropSpot spot = DropSpotAt(screen);
    // The marks go before the work: a move runs behind its popup.
    m_host.EndDrop();
    switch (spot.target) {
    case DropSpot::Target::Grid: {
        // The panel finds the gap or the folder cell as it paints: it paints the last point first.
        CRect grid;
        m_host.GetThumbnailRect(&grid);
        g_dropPoint = client - grid.TopLeft();
        m_window.UpdateWindow();
        g_dragOverGrid = 0;
        if (g_thumbnailPanel.DropSelection()) {
            g_dropPoint = {0, 0};
            // A move into a folder cell took cells away; the one in the current item's place is shown.
            m_window.SendMessage(WM_THUMB_SELECTION_CHANGED, 0, 0);
        }
        break;
    }
    case DropSpot::Target::InfoBarStrip:
        // The selection's pictures stay in the strip whatever is selected later.
        g_thumbnailPanel.PinMosaicCells();
        m_panes.infoBar.InvalidateInfoRect();
        m_host.UpdateInfoBar();
        break;
    case DropSpot::Target::Folder:
        MoveSelectionIntoFolder(spot.name);
        break;
    case DropSpot::Target::Favourites:
        AddSelectedFoldersToFavourites();
        break;
    case DropSpot::Target::Album:
        m_host.StartMovePictures(spot.name, IDragCommandsHost::kSelectionToAlbum);
        break;
    case DropSpot::Target::WebSpace:
        m_host.UploadDroppedSelection(false);
        break;
    case DropSpot::Target::WebAlbum:
        m_host.UploadDroppedSelection(true);
        break;
    case DropSpot::Target::LeftTab:
    case DropSpot::Target::None:
        break;
    }
    End();
}

void CDragCommands::Release(CPoint client)
{
    m_pressed = FALSE;
    ReleaseCapture();
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (g_thumbDragActive)
        Drop(client);
    g_thumbDragActive = 0;
}

void CDragCommands::Abandon()
{
    if (g_thumbDragActive)
        End();
    m_pressed = FALSE;
    g_thumbDragActive = 0;
}

void CDragCommands::End()
{
    m_host.EndDrop();
    g_dragOverGrid = 0;
    g_dropTargetId = -1;
    m_host.InvalidateThumbnailsIf(TRUE);
    CPaneTabCtrl& leftTab = m_panes.leftTab;
    if (leftTab.GetSafeHwnd() && leftTab.GetCurSel() != m_host.LeftPage()) {
        NMHDR change{
            leftTab.GetSafeHwnd(), static_cast<UINT_PTR>(leftTab.GetDlgCtrlID()), static_cast<UINT>(TCN_SELCHANGE)};
        m_window.SendMessage(WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
    }
}

void CDragCommands::MoveSelectionIntoFolder(const CString& folder)
{
    // The same move as a drop on a folder cell: files and rows together, a refusal told with its file and cause.
    if (g_thumbnailPanel.MoveFilesToFolder(folder, FALSE))
        m_window.SendMessage(WM_THUMB_SELECTION_CHANGED, 0, 0);
}

void CDragCommands::AddSelectedFoldersToFavourites()
{
    for (const CThumbnailPanel::SelectedItem& item : g_thumbnailPanel.GetSelectedItems()) {
        if (item.kind != CThumbnailCell::kFolderKind)
            continue;
        if (item.path.IsEmpty() || item.path == kComputerPathText)
            break;
        m_host.AddFavouriteFolder(PathWithTrailingSeparator(item.path));
    }
}
