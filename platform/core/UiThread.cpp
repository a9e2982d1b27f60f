/*
 * Lets the registered thread wait in slices of a few milliseconds and run the installed pump
 * between them, while other threads wait plainly. WaitPumping serves conditions guarded by a mutex
 * and a condition variable, PollPumping those that have neither. The thread id and the pump are
 * shared by the process; the count of bounded waits belongs to each thread.
 */
#include "UiThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// No thread until the window system registers one.
std::atomic<std::thread::id> g_uiThread;
std::mutex g_pumpMutex;
std::function<void()> g_pump;
// A count rather than a flag, because the pump may start another bounded wait inside one, and the
// end of the inner wait must not end the outer one's mark.
thread_local int t_boundedWaits = 0;

// Granularity of waits on the user-interface thread: short enough that a worker's send is answered promptly,
// long enough to cost nothing while idle.
constexpr auto kPumpSlice = std::chrono::milliseconds(2);

std::function<void()> InstalledPump()
{
    if (!IsUiThread())
        return nullptr;
    std::lock_guard lock(g_pumpMutex);
    // Returns a copy, so the pump runs without g_pumpMutex and may itself call SetUiThreadPump().
    // A wait under way keeps the pump it started with.
    return g_pump;
}

// The end of a wait of the given milliseconds; INFINITE never ends.
class Deadline {
public:
    explicit Deadline(DWORD milliseconds)
        : m_forever(milliseconds == INFINITE),
          m_end(Clock::now() + std::chrono::milliseconds(m_forever ? 0 : milliseconds))
    {}
    bool IsBounded() const { return !m_forever; }
    bool HasPassed() const { return !m_forever && Clock::now() >= m_end; }
    // The end of the next slice of the wait.
    Clock::time_point SliceEnd() const
    {
        const auto slice = Clock::now() + kPumpSlice;
        // Never beyond the end of the wait: with 5 ms in all, the slices end at about 2, 4 and 5
        // ms.
        return m_forever ? slice : std::min(m_end, slice);
    }
    Clock::time_point End() const { return m_end; }

private:
    // Must stay declared before m_end, whose initialiser reads it.
    bool m_forever;
    Clock::time_point m_end;
};

} // namespace

void RegisterUiThread()
{
    g_uiThread = std::this_thread::get_id();
}

void UnregisterUiThread()
{
    // A default id equals that of no running thread, so IsUiThread() is false everywhere from here
    // on.
    g_uiThread = std::thread::id();
}

bool IsUiThread()
{
    return g_uiThread.load() == std::this_thread::get_id();
}

void SetUiThreadPump(std::function<void()> pump)
{
    std::lock_guard lock(g_pumpMutex);
    g_pump = std::move(pump);
}

bool IsInBoundedWait()
{
    return t_boundedWaits > 0;
}

namespace mlt::detail {

BoundedWaitScope::BoundedWaitScope()
{
    ++t_boundedWaits;
}

BoundedWaitScope::~BoundedWaitScope()
{
    --t_boundedWaits;
}

bool WaitPumping(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::function<bool()>& ready,
    DWORD milliseconds)
{
    const Deadline deadline(milliseconds);
    const std::function<void()> pump = InstalledPump();
    if (!pump) {
        if (!deadline.IsBounded()) {
            cv.wait(lock, ready);
            return true;
        }
        return cv.wait_until(lock, deadline.End(), ready);
    }
    std::optional<BoundedWaitScope> bounded;
    if (deadline.IsBounded())
        bounded.emplace();
    // Tested before the deadline, so a condition that came true during the last pump still counts,
    // and a time of 0 tests it once.
    while (!ready()) {
        if (deadline.HasPassed())
            return false;
        if (cv.wait_until(lock, deadline.SliceEnd(), ready))
            return true;
        // The pump may run code that takes this same mutex, or let a worker take it to make
        // ready() true; holding it here would deadlock.
        lock.unlock();
        pump();
        lock.lock();
    }
    return true;
}

bool PollPumping(const std::function<bool()>& ready, DWORD milliseconds)
{
    const Deadline deadline(milliseconds);
    const std::function<void()> pump = InstalledPump();
    std::optional<BoundedWaitScope> bounded;
    if (pump && deadline.IsBounded())
        bounded.emplace();
    while (!ready()) {
        if (deadline.HasPassed())
            return false;
        if (pump)
            pump();
        // Nobody notifies, so a change is seen at the latest about one slice after it happens,
        // plus the time the pump takes.
        std::this_thread::sleep_until(deadline.SliceEnd());
    }
    return true;
}

} // namespace mlt::detail
