#include "PictureFileTransfer.h"

#include "CatalogWindows.h"
#include "CopiesAhead.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "FolderMove.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ShellFileOperation.h"

#include <cerrno>
#include <optional>

namespace {

bool IsCancelled(ICatalogProgressPopup* popup)
{
    return popup != nullptr && popup->IsCancelled();
}

void StepPopup(ICatalogProgressPopup* popup)
{
    if (popup != nullptr)
        popup->Step();
}

void NoteFailure(FileTransferResult& result, int error, const CString& path)
{
    ++result.failed;
    if (result.firstError == 0) {
        result.firstError = error;
        result.firstFailedPath = path;
    }
}

// Whether the folder holds the file's bytes under its name or one of the names a clash gives a copy of it.
bool FolderHoldsCopyOf(const CString& targetFolder, const CString& source)
{
    const CString wanted = PathJoin(targetFolder, PathFileName(source));
    if (HaveSameContent(source, wanted))
        return true;
    for (int number = kFirstCollisionNumber; number <= kLastCollisionNumber; ++number) {
        if (HaveSameContent(source, CollisionName(wanted, number)))
            return true;
    }
    return false;
}

} // namespace

int PlaceFileUnderFreeName(
    const CString& temporary, const CString& name, const CString& targetFolder, CString& copyPath)
{
    const CString wanted = PathJoin(targetFolder, name);
    CString target = wanted;
    int error = EEXIST;
    while (!target.IsEmpty()) {
        if (MoveFile(temporary, target)) {
            copyPath = target;
            return 0;
        }
        error = errno != 0 ? errno : EIO;
        if (!PathExists(target))
            break;
        target = FreeCollisionName(wanted);
        error = EEXIST;
    }
    DeleteFile(temporary);
    return error;
}

int CopyFileIntoFolder(const CString& source, const CString& targetFolder, CString& copyPath)
{
    if (!IsRegularFile(source))
        return ENOENT;
    const CString temporary = CCopiesAhead::TemporaryName(targetFolder, PathFileName(source));
    if (const int error = CopyFileToNew(source, temporary))
        return error;
    return PlaceFileUnderFreeName(temporary, PathFileName(source), targetFolder, copyPath);
}

int CopyFileAs(const CString& source, const CString& target)
{
    if (!IsRegularFile(source))
        return ENOENT;
    if (const std::optional<FileIdentity> identity = GetFileIdentity(source); identity == GetFileIdentity(target))
        return 0;
    const CString temporary = CCopiesAhead::TemporaryName(PathFolder(target), PathFileName(target));
    if (const int error = CopyFileToNew(source, temporary))
        return error;
    return PlaceFileReplacing(temporary, target);
}

int PlaceFileReplacing(const CString& temporary, const CString& target)
{
    errno = 0;
    if ((!PathExists(target) || MoveToTrash(target)) && MoveFile(temporary, target))
        return 0;
    const int error = errno != 0 ? errno : EIO;
    DeleteFile(temporary);
    return error;
}

FileTransferResult CPictureFileTransfer::CopyFiles(const std::vector<CString>& paths, const CString& targetFolder)
{
    FileTransferResult result;
    ICatalogProgressPopup* const popup = GetCatalogProgressPopup();
    {
        // The copies are catalogued below, in one walk of the folder, rather than one by one by the monitor.
        CFolderMonitorSuspension suspension({});
        CCopiesAhead::RemoveLeftoverCopies(targetFolder);
        // Copies are made ahead, but placed in order: a name clash names them as a copy one by one would, and
        // nothing after a cancel or a failure gets a picture's name.
        CCopiesAhead copies(paths, targetFolder);
        for (const CString& path : paths) {
            if (IsCancelled(popup)) {
                result.cancelled = true;
                break;
            }
            const CCopiesAhead::Copy copy = copies.TakeNext();
            // A copy is placed by a rename from its hidden name to its own name or a free one.
            suspension.Add(copy.temporary);
            suspension.Add(PathJoin(targetFolder, PathFileName(path)));
            CString copyPath;
            const int error = copy.error != 0
                ? copy.error
                : PlaceFileUnderFreeName(copy.temporary, PathFileName(path), targetFolder, copyPath);
            StepPopup(popup);
            if (error == 0) {
                ++result.done;
                continue;
            }
            NoteFailure(result, error, path);
            if (error != ENOENT)
                break;
        }
    }
    if (result.done > 0)
        m_scanner.ScanFolderNow(targetFolder, 0);
    return result;
}

FileTransferResult CPictureFileTransfer::ImportFiles(const std::vector<CString>& paths, const CString& targetFolder)
{
    ICatalogProgressPopup* const popup = GetCatalogProgressPopup();
    std::vector<CString> newFiles;
    int skipped = 0;
    for (const CString& path : paths) {
        if (IsCancelled(popup)) {
            FileTransferResult result;
            result.skipped = skipped;
            result.cancelled = true;
            return result;
        }
        if (FolderHoldsCopyOf(targetFolder, path)) {
            ++skipped;
            StepPopup(popup);
        } else {
            newFiles.push_back(path);
        }
    }
    FileTransferResult result = CopyFiles(newFiles, targetFolder);
    result.skipped = skipped;
    // The pictures the folder held already are the device's in the catalogue too, whether or not it knew them.
    if (result.done == 0 && skipped > 0)
        m_scanner.ScanFolderNow(targetFolder, 0);
    return result;
}

FileTransferResult CPictureFileTransfer::MoveItems(const std::vector<DropItem>& items, const CString& targetFolder)
{
    CFileSystemMover mover;
    CFolderMove move(m_catalog, mover);
    const bool moved = move.Run(items, targetFolder) == CFolderMove::kMoved;
    const CFolderMove::Report& report = move.LastReport();
    FileTransferResult result;
    result.done = report.moved;
    if (report.error != 0)
        NoteFailure(result, report.error, report.failedPath);
    result.catalogueFailed = !moved && report.error == 0;
    return result;
}

FileTransferResult CPictureFileTransfer::DeleteItems(const std::vector<MissingItem>& items)
{
    FileTransferResult result;
    ICatalogProgressPopup* const popup = GetCatalogProgressPopup();
    std::vector<MissingItem> trashed;
    {
        std::vector<CString> paths;
        for (const MissingItem& item : items)
            paths.push_back(item.path);
        const CFolderMonitorSuspension suspension(paths);
        for (const MissingItem& item : items) {
            if (IsCancelled(popup)) {
                result.cancelled = true;
                break;
            }
            errno = 0;
            const bool moved = PathExists(item.path) && MoveToTrash(item.path);
            const int error = errno != 0 ? errno : EIO;
            StepPopup(popup);
            if (moved) {
                trashed.push_back(item);
                ++result.done;
            } else {
                NoteFailure(result, PathExists(item.path) ? error : ENOENT, item.path);
            }
        }
    }
    // A row goes only once its file is in the trash; the catalogue checks again that the path is gone.
    if (!trashed.empty())
        m_catalog.PurgeMissingItems(trashed);
    return result;
}
