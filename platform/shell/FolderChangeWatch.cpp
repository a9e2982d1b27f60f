/*
 * Watches folders through an inotify queue and finds folders again after they move. A watch object
 * polls three descriptors together: the queue, an eventfd that Wake writes to, and the mount
 * table. Wait only tells which of them stirred; ReadEvents then takes the queued events out.
 * CFolderLocator holds a folder by handle rather than by name, and the free functions read the
 * system's watch limit, a folder's inode and its entries.
 */
#include "FolderChangeWatch.h"

#include "Unicode.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <linux/limits.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Kinds go to the kernel and event masks come back without translation, so these constants must
// equal the kernel's bits.
static_assert(kEntryWritten == IN_MODIFY && kEntryAttributesChanged == IN_ATTRIB
    && kEntryClosedAfterWrite == IN_CLOSE_WRITE && kEntryMovedOut == IN_MOVED_FROM && kEntryMovedIn == IN_MOVED_TO
    && kEntryCreated == IN_CREATE && kEntryDeleted == IN_DELETE && kVolumeUnmounted == IN_UNMOUNT
    && kEventsLost == IN_Q_OVERFLOW && kWatchEnded == IN_IGNORED && kEntryIsFolder == IN_ISDIR);

namespace {

// Unmounts, lost events and ended watches are missing here because the kernel reports them
// unasked.
constexpr std::uint32_t kWatchableKinds = kEntryWritten | kEntryAttributesChanged | kEntryClosedAfterWrite
    | kEntryMovedOut | kEntryMovedIn | kEntryCreated | kEntryDeleted;

void CloseDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// Reads errno as inotify_add_watch sets it: there ENOSPC means that the user's watches are used
// up, not that a disk is full.
WatchFailure FailureOf(int error)
{
    switch (error) {
    case ENOSPC:
        return WatchFailure::LimitReached;
    case ENOENT:
    case ENOTDIR:
        return WatchFailure::NotFound;
    default:
        return WatchFailure::Refused;
    }
}

} // namespace

// A descriptor that could not be opened stays -1, which poll ignores, so the other two still work.
CFolderChangeWatch::CFolderChangeWatch()
    : m_queue(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      // The kernel marks this table with a priority event whenever a mount comes or goes.
      m_mountTable(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
{}

CFolderChangeWatch::~CFolderChangeWatch()
{
    CloseDescriptor(m_queue);
    CloseDescriptor(m_wake);
    CloseDescriptor(m_mountTable);
}

FolderWatchResult CFolderChangeWatch::AddWatch(const CString& folder, std::uint32_t kinds)
{
    if (m_queue < 0)
        return {-1, WatchFailure::Refused};
    // IN_ONLYDIR makes a plain file fail with ENOTDIR, reported as NotFound. Adding a folder that
    // is already watched returns the same number and replaces its kinds.
    const int watch = ::inotify_add_watch(m_queue, WideToUtf8(folder).c_str(), (kinds & kWatchableKinds) | IN_ONLYDIR);
    if (watch < 0)
        return {-1, FailureOf(errno)};
    return {watch, WatchFailure::None};
}

void CFolderChangeWatch::RemoveWatch(int watch)
{
    // The kernel answers a removal with a kWatchEnded event, and events queued earlier for this
    // watch can still be read after it.
    if (m_queue >= 0 && watch >= 0)
        ::inotify_rm_watch(m_queue, watch);
}

FolderWaitResult CFolderChangeWatch::Wait(DWORD milliseconds)
{
    pollfd descriptors[] = {
        {m_queue, POLLIN, 0},
        {m_wake, POLLIN, 0},
        {m_mountTable, POLLPRI, 0},
    };
    // poll takes a signed int, and a negative one waits for ever. The cap keeps a long finite wait
    // finite: 0xfffffffe becomes 0x7fffffff.
    const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, 0x7fffffff));
    FolderWaitResult result;
    // A timeout and a signal that interrupts the wait both return the untouched result.
    if (::poll(descriptors, std::size(descriptors), timeout) <= 0)
        return result;
    // The events stay queued, so Wait returns at once until ReadEvents has drained them.
    result.eventsQueued = (descriptors[0].revents & POLLIN) != 0;
    if (descriptors[1].revents & POLLIN) {
        std::uint64_t count = 0;
        // Reading sets the counter back to zero, so three Wake calls before this point end one
        // wait, not three.
        result.woken = ::read(m_wake, &count, sizeof count) == sizeof count;
    }
    result.mountsChanged = (descriptors[2].revents & (POLLPRI | POLLERR)) != 0;
    return result;
}

void CFolderChangeWatch::Wake()
{
    if (m_wake < 0)
        return;
    // A full counter (never reached) only means a wake is pending already.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void CFolderChangeWatch::ReadEvents(std::vector<FolderChangeEvent>& events)
{
    if (m_queue < 0)
        return;
    // Keeps two readers from splitting the queue between them, which would break the order of
    // events.
    std::lock_guard lock(m_readLock);
    alignas(inotify_event) char buffer[64 * 1024];
    size_t taken = 0;
    bool dropped = false;
    for (;;) {
        const ssize_t length = ::read(m_queue, buffer, sizeof buffer);
        // The queue does not block: once it is empty, read fails and the loop ends.
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Records vary in length: a 16-byte header with a 16-byte name field moves the offset
            // by 32.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // The limit counts the events of one call, and zero means none. Reading goes on past
            // it so that the kernel's queue still empties: with a limit of 2 and five events, two
            // are passed on and one kEventsLost follows.
            if (m_queueLimit != 0 && taken >= m_queueLimit) {
                dropped = true;
                continue;
            }
            ++taken;
            // The kernel pads the name with zeros up to its length.
            events.push_back({event->wd, event->mask, event->cookie,
                event->len != 0 ? Utf8ToCString(std::string_view(event->name)) : CString()});
        }
    }
    if (dropped)
        events.push_back({-1, kEventsLost, 0, {}});
}

int ReadFolderWatchLimit()
{
    // A file of /proc tells no length: read it as a stream.
    std::ifstream file("/proc/sys/fs/inotify/max_user_watches");
    long long limit = 0;
    if (!(file >> limit) || limit <= 0)
        return 0;
    return static_cast<int>(std::min<long long>(limit, std::numeric_limits<int>::max()));
}

// An O_PATH handle needs no read permission on the folder and stays with it through a rename. If
// opening fails, CurrentPath gives nothing.
CFolderLocator::CFolderLocator(const CString& folder)
    : m_handle(::open(WideToUtf8(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{}

CFolderLocator::CFolderLocator(CFolderLocator&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}

CFolderLocator& CFolderLocator::operator=(CFolderLocator&& other) noexcept
{
    if (this != &other) {
        CloseDescriptor(m_handle);
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

CFolderLocator::~CFolderLocator()
{
    CloseDescriptor(m_handle);
}

std::optional<CString> CFolderLocator::CurrentPath() const
{
    struct stat held {};
    // A link count of zero means that the folder was deleted while the handle kept it alive.
    if (m_handle < 0 || ::fstat(m_handle, &held) != 0 || held.st_nlink == 0)
        return std::nullopt;
    // The kernel names the place of what a handle holds; the name is taken only when it still leads there.
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(m_handle)).c_str(), path.data(), path.size());
    // readlink cuts a long name without notice, so a completely filled buffer counts as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return std::nullopt;
    path.resize(static_cast<size_t>(length));
    struct stat there {};
    // Inode numbers are unique only within one device, so both must match; another folder now
    // standing at that path is rejected.
    if (::stat(path.c_str(), &there) != 0 || there.st_ino != held.st_ino || there.st_dev != held.st_dev)
        return std::nullopt;
    return Utf8ToCString(path);
}

size_t CFolderLocator::Budget()
{
    constexpr rlim_t kUnlimitedHandles = 65536;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // A quarter of the process's handles, leaving the rest for other use: a limit of 1024 gives
    // 256, no limit gives 16384.
    return static_cast<size_t>((limit.rlim_cur == RLIM_INFINITY ? kUnlimitedHandles : limit.rlim_cur) / 4);
}

std::uint64_t FolderInode(const CString& folder)
{
    struct stat status {};
    if (::stat(WideToUtf8(folder).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return 0;
    return status.st_ino;
}

bool ListFolderEntries(const CString& folder, std::vector<FolderListEntry>& entries)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(WideToUtf8(folder).c_str()), ::closedir);
    if (!listing)
        return false;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems leave the type unknown. The look-up does not follow links, so a link
        // to a folder is no folder here either, just as with DT_LNK.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::fstatat(::dirfd(listing.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(status.st_mode);
        }
        // Entries are appended to what the caller passed in. For a mount point, d_ino is the
        // covered folder's inode, while FolderInode gives that of the mounted root.
        entries.push_back({Utf8ToCString(name), isFolder, entry->d_ino});
    }
    return true;
}
