#include "ScreenSaverFolder.h"

#include "FileSystem.h"
#include "PictureFileTransfer.h"

#include <filesystem>
#include <random>

namespace {

constexpr int kLargestRandomPart = 32767;

// The copy is made in the folder under a hidden name and renamed to a free name once whole, so that the screen
// saver never shows half a picture.
void CopyUnderFreeName(const CString& source, const CString& folder, const CString& name)
{
    const CString temporary = HiddenTemporaryPath(folder, name);
    if (CopyFileToNew(source, temporary) != 0)
        return;
    CString placed;
    PlaceFileUnderFreeName(temporary, name, folder, placed);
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

bool IsScreenSaverFolderALink(const CString& folder)
{
    // A folder that cannot be asked is taken for one: its files may be the user's too. One not made yet is none.
    std::error_code error;
    const std::filesystem::file_type type
        = std::filesystem::symlink_status(ToFsPath(PathWithoutTrailingSeparator(folder)), error).type();
    return type == std::filesystem::file_type::symlink || (error && type != std::filesystem::file_type::not_found);
}

int EmptyScreenSaverFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return 0;
    if (IsScreenSaverFolderALink(folder))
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
    if (!IsFolder(folder) || IsScreenSaverFolderALink(folder))
        return;
    for (const CString& path : paths) {
        const CString extension = PathExtension(path);
        const CString name = randomNames ? MakeRandomFileName() + (extension.IsEmpty() ? CString() : u"." + extension)
                                         : PathFileName(path);
        CopyUnderFreeName(path, folder, name);
    }
}
