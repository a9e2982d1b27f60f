#pragma once
// Locks, events and waiting, with the framework's names. Waits made on the user-interface thread keep handing
// messages that workers send to it to the window layer, so a worker blocked in SendMessage cannot deadlock a
// user-interface thread that waits for that worker.

#include "CString.h"
#include "WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

// A lock that its owner may take again, like the framework's critical section. Usable with std::lock_guard.
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};

// A manual- or auto-reset event.
class CEvent {
public:
    explicit CEvent(bool manualReset = false, bool initiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    // WAIT_OBJECT_0 when the event was set within the time (an auto-reset event is then reset), else WAIT_TIMEOUT.
    DWORD Wait(DWORD milliseconds = INFINITE);
    bool IsSet() const;

private:
    bool TryTake();

    const bool m_manualReset;
    bool m_set;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The process-wide event with this name, created on first use with the given kind and state; later calls with
// the same name return the same event and ignore the kind and state, as named events do.
std::shared_ptr<CEvent> CreateNamedEvent(const CString& name, bool manualReset, bool initiallySet);

DWORD WaitForSingleObject(CEvent& event, DWORD milliseconds);

// The user-interface thread and the pump that delivers messages sent to it while it waits. The window layer
// registers both at start-up; until then every wait is a plain wait.
void RegisterUiThread();
bool IsUiThread();
void SetSentMessagePump(std::function<void()> pump);

// Waits until ready() holds or the time is up, polling it and pumping sent messages on the user-interface
// thread; on other threads it sleeps between polls. Used where a condition has no event to wait on.
bool WaitUntil(const std::function<bool()>& ready, DWORD milliseconds);

namespace mlt::detail {
// Waits on cv (whose mutex the lock holds) until ready() or the deadline, pumping sent messages on the
// user-interface thread.
bool WaitPumping(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::function<bool()>& ready,
    DWORD milliseconds);
} // namespace mlt::detail

void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, wrapping like the system's tick count.
DWORD GetTickCount();
// The calling thread's system id.
DWORD GetCurrentThreadId();
// The number of processors the system reports.
int GetProcessorCount();
