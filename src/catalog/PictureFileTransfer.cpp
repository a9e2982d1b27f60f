#include "PictureFileTransfer.h"

#include "CatalogWindows.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "FolderMove.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ShellFileOperation.h"
#include "Unicode.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::atomic<unsigned> g_copySerial{0};

// A hidden name in the folder, free when it was chosen: the scanner and the monitor pass over dot-files.
CString TemporaryCopyName(const CString& targetFolder, const CString& name)
{
    CString temporary;
    temporary.Format(u".%s.%d-%u.copying", name, static_cast<int>(::getpid()), g_copySerial.fetch_add(1));
    return PathJoin(targetFolder, temporary);
}

int CopyBytes(const CString& source, const CString& target)
{
    std::error_code ec;
    std::filesystem::copy_file(ToFsPath(source), ToFsPath(target), std::filesystem::copy_options::none, ec);
    return ec ? ec.value() : 0;
}

// Renames the finished copy to the first free name; never replaces a file that appeared meanwhile.
int PlaceCopy(const CString& temporary, const CString& wanted, CString& copyPath)
{
    CString target = wanted;
    while (!target.IsEmpty()) {
        if (MoveFile(temporary, target)) {
            copyPath = target;
            return 0;
        }
        const int error = errno != 0 ? errno : EIO;
        if (!PathExists(target))
            return error;
        target = FreeCollisionName(wanted);
    }
    return EEXIST;
}

bool IsCancelled(ICatalogProgressPopup* popup)
{
    return popup != nullptr && popup->IsCancelled();
}

void StepPopup(ICatalogProgressPopup* popup)
{
    if (popup != nullptr)
        popup->Step();
}

void NoteFailure(FileTransferResult& result, int error)
{
    ++result.failed;
    if (result.firstError == 0)
        result.firstError = error;
}

} // namespace

int CopyFileIntoFolder(const CString& source, const CString& targetFolder, CString& copyPath)
{
    if (!IsRegularFile(source))
        return ENOENT;
    const CString name = PathFileName(source);
    const CString temporary = TemporaryCopyName(targetFolder, name);
    if (const int error = CopyBytes(source, temporary)) {
        DeleteFile(temporary);
        return error;
    }
    const int error = PlaceCopy(temporary, PathJoin(targetFolder, name), copyPath);
    if (error != 0)
        DeleteFile(temporary);
    return error;
}

FileTransferResult CPictureFileTransfer::CopyFiles(const std::vector<CString>& paths, const CString& targetFolder)
{
    FileTransferResult result;
    ICatalogProgressPopup* const popup = GetCatalogProgressPopup();
    {
        // The copies are catalogued below, in one walk of the folder, rather than one by one by the monitor.
        const CFolderMonitorSuspension suspension;
        for (const CString& path : paths) {
            if (IsCancelled(popup)) {
                result.cancelled = true;
                break;
            }
            CString copyPath;
            const int error = CopyFileIntoFolder(path, targetFolder, copyPath);
            StepPopup(popup);
            if (error == 0) {
                ++result.done;
                continue;
            }
            NoteFailure(result, error);
            if (error != ENOENT)
                break;
        }
    }
    if (result.done > 0)
        m_scanner.ScanFolderNow(targetFolder, 0);
    return result;
}

int CPictureFileTransfer::MoveItems(const std::vector<DropItem>& items, const CString& targetFolder)
{
    CFileSystemMover mover;
    return CFolderMove(m_catalog, mover).Run(items, targetFolder);
}

FileTransferResult CPictureFileTransfer::DeleteItems(const std::vector<MissingItem>& items)
{
    FileTransferResult result;
    ICatalogProgressPopup* const popup = GetCatalogProgressPopup();
    std::vector<MissingItem> trashed;
    {
        const CFolderMonitorSuspension suspension;
        for (const MissingItem& item : items) {
            if (IsCancelled(popup)) {
                result.cancelled = true;
                break;
            }
            const bool moved = PathExists(item.path) && MoveToTrash(item.path);
            StepPopup(popup);
            if (moved) {
                trashed.push_back(item);
                ++result.done;
            } else {
                NoteFailure(result, PathExists(item.path) ? EACCES : ENOENT);
            }
        }
    }
    // A row goes only once its file is in the trash; the catalogue checks again that the path is gone.
    if (!trashed.empty())
        m_catalog.PurgeMissingItems(trashed);
    return result;
}
