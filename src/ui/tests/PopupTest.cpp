/*
 * Runs each popup with DoModal on the test's own thread while a second thread plays the worker
 * that steps it, reads it and ends it. The worker waits until the dialog is shown, does its part
 * and sets m_finished, upon which DoModal returns IDOK. Window contents are read on the
 * user-interface thread, and what was read is checked once DoModal has returned. Cancelling
 * travels the other way, through the global g_progressCancelled, which the worker polls. One test
 * needs no window: it feeds a GIF built in memory to the animation decoder.
 */
#include "BusyPopupDlg.h"
#include "DeadlockProbe.h"
#include "GifWriter.h"
#include "ProgressPopupDlg.h"
#include "StringTable.h"
#include "Sync.h"
#include "UiTestSupport.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using mlt::test::CDialogAnswer;
using mlt::test::PumpUntil;

class Popups : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        // The flag is global and the cancelling tests leave it at 1; a worker of the next test
        // would otherwise stop before its first step.
        g_progressCancelled = 0;
    }
};

CString TextLineOf(CDialog& popup)
{
    CString text;
    // Gives an empty text when the popup has no item 1339 or the item is of another class, so a
    // missing line shows up as a failed comparison.
    if (auto* line = dynamic_cast<CTransparentStatic*>(popup.GetDlgItem(1339)))
        line->GetText(text);
    return text;
}

// The window's pixels as it shows them now, read on the user-interface thread.
std::vector<COLORREF> ShownPixels(CWnd& window)
{
    std::vector<COLORREF> pixels;
    // The lambda fills a local by reference, so this relies on the call having finished before the
    // pixels are returned.
    mlt::gui::CallOnUiThread([&] {
        const CWindowImage image = CaptureWindow(window);
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                pixels.push_back(image.GetPixel(x, y));
    });
    return pixels;
}

// The worker's side of the protocol: wait for the event, let the popup come up, step, finish. The text line
// is read on the user-interface thread after each step, which the worker posted before.
struct ProgressWorker {
    // With items 0 and untilCancelled set, the loop steps until g_progressCancelled is seen and
    // records no texts. With items 3 it makes three steps and records three texts.
    explicit ProgressWorker(CProgressPopupDlg& popup, int items, bool untilCancelled = false)
    {
        thread = std::thread([&popup, this, items, untilCancelled] {
            // Holds the steps back until the test has set title and total. SetTotal clears
            // m_finished and g_progressCancelled, so it has to come before the worker's run and
            // not in the middle of it.
            WaitForSingleObject(start, INFINITE);
            const HWND shown = mlt::test::WaitForShownDialog();
            for (int i = 0; i < items || untilCancelled; ++i) {
                if (g_progressCancelled)
                    break;
                popup.StepIt();
                // Posted right behind the step it belongs to, so reading i sees the line after i +
                // 1 steps. The vector is filled on the user-interface thread, not on the worker.
                if (i < items)
                    PostWindowCall(
                        shown, [this](CWnd& window) { texts.push_back(TextLineOf(static_cast<CDialog&>(window))); });
                if (untilCancelled)
                    Sleep(20);
            }
            // After the steps and their readings, which were posted before.
            PostWindowCall(shown, [](CWnd& window) { static_cast<CProgressPopupDlg&>(window).m_finished = 1; });
            Sleep(101);
        });
    }
    // Joining here keeps the popup and this object alive for as long as the thread uses them,
    // provided the popup is declared before the worker. The start event must have been set by
    // then, or the join would never return.
    ~ProgressWorker() { thread.join(); }

    CEvent start;
    std::vector<CString> texts;
    std::thread thread;
};

TEST_F(Popups, AWorkerStepsTheProgressPopupToTheEnd)
{
    CProgressPopupDlg popup;
    INT_PTR result = 0;
    std::vector<CString> texts;
    {
        ProgressWorker worker(popup, 3);
        popup.SetTitle(LoadStringResource(41287));
        popup.SetTotal(3);
        worker.start.SetEvent();
        const mlt::test::CDeadlockWatchdog popupLeftUp("the progress popup after its worker finished");
        result = popup.DoModal();
        // Copied before the worker goes out of scope. DoModal ran the recording calls on this same
        // thread, so the vector needs no lock.
        texts = worker.texts;
    }
    EXPECT_EQ(IDOK, result);
    // The percentage is cut, not rounded: 2 of 3 is 66.7 and shows as 66%.
    EXPECT_EQ((std::vector<CString>{u"共有 3 张图片,已完成 1 张,百分比: 33%", u"共有 3 张图片,已完成 2 张,百分比: 66%",
                  u"共有 3 张图片,已完成 3 张,百分比: 100%"}),
        texts);
}

// The cancel button does not end the dialog by itself: it sets g_progressCancelled, the worker
// leaves its loop at the next check and posts m_finished, and that closes the popup with IDOK.
TEST_F(Popups, CancelAsksTheWorkerToStopAndThePopupWaitsForIt)
{
    CProgressPopupDlg popup;
    ProgressWorker worker(popup, 0, true);
    popup.SetTitle(LoadStringResource(41283));
    // The worker sleeps 20 ms after each step, so 1000 steps take at least 20 seconds and the
    // click comes long before the total is reached.
    popup.SetTotal(1000);
    worker.start.SetEvent();
    const CDialogAnswer escape(WM_KEYDOWN, VK_ESCAPE, 1, 150); // does nothing
    // The button that cancels carries the id IDOK, so neither this id nor the result IDOK means
    // that the work was completed.
    const CDialogAnswer cancel(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0, 400);
    EXPECT_EQ(IDOK, popup.DoModal());
    EXPECT_EQ(1, g_progressCancelled.load());
}

TEST_F(Popups, EnterAlsoCancelsTheOperation)
{
    CProgressPopupDlg popup;
    ProgressWorker worker(popup, 0, true);
    popup.SetTitle(u"title");
    popup.SetTotal(50);
    worker.start.SetEvent();
    const CDialogAnswer enter(WM_KEYDOWN, VK_RETURN, 1, 150);
    EXPECT_EQ(IDOK, popup.DoModal());
    EXPECT_EQ(1, g_progressCancelled.load());
}

// Sets both flags by hand as a finished and cancelled run would leave them. No dialog is shown;
// SetTotal alone must reset them, even when there is nothing to count.
TEST_F(Popups, ATotalOfZeroStillClearsTheLastRunsFlags)
{
    CProgressPopupDlg popup;
    popup.m_finished = 1;
    g_progressCancelled = 1;
    popup.SetTotal(0);
    EXPECT_EQ(0, popup.m_finished.load());
    EXPECT_EQ(0, g_progressCancelled.load());
}

TEST_F(Popups, ThePercentOnlyModeHasNoCancelButton)
{
    CProgressPopupDlg popup;
    popup.SetMode(1);
    popup.SetTitle(LoadStringResource(61235));
    popup.SetTotal(4);
    CString text;
    // Starts as TRUE so that the test fails if the look at the button never takes place.
    BOOL cancelShown = TRUE;
    std::thread look([&] {
        // EXPECT and not ASSERT: an ASSERT would return from the lambda before m_finished is set,
        // and DoModal would have nothing to end it.
        EXPECT_NE(nullptr, mlt::test::WaitForShownDialog());
        popup.StepIt();
        popup.StepIt();
        mlt::gui::CallOnUiThread([&] {
            text = TextLineOf(popup);
            // IsWindowVisible is also false for a child of a hidden window, so the question only
            // tells something while the popup itself is up.
            cancelShown = popup.GetDlgItem(IDOK)->IsWindowVisible();
            mlt::test::SaveScreenshot(popup, "progress_popup_percent");
        });
        popup.m_finished = 1;
    });
    EXPECT_EQ(IDOK, popup.DoModal());
    look.join();
    EXPECT_FALSE(cancelShown);
    // Two steps of four make 50%. The leading spaces belong to the expected text.
    EXPECT_EQ(CString(u"         数据库后台数据升级中,已完成: 50%"), text);
}

TEST_F(Popups, ProgressPopupLooksCaptioned)
{
    CProgressPopupDlg popup;
    popup.SetTitle(LoadStringResource(41287));
    popup.SetTotal(10);
    std::thread look([&] {
        EXPECT_NE(nullptr, mlt::test::WaitForShownDialog());
        for (int i = 0; i < 4; ++i)
            popup.StepIt();
        mlt::gui::CallOnUiThread([&] {
            const CWindowImage image = CaptureWindow(popup);
            EXPECT_EQ(0, image.GetAlpha(0, 0)) << "rounded corner";
            // Samples the middle of the popup, 12 rows above its lower edge, where the plain
            // background is expected.
            EXPECT_EQ(RGB(249, 249, 249), image.GetPixel(image.Width() / 2, image.Height() - 12));
            mlt::test::SaveScreenshot(popup, "progress_popup");
        });
        popup.m_finished = 1;
    });
    EXPECT_EQ(IDOK, popup.DoModal());
    look.join();
}

TEST_F(Popups, TheBusyPopupAnimatesShowsThePercentAndClosesWhenFinished)
{
    CBusyPopupDlg popup;
    popup.SetTotal(4);
    popup.ResetPos();
    // Mode 1 adds the percentage to the text, here 2 of 4 steps as 50%; the tests that pass 2
    // expect the text alone or no line.
    popup.SetText(LoadStringResource(41438), 1);
    CString text;
    int frames = 0;
    bool animated = false;
    std::thread worker([&] {
        EXPECT_NE(nullptr, mlt::test::WaitForShownDialog());
        popup.StepIt();
        popup.StepIt();
        // Taken after the steps, which were posted before: from then on only the animation changes the popup.
        const std::vector<COLORREF> first = ShownPixels(popup);
        // Each poll takes a fresh picture and compares it with the first. If none differs in time,
        // animated stays false and the worker still goes on to close the popup.
        animated = WaitUntil([&] { return ShownPixels(popup) != first; }, mlt::test::kPumpPatience);
        mlt::gui::CallOnUiThread([&] {
            text = TextLineOf(popup);
            frames = popup.GetFrameCount();
            mlt::test::SaveScreenshot(popup, "busy_popup");
        });
        ::PostMessage(popup.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1); // ignored: the result stays IDOK
        popup.m_finished = 1;
    });
    EXPECT_EQ(IDOK, popup.DoModal());
    worker.join();
    EXPECT_TRUE(animated) << "the animation went on to another frame";
    EXPECT_EQ(CString(u"正在进行磁盘整理      已进行 50%"), text);
    EXPECT_EQ(12, frames) << "every frame of the program's animation";
}

TEST_F(Popups, AWorkersTextReplacesTheShownOne)
{
    CBusyPopupDlg popup;
    popup.SetText(u"正在检测人脸...", 2);
    CString before, after;
    std::thread worker([&] {
        EXPECT_NE(nullptr, mlt::test::WaitForShownDialog());
        // Read before the new text is sent, so it proves that the text set ahead of DoModal was
        // shown.
        mlt::gui::CallOnUiThread([&] { before = TextLineOf(popup); });
        popup.SetText(u"正在打开结果页面...", 2);
        // Posted: the line takes it with the window's next messages.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kPumpPatience);
        // The deadline matters as much as the comparison: without it a text that never arrives
        // would keep the worker from setting m_finished and the dialog would stay open.
        while (after != u"正在打开结果页面..." && std::chrono::steady_clock::now() < deadline) {
            Sleep(5);
            mlt::gui::CallOnUiThread([&] { after = TextLineOf(popup); });
        }
        popup.m_finished = 1;
    });
    EXPECT_EQ(IDOK, popup.DoModal());
    worker.join();
    EXPECT_EQ(CString(u"正在检测人脸..."), before);
    EXPECT_EQ(CString(u"正在打开结果页面..."), after);
}

TEST_F(Popups, ABusyPopupWithoutTextHasNoTextLine)
{
    CBusyPopupDlg popup;
    popup.SetText(u"", 2);
    // TRUE is the failing value, so a look that never happened cannot pass for a hidden line.
    BOOL lineShown = TRUE;
    std::thread worker([&] {
        EXPECT_NE(nullptr, mlt::test::WaitForShownDialog());
        // The popup shows itself inside its initialisation, before it hides the line: the line is looked at
        // on the user-interface thread, where the initialisation has ended.
        mlt::gui::CallOnUiThread([&] { lineShown = popup.GetDlgItem(1339)->IsWindowVisible(); });
        popup.m_finished = 1;
    });
    EXPECT_EQ(IDOK, popup.DoModal());
    worker.join();
    EXPECT_FALSE(lineShown);
}

TEST(BusyAnimation, OnlyTheFirstFortyFramesAreTaken)
{
    // One frame more than the limit of 40. The frames alternate between colour 0, black, and
    // colour 1, white, so frame 39, being odd, is white, and a shift by one frame would show as
    // black.
    std::vector<mlt::skin::GifFrame> frames(41);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].indices.assign(4 * 4, static_cast<std::uint8_t>(i % 2));
    const std::string gif = mlt::skin::WriteGif(4, 4, {0x000000, 0xFFFFFF}, frames);
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(gif.data()), gif.size());
    CxImage slots[CBusyPopupDlg::kMaxFrames];
    EXPECT_EQ(40, CBusyPopupDlg::DecodeAnimation(bytes, slots, CBusyPopupDlg::kMaxFrames));
    EXPECT_EQ(4u, slots[39].GetWidth());
    EXPECT_EQ(255, slots[39].GetPixelColor(0, 0, false).rgbRed) << "frame 39 of the alternating frames is white";

    CxImage more[CBusyPopupDlg::kMaxFrames];
    // A correct signature, but the data ends inside the header that has to follow it; the decoder
    // must report no frames, as it does for empty data.
    const BYTE notAGif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_EQ(0, CBusyPopupDlg::DecodeAnimation(notAGif, more, CBusyPopupDlg::kMaxFrames));
    EXPECT_EQ(0, CBusyPopupDlg::DecodeAnimation({}, more, CBusyPopupDlg::kMaxFrames));
}

TEST_F(Popups, TheStartUpNoticeClosesWhenTold)
{
    CNoticePopupDlg notice;
    std::thread application([&] {
        const HWND dialog = mlt::test::WaitForShownDialog();
        EXPECT_NE(nullptr, dialog);
        mlt::gui::CallOnUiThread([&] {
            const CWindowImage image = CaptureWindow(notice);
            EXPECT_EQ(0, image.GetAlpha(0, 0)) << "rounded corners";
            EXPECT_EQ(255, image.GetAlpha(image.Width() / 2, image.Height() / 2));
            mlt::test::SaveScreenshot(notice, "notice_popup");
        });
        ::PostMessage(dialog, WM_KEYDOWN, VK_ESCAPE, 1); // ignored
        // The Escape posted before must not have closed the notice: had it done so, the result
        // would not be the IDOK expected below.
        if (IsWindow(notice.GetSafeHwnd()))
            notice.m_finished = 1;
        Sleep(101);
    });
    EXPECT_EQ(IDOK, notice.DoModal());
    application.join();
}

} // namespace
