// The program's common windows driven by workers as the long operations drive them: message boxes asked for
// from workers, popups closed by their workers, popups modal from the start.

#include "AppState.h"
#include "BusyPopupDlg.h"
#include "DeadlockProbe.h"
#include "MessageDlg.h"
#include "PopupProbe.h"
#include "ProgressPopupDlg.h"
#include "StringTable.h"
#include "Sync.h"
#include "WindowSystem.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using mlt::test::CAskingWorker;
using mlt::test::CDialogAnswer;
using mlt::test::PopupProbe;
using mlt::test::PumpUntil;
using mlt::test::ShownDialog;

constexpr DWORD kBoundedWait = 300;

class MessageBoxesFromWorkers : public PopupProbe {
protected:
    void SetUp() override
    {
        PopupProbe::SetUp();
        ASSERT_TRUE(m_mainWindow.Create());
        g_mainWindow = m_mainWindow.GetSafeHwnd();
    }
    void TearDown() override
    {
        g_mainWindow = nullptr;
        PopupProbe::TearDown();
    }

    mlt::test::CStandInMainWindow m_mainWindow;
};

// The box is answered as soon as it shows, so that a wait that ran its loop ends with the box answered instead of
// hanging the probe.
TEST_F(MessageBoxesFromWorkers, AWorkersBoxComesUpOnlyOnceABoundedWaitHasEnded)
{
    for (const bool viaMainWindow : {false, true}) {
        const CDialogAnswer no = mlt::test::ClickOnce(IDNO);
        CAskingWorker worker([&] { return ShowMessageBox(u"继续吗?", 3, viaMainWindow); });
        Sleep(kBoundedWait);
        CEvent never(true, false);
        WaitForSingleObject(never, kBoundedWait);
        EXPECT_EQ(0, no.AnsweredCount()) << "via main window " << viaMainWindow << ": no box inside the waits";
        EXPECT_EQ(nullptr, ShownDialog()) << "via main window " << viaMainWindow;
        EXPECT_TRUE(PumpUntil([&] { return worker.HasAnswer(); }));
        EXPECT_EQ(IDNO, worker.Answer()) << "via main window " << viaMainWindow;
    }
}

TEST_F(MessageBoxesFromWorkers, ABoxThatCannotBeShownAnswersNo)
{
    CAskingWorker waiting([] { return ShowMessageBox(u"覆盖吗?", 4, true); });
    StopWindowSystem();
    EXPECT_EQ(IDNO, waiting.Answer()) << "a box asked for while the window system stopped";

    struct Case {
        UINT kind;
        int answer;
    };
    // Kind 3's No discards: a box nobody saw cancels instead.
    for (const Case c : {Case{0, IDOK}, Case{3, IDCANCEL}, Case{4, IDNO}}) {
        std::atomic<int> answer{-100};
        std::thread worker([&] { answer = RunMessageDlg(u"覆盖吗?", c.kind); });
        worker.join();
        EXPECT_EQ(c.answer, answer.load()) << "kind " << c.kind << " without a window system";
    }
}

class PopupsAndTheirWorkers : public PopupProbe {};

// The popups that close when their worker says so, each prepared for a run as its callers prepare it.
struct ClosingPopup {
    const char* name;
    std::function<std::unique_ptr<CDialog>()> make;
    std::function<std::atomic<int>&(CDialog&)> closeRequest;
};

template <typename Popup>
std::atomic<int>& CloseRequestOf(CDialog& popup)
{
    return static_cast<Popup&>(popup).m_finished;
}

const ClosingPopup kClosingPopups[] = {
    {"the progress popup",
        [] {
            auto popup = std::make_unique<CProgressPopupDlg>();
            popup->SetTitle(LoadStringResource(41287));
            popup->SetTotal(5);
            return popup;
        },
        CloseRequestOf<CProgressPopupDlg>},
    {"the busy popup",
        [] {
            auto popup = std::make_unique<CBusyPopupDlg>();
            popup->SetTotal(5);
            popup->ResetPos();
            return popup;
        },
        CloseRequestOf<CBusyPopupDlg>},
    {"the start-up notice", [] { return std::make_unique<CNoticePopupDlg>(); }, CloseRequestOf<CNoticePopupDlg>},
};

// Runs the popup; a thread of the test looks at it once it is up, then asks it to close.
INT_PTR RunAndLook(const ClosingPopup& kind, CDialog& popup, const std::function<void(HWND)>& look)
{
    std::atomic<bool> ended{false};
    std::thread looker([&] {
        HWND shown = nullptr;
        while (!ended && !(shown = ShownDialog()))
            Sleep(5);
        if (shown)
            look(shown);
        kind.closeRequest(popup) = 1;
    });
    const INT_PTR result = popup.DoModal();
    ended = true;
    looker.join();
    return result;
}

TEST_F(PopupsAndTheirWorkers, ACloseRequestMadeBeforeThePopupIsUpIsKept)
{
    for (const ClosingPopup& kind : kClosingPopups) {
        const auto popup = kind.make();
        kind.closeRequest(*popup) = 1;
        // A request lost would leave the popup up until the probe's watchdog ends the run.
        EXPECT_EQ(IDOK, popup->DoModal()) << kind.name;
    }
}

TEST_F(PopupsAndTheirWorkers, PopupsAreModalFromTheirFirstMessage)
{
    for (const ClosingPopup& kind : kClosingPopups) {
        const auto popup = kind.make();
        std::atomic<bool> modal{false};
        EXPECT_EQ(IDOK, RunAndLook(kind, *popup, [&](HWND shown) {
            modal = mlt::gui::CallOnUiThread([&] { return mlt::test::IsModalWindow(shown); });
        })) << kind.name;
        EXPECT_TRUE(modal.load()) << kind.name;
    }
}

TEST_F(PopupsAndTheirWorkers, TheProgressPopupOpensWhileThePreviousWorkerStillRuns)
{
    CProgressPopupDlg popup;
    CEvent release(true, false);
    CEvent firstEnded(true, false);
    struct Run {
        CProgressPopupDlg* popup;
        CEvent* release;
        CEvent* ended;
    } first{&popup, &release, &firstEnded};
    popup.SetTitle(u"first");
    popup.SetTotal(1);
    popup.SetWorker(
        [](void* parameter) -> UINT {
            auto& run = *static_cast<Run*>(parameter);
            run.popup->m_finished = 1;
            run.release->Wait(INFINITE); // the worker lingers after its work, as the 101 ms pause does
            run.ended->SetEvent();
            return 0;
        },
        &first);
    EXPECT_EQ(IDOK, popup.DoModal());

    popup.SetTitle(u"second");
    popup.SetTotal(1);
    popup.SetWorker(
        [](void* parameter) -> UINT {
            static_cast<CProgressPopupDlg*>(parameter)->m_finished = 1;
            return 0;
        },
        &popup);
    EXPECT_EQ(IDOK, popup.DoModal());
    release.SetEvent();
    EXPECT_EQ(WAIT_OBJECT_0, firstEnded.Wait(INFINITE));
}

} // namespace
