/*
 * Runs one procedure at a time on a std::thread and keeps its outcome in a State held by
 * shared_ptr, with one reference here and one captured by the thread's lambda. Start makes a fresh
 * State for a run, Wait and IsRunning read it under its mutex, and Abandon writes an exit code
 * into it and detaches. The lambda can still finish in its State after this object has gone.
 */
#include "WorkerThread.h"

#include "Sync.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>

struct CWorkerThread::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool running = true;
    DWORD exitCode = STILL_ACTIVE;
    std::atomic<DWORD> threadId{0};
};

CWorkerThread::~CWorkerThread()
{
    // The wait for the end delivers what the thread may still ask of the user-interface thread; it joins.
    if (m_thread.joinable())
        Wait(INFINITE);
}

bool CWorkerThread::Start(Procedure procedure)
{
    if (IsRunning())
        return false;
    // The last procedure has ended but its thread may still be joinable, and assigning over a
    // joinable std::thread calls std::terminate.
    if (m_thread.joinable())
        m_thread.join();
    auto state = std::make_shared<State>();
    m_state = state;
    m_thread = std::thread([state, procedure = std::move(procedure)] {
        state->threadId = GetCurrentThreadId();
        state->threadId.notify_all();
        const DWORD code = procedure();
        {
            std::lock_guard lock(state->mutex);
            state->running = false;
            // A code set by Abandon stays: after Abandon(1), a procedure that later returns 0
            // leaves 1.
            if (state->exitCode == STILL_ACTIVE)
                state->exitCode = code;
        }
        state->ended.notify_all();
    });
    // The id is known once the thread runs, so that callers can hand it on at once.
    state->threadId.wait(0);
    return true;
}

bool CWorkerThread::IsRunning() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return m_state->running && m_state->exitCode == STILL_ACTIVE;
}

bool CWorkerThread::Wait(DWORD milliseconds)
{
    if (!m_state)
        return true;
    // The local reference keeps the mutex and the condition alive through the wait, even if
    // m_state is replaced meanwhile.
    const auto state = m_state;
    bool ended = false;
    bool finished = false;
    {
        std::unique_lock lock(state->mutex);
        ended = mlt::detail::WaitPumping(
            lock, state->ended, [&] { return !state->running || state->exitCode != STILL_ACTIVE; }, milliseconds);
        finished = !state->running;
    }
    // After a timeout the thread stays joinable, so a later Wait can still join it.
    if (finished && m_thread.joinable())
        m_thread.join();
    return ended;
}

DWORD CWorkerThread::GetExitCode() const
{
    if (!m_state)
        return 0;
    std::lock_guard lock(m_state->mutex);
    return m_state->exitCode;
}

DWORD CWorkerThread::GetThreadId() const
{
    return m_state ? m_state->threadId.load() : 0;
}

void CWorkerThread::Abandon(DWORD exitCode)
{
    if (!m_state)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->running && m_state->exitCode == STILL_ACTIVE)
            m_state->exitCode = exitCode;
    }
    m_state->ended.notify_all();
    if (m_thread.joinable())
        m_thread.detach();
}

void CWorkerThread::SetNiceValue(int nice)
{
    if (const DWORD id = GetThreadId())
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
}

void SetCurrentThreadNice(int nice)
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), nice);
}
