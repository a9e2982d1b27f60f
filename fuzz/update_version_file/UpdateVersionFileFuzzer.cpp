// The version file the update check downloads from the service's host: any bytes, read as the check reads them
// (the newest and the lowest version of the [version] section) and compared with a version as it compares them.

#include "ProfileFile.h"
#include "ProgramVersion.h"
#include "Unicode.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// As the update check reads a version.
constexpr int kVersionTextLength = 100;

// A folder of the run's own for the file, removed when the run ends.
class CScratchFolder {
public:
    CScratchFolder()
        : m_folder(std::filesystem::temp_directory_path() / ("mlt-version-fuzz-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CString File(const char* name) const { return Utf8ToCString((m_folder / name).string()); }

private:
    std::filesystem::path m_folder;
};

const CString& VersionFile()
{
    static const CScratchFolder folder;
    static const CString file = folder.File("~mltver.tmp");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(WideToUtf8(VersionFile()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const CString newest = GetPrivateProfileString(u"version", u"ver", u"", VersionFile(), kVersionTextLength);
    const CString lowest = GetPrivateProfileString(u"version", u"minver", u"", VersionFile(), kVersionTextLength);
    if (newest.GetLength() >= kVersionTextLength || lowest.GetLength() >= kVersionTextLength)
        __builtin_trap();
    // A version is never lower than itself, and of two versions at most one is the lower.
    if (CompareVersionStrings(newest, newest) != 0
        || (CompareVersionStrings(newest, lowest) == 1 && CompareVersionStrings(lowest, newest) == 1))
        __builtin_trap();
    static_cast<void>(GetPrivateProfileInt(u"version", u"ver", 0, VersionFile()));
    return 0;
}
