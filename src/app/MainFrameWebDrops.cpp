// The main window as the place where web albums and web pictures dragged out of the left panel's pages land: the
// favourites tree and the folder tree take them into a folder, the album tree into a local album, and the
// thumbnail area into the folder or album it shows. While the drag goes on, the tree item under the pointer is
// marked as the drop target; the pages only ask about screen points.
#include "MainFrame.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "DropPlaces.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "NodeTreePanes.h"
#include "StringTable.h"

#include <mutex>
#include <vector>

namespace {

// Compared with the key of the shown list rather than displayed: a key equal to this text means
// the list is no single folder.
constexpr UINT kWebDropFavouritesText = 41288;
constexpr UINT kWebDropChooseFolderText = 41404;

// The window handle is tested first because a pane may not be built yet. A tree hidden together
// with its pane also fails the visibility test, so a covered tree at the same screen position
// takes no drop.
bool WebDropIsOverWindow(CWnd& window, CPoint screen)
{
    if (!window.GetSafeHwnd() || !window.IsWindowVisible())
        return false;
    CRect area;
    window.GetWindowRect(&area);
    return area.PtInRect(screen) != FALSE;
}

} // namespace

WebDropTarget CMainFrame::TrackDrop(CPoint screen)
{
    return WebDropTargetAt(screen, true);
}

WebDropTarget CMainFrame::Drop(CPoint screen)
{
    // Highlights left by tracking go first; the test below then runs without marking, so none
    // comes back. It does fill the drop fields again, so after a drop they describe the place that
    // took it.
    EndDrop();
    const WebDropTarget target = WebDropTargetAt(screen, false);
    // Only a shown list that turned out to be no folder sets the flag. A drop anywhere else that
    // is unsuitable ends silently.
    if (target.kind == WebDropTarget::Kind::None && m_webDropRefusedFolder)
        ShowMessageBox(LoadStringResource(kWebDropChooseFolderText), 0, false);
    return target;
}

void CMainFrame::EndDrop()
{
    CTreeCtrl* const trees[]
        = {&m_folderPane.GetFavouritesTree(), &m_folderPane.GetShellTree(), &m_albumPane.GetTree()};
    for (CTreeCtrl* tree : trees) {
        // A tree without a window, or with nothing highlighted, is left alone.
        if (tree->GetSafeHwnd() && tree->GetDropHilightItem())
            tree->SelectDropTarget(nullptr);
    }
    m_folderPane.m_dropFavouritePath.Empty();
    m_folderPane.m_dropFolderPath.Empty();
    m_albumPane.m_dropAlbumKey.Empty();
}

// Tries the three trees in turn and then the shown list. The first visible tree under the point
// settles the answer, even when that answer is no target, so a miss inside a tree never falls
// through to the thumbnails.
WebDropTarget CMainFrame::WebDropTargetAt(CPoint screen, bool mark)
{
    // Cleared on each call, so that the flag speaks only for the point tested last.
    m_webDropRefusedFolder = false;
    // Called for every tracked point; the comparison leaves the tree untouched while the pointer
    // stays on one item. A null item takes the highlight away.
    const auto markItem = [mark](CTreeCtrl& tree, HTREEITEM item) {
        if (mark && item != tree.GetDropHilightItem())
            tree.SelectDropTarget(item);
    };

    CPaneTreeCtrl& favourites = m_folderPane.GetFavouritesTree();
    if (WebDropIsOverWindow(favourites, screen)) {
        const HTREEITEM item = TreeItemAtScreenPoint(favourites, screen);
        // The root stands for no folder, and a favourite missing from the cache also gives an
        // empty path; both lead to no highlight and no target.
        const CString folder = item && item != favourites.GetRootItem()
            ? PathWithoutTrailingSeparator(FavouriteFolderOf(item))
            : CString();
        markItem(favourites, folder.IsEmpty() ? nullptr : item);
        m_folderPane.m_dropFavouritePath = folder.IsEmpty() ? CString() : m_folderPane.GetFavouriteItemPath(item);
        if (folder.IsEmpty())
            return {};
        return {WebDropTarget::Kind::Folder, folder};
    }

    CPaneTreeCtrl& albums = m_albumPane.GetTree();
    if (WebDropIsOverWindow(albums, screen)) {
        const HTREEITEM item = TreeItemAtScreenPoint(albums, screen);
        markItem(albums, item);
        m_albumPane.m_dropAlbumKey = item ? NodeNameOfItemText(albums.GetItemText(item)) : CString();
        if (m_albumPane.m_dropAlbumKey.IsEmpty())
            return {};
        return {WebDropTarget::Kind::LocalAlbum, m_albumPane.m_dropAlbumKey};
    }

    CShellFolderTree& folders = m_folderPane.GetShellTree();
    if (WebDropIsOverWindow(folders, screen)) {
        const HTREEITEM item = TreeItemAtScreenPoint(folders, screen);
        CString folder = item ? folders.GetItemPath(item) : CString();
        // The computer node and folders on removable drives are refused by emptying the path,
        // which the lines below treat like a miss.
        if (folder == kComputerPathText || LiesOnAnyDrive(folder, m_driveArrivals.RemovableDrives()))
            folder.Empty();
        markItem(folders, folder.IsEmpty() ? nullptr : item);
        // The field keeps the path as the tree gives it, while the returned target has its
        // trailing separator removed.
        m_folderPane.m_dropFolderPath = folder;
        if (folder.IsEmpty())
            return {};
        return {WebDropTarget::Kind::Folder, PathWithoutTrailingSeparator(folder)};
    }

    return ShownListDropTarget(screen);
}

WebDropTarget CMainFrame::ShownListDropTarget(CPoint screen)
{
    // The thumbnail rectangle is compared in the frame's client coordinates, so the screen point
    // is converted first.
    CPoint client = screen;
    ScreenToClient(&client);
    CRect thumbnails;
    GetThumbnailRect(&thumbnails);
    if (m_viewMode != kThumbnailView || !thumbnails.PtInRect(client))
        return {};
    if (m_leftPage == kDiskPage && g_thumbnailPanel.GetListKind() == kFolderList) {
        CString shown;
        {
            // The lock covers only the copy of the key; the string lookup and the folder test work
            // on the copy after it is released.
            const std::lock_guard lock(m_viewSelectionLock);
            shown = m_viewKey;
        }
        if (shown.IsEmpty() || shown == LoadStringResource(kWebDropFavouritesText))
            return {};
        if (!IsFolder(shown)) {
            // Tells Drop to ask the user to choose a folder; while merely tracking, nothing is
            // shown.
            m_webDropRefusedFolder = true;
            return {};
        }
        return {WebDropTarget::Kind::Folder, PathWithoutTrailingSeparator(shown)};
    }
    if (m_leftPage == kAlbumPage && g_thumbnailPanel.GetListKind() == kAlbumList) {
        const CPaneTreeCtrl& albums = m_albumPane.GetTree();
        // On the album page the target comes from the tree's selected item, not from the view key.
        const HTREEITEM item = albums.GetSafeHwnd() ? albums.GetSelectedItem() : nullptr;
        const CString album = item ? NodeNameOfItemText(albums.GetItemText(item)) : CString();
        if (album.IsEmpty())
            return {};
        return {WebDropTarget::Kind::LocalAlbum, album};
    }
    return {};
}

CString CMainFrame::FavouriteFolderOf(HTREEITEM item)
{
    // Each favourite's tree item carries its id as item data; the id leads through the cache to a
    // folder id, and that to a path.
    const int favouriteId = static_cast<int>(m_folderPane.GetFavouritesTree().GetItemData(item));
    int folderId = 0;
    {
        // The iterator and the entry it points to are used only under this lock; just the folder
        // id is carried out of the block.
        const CCacheReadLock lock;
        const auto found = g_favouriteById.find(favouriteId);
        if (found == g_favouriteById.end())
            return {};
        folderId = found->second->folderId;
    }
    return GetFolderPath(folderId);
}
