#pragma once
// Locks, events and waiting, with the framework's names. Every wait made on the user-interface thread keeps
// delivering what workers wait for from it (UiThread.h), so a worker blocked on that thread cannot deadlock it
// while it waits for the worker, its lock or its event.

#include "CString.h"
#include "UiThread.h"
#include "WinTypes.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

// A lock that its owner may take again, like the framework's critical section. Usable with std::lock_guard.
// The user-interface thread keeps delivering what workers wait for while it waits for the lock: a worker
// that holds it may ask that thread for something before it lets go, but not for a modal loop (a paint inside
// that loop could wait for the lock, and nothing would end the loop), which is why each thread counts what it
// holds.
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_depth = 0;
    int m_waiters = 0;
};

// How many critical sections the calling thread holds, each taking as often as it was taken.
int HeldCriticalSections();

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

// Waits until ready() holds or the time is up, looking at it every few milliseconds. Used where a condition
// has no event to wait on.
bool WaitUntil(const std::function<bool()>& ready, DWORD milliseconds);

// On the user-interface thread the sleep keeps delivering what workers wait for.
void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, wrapping like the system's tick count.
DWORD GetTickCount();
// The calling thread's system id.
DWORD GetCurrentThreadId();
// The number of processors the system reports.
int GetProcessorCount();
