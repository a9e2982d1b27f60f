#pragma once
// What the folder monitor shares with its thread: the change queue of the system, the stop flag, the requests of
// other threads, and the program's own operations under way. The thread keeps a share, so that a thread given up on at
// a stop outlives nothing it uses.

#include "CString.h"
#include "FolderChangeWatch.h"
#include "MountTable.h"
#include "OwnChangePaths.h"
#include "Sync.h"
#include "WinTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Stand-ins for tests and benchmarks; the program runs with the defaults.
struct FolderMonitorOptions {
    // The most watches the monitor takes; 0 for the machine's limit.
    size_t watchLimit = 0;
    // How often the folders without a watch are looked at.
    DWORD rescanInterval = 30000;
    // How long a new file that nobody writes to waits before it counts as complete without being closed.
    DWORD quietTime = 2000;
    // The system's mounts and whether a device is removable media; the running system's when empty.
    std::function<std::vector<MountEntry>()> readMounts;
    std::function<bool(const CString& device)> isRemovable;
    // A stand-in for a smaller event queue (0: the system's).
    size_t queueLimit = 0;
    // How long a stop waits for the thread before leaving it to end on its own.
    DWORD stopWait = 10;
};

struct FolderMonitorRequest {
    enum class Kind {
        AddScanRoot,
        AddDriveRoot,
        RemoveDriveRoot,
        FollowMounts,
        MountsChanged,
        RefreshCatalogued,
        Barrier
    };
    Kind kind = Kind::Barrier;
    CString path;
    // Set once the request has been carried out.
    std::shared_ptr<CEvent> done;
};

// Events in the order they were read, with the program's own operations under way when they were read.
struct OwnTaggedEvents {
    std::vector<FolderChangeEvent> events;
    COwnChanges own;
};

class CFolderMonitorState {
public:
    CFolderMonitorState(FolderMonitorOptions options, COwnChanges own);
    CFolderMonitorState(const CFolderMonitorState&) = delete;
    CFolderMonitorState& operator=(const CFolderMonitorState&) = delete;

    CFolderChangeWatch& Watch() { return m_watch; }
    const FolderMonitorOptions& Options() const { return m_options; }

    void RequestStop();
    bool StopRequested() const { return m_stop; }
    // Set by the thread as its last step.
    CEvent& Finished() { return m_finished; }

    // From any thread: queued for the monitor's thread, which is woken.
    void Post(FolderMonitorRequest request);
    std::vector<FolderMonitorRequest> TakeRequests();

    // What was queued before is read first, so that every event carries the operations under way when it came:
    // the changes of an operation, all queued by the time it resumes, are told apart from those that follow. The
    // monitor's thread is woken for what they read.
    void Suspend(const std::shared_ptr<const COwnChangePaths>& paths);
    void Resume(const std::shared_ptr<const COwnChangePaths>& paths);
    COwnChanges OwnChanges();
    // Everything read so far, oldest first.
    std::vector<OwnTaggedEvents> TakeEvents();

private:
    // Reads what is queued now under the current state; m_eventLock held. True when there was something.
    bool ReadQueued();
    // The same from another thread, which then wakes the monitor's thread to handle what was read.
    void ReadQueuedForThread();

    const FolderMonitorOptions m_options;
    CFolderChangeWatch m_watch;
    std::atomic<bool> m_stop{false};
    CEvent m_finished{true};
    std::mutex m_requestLock;
    std::vector<FolderMonitorRequest> m_requests;
    std::mutex m_eventLock;
    COwnChanges m_own;
    std::vector<OwnTaggedEvents> m_events;
};
