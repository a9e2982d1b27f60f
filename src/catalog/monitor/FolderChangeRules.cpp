#include "FolderChangeRules.h"

#include "CatalogPaths.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "FolderMonitor.h"
#include "PictureCatalog.h"
#include "VolumeMounts.h"

namespace {

void RefreshPictureCell(int pictureId)
{
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
        mainWindow->RefreshPictureCell(pictureId);
}

// Calls the main window when it exists.
template <typename Call>
void TellMainWindow(Call call)
{
    if (IFolderMonitorWindow* mainWindow = GetFolderMonitorWindow())
        call(*mainWindow);
}

// A drive's file the grid shows: a regular file named as a picture, outside the recycle bin; a named pipe or a
// device is no picture, whatever its name.
bool IsShownDriveFile(const CString& path)
{
    return IsRegularFile(path) && CFolderMonitor::IsPictureExtension(path) && !CFolderMonitor::IsInRecycleBin(path);
}

} // namespace

void CFolderChangeRules::OnFileChanged(FileAction action, const CString& path)
{
    switch (action) {
    case FileAction::Added:
        if (CFolderMonitor::IsPictureExtension(path) && !CFolderMonitor::IsInRecycleBin(path))
            ImportNewFile(path);
        break;
    case FileAction::Removed:
        if (!PathExists(path) && CFolderMonitor::IsPictureExtension(path))
            PurgePicture(path);
        break;
    case FileAction::Modified:
        m_catalogue.UpdatePictureThumbnail(path, CFolderMonitor::GetModifiedTimeText(path));
        break;
    case FileAction::OldName:
        m_pendingOldName = path;
        break;
    case FileAction::NewName:
        ApplyFileRename(m_pendingOldName, path);
        break;
    }
}

void CFolderChangeRules::ApplyFileRename(const CString& oldPath, const CString& newPath)
{
    if (!CFolderMonitor::IsPictureExtension(oldPath)) {
        if (CFolderMonitor::IsPictureExtension(newPath) && !CFolderMonitor::IsInRecycleBin(newPath))
            ImportNewFile(newPath);
        return;
    }
    if (!CFolderMonitor::IsPictureExtension(newPath)) {
        PurgePicture(oldPath);
        return;
    }
    // A file renamed onto a catalogued picture, that the catalogue does not know or knows with nothing of the
    // user's, is that picture saved anew the safe way (written whole under another name first, and catalogued
    // meanwhile when its folder is shown): the picture keeps its row, with its albums, tags and faces.
    if (m_catalogue.GetPictureIdByPath(newPath) > 0) {
        const int renamedId = m_catalogue.GetPictureIdByPath(oldPath);
        if (renamedId <= 0 || m_catalogue.IsBarePicture(renamedId)) {
            PurgePicture(oldPath);
            OnFileChanged(FileAction::Modified, newPath);
            return;
        }
    }
    // A catalogued file renamed onto another takes its place: one file, one row.
    RemoveReplacedPicture(newPath);
    if (CFolderMonitor::GetFolderOfPath(newPath) != CFolderMonitor::GetFolderOfPath(oldPath)) {
        if (CFolderMonitor::IsInRecycleBin(newPath)) {
            PurgePicture(oldPath);
            return;
        }
        // Moved by another program: the picture keeps its id, albums, tags and faces, as in the program's own
        // moves, whether or not its new folder is shown.
        if (m_catalogue.RecordMovedFile(oldPath, newPath) == 0)
            ImportNewFile(newPath);
        return;
    }
    const int pictureId = m_catalogue.UpdatePictureFileName(oldPath, newPath);
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow(); mainWindow && pictureId > 0)
        mainWindow->RefreshPicturePath(pictureId);
}

void CFolderChangeRules::ImportNewFile(const CString& path)
{
    // A named pipe or a device is no picture, whatever its name; nor is what is gone again.
    if (!IsRegularFile(path))
        return;
    const ScannedPictureRecord record{
        path, CFolderMonitor::GetCreationDateText(path), CFolderMonitor::GetModifiedTimeText(path)};
    if (!CFolderMonitor::IsInShownList(path, record.dateText))
        return;
    const int pictureId = m_catalogue.ImportPictureFiles(record, FALSE, FALSE);
    if (pictureId > 0)
        TellMainWindow([pictureId](IFolderMonitorWindow& mainWindow) { mainWindow.RefreshPictureWebState(pictureId); });
}

void CFolderChangeRules::OnFolderChanged(FileAction action, const CString& path)
{
    switch (action) {
    case FileAction::Added:
        TellMainWindow([&path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFolderAdded(path); });
        break;
    case FileAction::Removed: {
        // A folder that is back already (deleted and made anew), or that cannot be looked at, keeps its rows.
        if (!CMountedVolumes().HasVanished(path))
            break;
        m_catalogue.RemoveFolderTree(path);
        TellMainWindow([&path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFolderRemoved(path); });
        break;
    }
    case FileAction::Modified:
        break;
    case FileAction::OldName:
        m_pendingOldName = path;
        break;
    case FileAction::NewName: {
        const CString oldFolder = PathWithTrailingSeparator(m_pendingOldName);
        const CString newFolder = PathWithTrailingSeparator(path);
        std::vector<int> folderIds;
        m_catalogue.GetFolderIdsUnderPath(m_pendingOldName, folderIds);
        for (const int folderId : folderIds) {
            const CString folderPath = m_catalogue.GetFolderPath(folderId);
            m_catalogue.RenameFolderPath(folderPath, newFolder + folderPath.Mid(oldFolder.GetLength()));
        }
        TellMainWindow([oldPath = m_pendingOldName, &path](
                           IFolderMonitorWindow& mainWindow) { mainWindow.OnFolderRenamed(oldPath, path); });
        break;
    }
    }
}

void CFolderChangeRules::OnDriveFileChanged(FileAction action, const CString& path)
{
    switch (action) {
    case FileAction::Added:
        if (IsShownDriveFile(path))
            TellMainWindow([&path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFileAdded(path); });
        break;
    case FileAction::Removed:
        if (!PathExists(path) && CFolderMonitor::IsPictureExtension(path))
            TellMainWindow([&path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFileRemoved(path); });
        break;
    case FileAction::Modified:
        // Shown anew, as it would be added.
        TellMainWindow([&path](IFolderMonitorWindow& mainWindow) {
            mainWindow.OnFileRemoved(path);
            if (IsShownDriveFile(path))
                mainWindow.OnFileAdded(path);
        });
        break;
    case FileAction::OldName:
        m_pendingOldName = path;
        break;
    case FileAction::NewName:
        TellMainWindow(
            [this, &path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFileRenamed(m_pendingOldName, path); });
        break;
    }
}

void CFolderChangeRules::OnDriveFolderChanged(FileAction action, const CString& path)
{
    switch (action) {
    case FileAction::Added:
        TellMainWindow([&path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFolderAdded(path); });
        break;
    case FileAction::Removed:
        TellMainWindow([&path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFolderRemoved(path); });
        break;
    case FileAction::Modified:
        break;
    case FileAction::OldName:
        m_pendingOldName = path;
        break;
    case FileAction::NewName:
        TellMainWindow(
            [this, &path](IFolderMonitorWindow& mainWindow) { mainWindow.OnFolderRenamed(m_pendingOldName, path); });
        break;
    }
}

void CFolderChangeRules::PurgePicture(const CString& path)
{
    const int pictureId = m_catalogue.GetPictureIdByPath(path);
    if (pictureId <= 0)
        return;
    // The catalogue looks at the path itself: only a file that is gone for good takes its row along.
    m_catalogue.PurgeMissingItems({{pictureId, true, path}});
    RefreshPictureCell(pictureId);
}

void CFolderChangeRules::RemoveReplacedPicture(const CString& path)
{
    const int pictureId = m_catalogue.GetPictureIdByPath(path);
    if (pictureId <= 0)
        return;
    if (m_catalogue.RemovePictures({{pictureId, m_catalogue.GetFolderIdByPath(PathFolder(path))}}) == 1)
        RefreshPictureCell(pictureId);
}
