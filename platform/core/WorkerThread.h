#pragma once
// One worker thread with the operations the program's thread code uses: start, bounded wait, exit code, and
// the stand-in for terminating a thread. A thread cannot be killed safely here: Abandon stops waiting for it
// and lets it run to its next stop check, keeping alive whatever it shares through its own references.

#include "WinTypes.h"

#include <functional>
#include <memory>
#include <thread>

constexpr DWORD STILL_ACTIVE = 259;

class CWorkerThread {
public:
    using Procedure = std::function<DWORD()>;

    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    // Waits for a thread that still runs (on the user-interface thread delivering what it may ask meanwhile); an
    // abandoned thread is not waited for.
    ~CWorkerThread();

    // Starts the procedure on a new thread; false while a previous one still runs.
    bool Start(Procedure procedure);
    bool IsRunning() const;
    // True when the thread has ended within the time (at once when none runs). On the user-interface thread the
    // wait keeps delivering what workers wait for.
    bool Wait(DWORD milliseconds);
    // STILL_ACTIVE while running, else the procedure's result (or the code given to Abandon).
    DWORD GetExitCode() const;
    // The system id of the running (or last) thread, 0 before the first start.
    DWORD GetThreadId() const;
    // Gives up on a thread that did not stop in time: it is detached and reported ended with this code.
    void Abandon(DWORD exitCode);
    // Lower (positive) or raise (negative) the thread's scheduling priority, as a nice value.
    void SetNiceValue(int nice);

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// Sets the calling thread's scheduling priority, as a nice value. Raising it again is left to what the system
// allows the process.
void SetCurrentThreadNice(int nice);
