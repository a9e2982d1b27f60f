/*
 * Finds which folder or local album lies under a screen point while web pictures are dragged, and
 * marks it in its tree. TrackDrop and Drop share TargetAt, which asks the favourites, album and
 * folder trees in that order and then the thumbnail area. The first visible tree under the point
 * decides, even when it refuses. TargetAt also notes the target in the panes' drop members, which
 * EndDrop empties.
 */
#include "WebDropSites.h"

#include "BrowseState.h"
#include "DropPlaces.h"
#include "FileSystem.h"
#include "FolderTreePane.h"
#include "LeftPage.h"
#include "MainFrameView.h"
#include "MessageDlg.h"
#include "NodeTreePanes.h"
#include "PaneTabCtrl.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"

namespace {

constexpr UINT kWebDropFavouritesText = 41288;
constexpr UINT kWebDropChooseFolderText = 41404;

bool WebDropIsOverWindow(CWnd& window, CPoint screen)
{
    if (!window.GetSafeHwnd() || !window.IsWindowVisible())
        return false;
    CRect area;
    window.GetWindowRect(&area);
    return area.PtInRect(screen) != FALSE;
}

} // namespace

WebDropTarget CWebDropSites::TrackDrop(CPoint screen)
{
    return TargetAt(screen, true);
}

WebDropTarget CWebDropSites::Drop(CPoint screen)
{
    // Comes before the lookup: called after it, EndDrop would empty the drop members that TargetAt
    // has just filled.
    EndDrop();
    const WebDropTarget target = TargetAt(screen, false);
    // Only a shown path that is not a folder is explained to the user; a drop on any other unfit
    // place ends silently.
    if (target.kind == WebDropTarget::Kind::None && m_refusedFolder)
        ShowMessageBox(LoadStringResource(kWebDropChooseFolderText), 0, false);
    return target;
}

void CWebDropSites::EndDrop()
{
    CFolderTreePane& folderPane = m_host.FolderPane();
    CAlbumTreePane& albumPane = m_host.AlbumPane();
    CTreeCtrl* const trees[] = {&folderPane.GetFavouritesTree(), &folderPane.GetShellTree(), &albumPane.GetTree()};
    for (CTreeCtrl* tree : trees) {
        // Trees without a window or without a mark are left alone, so the call does no harm when
        // no drag has marked anything.
        if (tree->GetSafeHwnd() && tree->GetDropHilightItem())
            tree->SelectDropTarget(nullptr);
    }
    folderPane.m_dropFavouritePath.Empty();
    folderPane.m_dropFolderPath.Empty();
    albumPane.m_dropAlbumKey.Empty();
}

WebDropTarget CWebDropSites::TargetAt(CPoint screen, bool mark)
{
    // Reset for each point, so that a refusal met earlier in the drag does not bring up the
    // message for this one.
    m_refusedFolder = false;
    const auto markItem = [mark](CTreeCtrl& tree, HTREEITEM item) {
        // The item already marked is not selected again, as the pointer sends many moves over one
        // item.
        if (mark && item != tree.GetDropHilightItem())
            tree.SelectDropTarget(item);
    };
    CFolderTreePane& folderPane = m_host.FolderPane();
    CAlbumTreePane& albumPane = m_host.AlbumPane();

    CPaneTreeCtrl& favourites = folderPane.GetFavouritesTree();
    if (WebDropIsOverWindow(favourites, screen)) {
        const HTREEITEM item = TreeItemAtScreenPoint(favourites, screen);
        // The root stands for no favourite, so it is refused just like empty space.
        const CString folder = item && item != favourites.GetRootItem()
            ? PathWithoutTrailingSeparator(m_host.FavouriteFolderOf(item))
            : CString();
        // A refused item takes the mark off, so no earlier item stays lit as if it would take the
        // drop.
        markItem(favourites, folder.IsEmpty() ? nullptr : item);
        folderPane.m_dropFavouritePath = folder.IsEmpty() ? CString() : folderPane.GetFavouriteItemPath(item);
        if (folder.IsEmpty())
            return {};
        return {WebDropTarget::Kind::Folder, folder};
    }

    CPaneTreeCtrl& albums = albumPane.GetTree();
    if (WebDropIsOverWindow(albums, screen)) {
        const HTREEITEM item = TreeItemAtScreenPoint(albums, screen);
        markItem(albums, item);
        // A point beside the items gives an empty key, and with it no target.
        albumPane.m_dropAlbumKey = item ? NodeNameOfItemText(albums.GetItemText(item)) : CString();
        if (albumPane.m_dropAlbumKey.IsEmpty())
            return {};
        return {WebDropTarget::Kind::LocalAlbum, albumPane.m_dropAlbumKey};
    }

    CShellFolderTree& folders = folderPane.GetShellTree();
    if (WebDropIsOverWindow(folders, screen)) {
        const HTREEITEM item = TreeItemAtScreenPoint(folders, screen);
        CString folder = item ? folders.GetItemPath(item) : CString();
        // The computer node is no folder to save in, and removable drives take no web pictures;
        // both become the empty path that the lines below refuse.
        if (folder == kComputerPathText || LiesOnAnyDrive(folder, m_host.RemovableDrives()))
            folder.Empty();
        markItem(folders, folder.IsEmpty() ? nullptr : item);
        folderPane.m_dropFolderPath = folder;
        if (folder.IsEmpty())
            return {};
        // The target's path loses its ending separator, while m_dropFolderPath keeps the form the
        // tree gave.
        return {WebDropTarget::Kind::Folder, PathWithoutTrailingSeparator(folder)};
    }

    return ShownListTarget(screen);
}

WebDropTarget CWebDropSites::ShownListTarget(CPoint screen)
{
    // The thumbnail rectangle is in the frame's client coordinates, so a copy of the screen point
    // is converted before the test.
    CPoint client = screen;
    m_host.FrameWindow().ScreenToClient(&client);
    CRect thumbnails;
    m_host.GetThumbnailRect(&thumbnails);
    if (m_host.GetViewMode() != kThumbnailView || !thumbnails.PtInRect(client))
        return {};
    const int leftPage = m_host.LeftPage();
    // Page and list kind must agree, since the grid can show a list that does not belong to the
    // page on the left.
    if (leftPage == kDiskPage && g_thumbnailPanel.GetListKind() == kFolderList) {
        const CString shown = m_host.ViewKey();
        // The favourites heading can stand where a path is expected. It is refused quietly,
        // without the flag set below.
        if (shown.IsEmpty() || shown == LoadStringResource(kWebDropFavouritesText))
            return {};
        if (!IsFolder(shown)) {
            // Tells Drop to ask the user for a folder; TrackDrop leaves it unread.
            m_refusedFolder = true;
            return {};
        }
        return {WebDropTarget::Kind::Folder, PathWithoutTrailingSeparator(shown)};
    }
    if (leftPage == kAlbumPage && g_thumbnailPanel.GetListKind() == kAlbumList) {
        const CPaneTreeCtrl& albums = m_host.AlbumPane().GetTree();
        // The album is taken from the tree's selection, as the panel is asked only for the kind of
        // its list.
        const HTREEITEM item = albums.GetSafeHwnd() ? albums.GetSelectedItem() : nullptr;
        const CString album = item ? NodeNameOfItemText(albums.GetItemText(item)) : CString();
        if (album.IsEmpty())
            return {};
        return {WebDropTarget::Kind::LocalAlbum, album};
    }
    return {};
}
