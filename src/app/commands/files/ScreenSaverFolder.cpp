#include "ScreenSaverFolder.h"

#include "FileSystem.h"

#include <filesystem>
#include <random>

namespace {

constexpr int kLargestRandomPart = 32767;

// The copy is made beside its target under a hidden name and renamed over it once whole, so that the screen
// saver never shows half a picture.
void CopyInPlace(const CString& source, const CString& target)
{
    const CString partial = PathJoin(PathFolder(target), u"." + PathFileName(target) + u".partial");
    DeleteFile(partial);
    if (CopyFileToNew(source, partial) != 0)
        return;
    std::error_code error;
    std::filesystem::rename(ToFsPath(partial), ToFsPath(target), error);
    if (error)
        DeleteFile(partial);
}

} // namespace

CString MakeRandomFileName()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> part(0, kLargestRandomPart);
    const int first = part(generator);
    const int second = part(generator);
    CString name;
    name.Format(u"%d_%d", first, second);
    return name;
}

int EmptyScreenSaverFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return 0;
    // A folder made a link to another leads to files that are someone else's.
    std::error_code error;
    if (std::filesystem::is_symlink(ToFsPath(PathWithoutTrailingSeparator(folder)), error) || error)
        return 1;
    CFileFind finder;
    bool more = finder.FindFile(PathJoin(folder, u"*.*"));
    while (more) {
        more = finder.FindNextFile();
        if (!finder.IsDots() && !finder.IsDirectory())
            DeleteFile(finder.GetFilePath());
    }
    return 1;
}

void CopyToScreenSaverFolder(const std::vector<CString>& paths, const CString& folder, BOOL randomNames)
{
    if (!IsFolder(folder))
        return;
    for (const CString& path : paths) {
        const CString extension = PathExtension(path);
        const CString name = randomNames ? MakeRandomFileName() + (extension.IsEmpty() ? CString() : u"." + extension)
                                         : PathFileName(path);
        CopyInPlace(path, PathJoin(folder, name));
    }
}
