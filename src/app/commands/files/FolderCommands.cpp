#include "FolderCommands.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogueWrite.h"
#include "CmdUI.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "FolderTreePane.h"
#include "LeftPage.h"
#include "MainFrameView.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureCatalog.h"
#include "PictureInfoPage.h"
#include "PictureScanner.h"
#include "ProgramCommandIds.h"
#include "ProgressPopupDlg.h"
#include "PropertiesDlg.h"
#include "SelectionKind.h"
#include "ShellFileOperation.h"
#include "ShellFolderTree.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
#include "ThumbnailPanel.h"
#include "Unicode.h"
#include "Wnd.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace {

constexpr char16_t kFolderTagTitle[] = u"追加标签";
constexpr char16_t kFolderTagFormat[] = u"共有 %d 个目录,已完成 %d 个目录,百分比: %d%%";
constexpr int kFolderTagExitCode = 275;
constexpr UINT kNewFolderName = 41409;

// A folder the favourites and the face search take: neither none nor the computer.
bool IsRealFolder(const CString& path)
{
    return !path.IsEmpty() && path != kComputerFolder;
}

// The catalogued pictures of the folder; none when the caches do not know it.
std::vector<int> CachedFolderPictures(const CString& folder)
{
    const CCacheReadLock lock;
    const auto found = g_folderIdByPath.find(PathWithTrailingSeparator(folder));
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
        const CString name = PathFileName(PathWithoutTrailingSeparator(folder));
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

constexpr UINT kDeleteFolderQuestion = 30771;
constexpr UINT kDeleteLargeFolderQuestion = 30772;
constexpr UINT kFolderNotTrashedText = 30773;
constexpr UINT kOkBox = 0;
constexpr UINT kOkCancelBox = 4;
constexpr int kOkAnswer = 6;
// The most entries a look into a folder about to be deleted reads on the user-interface thread: a large tree is
// counted in part rather than held up for.
constexpr int kMostEntriesCounted = 20000;

struct PictureCount {
    int pictures = 0;
    // False when the look stopped before the end of the tree.
    bool whole = true;
};

// The picture files in the folder and every folder below it, links to folders not followed.
PictureCount CountPicturesIn(const CString& folder)
{
    namespace fs = std::filesystem;
    PictureCount count;
    int entries = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(ToFsPath(folder), fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (++entries > kMostEntriesCounted) {
            count.whole = false;
            break;
        }
        std::error_code ignored;
        if (entry->is_regular_file(ignored) && CPictureScanner::IsPictureExtension(FromFsPath(entry->path())))
            ++count.pictures;
    }
    return count;
}

} // namespace

BEGIN_MESSAGE_MAP(CFolderCommands, CCmdTarget)
ON_COMMAND(command_ids::kNewFolderCommand, &CFolderCommands::OnNewFolder)
ON_COMMAND(command_ids::kRenameFolderCommand, &CFolderCommands::OnRenameFolder)
ON_COMMAND(command_ids::kLocateOnDiskCommand, &CFolderCommands::OnLocateOnDisk)
ON_UPDATE_COMMAND_UI(command_ids::kLocateOnDiskCommand, &CFolderCommands::OnUpdateLocateOnDisk)
ON_COMMAND(command_ids::kLocateOnDiskButtonCommand, &CFolderCommands::OnLocateOnDisk)
ON_COMMAND(command_ids::kLocateFolderOnDiskCommand, &CFolderCommands::OnLocateFolderOnDisk)
ON_COMMAND(command_ids::kRemoveFromAlbumCommand, &CFolderCommands::OnRemoveFromAlbum)
ON_COMMAND(command_ids::kAddFolderToFavouritesCommand, &CFolderCommands::OnAddFolderToFavourites)
ON_COMMAND(command_ids::kAddFolderCellToFavouritesCommand, &CFolderCommands::OnAddFolderCellToFavourites)
ON_COMMAND(command_ids::kBrowseFolderCellCommand, &CFolderCommands::OnBrowseFolderCell)
ON_COMMAND(command_ids::kFindFacesInFolderCommand, &CFolderCommands::OnFindFacesInFolderCell)
ON_COMMAND(command_ids::kAddFolderNameToTagsCommand, &CFolderCommands::OnAddFolderNameToTags)
ON_COMMAND(command_ids::kRefreshViewCommand, &CFolderCommands::OnRefreshView)
ON_UPDATE_COMMAND_UI(command_ids::kRefreshViewCommand, &CFolderCommands::OnUpdateRefreshView)
ON_COMMAND(command_ids::kDeleteFromDiskCommand, &CFolderCommands::OnDeleteFromDisk)
ON_UPDATE_COMMAND_UI(command_ids::kDeleteFromDiskCommand, &CFolderCommands::OnUpdateDeleteFromDisk)
ON_COMMAND(command_ids::kDeleteFolderCommand, &CFolderCommands::OnDeleteFolder)
ON_COMMAND(command_ids::kPropertiesCommand, &CFolderCommands::OnProperties)
END_MESSAGE_MAP()

void CFolderCommands::OnNewFolder()
{
    CShellFolderTree& tree = m_host.FolderPane().GetShellTree();
    tree.ExpandSelected();
    const CString base = m_host.FolderPane().GetSelectedFolderPath();
    if (!IsRealFolder(base))
        return;
    const CString path = NewFolderPathIn(base, LoadStringResource(kNewFolderName));
    if (!CreateFolder(path)) {
        ShowMessageBox(FileErrorText(errno, path), kOkBox, false);
        return;
    }
    tree.InsertChildFolder(PathFileName(path));
    if (m_host.GetViewMode() != kThumbnailView) {
        g_thumbnailPanel.OnPathCreated(path, FALSE, FALSE);
        return;
    }
    if (!g_thumbnailPanel.OnPathCreated(path, TRUE, FALSE))
        return;
    // The new cell leads the grid, and its name is offered for editing at once.
    m_host.ScrollGridTo(0);
    m_window.UpdateWindow();
    m_window.SendMessage(WM_COMMAND, command_ids::kRenameCommand, 0);
    m_host.InvalidateThumbnailsIf(TRUE);
}

void CFolderCommands::OnRenameFolder()
{
    CShellFolderTree& tree = m_host.FolderPane().GetShellTree();
    if (const HTREEITEM selected = tree.GetSelectedItem())
        tree.EditLabel(selected);
}

void CFolderCommands::LocateOnDisk(CString path)
{
    // A drive's cell shows a name rather than a path.
    if (!PathExists(path))
        path = m_host.FolderPane().GetSubfolderPath(path);
    if (!path.IsEmpty() && PathExists(path))
        m_fileLocator.Locate(path);
}

void CFolderCommands::OnLocateOnDisk()
{
    LocateOnDisk(g_thumbnailPanel.GetCurrentPath());
}

void CFolderCommands::OnLocateFolderOnDisk()
{
    LocateOnDisk(m_host.FolderPane().GetSelectedFolderPath());
}

// The menus offer it for one picture; the button beside the grid opens the current picture's folder whatever is
// selected.
void CFolderCommands::OnUpdateLocateOnDisk(CCmdUI* ui)
{
    ui->Enable(g_selectedItems.size() == 1);
}

void CFolderCommands::OnRemoveFromAlbum()
{
    std::vector<int> pictureIds;
    for (const auto& [pictureId, kind] : g_selectedItems)
        pictureIds.push_back(pictureId);
    // A refused write is told, and leaves the album and its cells as they were.
    if (WriteToCatalogue([&] { return g_mainCatalog->RemovePicturesFromAlbum(pictureIds, m_host.ViewNodeId()); }) != 1)
        return;
    // Their files stay where they are: the cells go because the pictures left the album.
    for (const int pictureId : pictureIds)
        g_thumbnailPanel.OnPictureRemoved(pictureId);
    m_host.InvalidateThumbnailsIf(TRUE);
}

void CFolderCommands::AddFavouriteFolder(const CString& path)
{
    if (!IsRealFolder(path))
        return;
    if (const int favouriteId = g_mainCatalog->AddScRecord(path); favouriteId > 0)
        m_host.FolderPane().AddFavourite(favouriteId);
}

void CFolderCommands::OnAddFolderToFavourites()
{
    AddFavouriteFolder(m_host.FolderPane().GetSelectedFolderPath());
}

void CFolderCommands::OnAddFolderCellToFavourites()
{
    CString path = g_thumbnailPanel.GetCurrentPath();
    // A cell that shows a name rather than a path (a drive) is the shell tree's child of that name.
    if (!IsFolder(path))
        path = m_host.FolderPane().GetSubfolderPath(path);
    AddFavouriteFolder(path);
}

void CFolderCommands::OnBrowseFolderCell()
{
    CRect caption;
    CString name;
    if (g_thumbnailPanel.GetRenameRect(&caption, &name))
        m_host.FolderPane().OpenSubfolder(name);
}

void CFolderCommands::OnFindFacesInFolderCell()
{
    const CString path = m_host.FolderPane().GetSelectedFolderPath();
    if (!IsRealFolder(path))
        return;
    g_mainCatalog->QueueFolderForFaceSearch(path, 0);
    g_pictureScanner.StartFaceSearch();
}

void CFolderCommands::OnAddFolderNameToTags()
{
    const std::vector<CString> folders{g_lastFolder};
    g_progressPopup.SetTitle(kFolderTagTitle);
    g_progressPopup.SetFormat(kFolderTagFormat);
    g_progressPopup.SetTotal(static_cast<int>(folders.size()));
    g_progressPopup.RunJob([&folders](CProgressPopupDlg& popup) { return TagPicturesWithFolderNames(folders, popup); });
}

void CFolderCommands::OnRefreshView()
{
    m_host.SetViewKey(g_lastFolder);
    m_host.SetViewNodeId(-1);
    m_host.StartViewReload();
}

void CFolderCommands::OnUpdateRefreshView(CCmdUI* ui)
{
    ui->Enable(m_host.LeftPage() == kDiskPage);
}

void CFolderCommands::OnDeleteFromDisk()
{
    if (!m_host.QueryEndEditOfSelection())
        return;
    if (g_thumbnailPanel.DeleteSelectedFiles()) {
        m_host.InvalidateThumbnailsIf(TRUE);
        // The cell that took the deleted one's place is the current item of the views and the bottom bar.
        m_window.SendMessage(WM_THUMB_SELECTION_CHANGED, 0, 0);
    }
}

void CFolderCommands::OnUpdateDeleteFromDisk(CCmdUI* ui)
{
    ui->Enable(!g_selectedItems.empty());
}

void CFolderCommands::OnDeleteFolder()
{
    const CString folder = PathWithoutTrailingSeparator(m_host.FolderPane().GetSelectedFolderPath());
    if (folder.IsEmpty() || IsFileSystemRoot(folder) || folder == kComputerFolder || !IsFolder(folder))
        return;
    const PictureCount count = CountPicturesIn(folder);
    CString question;
    question.Format(LoadStringResource(count.whole ? kDeleteFolderQuestion : kDeleteLargeFolderQuestion),
        folder.GetString(), count.pictures);
    if (ShowMessageBox(question, kOkCancelBox, false) != kOkAnswer)
        return;
    // Its rows go with it, once it is in the trash on the disk: left to the folder monitor, they could go before,
    // and a power cut then brought the folder back without them.
    const FileTransferResult result = DeleteItemsBehindPopup({{0, false, PathWithTrailingSeparator(folder)}});
    if (result.done > 0)
        m_host.FolderRemoved(folder);
    if (result.firstError != 0) {
        CString text;
        text.Format(LoadStringResource(kFolderNotTrashedText), folder.GetString(),
            FileErrorCause(result.firstError).GetString());
        ShowMessageBox(text, kOkBox, false);
    }
}

void CFolderCommands::PlacePropertiesWindow()
{
    CRect client;
    m_propertiesWindow.GetClientRect(&client);
    const int x = static_cast<int>((GetSystemMetrics(SM_CXFULLSCREEN) - client.Width()) * 0.5);
    const int y = static_cast<int>((GetSystemMetrics(SM_CYFULLSCREEN) - client.Height()) * 0.5);
    m_propertiesWindow.MoveWindow(x, y, client.Width(), client.Height());
}

void CFolderCommands::FollowCurrentItemInProperties()
{
    if (!m_propertiesWindow.GetSafeHwnd() || !m_propertiesWindow.IsWindowVisible())
        return;
    const CString path = g_thumbnailPanel.GetCurrentPath();
    if (!path.IsEmpty() && PathExists(path))
        m_propertiesWindow.FollowItem(path);
}

void CFolderCommands::OnProperties()
{
    if (!m_propertiesWindow.GetSafeHwnd())
        return;
    const int kind = m_host.GetSelectionKind();
    switch (kind) {
    case kNothingSelected: {
        const CString folder = PathWithoutTrailingSeparator(m_host.ViewKey());
        if (folder.IsEmpty() || !IsFolder(folder))
            return;
        m_propertiesWindow.SetPageKind(CPropertiesDlg::kFolderPage);
        m_propertiesWindow.ShowFolder(folder);
        PlacePropertiesWindow();
        m_propertiesWindow.OnGeneralTab();
        m_propertiesWindow.HideSelectionPage();
        m_propertiesWindow.ShowWindow(SW_SHOW);
        return;
    }
    case kOnePicture:
    case kOneFolder: {
        const CString path = g_thumbnailPanel.GetCurrentPath();
        if (path.IsEmpty() || !PathExists(path))
            return;
        m_propertiesWindow.SetPageKind(CPropertiesDlg::kFilePage);
        const std::optional<ExifInfo> exif = ReadPictureExif(path);
        m_propertiesWindow.ShowFile(path);
        m_propertiesWindow.ShowPictureInfo(exif ? &*exif : nullptr);
        m_propertiesWindow.OnGeneralTab();
        PlacePropertiesWindow();
        m_propertiesWindow.HideSelectionPage();
        m_propertiesWindow.ShowWindow(SW_SHOW);
        return;
    }
    case kSeveralPictures:
        m_propertiesWindow.SetPageKind(CPropertiesDlg::kSeveralPictures);
        m_propertiesWindow.ShowSelection(kind);
        break;
    case kPicturesAndFolders:
        m_propertiesWindow.SetPageKind(CPropertiesDlg::kMixedSelection);
        m_propertiesWindow.ShowSelection(kind);
        break;
    case kSeveralFolders: {
        if (!PathExists(g_thumbnailPanel.GetCurrentPath()))
            return;
        m_propertiesWindow.SetPageKind(CPropertiesDlg::kSeveralFolders);
        m_propertiesWindow.ShowSelection(kind);
        break;
    }
    default:
        return;
    }
    PlacePropertiesWindow();
    m_propertiesWindow.ShowSelectionPage();
    m_propertiesWindow.ShowWindow(SW_SHOW);
    if (kind == kSeveralPictures)
        m_propertiesWindow.FocusGeneralTab();
}
