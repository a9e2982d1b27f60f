#pragma once
// Change notification for folders, over the kernel's inotify. A watch on a folder reports what happens to the
// entries directly in it; one object is one queue of events for any number of watches. A wait on it also ends
// when the system's mount table changes or when another thread wakes it, so that one thread can follow folders,
// mounts and its own stop request at once.

#include "CString.h"
#include "WinTypes.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// What a change event says; one event may carry several of these with kEntryIsFolder.
enum FolderChangeKind : std::uint32_t {
    kEntryWritten = 0x2,
    kEntryAttributesChanged = 0x4,
    kEntryClosedAfterWrite = 0x8,
    kEntryMovedOut = 0x40,
    kEntryMovedIn = 0x80,
    kEntryCreated = 0x100,
    kEntryDeleted = 0x200,
    // The watch's file system was unmounted; kWatchEnded follows.
    kVolumeUnmounted = 0x2000,
    // The queue was full and events were dropped; the event names no watch.
    kEventsLost = 0x4000,
    // The watch is gone: removed, or its folder deleted or unmounted.
    kWatchEnded = 0x8000,
    kEntryIsFolder = 0x40000000,
};

struct FolderChangeEvent {
    int watch = -1;
    std::uint32_t kinds = 0;
    // The same non-zero number on the moved-out and moved-in events of one rename.
    std::uint32_t cookie = 0;
    // The entry's name in the watched folder; empty for an event of the folder itself.
    CString name;
};

enum class WatchFailure {
    None,
    // The user's watches are used up (the machine's limit).
    LimitReached,
    // No folder at the path (any more).
    NotFound,
    // Any other refusal, such as no access.
    Refused,
};

struct FolderWatchResult {
    int watch = -1;
    WatchFailure failure = WatchFailure::None;
};

struct FolderWaitResult {
    bool eventsQueued = false;
    bool mountsChanged = false;
    bool woken = false;
};

class CFolderChangeWatch {
public:
    CFolderChangeWatch();
    CFolderChangeWatch(const CFolderChangeWatch&) = delete;
    CFolderChangeWatch& operator=(const CFolderChangeWatch&) = delete;
    ~CFolderChangeWatch();

    // False when the system gave no queue; every watch then fails as refused.
    bool IsOpen() const { return m_queue >= 0; }

    // Watches the folder for the kinds of change given (a symbolic link as the path itself is followed). A
    // folder watched already keeps its watch number and takes the new kinds.
    FolderWatchResult AddWatch(const CString& folder, std::uint32_t kinds);
    void RemoveWatch(int watch);

    // Waits until events are queued, the mount table changed, Wake was called, or the time is up.
    FolderWaitResult Wait(DWORD milliseconds);
    // Wakes a thread in Wait (or its next Wait); from any thread.
    void Wake();
    // Appends the events queued now, in order; never blocks. Several threads may read: each read is whole.
    void ReadEvents(std::vector<FolderChangeEvent>& events);

    // A stand-in for a system whose queue holds only this many events (0: the system's own): a read that finds
    // more keeps that many and reports the rest lost, as a full queue does.
    void LimitQueue(size_t events) { m_queueLimit = events; }

private:
    int m_queue = -1;
    int m_wake = -1;
    int m_mountTable = -1;
    size_t m_queueLimit = 0;
    std::mutex m_readLock;
};

// The machine's limit of watches per user (/proc/sys/fs/inotify/max_user_watches); 0 when it cannot be read.
int ReadFolderWatchLimit();

struct FolderListEntry {
    CString name;
    bool isFolder = false;
    // The entry's inode number, which stays with it through renames on its file system.
    std::uint64_t inode = 0;
};

// A folder followed through renames and moves on its file system: it holds the folder itself rather than its
// path, so that where the folder lies now can be asked after it has moved to a place that nothing watches. Each
// takes one of the process's file handles.
class CFolderLocator {
public:
    // Not valid when the folder cannot be opened.
    explicit CFolderLocator(const CString& folder);
    CFolderLocator(CFolderLocator&& other) noexcept;
    CFolderLocator& operator=(CFolderLocator&& other) noexcept;
    CFolderLocator(const CFolderLocator&) = delete;
    CFolderLocator& operator=(const CFolderLocator&) = delete;
    ~CFolderLocator();

    bool IsValid() const { return m_handle >= 0; }
    // The folder's path now; none when it has been deleted, or the locator is not valid.
    std::optional<CString> CurrentPath() const;
    // How many locators the process can keep beside its other files: a quarter of its file handles.
    static size_t Budget();

private:
    int m_handle = -1;
};

// The inode number of the folder (a symbolic link as the path itself is followed); 0 when it cannot be read.
std::uint64_t FolderInode(const CString& folder);

// The entries of a folder as the file system lists them, without "." and "..", symbolic links not followed
// (a link to a folder is no folder here, so that a walk cannot loop). False when the folder cannot be read.
bool ListFolderEntries(const CString& folder, std::vector<FolderListEntry>& entries);
