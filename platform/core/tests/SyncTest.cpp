/*
 * Checks what threads use to wait for each other: events, worker threads, critical sections and
 * timed waits. The fixture UiThreadWaits makes the test thread the user-interface thread and gives
 * it a pump; its tests show that this thread still answers a worker's request while it waits for a
 * lock, for a thread's end or for time to pass. What other threads see comes back in atomics,
 * which the test thread compares after a join or a wait.
 */
#include "Sync.h"
#include "TestSupport.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    CEvent event(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    waiters.reserve(3);
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // A waiter that times out does not count itself, so a lost set shows as a number too
            // low and not as a hang.
            if (event.Wait(mlt::test::kWaitPatience) == WAIT_OBJECT_0)
                ++released;
        });
    // A released waiter may take long to count itself on a loaded machine: wait for it, then give a second one,
    // wrongly released, a moment to show.
    const auto releasedAfterASet = [&] {
        // Returns the total released so far. The poll gives up after 30000 sleeps of 1 ms, so a
        // set that releases nobody fails the check instead of blocking.
        const int before = released;
        event.SetEvent();
        for (int i = 0; i < 30000 && released == before; ++i)
            Sleep(1);
        Sleep(50);
        return released.load();
    };
    EXPECT_EQ(1, releasedAfterASet());
    EXPECT_EQ(2, releasedAfterASet());
    // The last waiter needs a set of its own before the joins. It uses that set up, which is why
    // the event ends unset.
    event.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(3, released.load());
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, ManualResetStaysSetAndTimesOut)
{
    CEvent event(true, false);
    EXPECT_EQ(WAIT_TIMEOUT, event.Wait(20));
    event.SetEvent();
    // Two waits in a row succeed, which shows that a satisfied wait does not reset this kind of
    // event.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 0));
    EXPECT_EQ(WAIT_OBJECT_0, event.Wait(0));
    event.ResetEvent();
    EXPECT_EQ(WAIT_TIMEOUT, event.Wait(0));
}

TEST(Event, NamedEventsAreSharedByName)
{
    auto a = CreateNamedEvent(u"CanEnterThread", false, false);
    auto b = CreateNamedEvent(u"CanEnterThread", true, true);
    auto c = CreateNamedEvent(u"ThreadCopyDeleteExport", false, false);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_FALSE(b->IsSet()); // the first creation's kind and state hold
}

TEST(WorkerThread, ReportsExitCodeAndId)
{
    CWorkerThread thread;
    EXPECT_EQ(0u, thread.GetThreadId());
    // Holds the thread inside its work until the checks on a running thread are done; without it
    // the thread could end before IsRunning is asked.
    CEvent go(true, false);
    std::atomic<DWORD> seenId{0};
    ASSERT_TRUE(thread.Start([&] {
        seenId = GetCurrentThreadId();
        go.Wait(INFINITE);
        return DWORD{7};
    }));
    EXPECT_NE(0u, thread.GetThreadId());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(STILL_ACTIVE, thread.GetExitCode());
    EXPECT_FALSE(thread.Start([] { return DWORD{0}; })) << "a running thread cannot be started twice";
    EXPECT_FALSE(thread.Wait(20));
    go.SetEvent();
    EXPECT_TRUE(thread.Wait(mlt::test::kWaitPatience));
    EXPECT_EQ(7u, thread.GetExitCode());
    EXPECT_EQ(seenId.load(), thread.GetThreadId());
    EXPECT_NE(GetCurrentThreadId(), thread.GetThreadId());
    // Once its thread has ended, the same object takes new work, and the new exit code replaces 7.
    ASSERT_TRUE(thread.Start([] { return DWORD{8}; }));
    EXPECT_TRUE(thread.Wait(mlt::test::kWaitPatience));
    EXPECT_EQ(8u, thread.GetExitCode());
}

TEST(WorkerThread, AbandonedThreadEndsAtItsNextCheck)
{
    // Shared and captured by value, because the abandoned thread outlives its owner and may still
    // be inside SetEvent when the test returns.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<CEvent>(true, false);
    {
        CWorkerThread thread;
        thread.Start([stop, ended] {
            while (!*stop)
                Sleep(1);
            ended->SetEvent();
            return DWORD{0};
        });
        EXPECT_FALSE(thread.Wait(30));
        // The object counts as ended with code 99 at once, although the thread itself still runs
        // until stop is set.
        thread.Abandon(99);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(99u, thread.GetExitCode());
        EXPECT_TRUE(thread.Wait(0));
    } // destroying the owner does not wait for an abandoned thread
    *stop = true;
    EXPECT_EQ(WAIT_OBJECT_0, ended->Wait(mlt::test::kWaitPatience));
}

TEST(CriticalSection, IsReentrantForItsOwnerAndExclusiveForOthers)
{
    CCriticalSection section;
    section.Lock();
    EXPECT_TRUE(section.TryLock()) << "the owner takes it again";
    EXPECT_EQ(2, HeldCriticalSections()) << "each taking counts";
    // Both start with a value the checks do not expect, so a thread that stored nothing would fail
    // them.
    std::atomic<bool> tookIt{true};
    std::atomic<int> heldByOther{-1};
    // The try has to come from another thread, since on this one it would succeed by reentrance.
    std::thread other([&] {
        tookIt = section.TryLock();
        heldByOther = HeldCriticalSections();
    });
    other.join();
    EXPECT_FALSE(tookIt.load());
    EXPECT_EQ(0, heldByOther.load()) << "a refused try holds nothing";
    section.Unlock();
    other = std::thread([&] { tookIt = section.TryLock(); });
    other.join();
    EXPECT_FALSE(tookIt.load()) << "still held once";
    section.Unlock();
    EXPECT_EQ(0, HeldCriticalSections());
    std::atomic<bool> locked{false};
    other = std::thread([&] {
        {
            std::lock_guard hold(section);
            locked = HeldCriticalSections() == 1;
        }
        heldByOther = HeldCriticalSections();
    });
    other.join();
    EXPECT_TRUE(locked.load());
    EXPECT_EQ(0, heldByOther.load());
}

// A user-interface thread with a pump that answers one request of a worker at a time, and records whether it
// was asked inside a bounded wait.
class UiThreadWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterUiThread();
        // The exchange takes the request away, so each one is answered once. The kind of wait is
        // recorded before m_answered is set, because the worker goes on, and the test may read the
        // record, as soon as it sees the answer.
        SetUiThreadPump([this] {
            if (m_requested.exchange(false)) {
                m_answeredInBoundedWait = IsInBoundedWait();
                m_answered = true;
            }
        });
    }
    // The pump captures the fixture, so it must be taken out before the fixture is destroyed.
    void TearDown() override { SetUiThreadPump(nullptr); }

    // What a worker does when it sends a message: asks, and waits for the answer.
    void AskAndWait()
    {
        // The loop ends only once the pump has run, so a wait that does not run it hangs the test.
        // m_answered has to be false on entry, or the loop would not wait at all; the tests clear
        // it between rounds.
        m_requested = true;
        while (!m_answered)
            Sleep(1);
    }

    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_answeredInBoundedWait{false};
};

TEST_F(UiThreadWaits, EveryWaitDeliversWhatAWorkerWaitsFor)
{
    {
        CWorkerThread worker;
        worker.Start([&] {
            AskAndWait();
            return DWORD{1};
        });
        EXPECT_TRUE(worker.Wait(INFINITE));
        EXPECT_FALSE(m_answeredInBoundedWait.load());
    }
    m_answered = false;
    {
        CWorkerThread worker;
        worker.Start([&] {
            AskAndWait();
            return DWORD{1};
        });
    } // the owner going away waits for the thread's end
    EXPECT_TRUE(m_answered.load());

    m_answered = false;
    CCriticalSection section;
    CEvent holding(true, false);
    std::thread holder([&] {
        std::lock_guard hold(section);
        holding.SetEvent();
        AskAndWait();
    });
    // Makes sure that the holder owns the section before this thread asks for it. Otherwise Lock
    // could succeed at once and the holder's request would meet the plain join, which runs no
    // pump: both threads would wait forever.
    holding.Wait(INFINITE);
    section.Lock();
    section.Unlock();
    holder.join();
    EXPECT_TRUE(m_answered.load());
}

TEST_F(UiThreadWaits, BoundedWaitsDeliverAsBoundedWaits)
{
    // Nothing these waits look for ever happens, so each lasts its full 30 ms and the pump has
    // time to run.
    const std::function<void()> boundedWaits[] = {
        [] { Sleep(30); },
        [] {
            CEvent never(true, false);
            EXPECT_EQ(WAIT_TIMEOUT, never.Wait(30));
        },
        [] { EXPECT_FALSE(WaitUntil([] { return false; }, 30)); },
    };
    for (const auto& wait : boundedWaits) {
        m_answered = false;
        m_answeredInBoundedWait = false;
        // The request is raised by this thread itself before the wait, so no worker is needed.
        m_requested = true;
        wait();
        EXPECT_TRUE(m_answered.load());
        EXPECT_TRUE(m_answeredInBoundedWait.load());
    }
    EXPECT_FALSE(IsInBoundedWait());
}

TEST(Waits, TickCountAndProcessors)
{
    const DWORD before = GetTickCount();
    Sleep(20);
    // One millisecond less than the sleep is allowed, as both readings are whole milliseconds. The
    // unsigned difference stays right even when the counter wraps between them.
    EXPECT_GE(GetTickCount() - before, 19u);
    EXPECT_GE(GetProcessorCount(), 1);
}

} // namespace
