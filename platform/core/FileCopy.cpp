// Copies and moves of files and folder trees, and the hidden temporaries they are made under. A copy that fails
// leaves nothing of itself; a move to another file system removes the original only once its copy is whole, on
// the disk, and in place under the target's name.

#include "FileOwner.h"
#include "FileSystem.h"

#include "FileDescriptor.h"
#include "Unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kTemporarySuffix[] = ".copying";
constexpr std::size_t kLongestName = 255;
std::atomic<unsigned> g_temporarySerial{0};

// What a copy is for. A move's copy stands in for the original, which goes once the copy is in place: it is put on
// the disk, keeps the original's owner, and a folder whose entries could not be removed afterwards is refused
// before anything is copied. A durable copy is a new file as any copy, put on the disk.
enum class CopyFor { Copy, DurableCopy, Move };

CopyFor CopyOf(CopyDurability durability)
{
    return durability == CopyDurability::OnDisk ? CopyFor::DurableCopy : CopyFor::Copy;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

std::string PathIn(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string HiddenTemporaryName(std::string_view name)
{
    const std::string decoration
        = "." + std::to_string(::getpid()) + "-" + std::to_string(g_temporarySerial.fetch_add(1)) + kTemporarySuffix;
    return "." + NameCutToBytes(name, kLongestName - 1 - decoration.size()) + decoration;
}

// The process id in a name ".<name>.<pid>-<serial>.copying", or 0 when the name has another shape.
pid_t WritingProcessOf(const std::string& name)
{
    constexpr size_t kSuffixLength = sizeof(kTemporarySuffix) - 1;
    const size_t suffix = name.size() - kSuffixLength;
    if (name.size() <= kSuffixLength + 1 || name[0] != '.'
        || name.compare(suffix, std::string::npos, kTemporarySuffix) != 0)
        return 0;
    const size_t dash = name.rfind('-', suffix);
    const size_t dot = dash == std::string::npos ? std::string::npos : name.rfind('.', dash);
    if (dot == std::string::npos || dot == 0 || dash == dot + 1 || dash + 1 == suffix)
        return 0;
    const auto isDigits = [&name](size_t first, size_t last) {
        return std::all_of(name.begin() + first, name.begin() + last, [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!isDigits(dot + 1, dash) || !isDigits(dash + 1, suffix) || dash - dot > 10)
        return 0;
    return static_cast<pid_t>(std::stol(name.substr(dot + 1, dash - dot - 1)));
}

bool IsProcessGone(pid_t process)
{
    return process > 0 && process != ::getpid() && ::kill(process, 0) != 0 && errno == ESRCH;
}

// Removes what the copying made or left: a file, or a folder with everything in it.
void Discard(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

bool SyncFolder(const std::string& path)
{
    const CFileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.IsOpen() && ::fsync(folder.Get()) == 0;
}

// The bytes by the kernel; by read and write where it cannot (an old kernel, some file systems across devices).
int CopyOpenFile(int from, int to, std::int64_t size)
{
    std::int64_t left = size;
    while (left > 0) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        if (copied < 0)
            return errno;
        if (copied == 0) // the file shrank meanwhile
            return 0;
        left -= copied;
    }
    if (left == 0)
        return 0;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : 0;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer.data() + written, static_cast<size_t>(got - written));
            if (put < 0 && errno != EINTR)
                return errno;
            written += std::max<ssize_t>(put, 0);
        }
    }
}

// Exactly `size` bytes, or false: an error or the end of the file came first.
bool ReadFully(int descriptor, char* into, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(descriptor, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool HaveSameBytes(const std::string& first, const std::string& second)
{
    struct stat oneStat {};
    struct stat otherStat {};
    const CFileDescriptor one = OpenRegularFile(first.c_str(), O_RDONLY, 0, &oneStat);
    const CFileDescriptor other = OpenRegularFile(second.c_str(), O_RDONLY, 0, &otherStat);
    if (!one.IsOpen() || !other.IsOpen() || oneStat.st_size != otherStat.st_size)
        return false;
    constexpr size_t kChunk = 64 * 1024;
    std::vector<char> oneBytes(kChunk);
    std::vector<char> otherBytes(kChunk);
    for (std::int64_t left = oneStat.st_size; left > 0;) {
        const auto wanted = static_cast<size_t>(std::min<std::int64_t>(left, kChunk));
        if (!ReadFully(one.Get(), oneBytes.data(), wanted) || !ReadFully(other.Get(), otherBytes.data(), wanted)
            || std::memcmp(oneBytes.data(), otherBytes.data(), wanted) != 0)
            return false;
        left -= static_cast<std::int64_t>(wanted);
    }
    return true;
}

// Gives a filled copy the original's mode and times, for a move its owner, and for a move or a durable copy a place
// on the disk. Last, since writing into the copy changes its times and its mode may forbid writing.
// A moved entry keeps all the original had, what other programs keep beside its bytes too; a copy is a new file
// with the original's mode and times.
int FinishCopy(int descriptor, const std::string& from, const struct stat& original, CopyFor purpose)
{
    if (purpose == CopyFor::Move)
        TakeOwnerAndGroupOf(descriptor, original);
    if (::fchmod(descriptor, original.st_mode & 07777) != 0)
        return errno;
    if (purpose == CopyFor::Move)
        TakeExtendedAttributesOf(descriptor, from.c_str());
    const timespec times[2] = {original.st_atim, original.st_mtim};
    if (::futimens(descriptor, times) != 0 || (purpose != CopyFor::Copy && ::fsync(descriptor) != 0))
        return errno;
    return 0;
}

int CopyRegularFile(const std::string& from, const std::string& to, CopyFor purpose)
{
    struct stat original {};
    const CFileDescriptor source = OpenRegularFile(from.c_str(), O_RDONLY, 0, &original);
    if (!source.IsOpen())
        return errno;
    CFileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.IsOpen())
        return errno;
    int error = CopyOpenFile(source.Get(), target.Get(), original.st_size);
    if (error == 0)
        error = FinishCopy(target.Get(), from, original, purpose);
    // A file system may report a write it could not finish only when the file is closed.
    if (::close(target.Release()) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(to.c_str());
    return error;
}

int CopyLink(const std::string& from, const std::string& to)
{
    std::error_code ec;
    const fs::path pointsTo = fs::read_symlink(from, ec);
    if (ec)
        return ec.value();
    return ::symlink(pointsTo.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CopyFolder(const std::string& from, const std::string& to, const struct stat& original, CopyFor purpose);

int CopyEntry(const std::string& from, const std::string& to, CopyFor purpose)
{
    struct stat original {};
    if (::lstat(from.c_str(), &original) != 0)
        return errno;
    if (S_ISDIR(original.st_mode))
        return CopyFolder(from, to, original, purpose);
    if (S_ISREG(original.st_mode))
        return CopyRegularFile(from, to, purpose);
    if (S_ISLNK(original.st_mode))
        return CopyLink(from, to);
    // A named pipe, a socket or a device is a thing of a running system, not a file to carry along.
    return EOPNOTSUPP;
}

int CopyFolder(const std::string& from, const std::string& to, const struct stat& original, CopyFor purpose)
{
    if (purpose == CopyFor::Move && ::faccessat(AT_FDCWD, from.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    if (::mkdir(to.c_str(), 0700) != 0)
        return errno;
    std::error_code ec;
    int error = 0;
    for (fs::directory_iterator entry(from, ec), end; !ec && error == 0 && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().native();
        error = CopyEntry(PathIn(from, name), PathIn(to, name), purpose);
    }
    if (error == 0)
        error = ec.value();
    if (error == 0) {
        const CFileDescriptor folder(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        error = folder.IsOpen() ? FinishCopy(folder.Get(), from, original, purpose) : errno;
    }
    if (error != 0)
        Discard(to);
    return error;
}

std::vector<std::string> SortedNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        names.push_back(entry->path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the copy holds what the original holds: the same entries of the same kinds, files with the same bytes,
// links to the same places. Asked before a move removes the original, so that nothing that came into the original
// or changed in it while it was copied goes with it.
bool IsWholeCopy(const std::string& original, const std::string& copy)
{
    struct stat originalStat {};
    struct stat copyStat {};
    if (::lstat(original.c_str(), &originalStat) != 0 || ::lstat(copy.c_str(), &copyStat) != 0
        || (originalStat.st_mode & S_IFMT) != (copyStat.st_mode & S_IFMT))
        return false;
    if (S_ISREG(originalStat.st_mode))
        return HaveSameBytes(original, copy);
    if (S_ISLNK(originalStat.st_mode)) {
        std::error_code originalError;
        std::error_code copyError;
        const fs::path pointsTo = fs::read_symlink(original, originalError);
        return !originalError && pointsTo == fs::read_symlink(copy, copyError) && !copyError;
    }
    const std::vector<std::string> names = SortedNamesIn(original);
    return names == SortedNamesIn(copy) && std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        return IsWholeCopy(PathIn(original, name), PathIn(copy, name));
    });
}

// Renames without ever replacing what lies at the target, not even what another program makes there meanwhile:
// the kernel checks and renames in one step. 0, or the error number (EXDEV across file systems).
int RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system that cannot rename without replacing can still link a name that must not exist yet. A
    // folder cannot be linked; renamed onto one that holds anything it fails anyway.
    struct stat st {};
    if (::lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (::lstat(to.c_str(), &st) == 0)
            return EEXIST;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlink(to.c_str());
    return error;
}

// Removes a moved original. A folder first goes aside under a hidden name beside it, in one step: its path is
// gone at once, and what a kill leaves of it is swept as any leftover temporary.
int RemoveOriginal(const std::string& path, bool folder)
{
    if (!folder)
        return ::unlink(path.c_str()) == 0 ? 0 : errno;
    const std::string aside = PathIn(FolderOf(path), HiddenTemporaryName(NameOf(path)));
    if (const int error = RenameWithoutReplacing(path, aside))
        return error;
    Discard(aside);
    return 0;
}

// 0 when the target lies outside the folder, however either is spelled and whichever file system holds it;
// EINVAL when it is the folder or lies inside it, where a copy would copy itself without end; or why either cannot
// be looked at.
int CheckOutsideOf(const std::string& folder, const std::string& target)
{
    std::error_code ec;
    const fs::path canonicalFolder = fs::canonical(folder, ec);
    if (ec)
        return ec.value();
    const fs::path canonicalTarget = fs::weakly_canonical(target, ec);
    if (ec)
        return ec.value();
    const auto [folderLeft, targetLeft]
        = std::mismatch(canonicalFolder.begin(), canonicalFolder.end(), canonicalTarget.begin(), canonicalTarget.end());
    return folderLeft == canonicalFolder.end() ? EINVAL : 0;
}

int MoveToOtherFileSystem(const std::string& from, const std::string& to)
{
    struct stat original {};
    if (::lstat(from.c_str(), &original) != 0)
        return errno;
    // A disk mounted inside the folder is another file system, which the rename into itself did not refuse.
    if (const int error = S_ISDIR(original.st_mode) ? CheckOutsideOf(from, to) : 0)
        return error;
    struct stat taken {};
    if (::lstat(to.c_str(), &taken) == 0)
        return EEXIST;
    // Refused before copying when the original could not go afterwards.
    if (::faccessat(AT_FDCWD, FolderOf(from).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    const std::string targetFolder = FolderOf(to);
    RemoveLeftoverTemporaries(Utf8ToCString(targetFolder));
    const std::string temporary = PathIn(targetFolder, HiddenTemporaryName(NameOf(to)));
    if (const int error = CopyEntry(from, temporary, CopyFor::Move))
        return error;
    int error = IsWholeCopy(from, temporary) ? 0 : EIO;
    if (error == 0)
        error = RenameWithoutReplacing(temporary, to);
    if (error != 0) {
        Discard(temporary);
        return error;
    }
    // The copy's name is on the disk before the original goes: a power cut leaves both, never neither.
    error = SyncFolder(targetFolder) ? RemoveOriginal(from, S_ISDIR(original.st_mode)) : errno;
    if (error != 0)
        Discard(to);
    return error;
}

} // namespace

bool TakeOwnerAndGroupOf(int descriptor, const struct stat& original)
{
    struct stat own {};
    if (::fstat(descriptor, &own) == 0 && own.st_uid == original.st_uid && own.st_gid == original.st_gid)
        return true;
    return ::fchown(descriptor, original.st_uid, original.st_gid) == 0
        || ::fchown(descriptor, static_cast<uid_t>(-1), original.st_gid) == 0;
}

bool TakeModeAndOwnerOf(int descriptor, const struct stat& original)
{
    TakeOwnerAndGroupOf(descriptor, original);
    return ::fchmod(descriptor, original.st_mode & 07777) == 0;
}

void TakeExtendedAttributesOf(int descriptor, const char* original)
{
    const ssize_t listed = ::listxattr(original, nullptr, 0);
    if (listed <= 0)
        return;
    std::string names(static_cast<size_t>(listed), '\0');
    names.resize(static_cast<size_t>(std::max<ssize_t>(0, ::listxattr(original, names.data(), names.size()))));
    std::string value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t size = ::getxattr(original, name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = ::getxattr(original, name, value.data(), value.size());
        // One this process may not give (a security label, say) stays behind; the rewrite goes on.
        if (got >= 0)
            ::fsetxattr(descriptor, name, value.data(), static_cast<size_t>(got), 0);
    }
}

int TakeModeAndOwnerOf(const CString& path, const CString& original)
{
    const std::string originalPath = WideToUtf8(original);
    struct stat originalStat {};
    if (::stat(originalPath.c_str(), &originalStat) != 0)
        return errno;
    const CFileDescriptor file(::open(WideToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.IsOpen())
        return errno;
    if (!TakeModeAndOwnerOf(file.Get(), originalStat))
        return errno;
    TakeExtendedAttributesOf(file.Get(), originalPath.c_str());
    // On the disk with the file's bytes, before the file is renamed into the original's place.
    return ::fsync(file.Get()) == 0 ? 0 : errno;
}

std::string NameCutToBytes(std::string_view name, std::size_t bytes)
{
    if (name.size() <= bytes)
        return std::string(name);
    // Where the cut falls inside a character, that character goes whole.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return std::string(name.substr(0, end));
}

CString HiddenTemporaryPath(const CString& folder, const CString& name)
{
    return PathJoin(folder, Utf8ToCString(HiddenTemporaryName(WideToUtf8(name))));
}

bool IsOwnHiddenTemporaryName(const CString& name)
{
    return WritingProcessOf(WideToUtf8(name)) == ::getpid();
}

void RemoveLeftoverTemporaries(const CString& folder)
{
    const std::string native = folder.IsEmpty() ? std::string(".") : WideToUtf8(folder);
    std::vector<std::string> leftovers;
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(native.c_str()), ::closedir);
        if (!listing)
            return;
        while (const dirent* entry = ::readdir(listing.get())) {
            if (IsProcessGone(WritingProcessOf(entry->d_name)))
                leftovers.push_back(PathIn(native, entry->d_name));
        }
    }
    for (const std::string& path : leftovers) {
        struct stat leftover {};
        if (::lstat(path.c_str(), &leftover) != 0 || leftover.st_uid != ::geteuid())
            continue;
        if (S_ISDIR(leftover.st_mode))
            Discard(path);
        else if (S_ISREG(leftover.st_mode))
            ::unlink(path.c_str());
    }
}

int RemoveTree(const CString& path)
{
    std::error_code ec;
    fs::remove_all(ToFsPath(path), ec);
    return ec.value();
}

bool MoveFile(const CString& from, const CString& to)
{
    const std::string source = WideToUtf8(from);
    const std::string target = WideToUtf8(to);
    int error = RenameWithoutReplacing(source, target);
    if (error == EXDEV)
        error = MoveToOtherFileSystem(source, target);
    errno = error;
    return error == 0;
}

int RenameWithoutReplacing(const CString& from, const CString& to)
{
    return RenameWithoutReplacing(WideToUtf8(from), WideToUtf8(to));
}

int CopyFileToNew(const CString& from, const CString& to, CopyDurability durability)
{
    return CopyRegularFile(WideToUtf8(from), WideToUtf8(to), CopyOf(durability));
}

int CopyFileOver(const CString& from, const CString& to)
{
    const std::string target = WideToUtf8(to);
    const std::string temporary = PathIn(FolderOf(target), HiddenTemporaryName(NameOf(target)));
    // Made as a move's copy: it is to stand in for the source, and must be on the disk before it is renamed.
    if (const int error = CopyRegularFile(WideToUtf8(from), temporary, CopyFor::Move))
        return error;
    if (::rename(temporary.c_str(), target.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
}

bool SyncFolder(const CString& folder)
{
    return SyncFolder(WideToUtf8(folder));
}

bool SyncFolders(const std::set<CString>& folders)
{
    return std::all_of(folders.begin(), folders.end(), [](const CString& folder) { return SyncFolder(folder); });
}

int CopyFolderToNew(const CString& from, const CString& to, CopyDurability durability)
{
    const std::string source = WideToUtf8(from);
    struct stat original {};
    if (::stat(source.c_str(), &original) != 0)
        return errno;
    if (!S_ISDIR(original.st_mode))
        return ENOTDIR;
    const std::string target = WideToUtf8(to);
    if (const int error = CheckOutsideOf(source, target))
        return error;
    return CopyFolder(source, target, original, CopyOf(durability));
}

bool HaveSameContent(const CString& first, const CString& second)
{
    return HaveSameBytes(WideToUtf8(first), WideToUtf8(second));
}
