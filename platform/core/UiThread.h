#pragma once
// The one user-interface thread of the process and how it waits. While it waits (for an event, a thread's end, a
// critical section, a sleep), it keeps delivering what workers wait for from it, through the pump the window layer
// installs, so that a worker blocked on it can always finish. A bounded wait must end on time: while one
// runs, the pump holds back whatever would open a modal loop.

#include "WinTypes.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// The window system registers its thread when it starts and forgets it when it ends; from then on that thread
// is a worker like any other. One registration and one pump serve the whole process: a component library's
// waits on that thread pump its host's windows.
void RegisterUiThread();
void UnregisterUiThread();
bool IsUiThread();

// Installs the pump that the waits of the user-interface thread call (null removes it); until one is
// installed, every wait is a plain wait.
void SetUiThreadPump(std::function<void()> pump);

// True on the user-interface thread while a bounded wait of it runs, however deep inside it.
bool IsInBoundedWait();

namespace mlt::detail {

// Marks a bounded wait of the calling thread for its lifetime.
class BoundedWaitScope {
public:
    BoundedWaitScope();
    BoundedWaitScope(const BoundedWaitScope&) = delete;
    BoundedWaitScope& operator=(const BoundedWaitScope&) = delete;
    ~BoundedWaitScope();
};

// Waits on cv (whose mutex the lock holds) until ready() or the time is up; true when ready() held. On the
// user-interface thread it pumps between short slices, as a bounded wait unless the time is INFINITE.
bool WaitPumping(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::function<bool()>& ready,
    DWORD milliseconds);

// The same for a condition that nobody notifies: it is looked at every few milliseconds.
bool PollPumping(const std::function<bool()>& ready, DWORD milliseconds);

} // namespace mlt::detail
