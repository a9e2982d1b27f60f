// The folder commands of the context menus: new folder and rename in the shell tree, favourites, opening a
// folder cell, finding faces in a folder, the folder's name as its pictures' tag; the current file or the tree's
// folder shown in the desktop's file manager, pictures taken out of the shown album; and reloading the shown folder.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "CmdUI.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "MainFrameGeometry.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ProgressPopupDlg.h"
#include "ShellFileOperation.h"
#include "ShellFolderTree.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "ThumbnailCell.h"

#include <cerrno>
#include <mutex>
#include <vector>

namespace {

constexpr char16_t kFolderTagTitle[] = u"追加标签";
constexpr char16_t kFolderTagFormat[] = u"共有 %d 个目录,已完成 %d 个目录,百分比: %d%%";
constexpr int kFolderTagExitCode = 275;
constexpr UINT kNewFolderName = 41409;
constexpr UINT kNoChoiceBox = 0;

// A folder the favourites and the face search take: neither none nor the computer.
bool IsRealFolder(const CString& path)
{
    return !path.IsEmpty() && path != kComputerFolder;
}

// The catalogued pictures of the folder; none when the caches do not know it.
std::vector<int> CachedFolderPictures(const CString& folder)
{
    const CCacheReadLock lock;
    const auto found = g_folderIdByPath.find(WithOneTrailingSeparator(folder));
    if (found == g_folderIdByPath.end())
        return {};
    std::vector<int> pictureIds;
    const auto [first, last] = g_folderIdToPictureIds.equal_range(found->second);
    for (auto relation = first; relation != last; ++relation)
        pictureIds.push_back(relation->second);
    return pictureIds;
}

// Tags the pictures of each folder with the folder's name, on the popup's worker. A folder without a name (the
// root) or unknown to the catalogue is skipped.
int TagPicturesWithFolderNames(const std::vector<CString>& folders, CProgressPopupDlg& popup)
{
    CPictureCatalog catalog;
    for (const CString& folder : folders) {
        const CString name = FileNamePartOf(WithoutTrailingSeparators(folder));
        if (!name.IsEmpty()) {
            if (const std::vector<int> pictureIds = CachedFolderPictures(folder); !pictureIds.empty())
                catalog.SetPicturesTag(pictureIds, name);
        }
        popup.StepIt();
    }
    return kFolderTagExitCode;
}

// The first of "name", "name (2)" … "name (99)" not taken in the folder; the last one when all are.
CString NewFolderPathIn(const CString& folder, const CString& name)
{
    const CString wanted = PathJoin(folder, name);
    if (!PathExists(wanted))
        return wanted;
    if (CString free = FreeCollisionName(wanted); !free.IsEmpty())
        return free;
    CString last;
    last.Format(u"%s (%d)", name, 99);
    return PathJoin(folder, last);
}

} // namespace

void CMainFrame::OnNewFolder()
{
    CShellFolderTree& tree = m_folderPane.GetShellTree();
    tree.ExpandSelected();
    const CString base = m_folderPane.GetSelectedFolderPath();
    if (!IsRealFolder(base))
        return;
    const CString path = NewFolderPathIn(base, LoadStringResource(kNewFolderName));
    if (!CreateFolder(path)) {
        ShowMessageBox(FileErrorText(errno, path), kNoChoiceBox, false);
        return;
    }
    tree.InsertChildFolder(PathFileName(path));
    if (m_viewMode != kThumbnailView) {
        g_thumbnailPanel.OnPathCreated(path, FALSE, FALSE);
        return;
    }
    if (!g_thumbnailPanel.OnPathCreated(path, TRUE, FALSE))
        return;
    // The new cell leads the grid, and its name is offered for editing at once.
    ScrollGridTo(0);
    UpdateWindow();
    m_renameCommands.OnRename();
    CRect grid;
    InvalidateRect(GetThumbnailRect(&grid), TRUE);
}

void CMainFrame::OnRenameFolder()
{
    CShellFolderTree& tree = m_folderPane.GetShellTree();
    if (const HTREEITEM selected = tree.GetSelectedItem())
        tree.EditLabel(selected);
}

void CMainFrame::LocateOnDisk(CString path)
{
    // A drive's cell shows a name rather than a path.
    if (!PathExists(path))
        path = m_folderPane.GetSubfolderPath(path);
    if (!path.IsEmpty() && PathExists(path))
        m_fileLocator.Locate(path);
}

void CMainFrame::OnLocateOnDisk()
{
    LocateOnDisk(g_thumbnailPanel.GetCurrentPath());
}

void CMainFrame::OnLocateFolderOnDisk()
{
    LocateOnDisk(m_folderPane.GetSelectedFolderPath());
}

// The menus offer it for one picture; the button beside the grid opens the current picture's folder whatever is
// selected.
void CMainFrame::OnUpdateLocateOnDisk(CCmdUI* ui)
{
    ui->Enable(g_selectedItems.size() == 1);
}

void CMainFrame::OnRemoveFromAlbum()
{
    std::vector<int> pictureIds;
    for (const auto& [pictureId, kind] : g_selectedItems)
        pictureIds.push_back(pictureId);
    if (g_mainCatalog->RemovePicturesFromAlbum(pictureIds, m_viewNodeId) != 1)
        return;
    // Their files stay where they are: the cells go because the pictures left the album.
    for (const int pictureId : pictureIds)
        g_thumbnailPanel.OnPictureRemoved(pictureId);
    InvalidateThumbnailsIf(TRUE);
}

void CMainFrame::AddFavouriteFolder(const CString& path)
{
    if (!IsRealFolder(path))
        return;
    if (const int favouriteId = g_mainCatalog->AddScRecord(path); favouriteId > 0)
        m_folderPane.AddFavourite(favouriteId);
}

void CMainFrame::OnAddFolderToFavourites()
{
    AddFavouriteFolder(m_folderPane.GetSelectedFolderPath());
}

void CMainFrame::OnAddFolderCellToFavourites()
{
    CString path = g_thumbnailPanel.GetCurrentPath();
    // A cell that shows a name rather than a path (a drive) is the shell tree's child of that name.
    if (!IsFolder(path))
        path = m_folderPane.GetSubfolderPath(path);
    AddFavouriteFolder(path);
}

void CMainFrame::OnBrowseFolderCell()
{
    CRect caption;
    CString name;
    if (g_thumbnailPanel.GetRenameRect(&caption, &name))
        m_folderPane.OpenSubfolder(name);
}

void CMainFrame::OnFindFacesInFolderCell()
{
    const CString path = m_folderPane.GetSelectedFolderPath();
    if (!IsRealFolder(path))
        return;
    g_mainCatalog->QueueFolderForFaceSearch(path, 0);
    g_pictureScanner.StartFaceSearch();
}

void CMainFrame::OnAddFolderNameToTags()
{
    const std::vector<CString> folders{g_lastFolder};
    g_progressPopup.SetTitle(kFolderTagTitle);
    g_progressPopup.SetFormat(kFolderTagFormat);
    g_progressPopup.SetTotal(static_cast<int>(folders.size()));
    g_progressPopup.RunJob([&folders](CProgressPopupDlg& popup) { return TagPicturesWithFolderNames(folders, popup); });
}

void CMainFrame::OnRefreshView()
{
    {
        const std::lock_guard lock(m_viewSelectionLock);
        m_viewKey = g_lastFolder;
    }
    m_viewNodeId = -1;
    StartViewReload();
}

void CMainFrame::OnUpdateRefreshView(CCmdUI* ui)
{
    ui->Enable(m_leftPage == kDiskPage);
}
