/*
 * Runs each probe under a watchdog thread and lets a worker ask the user-interface thread for
 * something while that thread stays busy. SetUp arms the watchdog before it makes the window
 * system, and TearDown ends them in the opposite order, so that a hang while the system starts or
 * stops is reported too.
 */
#include "DeadlockProbe.h"

#include "WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace mlt::test {

CDeadlockWatchdog::CDeadlockWatchdog(std::string probe) : m_report(::dup(STDERR_FILENO))
{
    m_thread = std::thread([this, probe = std::move(probe)] {
        std::unique_lock lock(m_mutex);
        if (m_disarmed.wait_for(lock, std::chrono::milliseconds(kPumpPatience), [this] { return m_done; }))
            return;
        // The probe's threads are stuck for good: nothing can be unwound, so report and end here.
        ::dprintf(m_report, "[ DEADLOCK ] %s did not finish within %d ms\n", probe.c_str(), kPumpPatience);
        std::_Exit(EXIT_FAILURE);
    });
}

CDeadlockWatchdog::~CDeadlockWatchdog()
{
    {
        // Set under the mutex, so that the change cannot fall between the watchdog's check of
        // m_done and its sleep, where the notification would be lost.
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_disarmed.notify_all();
    m_thread.join();
    ::close(m_report);
}

CAskingWorker::CAskingWorker(std::function<INT_PTR()> ask)
{
    m_thread = std::thread([this, ask = std::move(ask)] {
        m_asking = true;
        m_answer = ask();
        m_answered = true;
    });
    while (!m_asking)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The moment the request takes to be queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

CAskingWorker::~CAskingWorker()
{
    if (m_thread.joinable())
        m_thread.join();
}

INT_PTR CAskingWorker::Answer()
{
    // The first call joins; a later call and the destructor find nothing left to join, and
    // m_answer keeps its value.
    if (m_thread.joinable())
        m_thread.join();
    return m_answer;
}

void DeadlockProbe::SetUp()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_watchdog = std::make_unique<CDeadlockWatchdog>(std::string(test->test_suite_name()) + "." + test->name());
    m_windowSystem = std::make_unique<CTestWindowSystem>();
}

void DeadlockProbe::TearDown()
{
    StopWindowSystem();
    m_watchdog.reset();
}

int DeadlockProbe::RunMessageLoop()
{
    return m_windowSystem->System().Run();
}

void DeadlockProbe::StopWindowSystem()
{
    m_windowSystem.reset();
}

} // namespace mlt::test
