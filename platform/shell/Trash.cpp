// The freedesktop trash: a file goes to files/ of the trash of its file system, with a .trashinfo record in
// info/ naming where it came from and when, so that the desktop's trash can restore it. On a file system other
// than the home trash's, only a trash no other user can reach is used: a trash another user owns, or a link to
// one, would hand them the deleted pictures. A file that a successor replaces enters the trash under a second name
// before it leaves its own (CTrashedOriginal).

#include "ShellFileOperation.h"
#include "TrashedOriginal.h"

#include "FileDescriptor.h"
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

constexpr char kRecordSuffix[] = ".trashinfo";
constexpr std::size_t kLongestName = 255;

struct TrashFolder {
    // 0, or why the file's file system has no trash to use.
    int error = 0;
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

// 0 when files/ and info/ are folders in the trash (made where missing), else the error number.
int EnsureTrashFolders(const std::string& root)
{
    for (const std::string& folder : {root + "/files", root + "/info"}) {
        struct stat st {};
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return kNoPrivateTrash;
    }
    return 0;
}

std::string HomeTrash()
{
    return WideToUtf8(PathFolder(GetUserDataFolder())) + "/Trash";
}

// 0 when the folder is this user's alone, made so where it was missing: a real folder, not a link, that only its
// owner, this user, may enter. kNoPrivateTrash when it is there but not so, or cannot be made (EROFS on a disk
// that takes no change at all).
int UsePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno == EROFS ? EROFS : kNoPrivateTrash;
    struct stat st {};
    const bool isPrivate = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 0777) == 0700;
    return isPrivate ? 0 : kNoPrivateTrash;
}

// The shared ".Trash" of the file system when it is a real folder with the sticky bit, with this user's private
// folder in it; else this user's own private ".Trash-<uid>".
TrashFolder TopTrashOf(const std::string& top)
{
    const std::string prefix = top == "/" ? std::string() : top;
    const std::string user = std::to_string(::getuid());
    const std::string shared = prefix + "/.Trash";
    struct stat st {};
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0
        && UsePrivateFolder(shared + "/" + user) == 0)
        return {0, shared + "/" + user, prefix + "/"};
    const std::string own = prefix + "/.Trash-" + user;
    return {UsePrivateFolder(own), own, prefix + "/"};
}

TrashFolder TrashFor(const std::string& path, dev_t device)
{
    const std::string home = HomeTrash();
    std::error_code ec;
    std::filesystem::create_directories(ParentOf(home), ec);
    // A home trash that cannot be made (a read-only disk) is why nothing goes to the trash.
    if (::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST)
        return {errno, home, ""};
    dev_t homeDevice{};
    if (!DeviceOf(home, homeDevice) || homeDevice == device)
        return {0, home, ""};
    return TopTrashOf(MountTopOf(path, device));
}

// The name the item is kept under in files/, and with kRecordSuffix in info/: its own, cut where the record's
// name would not fit a file name, and ".<n>" from the second of a name on. The record keeps the whole path.
std::string StoredName(const std::string& name, int n)
{
    const std::string number = n == 1 ? std::string() : "." + std::to_string(n);
    const std::size_t room = kLongestName - (sizeof(kRecordSuffix) - 1) - number.size();
    return NameCutToBytes(name, room) + number;
}

// Creates the record under a name free in both info/ and files/, its bytes on the disk for an entry that is to
// outlast its original's name; that name, or the error number.
int CreateRecord(
    const TrashFolder& trash, const std::string& original, CopyDurability durability, std::string& storedName)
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
        const std::string candidate = StoredName(name, n);
        const std::string info = trash.root + "/info/" + candidate + kRecordSuffix;
        struct stat st {};
        if (::lstat((trash.root + "/files/" + candidate).c_str(), &st) == 0)
            continue;
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        errno = 0;
        const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        int error = written ? 0 : errno != 0 ? errno : ENOSPC;
        if (error == 0 && durability == CopyDurability::OnDisk && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0) {
            storedName = candidate;
            return 0;
        }
        ::unlink(info.c_str());
        return error;
    }
    return EEXIST;
}

// The absolute path with the links of the folders on the way resolved, or an empty one (ec set): a link there
// would hide the top of the file's file system and name a place in the record that the desktop cannot restore
// to. A link that is the item itself stays unresolved, so that the link, not what it points to, is trashed.
std::string ResolvedPathOf(const CString& path, std::error_code& ec)
{
    const std::filesystem::path given = std::filesystem::absolute(ToFsPath(PathWithoutTrailingSeparator(path)), ec);
    if (ec)
        return {};
    const std::filesystem::path folder = std::filesystem::canonical(given.parent_path(), ec);
    return ec ? std::string() : (folder / given.filename()).string();
}

// Where an item goes in the trash: the record of its original path is made, its place in files/ is free.
struct TrashEntry {
    // 0, or why the item cannot go to the trash; nothing was made then.
    int error = 0;
    std::string original;
    std::string file;
    std::string record;
};

TrashEntry PrepareTrashEntry(const CString& path, CopyDurability durability)
{
    TrashEntry entry;
    std::error_code ec;
    entry.original = ResolvedPathOf(path, ec);
    dev_t device{};
    if (ec) {
        entry.error = ec.value();
        return entry;
    }
    if (!DeviceOf(entry.original, device)) {
        entry.error = errno;
        return entry;
    }
    const TrashFolder trash = TrashFor(entry.original, device);
    entry.error = trash.error != 0 ? trash.error : EnsureTrashFolders(trash.root);
    std::string name;
    if (entry.error == 0)
        entry.error = CreateRecord(trash, entry.original, durability, name);
    if (entry.error == 0) {
        entry.file = trash.root + "/files/" + name;
        entry.record = trash.root + "/info/" + name + kRecordSuffix;
    }
    return entry;
}

// Gives the file its place in the trash beside its own name: a second name where the file system gives one; a copy,
// whole on the disk, where it refuses (a file system without second names, or a file of another user, which the
// system keeps from being linked). 0, or the error number with nothing made.
int EnterTrashBeside(const std::string& original, const std::string& file)
{
    if (::link(original.c_str(), file.c_str()) == 0)
        return 0;
    if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP)
        return errno;
    const CString copy = Utf8ToCString(file);
    int error = CopyFileToNew(Utf8ToCString(original), copy);
    if (error == 0 && (error = TakeModeAndOwnerOf(copy, Utf8ToCString(original))) != 0)
        ::unlink(file.c_str());
    return error;
}

} // namespace

int SendToTrash(const CString& path)
{
    // A name that another program takes in files/ after the record was made stays its own: the item takes the next
    // free one (the record's search passes over the taken name), until the names run out.
    for (;;) {
        const TrashEntry entry = PrepareTrashEntry(path, CopyDurability::InMemory);
        if (entry.error != 0)
            return entry.error;
        const int error = RenameWithoutReplacing(Utf8ToCString(entry.original), Utf8ToCString(entry.file));
        if (error == 0)
            return 0;
        ::unlink(entry.record.c_str());
        if (error != EEXIST)
            return error;
    }
}

bool SyncTrashedFrom(const CString& folder)
{
    // The records' bytes are in no folder's entries: only a sync of the file system puts them on the disk with
    // the names. The trash an item went to is on the file system of the folder it left.
    const CFileDescriptor descriptor(::open(WideToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return descriptor.IsOpen() && ::syncfs(descriptor.Get()) == 0;
}

CTrashedOriginal::CTrashedOriginal(const CString& path)
{
    TrashEntry entry = PrepareTrashEntry(path, CopyDurability::OnDisk);
    m_error = entry.error != 0 ? entry.error : EnterTrashBeside(entry.original, entry.file);
    // The trash's file and its record are on the disk before the name can go: a power cut leaves the file in one
    // place or both, and in the trash the desktop can put it back.
    if (m_error == 0
        && (!SyncFolder(Utf8ToCString(ParentOf(entry.record))) || !SyncFolder(Utf8ToCString(ParentOf(entry.file))))) {
        m_error = errno;
        ::unlink(entry.file.c_str());
    }
    if (m_error != 0) {
        if (!entry.record.empty())
            ::unlink(entry.record.c_str());
        return;
    }
    m_original = std::move(entry.original);
    m_file = std::move(entry.file);
    m_record = std::move(entry.record);
    m_state = State::BesideItsName;
}

CTrashedOriginal::~CTrashedOriginal()
{
    // Only a file still under its name leaves the trash: one whose name was replaced or removed lives there now.
    if (m_state != State::BesideItsName)
        return;
    ::unlink(m_file.c_str());
    ::unlink(m_record.c_str());
}

int CTrashedOriginal::ReplaceBy(const CString& successor)
{
    if (m_state != State::BesideItsName)
        return m_error != 0 ? m_error : EINVAL;
    if (::rename(WideToUtf8(successor).c_str(), m_original.c_str()) != 0)
        return errno;
    m_state = State::InTrashOnly;
    return SyncFolder(Utf8ToCString(ParentOf(m_original))) ? 0 : errno;
}

int CTrashedOriginal::RemoveName()
{
    if (m_state != State::BesideItsName)
        return m_error != 0 ? m_error : EINVAL;
    if (::unlink(m_original.c_str()) != 0)
        return errno;
    m_state = State::InTrashOnly;
    return 0;
}

int CTrashedOriginal::PutBack()
{
    if (m_state != State::InTrashOnly)
        return m_error != 0 ? m_error : EINVAL;
    if (::rename(m_file.c_str(), m_original.c_str()) != 0)
        return errno;
    ::unlink(m_record.c_str());
    m_state = State::BackUnderItsName;
    return 0;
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
