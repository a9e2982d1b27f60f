#pragma once
// The fixture of the deadlock probes: tests of what a worker may do to the user-interface thread. Each probe
// gets a window system of its own, so that a worker or a call left behind by one probe cannot reach the next,
// and runs under a watchdog: a probe that does not finish in time ends the test program with a failure that
// names it, instead of hanging it.

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mlt::test {

// Ends the process with a failure unless disarmed (destroyed) within the patience: only a hang takes longer. It
// reports where the error output went when it was made, so a probe that captures that output meanwhile still names
// itself.
class CDeadlockWatchdog {
public:
    explicit CDeadlockWatchdog(std::string probe);
    CDeadlockWatchdog(const CDeadlockWatchdog&) = delete;
    CDeadlockWatchdog& operator=(const CDeadlockWatchdog&) = delete;
    ~CDeadlockWatchdog();

private:
    std::mutex m_mutex;
    std::condition_variable m_disarmed;
    bool m_done = false;
    int m_report = -1;
    std::thread m_thread;
};

// A worker that asks the user-interface thread for something (a send, a dialog, a message box) and keeps the
// answer. Made on the user-interface thread, it returns once the request is on its way, this thread delivering
// nothing meanwhile, as a thread busy with its own work.
class CAskingWorker {
public:
    explicit CAskingWorker(std::function<INT_PTR()> ask);
    CAskingWorker(const CAskingWorker&) = delete;
    CAskingWorker& operator=(const CAskingWorker&) = delete;
    ~CAskingWorker();

    bool HasAnswer() const { return m_answered; }
    // Waits for the worker's end.
    INT_PTR Answer();

private:
    std::atomic<bool> m_asking{false};
    std::atomic<bool> m_answered{false};
    std::atomic<INT_PTR> m_answer{0};
    std::thread m_thread;
};

class DeadlockProbe : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the window system's message loop until PostQuitMessage, as a program's main does.
    int RunMessageLoop();
    // Ends the window system now, as a program does at its end; the waits of other threads then fail.
    void StopWindowSystem();

private:
    std::unique_ptr<CDeadlockWatchdog> m_watchdog;
    std::unique_ptr<CTestWindowSystem> m_windowSystem;
};

} // namespace mlt::test
