#include "PictureFileTransfer.h"

#include "CatalogWindows.h"
#include "CopiesAhead.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "FolderMove.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ShellFileOperation.h"
#include "TrashedOriginal.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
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

int MoveUnderFreeName(const CString& from, const CString& name, const CString& targetFolder, CString& placed)
{
    const CString wanted = PathJoin(targetFolder, name);
    CString target = wanted;
    int error = EEXIST;
    while (!target.IsEmpty()) {
        if (MoveFile(from, target)) {
            placed = target;
            return 0;
        }
        error = errno != 0 ? errno : EIO;
        if (!PathExists(target))
            break;
        target = FreeCollisionName(wanted);
        error = EEXIST;
    }
    return error;
}

int PlaceFileUnderFreeName(
    const CString& temporary, const CString& name, const CString& targetFolder, CString& copyPath)
{
    const int error = MoveUnderFreeName(temporary, name, targetFolder, copyPath);
    if (error != 0)
        RemoveTree(temporary);
    return error;
}

int CopyFileIntoFolder(const CString& source, const CString& targetFolder, CString& copyPath)
{
    if (!IsRegularFile(source))
        return ENOENT;
    const CString temporary = HiddenTemporaryPath(targetFolder, PathFileName(source));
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
    return WriteFileReplacing(target, [&source](const CString& temporary) { return CopyFileToNew(source, temporary); });
}

int WriteFileReplacing(const CString& target, const std::function<int(const CString& temporary)>& write)
{
    const CString temporary = HiddenTemporaryPath(PathFolder(target), PathFileName(target));
    if (const int error = write(temporary)) {
        DeleteFile(temporary);
        return error;
    }
    return PlaceFileReplacing(temporary, target);
}

int PlaceFileReplacing(const CString& temporary, const CString& target)
{
    int error = 0;
    // A folder under the name is no file to replace: it would go to the trash with every picture in it.
    if (IsFolder(target)) {
        error = EISDIR;
    } else if (PathExists(target)) {
        // Whoever could read or write the file the name held can the new one, and nobody else.
        error = TakeModeAndOwnerOf(temporary, target);
        if (error == 0) {
            CTrashedOriginal replaced(target);
            error = replaced.Error() != 0 ? replaced.Error() : replaced.ReplaceBy(temporary);
        }
    } else {
        errno = 0;
        error = MoveFile(temporary, target) ? 0 : errno != 0 ? errno : EIO;
    }
    if (error != 0)
        DeleteFile(temporary);
    return error;
}

FileTransferResult CPictureFileTransfer::CopyFiles(const std::vector<CString>& paths, const CString& targetFolder)
{
    return CopyIntoFolder(paths, targetFolder, CopyDurability::InMemory);
}

FileTransferResult CPictureFileTransfer::CopyIntoFolder(
    const std::vector<CString>& paths, const CString& targetFolder, CopyDurability durability)
{
    FileTransferResult result;
    // A target that is no folder fails as itself: every copy would fail and name its source instead.
    if (!paths.empty() && !IsFolder(targetFolder)) {
        NoteFailure(result, PathExists(targetFolder) ? ENOTDIR : ENOENT, targetFolder);
        result.failed = static_cast<int>(paths.size());
        return result;
    }
    ICatalogProgressPopup* const popup = GetCatalogProgressPopup();
    std::vector<CString> copiedFolders;
    {
        // The copies are catalogued below, in one walk of the folder, rather than one by one by the monitor.
        CFolderMonitorSuspension suspension({});
        // Each copy is made under a hidden name in the folder, a copied folder with its whole tree.
        suspension.AddTemporariesIn(targetFolder);
        RemoveLeftoverTemporaries(targetFolder);
        // Copies are made ahead, but placed in order: a name clash names them as a copy one by one would, and
        // nothing after a cancel or a failure gets a picture's name.
        CCopiesAhead copies(paths, targetFolder, durability);
        for (const CString& path : paths) {
            if (IsCancelled(popup)) {
                result.cancelled = true;
                break;
            }
            const CCopiesAhead::Copy copy = copies.TakeNext();
            // A copy is placed by a rename from its hidden name to its own name or a free one.
            suspension.Add(PathJoin(targetFolder, PathFileName(path)));
            CString copyPath;
            int error = copy.error != 0
                ? copy.error
                : PlaceFileUnderFreeName(copy.temporary, PathFileName(path), targetFolder, copyPath);
            // The new name reaches the disk with its folder; a copy that may be nameless after a power cut is none.
            if (error == 0 && durability == CopyDurability::OnDisk && !SyncFolder(targetFolder)) {
                error = errno != 0 ? errno : EIO;
                RemoveTree(copyPath);
            }
            StepPopup(popup);
            if (error == 0) {
                ++result.done;
                if (IsFolder(copyPath))
                    copiedFolders.push_back(copyPath);
                continue;
            }
            NoteFailure(result, error, path);
            if (error != ENOENT)
                break;
        }
    }
    if (result.done > 0)
        m_scanner.ScanFolderNow(targetFolder, 0);
    for (const CString& folder : copiedFolders)
        CatalogueFolderTree(folder);
    return result;
}

void CPictureFileTransfer::CatalogueFolderTree(const CString& folder)
{
    m_scanner.ScanFolderNow(folder, 0);
    // Links are not followed: a link to a folder above would lead round for ever.
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(ToFsPath(folder), ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const CString path = FromFsPath(entry->path());
        if (entry->is_directory(ec) && !entry->is_symlink(ec) && !IsHiddenName(PathFileName(path)))
            CatalogueFolderTree(path);
    }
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
    FileTransferResult result = CopyIntoFolder(newFiles, targetFolder, CopyDurability::OnDisk);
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
            const int error = PathExists(item.path) ? SendToTrash(item.path) : ENOENT;
            StepPopup(popup);
            if (error == 0) {
                trashed.push_back(item);
                ++result.done;
            } else {
                NoteFailure(result, error, item.path);
            }
        }
    }
    // A row goes only once its file is in the trash with the record the desktop restores it from, on the disk too:
    // the catalogue's commit outlasts a power cut, and a file back under its name would be taken for a new picture.
    // One sync of each disk the delete took from puts them all there; where it fails, the rows stay and the user is
    // told. The catalogue checks again that the path is gone.
    std::map<std::uint64_t, int> syncErrorOfDisk;
    std::erase_if(trashed, [&](const MissingItem& item) {
        const CString folder = PathFolder(PathWithoutTrailingSeparator(item.path));
        int error = ENOENT;
        if (const std::optional<FileIdentity> identity = GetFileIdentity(folder)) {
            const auto [disk, added] = syncErrorOfDisk.try_emplace(identity->device, 0);
            if (added && !SyncTrashedFrom(folder))
                disk->second = errno != 0 ? errno : EIO;
            error = disk->second;
        }
        if (error == 0)
            return false;
        --result.done;
        NoteFailure(result, error, item.path);
        return true;
    });
    if (!trashed.empty())
        m_catalog.PurgeMissingItems(trashed);
    return result;
}
