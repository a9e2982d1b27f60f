/*
 * Checks how window messages are delivered between threads, with a window that records what its
 * handler receives. A posted message waits until the window's thread pumps, whereas a sent one
 * runs its handler before the call returns. A worker's send therefore blocks until the owning
 * thread pumps or waits on an object, which makes the order of pumping and joining matter in these
 * tests.
 */
#include "GuiTestSupport.h"
#include "Sync.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using mlt::test::PumpFor;
using mlt::test::PumpUntil;

constexpr UINT kTestMessage = WM_USER + 1;

class CRecordingWnd : public CWnd {
public:
    BOOL CreatePopup() { return CreateEx(0, nullptr, u"recording", WS_POPUP, CRect(10, 10, 110, 90), nullptr, 0); }

    std::vector<std::pair<WPARAM, LPARAM>> received;
    // The thread on which the handler last ran; 0 until a message has arrived.
    std::atomic<DWORD> handlerThread{0};

protected:
    // Returns the sum of both parameters, so a test can see that the result made its way back to
    // the sender: 2 and 3 give 5.
    LRESULT OnTestMessage(WPARAM wParam, LPARAM lParam)
    {
        received.emplace_back(wParam, lParam);
        handlerThread = GetCurrentThreadId();
        return static_cast<LRESULT>(wParam) + lParam;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingWnd, CWnd)
ON_MESSAGE(kTestMessage, &CRecordingWnd::OnTestMessage)
END_MESSAGE_MAP()

TEST(Messaging, PostedMessagesArriveLaterAndInOrder)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    for (WPARAM i = 1; i <= 3; ++i)
        EXPECT_TRUE(::PostMessage(window, kTestMessage, i, 0));
    EXPECT_TRUE(window.received.empty()) << "posting does not deliver at once";
    // Delivery happens inside this loop, on the same thread that posted.
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() == 3; }));
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{1, 0}, {2, 0}, {3, 0}}), window.received);
}

TEST(Messaging, SentMessagesRunAtOnceOnTheUserInterfaceThread)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    EXPECT_EQ(5, ::SendMessage(window, kTestMessage, 2, 3));
    EXPECT_EQ(GetCurrentThreadId(), window.handlerThread.load());
}

TEST(Messaging, SendFromAWorkerWaitsUntilTheUserInterfaceThreadHandledIt)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    // The worker gets the bare handle, copied before it starts, and does not touch the window
    // object.
    const HWND handle = window;
    // -1 stands for no answer yet; it cannot be confused with the real result, 20 + 22 = 42.
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = ::SendMessage(handle, kTestMessage, 20, 22); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // busy, not waiting: nothing is delivered
    EXPECT_EQ(-1, result.load()) << "the worker waits while this thread delivers nothing";
    // Pumping must come before the join: the worker cannot finish until this thread has run the
    // handler, so joining first would hang.
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(42, result.load());
    EXPECT_EQ(GetCurrentThreadId(), window.handlerThread.load());
}

TEST(Messaging, AWaitOnTheUserInterfaceThreadAnswersAWorkersSend)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    const HWND handle = window;
    CEvent done;
    std::thread worker([&] {
        ::SendMessage(handle, kTestMessage, 1, 1);
        // Reached only after the send has returned. The event can thus be signalled only if the
        // waiting thread handled the message during its wait.
        done.SetEvent();
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, mlt::test::kPumpPatience))
        << "the wait delivers the sent message";
    worker.join();
    EXPECT_EQ(1u, window.received.size());
}

TEST(Messaging, ADestroyedWindowTakesNoMoreMessages)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    // Kept because the object's own handle becomes null on destruction, and the calls below need
    // the old value.
    const HWND handle = window;
    EXPECT_TRUE(::PostMessage(handle, kTestMessage, 7, 0));
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(nullptr, window.GetSafeHwnd());
    PumpFor(30);
    EXPECT_TRUE(window.received.empty()) << "a message posted before the window went is dropped";
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_FALSE(::PostMessage(handle, kTestMessage, 8, 0));
    EXPECT_EQ(0, ::SendMessage(handle, kTestMessage, 9, 0));
    std::atomic<LRESULT> fromWorker{-1};
    std::thread worker([&] { fromWorker = ::SendMessage(handle, kTestMessage, 10, 0); });
    // Joined without pumping, so a send to a dead handle has to fail at once with 0 instead of
    // waiting for this thread.
    worker.join();
    EXPECT_EQ(0, fromWorker.load());
    EXPECT_TRUE(window.received.empty());
}

TEST(Messaging, AWorkersChangesArePostedAndItsQueriesAnsweredWithoutWaiting)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    std::thread worker([&] {
        // The arguments are left, top, width and height, so the window ends up at (20, 30, 170,
        // 90).
        window.MoveWindow(20, 30, 150, 60);
        window.SetWindowText(u"from a worker");
    });
    worker.join(); // while this thread delivered nothing
    CRect rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(CRect(10, 10, 110, 90), rect) << "not changed before this thread got to it";
    // Lets the posted move and text change take effect before the second worker asks for them.
    PumpFor(20);
    CRect client;
    CString text;
    // Queries read the window's current state directly; if they needed this thread, the join below
    // would hang.
    worker = std::thread([&] {
        window.GetWindowRect(&rect);
        window.GetClientRect(&client);
        window.GetWindowText(text);
    });
    worker.join(); // answered while this thread delivered nothing
    EXPECT_EQ(CRect(20, 30, 170, 90), rect);
    EXPECT_EQ(CRect(0, 0, 150, 60), client);
    EXPECT_EQ(CString(u"from a worker"), text);
}

TEST(Messaging, AFindsTopLevelWindowsByClassAndText)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    EXPECT_EQ(window.GetSafeHwnd(), FindWindow(nullptr, u"recording"));
    // The text matches but the class does not, and both must when both are given.
    EXPECT_EQ(nullptr, FindWindow(u"#32770", u"recording"));
}

} // namespace
