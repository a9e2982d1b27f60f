#include "Sync.h"
#include "TestSupport.h"
#include "WorkerThread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    CEvent event(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(2000) == WAIT_OBJECT_0)
                ++released;
        });
    Sleep(50);
    event.SetEvent();
    Sleep(100);
    EXPECT_EQ(1, released.load());
    event.SetEvent();
    Sleep(100);
    EXPECT_EQ(2, released.load());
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
    EXPECT_TRUE(thread.Wait(2000));
    EXPECT_EQ(7u, thread.GetExitCode());
    EXPECT_EQ(seenId.load(), thread.GetThreadId());
    EXPECT_NE(GetCurrentThreadId(), thread.GetThreadId());
    ASSERT_TRUE(thread.Start([] { return DWORD{8}; }));
    EXPECT_TRUE(thread.Wait(2000));
    EXPECT_EQ(8u, thread.GetExitCode());
}

TEST(WorkerThread, AbandonedThreadEndsAtItsNextCheck)
{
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
        thread.Abandon(99);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(99u, thread.GetExitCode());
        EXPECT_TRUE(thread.Wait(0));
    } // destroying the owner does not wait for an abandoned thread
    *stop = true;
    EXPECT_EQ(WAIT_OBJECT_0, ended->Wait(2000));
}

TEST(Waits, UiThreadKeepsDeliveringSentMessagesWhileItWaits)
{
    // The worker can only finish after the user-interface thread has handled its request, which happens in the
    // pump that the waits of the user-interface thread call.
    std::atomic<bool> requested{false};
    std::atomic<bool> answered{false};
    RegisterUiThread();
    SetSentMessagePump([&] {
        if (requested.exchange(false))
            answered = true;
    });
    CWorkerThread worker;
    worker.Start([&] {
        requested = true;
        while (!answered)
            Sleep(1);
        return DWORD{1};
    });
    EXPECT_TRUE(worker.Wait(5000));
    CEvent never(true, false);
    requested = true;
    answered = false;
    EXPECT_EQ(WAIT_TIMEOUT, never.Wait(30));
    EXPECT_TRUE(answered.load());
    EXPECT_TRUE(WaitUntil([&] { return answered.load(); }, 100));
    SetSentMessagePump(nullptr);
}

TEST(Waits, TickCountAndProcessors)
{
    const DWORD before = GetTickCount();
    Sleep(20);
    EXPECT_GE(GetTickCount() - before, 19u);
    EXPECT_GE(GetProcessorCount(), 1);
}

} // namespace
