/*
 * Builds a recursive lock, events and sleeps on standard mutexes and condition variables, and
 * sends the waits that may fall on the user-interface thread through WaitPumping or PollPumping.
 * Each lock or event has a mutex that guards only its few fields and is held briefly; what callers
 * hold or wait for is the state in those fields.
 */
#include "Sync.h"

#include <chrono>
#include <map>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

thread_local int t_heldSections = 0;

} // namespace

void CCriticalSection::Lock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(m_mutex);
    // The owner comes back in without waiting; each such call needs its own Unlock().
    if (m_depth > 0 && m_owner == self) {
        ++m_depth;
        ++t_heldSections;
        return;
    }
    ++m_waiters;
    // The wait releases m_mutex, so the owner can get into Unlock() and bring m_depth to 0.
    mlt::detail::WaitPumping(
        lock, m_released, [this] { return m_depth == 0; }, INFINITE);
    --m_waiters;
    m_owner = self;
    m_depth = 1;
    ++t_heldSections;
}

bool CCriticalSection::TryLock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(m_mutex);
    // A free section (depth 0) and one this thread already holds both pass; the depth then becomes
    // 1 or grows by one.
    if (m_depth > 0 && m_owner != self)
        return false;
    m_owner = self;
    ++m_depth;
    ++t_heldSections;
    return true;
}

void CCriticalSection::Unlock()
{
    std::lock_guard lock(m_mutex);
    --t_heldSections;
    if (--m_depth > 0)
        return;
    m_owner = {};
    if (m_waiters > 0)
        m_released.notify_one();
}

int HeldCriticalSections()
{
    return t_heldSections;
}

CEvent::CEvent(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

void CEvent::SetEvent()
{
    // Notified under the lock: a waiter that wakes may destroy the event at once.
    std::lock_guard lock(m_mutex);
    m_set = true;
    // Wakes all waiters, but with an auto-reset event the first to run TryTake() clears m_set and
    // the others wait on.
    m_changed.notify_all();
}

void CEvent::ResetEvent()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool CEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

// Called with m_mutex held, so that testing and clearing the flag are one step.
bool CEvent::TryTake()
{
    if (!m_set)
        return false;
    if (!m_manualReset)
        m_set = false;
    return true;
}

DWORD CEvent::Wait(DWORD milliseconds)
{
    std::unique_lock lock(m_mutex);
    bool taken = false;
    // The predicate consumes an auto-reset event, so it must not be called again once it has
    // returned true; the wait ends at the first true.
    mlt::detail::WaitPumping(
        lock, m_changed, [&] { return taken = TryTake(); }, milliseconds);
    return taken ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

std::shared_ptr<CEvent> CreateNamedEvent(const CString& name, bool manualReset, bool initiallySet)
{
    static std::mutex mutex;
    static std::map<CString, std::shared_ptr<CEvent>> events;
    std::lock_guard lock(mutex);
    // The map keeps a reference of its own, so a named event outlives its last user and keeps its
    // state.
    auto& event = events[name];
    if (!event)
        event = std::make_shared<CEvent>(manualReset, initiallySet);
    return event;
}

DWORD WaitForSingleObject(CEvent& event, DWORD milliseconds)
{
    return event.Wait(milliseconds);
}

bool WaitUntil(const std::function<bool()>& ready, DWORD milliseconds)
{
    return mlt::detail::PollPumping(ready, milliseconds);
}

void Sleep(DWORD milliseconds)
{
    if (!IsUiThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    mlt::detail::PollPumping([] { return false; }, milliseconds);
}

DWORD GetTickCount()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

int GetProcessorCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    // The library may report 0 when the number is unknown.
    return n ? static_cast<int>(n) : 1;
}
