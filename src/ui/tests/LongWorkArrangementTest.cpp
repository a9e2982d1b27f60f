// The two ways the program keeps its window alive through long work, end to end: a job on a worker under
// the modal progress popup (the catalogue upgrade), and the notice shown before a long step of the
// user-interface thread (the start-up).

#include "BusyPopupDlg.h"
#include "MessageDlg.h"
#include "PopupProbe.h"
#include "ProgressPopupDlg.h"
#include "StringTable.h"
#include "Sync.h"
#include "TestSupport.h"
#include "TransparentStatic.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using mlt::test::PopupProbe;
using mlt::test::PumpUntil;

class LongWork : public PopupProbe {};

CString TextLineOf(CDialog& popup)
{
    CString text;
    if (auto* line = dynamic_cast<CTransparentStatic*>(popup.GetDlgItem(1339)))
        line->GetText(text);
    return text;
}

TEST_F(LongWork, AJobRunsOnAWorkerUnderTheModalProgressPopupThatItStepsAndCloses)
{
    CProgressPopupDlg popup;
    popup.SetMode(1);
    popup.SetTitle(LoadStringResource(61235));
    popup.SetTotal(3);
    std::atomic<DWORD> jobThread{0};
    std::atomic<bool> upAndModal{false};
    std::vector<CString> texts;
    const int result = popup.RunJob([&](CProgressPopupDlg& running) {
        jobThread = GetCurrentThreadId();
        const HWND shown = running.GetSafeHwnd();
        upAndModal = mlt::gui::CallOnUiThread([&] { return shown && mlt::test::IsModalWindow(shown); });
        for (int i = 0; i < 3; ++i) {
            running.StepIt();
            // Read on the user-interface thread, in its loop, after the step the job posted before.
            texts.push_back(mlt::gui::CallOnUiThread([&] { return TextLineOf(running); }));
        }
        mlt::gui::CallOnUiThread([&] { mlt::test::SaveScreenshot(running, "progress_popup_over_a_job"); });
        return 42;
    });
    EXPECT_EQ(42, result);
    EXPECT_NE(GetCurrentThreadId(), jobThread.load());
    EXPECT_TRUE(upAndModal.load()) << "the job starts once the modal popup is up";
    EXPECT_EQ((std::vector<CString>{u"         数据库后台数据升级中,已完成: 33%",
                  u"         数据库后台数据升级中,已完成: 66%", u"         数据库后台数据升级中,已完成: 100%"}),
        texts);
    EXPECT_EQ(nullptr, popup.GetSafeHwnd()) << "closed when the job returned";
}

TEST_F(LongWork, AJobThatEndsAtOnceStillClosesThePopup)
{
    CProgressPopupDlg popup;
    popup.SetTitle(u"quick");
    popup.SetTotal(1);
    // A popup left up would hold the run until the probe's watchdog ends it.
    EXPECT_EQ(7, popup.RunJob([](CProgressPopupDlg&) { return 7; }));
}

TEST_F(LongWork, AJobAsksTheUserWhileThePopupRuns)
{
    CProgressPopupDlg popup;
    popup.SetTitle(LoadStringResource(41287));
    popup.SetTotal(2);
    const int answer = popup.RunJob([](CProgressPopupDlg& running) {
        running.StepIt();
        const mlt::test::CDialogAnswer keep = mlt::test::ClickOnce(IDCANCEL); // the box, not the popup
        const int asked = ShowMessageBox(u"覆盖已有的图片吗?", 4, false);
        running.StepIt();
        return asked;
    });
    EXPECT_EQ(IDNO, answer);
    EXPECT_EQ(0, g_progressCancelled.load()) << "the answer went to the box, not to the popup";
}

TEST_F(LongWork, WithoutAWindowSystemTheJobRunsAllTheSame)
{
    StopWindowSystem();
    CProgressPopupDlg popup;
    popup.SetTotal(2);
    EXPECT_EQ(5, popup.RunJob([](CProgressPopupDlg& running) {
        running.StepIt();
        return 5;
    }));
}

TEST_F(LongWork, TheStartUpNoticeIsUpAndPaintedThroughALongStepAndClosesWhenItEnds)
{
    CNoticePopupDlg notice;
    ASSERT_TRUE(notice.ShowBeforeLongStep());
    const HWND shown = notice.GetSafeHwnd();
    // Straight away, before this thread has been back in its loop.
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_TRUE(mlt::test::IsPainted(shown));
    EXPECT_FALSE(mlt::test::IsModalWindow(shown)) << "the start-up goes on under it";
    const CWindowImage image = CaptureWindow(shown);
    const CWindowImage picture = mlt::test::BitmapPixels(49);
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.GetPixel(picture.Width() / 2, picture.Height() / 2),
        image.GetPixel(image.Width() / 2, image.Height() / 2));
    EXPECT_EQ(0, image.GetAlpha(0, 0)) << "rounded corners";
    mlt::test::SaveScreenshot(shown, "startup_notice");

    // The long step: the thread works without going back to its loop; a worker's send is still answered
    // whenever it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::atomic<BOOL> visibleToWorker{FALSE};
    std::thread worker([&] { visibleToWorker = IsWindowVisible(shown); });
    worker.join();
    EXPECT_TRUE(visibleToWorker.load());
    Sleep(150);

    notice.RequestClose();
    EXPECT_FALSE(IsWindow(shown)) << "closed when the step ends";
    EXPECT_EQ(nullptr, notice.GetSafeHwnd());
}

TEST_F(LongWork, ACloseRequestMadeBeforeTheNoticeIsUpIsKept)
{
    CNoticePopupDlg notice;
    std::thread([&] { notice.RequestClose(); }).join();
    ASSERT_TRUE(notice.ShowBeforeLongStep());
    const HWND shown = notice.GetSafeHwnd();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(shown); })) << "closed at its first tick";
}

TEST_F(LongWork, TheNoticeClosesAtItsNextTickWhenAnotherThreadAsks)
{
    CNoticePopupDlg notice;
    ASSERT_TRUE(notice.ShowBeforeLongStep());
    const HWND shown = notice.GetSafeHwnd();
    std::thread([&] { notice.RequestClose(); }).join();
    EXPECT_TRUE(IsWindow(shown));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(shown); }));
}

} // namespace
