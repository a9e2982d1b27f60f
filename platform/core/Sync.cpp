#include "Sync.h"

#include <atomic>
#include <map>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<DWORD> g_uiThreadId{0};
std::mutex g_pumpMutex;
std::function<void()> g_sentMessagePump;

// Granularity of waits on the user-interface thread: short enough that a worker's SendMessage is answered
// promptly, long enough to cost nothing while idle.
constexpr auto kPumpSlice = std::chrono::milliseconds(2);

void PumpSentMessages()
{
    std::function<void()> pump;
    {
        std::lock_guard lock(g_pumpMutex);
        pump = g_sentMessagePump;
    }
    if (pump)
        pump();
}

bool MustPump()
{
    if (!IsUiThread())
        return false;
    std::lock_guard lock(g_pumpMutex);
    return static_cast<bool>(g_sentMessagePump);
}

} // namespace

namespace mlt::detail {

bool WaitPumping(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::function<bool()>& ready,
    DWORD milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = milliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    if (!MustPump()) {
        if (forever) {
            cv.wait(lock, ready);
            return true;
        }
        return cv.wait_until(lock, deadline, ready);
    }
    while (!ready()) {
        const auto now = Clock::now();
        if (!forever && now >= deadline)
            return false;
        const auto sliceEnd = forever ? now + kPumpSlice : std::min(deadline, now + kPumpSlice);
        if (cv.wait_until(lock, sliceEnd, ready))
            return true;
        lock.unlock();
        PumpSentMessages();
        lock.lock();
    }
    return true;
}

} // namespace mlt::detail

CEvent::CEvent(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

void CEvent::SetEvent()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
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
    mlt::detail::WaitPumping(
        lock, m_changed, [&] { return taken = TryTake(); }, milliseconds);
    return taken ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

std::shared_ptr<CEvent> CreateNamedEvent(const CString& name, bool manualReset, bool initiallySet)
{
    static std::mutex mutex;
    static std::map<CString, std::shared_ptr<CEvent>> events;
    std::lock_guard lock(mutex);
    auto& event = events[name];
    if (!event)
        event = std::make_shared<CEvent>(manualReset, initiallySet);
    return event;
}

DWORD WaitForSingleObject(CEvent& event, DWORD milliseconds)
{
    return event.Wait(milliseconds);
}

void RegisterUiThread()
{
    g_uiThreadId = GetCurrentThreadId();
}

bool IsUiThread()
{
    return g_uiThreadId != 0 && g_uiThreadId == GetCurrentThreadId();
}

void SetSentMessagePump(std::function<void()> pump)
{
    std::lock_guard lock(g_pumpMutex);
    g_sentMessagePump = std::move(pump);
}

bool WaitUntil(const std::function<bool()>& ready, DWORD milliseconds)
{
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds == INFINITE ? 0 : milliseconds);
    while (!ready()) {
        if (milliseconds != INFINITE && Clock::now() >= deadline)
            return false;
        // Nothing notifies this wait: it polls the condition every few milliseconds.
        mlt::detail::WaitPumping(
            lock, never, [] { return false; }, 5);
    }
    return true;
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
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
    return n ? static_cast<int>(n) : 1;
}
