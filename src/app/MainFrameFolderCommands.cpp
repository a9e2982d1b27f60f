// The folder commands of the context menus: favourites, opening a folder cell, finding faces in a folder, the
// folder's name as its pictures' tag; and reloading the shown folder.

#include "MainFrame.h"

#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "CmdUI.h"
#include "FileSystem.h"
#include "MainFrameGeometry.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ProgressPopupDlg.h"
#include "StatusSettings.h"

#include <mutex>
#include <vector>

namespace {

constexpr char16_t kFolderTagTitle[] = u"追加标签";
constexpr char16_t kFolderTagFormat[] = u"共有 %d 个目录,已完成 %d 个目录,百分比: %d%%";
constexpr int kFolderTagExitCode = 275;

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

} // namespace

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
