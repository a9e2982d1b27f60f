// The freedesktop trash: a file goes to files/ of the trash of its file system, with a .trashinfo record in
// info/ naming where it came from and when, so that the desktop's trash can restore it.

#include "ShellFileOperation.h"

#include "FileSystem.h"
#include "PercentEncoding.h"
#include "Unicode.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TrashFolder {
    std::string root; // the trash folder, holding files/ and info/
    std::string pathPrefix; // what is taken off the original path in the record ("" keeps it absolute)
};

bool DeviceOf(const std::string& path, dev_t& device)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    device = st.st_dev;
    return true;
}

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The top folder of the file system that holds the path.
std::string MountTopOf(const std::string& path, dev_t device)
{
    std::string top = path;
    while (top != "/") {
        const std::string parent = ParentOf(top);
        dev_t parentDevice{};
        if (!DeviceOf(parent, parentDevice) || parentDevice != device)
            break;
        top = parent;
    }
    return top;
}

bool EnsureFolders(const std::string& root)
{
    std::error_code ec;
    std::filesystem::create_directories(ParentOf(root), ec);
    for (const std::string& folder : {root, root + "/files", root + "/info"})
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return true;
}

std::string HomeTrash()
{
    return WideToUtf8(PathFolder(GetUserDataFolder())) + "/Trash";
}

TrashFolder TrashFor(const std::string& path, dev_t device)
{
    const std::string home = HomeTrash();
    dev_t homeDevice{};
    if (!EnsureFolders(home) || (DeviceOf(home, homeDevice) && homeDevice == device))
        return {home, ""};
    const std::string top = MountTopOf(path, device);
    return {(top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(::getuid()),
        top == "/" ? std::string() : top + "/"};
}

// Creates the record with a name free in both info/ and files/; returns that name, or empty.
std::string CreateRecord(const TrashFolder& trash, const std::string& original)
{
    const std::string name = original.substr(original.find_last_of('/') + 1);
    const std::string recorded = trash.pathPrefix.empty() || original.rfind(trash.pathPrefix, 0) != 0
        ? original
        : original.substr(trash.pathPrefix.size());
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record = "[Trash Info]\nPath=" + PercentEncodePath(recorded) + "\nDeletionDate=" + date + "\n";
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        const std::string info = trash.root + "/info/" + candidate + ".trashinfo";
        struct stat st {};
        if (::lstat((trash.root + "/files/" + candidate).c_str(), &st) == 0)
            continue;
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        ::close(fd);
        if (written)
            return candidate;
        ::unlink(info.c_str());
        return {};
    }
    return {};
}

} // namespace

bool MoveToTrash(const CString& path)
{
    std::error_code ec;
    const std::string original = std::filesystem::absolute(ToFsPath(PathWithoutTrailingSeparator(path)), ec).string();
    dev_t device{};
    if (ec || !DeviceOf(original, device))
        return false;
    const TrashFolder trash = TrashFor(original, device);
    if (!EnsureFolders(trash.root))
        return false;
    const std::string name = CreateRecord(trash, original);
    if (name.empty())
        return false;
    if (::rename(original.c_str(), (trash.root + "/files/" + name).c_str()) == 0)
        return true;
    ::unlink((trash.root + "/info/" + name + ".trashinfo").c_str());
    return false;
}

bool IsInTrash(const CString& path)
{
    const std::string native = WideToUtf8(path);
    const std::string home = HomeTrash();
    if (native.starts_with(home) && (native.size() == home.size() || native[home.size()] == '/'))
        return true;
    for (size_t slash = native.find("/.Trash"); slash != std::string::npos; slash = native.find("/.Trash", slash + 1)) {
        const size_t end = slash + 7;
        if (end == native.size() || native[end] == '/' || native[end] == '-')
            return true;
    }
    return false;
}
