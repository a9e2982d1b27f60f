// The search of an arrived drive's pictures as the window stops it: the window goes on at once, whatever the
// worker is doing, and nothing the stopped worker does afterwards reaches the window.

#include "DrivePictureSearch.h"

#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr UINT kFoundMessage = WM_USER + 1;
constexpr UINT kQuestionMessage = WM_USER + 2;
constexpr UINT kMarkMessage = WM_USER + 3;

// The window the search reports to. It answers the worker's question, notes the findings posted to it and a mark
// the test posts after them.
class CSearchWindow : public CWnd {
public:
    CSearchWindow() { CreateEx(0, nullptr, u"search", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
    ~CSearchWindow() override { DestroyWindow(); }

    bool answered = false;
    int findings = 0;
    bool marked = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        answered = answered || message == kQuestionMessage;
        findings += message == kFoundMessage ? 1 : 0;
        marked = marked || message == kMarkMessage;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Keeps its promise when it goes: held by the walk alone, once the worker that runs the walk has ended.
struct CWorkerEnd {
    std::promise<void> ended;
    ~CWorkerEnd() { ended.set_value(); }
};

// Every wait of the window thread answers what workers ask of it meanwhile. A worker held on a question to the
// window is so a seam: a stop that waited for it would answer the question before it returned.
TEST(DrivePictureSearch, AStopReturnsAtOnceAndWhatTheStoppedWorkerFindsNeverReachesTheWindow)
{
    CSearchWindow window;
    auto search = std::make_unique<CDrivePictureSearch>();
    std::promise<void> walking;
    auto workerEnd = std::make_shared<CWorkerEnd>();
    std::future<void> workerEnded = workerEnd->ended.get_future();
    search->SetPictureWalk(
        [&walking, &window, workerEnd = std::move(workerEnd)](const CString& root, const std::atomic<bool>&) {
            walking.set_value();
            ::SendMessage(window.GetSafeHwnd(), kQuestionMessage, 0, 0);
            return std::vector<CString>{PathJoin(root, u"a.jpg")};
        });
    search->Start({u"/media/card"}, window.GetSafeHwnd(), kFoundMessage);
    // Waited for without answering the window's messages, so that the question stays open.
    ASSERT_EQ(std::future_status::ready, walking.get_future().wait_for(std::chrono::minutes(1)));

    search->Stop();
    EXPECT_FALSE(window.answered) << "the stop waited for the worker";
    EXPECT_FALSE(search->IsRunning());
    EXPECT_FALSE(search->TakeFinding());
    // The search goes as it goes with the window's commands, its worker still held.
    search.reset();

    ASSERT_TRUE(mlt::test::PumpUntil([&] { return window.answered; }));
    ASSERT_EQ(std::future_status::ready, workerEnded.wait_for(std::chrono::minutes(1)));
    // Whatever the worker posted came before the mark.
    ASSERT_TRUE(::PostMessage(window.GetSafeHwnd(), kMarkMessage, 0, 0));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return window.marked; }));
    EXPECT_EQ(0, window.findings) << "a stopped search offers nothing";
}

} // namespace
