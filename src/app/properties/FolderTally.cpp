/*
 * Walks a folder tree and adds each entry to a tally that the caller owns and the recursion
 * shares. Totals are added to what the tally already holds, so several items can be summed in one.
 */
#include "FolderTally.h"

#include "FileSystem.h"
#include "PropertyTexts.h"

#include <system_error>

namespace {

// Looks at the link itself, not its target; an error is not thrown but reads as "no link".
bool IsLinkToFolder(const CString& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(ToFsPath(path), error);
}

// Each file is rounded up by itself: with 4096-byte clusters, files of 1 and 5000 bytes add 5001
// to size and 4096 + 8192 = 12288 to sizeOnDisk.
void AddFile(std::uint64_t size, int clusterSize, FolderTally& tally)
{
    ++tally.files;
    tally.size += size;
    tally.sizeOnDisk += RoundUpToClusters(size, clusterSize);
}

} // namespace

void TallyFolder(const CString& folder, int clusterSize, FolderTally& tally, const std::atomic<bool>* stop)
{
    if (folder.IsEmpty())
        return;
    CFileFind find;
    bool more = find.FindFile(PathJoin(folder, u"*.*"));
    while (more) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        // Makes the next entry current and tells whether another follows, so it must run before
        // the entry is read; the last entry is still handled when it returns false.
        more = find.FindNextFile();
        if (find.IsDots())
            continue;
        const CString path = find.GetFilePath();
        if (find.IsDirectory() && !find.IsHidden() && !IsLinkToFolder(path)) {
            ++tally.folders;
            TallyFolder(path, clusterSize, tally, stop);
        } else {
            // Hidden folders and links to folders land here and add no bytes; a negative length
            // counts as 0.
            const std::int64_t length = find.IsDirectory() ? 0 : find.GetLength();
            AddFile(static_cast<std::uint64_t>(length > 0 ? length : 0), clusterSize, tally);
        }
    }
}

void TallyItem(const CString& path, int clusterSize, FolderTally& tally)
{
    if (IsFolder(path)) {
        ++tally.folders;
        TallyFolder(path, clusterSize, tally);
    } else if (const std::int64_t size = GetFileSize(path); size >= 0) {
        AddFile(static_cast<std::uint64_t>(size), clusterSize, tally);
    }
}
