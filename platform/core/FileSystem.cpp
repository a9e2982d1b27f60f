/*
 * Turns the program's CString paths into UTF-8 and puts the system's file calls behind small
 * functions and three descriptor-owning classes. The path helpers work on the text alone and build
 * on one another, while the lookups ask the file system and follow links. A file is replaced in a
 * fixed order: the constructor judges the target and makes the temporary file, Write fills it,
 * Commit gives it the target's metadata, syncs and renames it, and the destructor clears away what
 * was not committed. A folder search reads, filters and sorts its entries at once, after which its
 * calls only walk that snapshot. A descriptor of -1 stands for "none" throughout, and failures
 * come back as return values, not as exceptions from the file calls.
 */
#include "FileSystem.h"

#include "FileDescriptor.h"
#include "FileOwner.h"
#include "Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char16_t c)
{
    return c == u'/';
}

// Kind, size and times in one call: a folder listing asks for all of them for each of its entries.
bool StatOf(const std::string& nativePath, struct statx& sx)
{
    // The flags are 0, so a link is followed and its target described; a dangling link fails here.
    // The birth time has to be asked for by name, since the basic set does not hold it.
    return ::statx(AT_FDCWD, nativePath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0;
}

FileTimes TimesOfStat(const struct statx& sx)
{
    FileTimes times;
    times.lastWrite = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    times.lastAccess = static_cast<std::time_t>(sx.stx_atime.tv_sec);
    // The returned mask says which fields the file system filled in. Without the birth time bit
    // that field means nothing, so the modification time stands in.
    times.creation = (sx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(sx.stx_btime.tv_sec) : times.lastWrite;
    return times;
}

FileTimes TimesOf(const std::string& nativePath, bool& ok)
{
    struct statx sx {};
    ok = StatOf(nativePath, sx);
    // On failure the caller gets zero times, never half-filled ones.
    return ok ? TimesOfStat(sx) : FileTimes{};
}

} // namespace

fs::path ToFsPath(const CString& path)
{
    return fs::path(WideToUtf8(path));
}

CString FromFsPath(const fs::path& path)
{
    return Utf8ToCString(path.native());
}

CString PathJoin(const CString& folder, const CString& name)
{
    // The name is returned untouched here, leading separators included: an empty folder with "/b"
    // stays the absolute "/b".
    if (folder.IsEmpty())
        return name;
    // Leading separators of the name are dropped because the folder brings its own: "/a/" and
    // "//b" give "/a/b", and "/" and "b" give "/b". A name that is empty after this leaves the
    // folder with its separator, "/a/".
    int skip = 0;
    while (skip < name.GetLength() && IsSeparator(name[skip]))
        ++skip;
    return PathWithTrailingSeparator(folder) + name.Mid(skip);
}

// Purely textual: a path that ends in a separator has an empty last component, so "/a/" gives ""
// and not "a". Cut the separator first when the folder's own name is wanted.
CString PathFileName(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString PathFolder(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    if (slash < 0)
        return CString();
    // Cutting at a slash in position 0 would leave an empty text, which names no folder; the root
    // is given instead.
    return slash == 0 ? CString(u"/") : path.Left(slash);
}

CString PathExtension(const CString& path)
{
    // Only the last component is searched, so a dot in a folder's name does not count: "/a.d/b"
    // has no extension. A dot-file's name after its dot does count: ".profile" gives "profile".
    const CString name = PathFileName(path);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString PathWithoutTrailingSeparator(CString path)
{
    // The length test keeps the last character, so "//" stops at "/" instead of becoming empty. It
    // also keeps the index valid for an empty path.
    while (path.GetLength() > 1 && IsSeparator(path[path.GetLength() - 1]))
        path.Delete(path.GetLength() - 1);
    return path;
}

CString PathWithTrailingSeparator(const CString& path)
{
    // Must come first: the index of the last character below would be -1 for an empty text.
    if (path.IsEmpty())
        return path;
    const CString trimmed = PathWithoutTrailingSeparator(path);
    // After the cut only the root still ends in a separator, and it is returned as it is; "/a//"
    // becomes "/a" and then "/a/".
    return IsSeparator(trimmed[trimmed.GetLength() - 1]) ? trimmed : trimmed + u'/';
}

bool IsFileSystemRoot(const CString& path)
{
    // Compares spelling, not the folder itself: "///" is the root here, "/." is not.
    return !path.IsEmpty() && PathWithoutTrailingSeparator(path) == u"/";
}

bool PathExists(const CString& path)
{
    struct stat st {};
    // Any failure of stat counts as "does not exist", a folder that may not be searched included.
    // ProbePath is the one that tells absence from not knowing.
    return !path.IsEmpty() && ::stat(WideToUtf8(path).c_str(), &st) == 0;
}

CFolderEntries::CFolderEntries(const CString& folder) : m_folder(folder)
{
    // O_PATH needs no read permission on the folder itself, so a folder that can be passed through
    // but not listed still gets a handle. The handle stays with the folder opened here even if
    // that folder is renamed later.
    if (!folder.IsEmpty())
        m_handle = ::open(WideToUtf8(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

CFolderEntries::~CFolderEntries()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

bool CFolderEntries::Exists(const CString& name) const
{
    // An empty or absolute name would not name an entry of the folder.
    if (m_handle < 0 || name.IsEmpty() || name[0] == u'/')
        return PathExists(m_folder + name);
    struct stat st {};
    // The lookup starts at the handle. With flags 0 a link is followed, which keeps the answer the
    // same as that of PathExists.
    return ::fstatat(m_handle, WideToUtf8(name).c_str(), &st, 0) == 0;
}

namespace {

bool IsAbsenceError(int error)
{
    // ENOTDIR belongs here too: a file stands where the path needs a folder, so nothing can lie
    // below it.
    return error == ENOENT || error == ENOTDIR;
}

// A folder whose entries can be read now.
bool CanListFolder(const std::string& path)
{
    // Opening is the test itself: stat of a folder succeeds without the right to read it, so it
    // could not tell.
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return false;
    ::closedir(folder);
    return true;
}

} // namespace

// Asks for the path itself first and climbs only after a plain absence. For "/a/b/c.jpg" with only
// "/a" there, "/a/b" is absent too, then "/a" answers: Gone if it can be listed, Unknown if not.
PathPresence ProbePath(const CString& path)
{
    if (path.IsEmpty())
        return PathPresence::Unknown;
    std::string probe = WideToUtf8(path);
    struct stat st {};
    if (::stat(probe.c_str(), &st) == 0)
        return PathPresence::Present;
    if (!IsAbsenceError(errno))
        return PathPresence::Unknown;
    // Climb to the nearest ancestor that exists: only an answer from a reachable, readable folder (or a file where
    // the path needs a folder) says the path is gone; every step on the way must have been a plain absence.
    for (;;) {
        const size_t separator = probe.find_last_of('/');
        // A relative path whose components have run out has no ancestor left to vouch for it.
        if (separator == std::string::npos)
            return PathPresence::Unknown;
        // A slash at position 0 is kept, so "/a" becomes "/" and not an empty text. Otherwise the
        // slash goes along with the component.
        probe.erase(separator == 0 ? 1 : separator);
        if (::stat(probe.c_str(), &st) == 0)
            return !S_ISDIR(st.st_mode) || CanListFolder(probe) ? PathPresence::Gone : PathPresence::Unknown;
        // The test for "/" also ends the loop: cutting "/" gives "/" again, so the climb would not
        // stop by itself.
        if (!IsAbsenceError(errno) || probe == "/")
            return PathPresence::Unknown;
    }
}

bool IsOnNetworkFileSystem(const CString& path)
{
    struct statfs fileSystem {};
    // A path that cannot be asked about counts as local, so false does not prove that the file
    // system is a local one.
    if (::statfs(WideToUtf8(path).c_str(), &fileSystem) != 0)
        return false;
    // The kernel's numbers of the network file systems; FUSE counts too, since sshfs and the like run over it.
    constexpr unsigned long kCifs = 0xFF534D42;
    constexpr unsigned long kSmb2 = 0xFE534D42;
    constexpr unsigned long kCeph = 0x00C36400;
    constexpr unsigned long kFuse = 0x65735546;
    constexpr unsigned long kNetworkFileSystems[]
        = {NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, kCifs, kSmb2, CODA_SUPER_MAGIC, AFS_SUPER_MAGIC, V9FS_MAGIC, kCeph, kFuse};
    // The field's type differs between platforms and may be signed; both sides are compared as
    // unsigned long, since some of the numbers have their top bit of 32 set.
    const auto type = static_cast<unsigned long>(fileSystem.f_type);
    return std::find(std::begin(kNetworkFileSystems), std::end(kNetworkFileSystems), type)
        != std::end(kNetworkFileSystems);
}

bool IsFolder(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(WideToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(WideToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsHiddenName(const CString& name)
{
    // "." and ".." start with a dot but stand for folders, so they are not hidden.
    return !name.IsEmpty() && name[0] == u'.' && name != u"." && name != u"..";
}

std::int64_t GetFileSize(const CString& path)
{
    struct stat st {};
    if (::stat(WideToUtf8(path).c_str(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t GetRegularFileSize(const CString& path)
{
    struct stat st {};
    // Size and kind come from the same stat, so no other program can swap the entry between the
    // two questions.
    if (path.IsEmpty() || ::stat(WideToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool GetFileTimes(const CString& path, FileTimes& times)
{
    bool ok = false;
    times = TimesOf(WideToUtf8(path), ok);
    return ok;
}

// An inode number is unique only within its file system, hence the pair with the device. Two hard
// links to one file have equal identities.
std::optional<FileIdentity> GetFileIdentity(const CString& path)
{
    struct stat st {};
    if (path.IsEmpty() || ::stat(WideToUtf8(path).c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

CString PathBehindLinks(const CString& path)
{
    const CString spelled = PathWithoutTrailingSeparator(path);
    std::error_code error;
    // canonical needs every component to exist and also resolves "." and "..", so on success the
    // result is absolute even for a relative path.
    const fs::path target = fs::canonical(ToFsPath(spelled), error);
    return error ? spelled : FromFsPath(target);
}

bool CreateFolder(const CString& path)
{
    // Makes one level only and fails when the name is already taken, even by a folder. The umask
    // takes its bits from 0777.
    return ::mkdir(WideToUtf8(path).c_str(), 0777) == 0;
}

bool CreateFolderTree(const CString& path)
{
    std::error_code ec;
    fs::create_directories(ToFsPath(path), ec);
    // The return value of create_directories is no use here, being false when the folder was
    // already there. What counts is that no error came and a folder stands at the path now, so an
    // existing folder is a success.
    return !ec && IsFolder(path);
}

bool DeleteFile(const CString& path)
{
    // unlink removes the name: a link goes itself, and its target stays.
    return ::unlink(WideToUtf8(path).c_str()) == 0;
}

bool RemoveFolder(const CString& path)
{
    // rmdir takes empty folders only; one that still holds entries is left as it is and gives
    // false.
    return ::rmdir(WideToUtf8(path).c_str()) == 0;
}

bool CopyFile(const CString& from, const CString& to, bool failIfExists)
{
    std::error_code ec;
    const auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    // With the option none an existing target is an error, so it comes back as false and is not
    // touched.
    return fs::copy_file(ToFsPath(from), ToFsPath(to), options, ec) && !ec;
}

std::int64_t GetAvailableBytes(const CString& path)
{
    struct statvfs info {};
    if (::statvfs(WideToUtf8(path).c_str(), &info) != 0)
        return -1;
    // The free blocks are counted in units of f_frsize, not f_bsize: 1000 blocks of 4096 give
    // 4096000 bytes. Both are widened before multiplying, so that a large disk does not overflow a
    // narrower type.
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

bool IsFolderWritable(const CString& path)
{
    // Making or removing an entry needs the right to search the folder as well as to write it, so
    // both are asked for.
    return ::access(WideToUtf8(path).c_str(), W_OK | X_OK) == 0;
}

CString GetExecutableFolder()
{
    std::error_code ec;
    // The kernel keeps this link to the running program, so the answer does not depend on the
    // working folder or on how the program was called.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? CString() : FromFsPath(exe.parent_path());
}

CString GetHomeFolder()
{
    // A HOME that is set but empty counts as not set; the root is the last resort, so the result
    // is never empty for want of the variable.
    if (const char* home = std::getenv("HOME"); home && *home)
        return Utf8ToCString(home);
    return CString(u"/");
}

CString GetUserDataFolder()
{
    // Only an absolute path is taken; a relative one would change its meaning with the working
    // folder. The test for "/" rules out an empty value too.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return PathJoin(Utf8ToCString(data), u"mirelto");
    return PathJoin(GetHomeFolder(), u".local/share/mirelto");
}

CString GetUserCacheFolder()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return PathJoin(Utf8ToCString(cache), u"mirelto");
    return PathJoin(GetHomeFolder(), u".cache/mirelto");
}

bool ReadWholeFile(const CString& path, std::string& bytes)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return false;
    const std::int64_t length = file.GetLength();
    if (length < 0)
        return false;
    // The length is only where reading starts: the kernel's tables give none, and a file may grow meanwhile.
    constexpr std::size_t kReadStep = 64 * 1024;
    bytes.resize(static_cast<size_t>(length) + kReadStep);
    std::size_t got = 0;
    for (;;) {
        // Read itself goes on until the room is full or the file ends, so a 10-byte file gives 10
        // in the first round and 0 in the second, which ends the loop.
        const std::int64_t read = file.Read(bytes.data() + got, static_cast<std::int64_t>(bytes.size() - got));
        if (read < 0)
            return false;
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
        // There must be room left before each round: a read into a full buffer would return 0 and
        // pass for the end of the file.
        if (got == bytes.size())
            bytes.resize(got + kReadStep);
    }
    bytes.resize(got);
    return true;
}

bool ReadSmallFile(const CString& path, std::size_t maxBytes, std::string& bytes)
{
    struct stat status {};
    const CFileDescriptor file = OpenRegularFile(WideToUtf8(path).c_str(), O_RDONLY, 0, &status);
    if (!file.IsOpen())
        return false;
    // Refused on its stated size before memory is taken, so a huge file costs nothing.
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        errno = EFBIG;
        return false;
    }
    // Room for a byte more than the file holds tells whether it grew meanwhile, as it may up to the bound.
    bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        const ssize_t read = ::read(file.Get(), bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        got += static_cast<std::size_t>(read);
        // The bound is checked after each read, because the file may have grown since its size was
        // taken. With maxBytes 100 and a file of 100 bytes, the room is 101: a read of 101 bytes
        // shows it is now too large.
        if (read == 0 || got > maxBytes)
            break;
        // Doubles the room but never beyond one byte over the bound: with maxBytes 100, 11 grows
        // to 22, and 60 to 101. As got is at least 1 and at most maxBytes here, the room really
        // grows, and a later 0 can only mean the end.
        if (got == bytes.size())
            bytes.resize(std::min(got * 2, maxBytes + 1));
    }
    if (got > maxBytes) {
        errno = EFBIG;
        return false;
    }
    bytes.resize(got);
    return true;
}

bool WriteWholeFileAtomically(const CString& path, const std::string& bytes)
{
    CReplacingFile file(path);
    // Empty content works as well: Write then has nothing to do and returns true, and Commit
    // reports a file that did not open.
    return file.Write(bytes.data(), bytes.size()) && file.Commit();
}

CReplacingFile::CReplacingFile(const CString& target)
    : m_target(WideToUtf8(target)),
      m_temporary(WideToUtf8(HiddenTemporaryPath(PathFolder(target), PathFileName(target))))
{
    // The temporary name chosen above is in no danger here: it carries this process's id, and only
    // leftovers of processes that no longer run are removed.
    RemoveLeftoverTemporaries(PathFolder(target));
    struct stat original {};
    // stat follows a link, so the checks below judge the file that the link leads to.
    const bool replaces = ::stat(m_target.c_str(), &original) == 0;
    // A file whose every write permission was taken away is not to change, even where its folder lets it be
    // replaced (and for root, whom the permissions do not stop); nor is one this process may not write, such as
    // another user's in a shared folder, which the rename would make this user's.
    const int refusal = !replaces                                        ? 0
        : (original.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0        ? EACCES
        : ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0 ? errno
                                                                         : 0;
    if (refusal != 0) {
        // The reason is kept in m_error as well, since errno may have changed by the time the
        // caller gets to Write or Commit.
        errno = m_error = refusal;
        return;
    }
    // A rewrite is its writer's alone until it takes the original's mode; a new file gets what the umask leaves.
    m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replaces ? 0600 : 0666);
    if (m_fd < 0)
        m_error = errno;
}

CReplacingFile::~CReplacingFile()
{
    Discard();
}

bool CReplacingFile::Write(const void* bytes, std::size_t size)
{
    const auto* from = static_cast<const char*>(bytes);
    // The check for an open file sits inside the loop, so a write of 0 bytes succeeds even when
    // the file is not open.
    for (std::size_t done = 0; done < size;) {
        if (!IsOpen()) {
            errno = m_error;
            return false;
        }
        const ssize_t n = ::write(m_fd, from + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so EIO is given as the reason.
            m_error = n == 0 ? EIO : errno;
            Discard();
            errno = m_error;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_written += size;
    // What is written goes to the disk in the background while the writer makes the rest, so that the sync of
    // Commit waits for little more than the last piece. Only a hint: Commit's sync is what makes it certain.
    if (m_written - m_queuedForDisk >= kWritebackStep) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_queuedForDisk), static_cast<off_t>(m_written - m_queuedForDisk),
            SYNC_FILE_RANGE_WRITE);
        m_queuedForDisk = m_written;
    }
    return true;
}

bool CReplacingFile::Commit()
{
    if (!IsOpen()) {
        errno = m_error;
        return false;
    }
    // The data and the mode reach the disk before the rename does: a rename over the old file that a power cut
    // overtakes would otherwise leave an empty file in its place.
    bool ok = TakeOverTargetsMetadata() && ::fsync(m_fd) == 0;
    int error = ok ? 0 : errno;
    // close may report a write error that came late, so it counts as a failure, yet an earlier
    // error keeps precedence. The member is set to -1 before closing, so that the destructor does
    // not close the number a second time.
    if (::close(std::exchange(m_fd, -1)) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // The rename replaces the name itself: a link at the target would be replaced, not followed.
    // To keep the link, the caller passes the path that PathBehindLinks gives.
    if (ok && ::rename(m_temporary.c_str(), m_target.c_str()) == 0)
        return true;
    // Taken before the unlink below, which may set errno itself.
    error = ok ? errno : error;
    ::unlink(m_temporary.c_str());
    errno = error;
    return false;
}

bool CReplacingFile::TakeOverTargetsMetadata() const
{
    struct stat original {};
    // Asked again and not remembered from the constructor, so the metadata is the target's as it
    // is at Commit. With nothing there, the temporary file keeps the mode it was made with.
    if (::stat(m_target.c_str(), &original) != 0)
        return true;
    if (!TakeModeAndOwnerOf(m_fd, original))
        return false;
    // Comes after the mode, because an access list among the attributes sets the mode bits itself.
    TakeExtendedAttributesOf(m_fd, m_target.c_str());
    return true;
}

void CReplacingFile::Discard()
{
    // Without an open descriptor nothing is unlinked either: when the open failed because the name
    // was taken, the file under that name is not this object's.
    if (!IsOpen())
        return;
    // Cleaning up must not hide why the write failed; the destructor comes through here too.
    const int error = errno;
    ::close(std::exchange(m_fd, -1));
    ::unlink(m_temporary.c_str());
    errno = error;
}

bool CFileFind::FindFile(const CString& pattern)
{
    Close();
    CString folder = pattern;
    CString wildcard = u"*";
    if (!IsFolder(pattern)) {
        folder = PathFolder(pattern);
        wildcard = PathFileName(pattern);
        if (folder.IsEmpty())
            folder = u".";
    }
    // "*.*" names every entry, with or without a dot.
    if (wildcard == u"*.*")
        wildcard = u"*";
    m_folder = PathWithoutTrailingSeparator(folder);
    const std::string nativeFolder = WideToUtf8(m_folder);
    const std::string nativeWildcard = WideToUtf8(wildcard);
    std::error_code ec;
    fs::directory_iterator it(nativeFolder, ec);
    if (ec)
        return false;
    const auto add = [&](const std::string& name) {
        // Without FNM_PERIOD a "*" also matches a leading dot, so dot-files are listed and the
        // caller sorts them out with IsHidden.
        if (::fnmatch(nativeWildcard.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            return;
        Entry entry;
        entry.name = Utf8ToCString(name);
        struct statx sx {};
        // An entry that cannot be looked up, such as a dangling link, is still listed: neither
        // folder nor regular file, with size and times 0.
        if (StatOf(nativeFolder + "/" + name, sx)) {
            entry.folder = S_ISDIR(sx.stx_mode);
            entry.regular = S_ISREG(sx.stx_mode);
            entry.size = entry.folder ? 0 : static_cast<std::int64_t>(sx.stx_size);
            entry.times = TimesOfStat(sx);
        }
        m_entries.push_back(std::move(entry));
    };
    // The directory iterator leaves these two out, so they are added by hand and pass the same
    // wildcard.
    add(".");
    add("..");
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        add(it->path().filename().native());
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        const int folded = a.name.CompareNoCase(b.name);
        // Names that differ only in case compare equal when folded; the exact comparison then
        // decides, so that "A.jpg" and "a.jpg" have the same order in every listing.
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return !m_entries.empty();
}

bool CFileFind::FindNextFile()
{
    // m_next counts the entries stepped to, so nothing is current right after FindFile. With two
    // entries the first call makes it 1 and returns true, the second makes it 2 and returns false
    // with the last entry current. Further calls stay on that entry.
    if (m_next < m_entries.size())
        ++m_next;
    return m_next < m_entries.size();
}

void CFileFind::Close()
{
    m_entries.clear();
    m_next = 0;
    m_folder.Empty();
}

const CFileFind::Entry* CFileFind::Current() const
{
    // One less than m_next is the current index; 0 means that no step was taken yet. The pointer
    // holds only until the next FindFile or Close, which clear the list.
    return m_next >= 1 && m_next <= m_entries.size() ? &m_entries[m_next - 1] : nullptr;
}

CString CFileFind::GetFileName() const
{
    const Entry* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* e = Current();
    return e ? PathJoin(m_folder, e->name) : CString();
}

bool CFileFind::IsDirectory() const
{
    const Entry* e = Current();
    return e && e->folder;
}

bool CFileFind::IsRegularFile() const
{
    const Entry* e = Current();
    return e && e->regular;
}

bool CFileFind::IsDots() const
{
    const Entry* e = Current();
    return e && (e->name == u"." || e->name == u"..");
}

bool CFileFind::IsHidden() const
{
    const Entry* e = Current();
    return e && IsHiddenName(e->name);
}

std::int64_t CFileFind::GetLength() const
{
    const Entry* e = Current();
    return e ? e->size : 0;
}

bool CFileFind::GetCreationTime(CTime& time) const
{
    const Entry* e = Current();
    // The caller's time is left unchanged when no entry is current.
    if (e)
        time = CTime(e->times.creation);
    return e != nullptr;
}

bool CFileFind::GetLastWriteTime(CTime& time) const
{
    const Entry* e = Current();
    if (e)
        time = CTime(e->times.lastWrite);
    return e != nullptr;
}

CFile::CFile(CFile&& other) noexcept : m_fd(other.m_fd)
{
    // The source gives up its number, or both destructors would close the same descriptor.
    other.m_fd = -1;
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other) {
        // The file held so far is closed before the other's is taken over, or its descriptor would
        // be lost.
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

CFile::~CFile()
{
    Close();
}

bool CFile::Open(const CString& path, unsigned flags)
{
    Close();
    int mode = O_RDONLY;
    // modeRead is 0 and cannot be tested for, so reading is what remains when neither write flag
    // is set. modeReadWrite wins when both are.
    if (flags & modeReadWrite)
        mode = O_RDWR;
    else if (flags & modeWrite)
        mode = O_WRONLY;
    if (flags & modeCreate) {
        mode |= O_CREAT;
        // modeNoTruncate has a meaning only together with modeCreate: it opens or makes the file
        // and keeps what it holds.
        if (!(flags & modeNoTruncate))
            mode |= O_TRUNC;
    }
    // Release hands the descriptor over; the temporary owner would otherwise close it at the end
    // of this statement. The mode 0644, less the umask, applies only to a file made here.
    m_fd = OpenRegularFile(WideToUtf8(path).c_str(), mode, 0644).Release();
    return m_fd >= 0;
}

void CFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Set even when nothing was open, so closing twice does no harm.
    m_fd = -1;
}

std::int64_t CFile::Read(void* buffer, std::int64_t count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    // A single read may give less than was asked for; going on until the count or the end makes a
    // short result mean the end of the file.
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // An error counts for the whole call, even when earlier rounds had read bytes; the file
        // position has then moved past them.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool CFile::Write(const void* buffer, std::int64_t count)
{
    if (m_fd < 0 || count < 0)
        return false;
    const auto* in = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // False may leave part of the bytes written, as the earlier rounds are not undone.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

std::int64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    if (m_fd < 0)
        return -1;
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    return ::lseek(m_fd, offset, whence);
}

std::int64_t CFile::GetPosition() const
{
    // Moving by 0 from the current place changes nothing and returns the position.
    return m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR);
}

std::int64_t CFile::GetLength() const
{
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer stays right when the file is
    // renamed or replaced meanwhile.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool CFile::SetLength(std::int64_t length)
{
    // Growing fills the new part with zeros; the position stays where it was, even beyond a
    // shortened end.
    return m_fd >= 0 && ::ftruncate(m_fd, length) == 0;
}

bool CFile::Flush()
{
    // Nothing is buffered in this class; what is waited for is the system putting the file's data
    // on the disk.
    return m_fd >= 0 && ::fsync(m_fd) == 0;
}
