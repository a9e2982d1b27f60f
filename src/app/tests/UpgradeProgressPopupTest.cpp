// The catalogue upgrade's popup as the program shows it: the conversion on a worker, the popup modal over the
// program, stepped to its end and closed when the conversion returns.

#include "UpgradeProgressPopup.h"

#include "GuiTestSupport.h"
#include "Sync.h"
#include "TransparentStatic.h"
#include "UiFont.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

constexpr int kTextLineId = 1339;

CString TextLineOf(HWND popup)
{
    // The text stays empty when there is no such window or the line is of another class, so a
    // failed lookup shows up as a wrong text in the comparison.
    CString text;
    if (CWnd* window = CWnd::FromHandle(popup))
        if (auto* line = dynamic_cast<CTransparentStatic*>(window->GetDlgItem(kTextLineId)))
            line->GetText(text);
    return text;
}

class UpgradePopup : public ::testing::Test {
protected:
    void SetUp() override { CreateUiFont(); }
};

TEST_F(UpgradePopup, TheConversionStepsTheModalPopupToItsEndOnAWorkerAndClosesIt)
{
    constexpr int kSteps = 4;
    CUpgradeProgressPopup progress;
    // The job is started through the installed pointer, which has to be taken back before the
    // local popup goes out of scope.
    SetUpgradeProgress(&progress);
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<DWORD> jobThread{0};
    // The worker writes these, and the user-interface thread reads the handle back in the calls
    // below, hence the atomics.
    std::atomic<HWND> shown{nullptr};
    std::atomic<bool> modal{false};
    std::vector<CString> texts;
    const int result = GetUpgradeProgress()->RunJob(kSteps, [&](const IUpgradeProgress::Step& step) {
        jobThread = GetCurrentThreadId();
        shown = mlt::gui::CallOnUiThread([] { return mlt::test::ShownDialog(); });
        // Asked before the first step: the popup already has to be up and modal when the job
        // begins.
        modal = mlt::gui::CallOnUiThread([&] { return mlt::test::IsModalWindow(shown); });
        for (int i = 0; i < kSteps; ++i) {
            step();
            // Read in the user-interface thread's loop, after the step this worker posted before.
            texts.push_back(mlt::gui::CallOnUiThread([&] { return TextLineOf(shown); }));
        }
        mlt::gui::CallOnUiThread([&] { mlt::test::SaveScreenshot(shown, "catalogue_upgrade_popup"); });
        return kUpgradeDone;
    });
    SetUpgradeProgress(nullptr);

    EXPECT_EQ(kUpgradeDone, result);
    EXPECT_NE(uiThread, jobThread.load()) << "the conversion runs on a worker";
    ASSERT_NE(nullptr, shown.load());
    EXPECT_TRUE(modal.load()) << "the popup is modal while the conversion runs";
    // One step of four is 25%, so the readings rise by a quarter up to 100% at the fourth.
    EXPECT_EQ((std::vector<CString>{u"         数据库后台数据升级中,已完成: 25%",
                  u"         数据库后台数据升级中,已完成: 50%", u"         数据库后台数据升级中,已完成: 75%",
                  u"         数据库后台数据升级中,已完成: 100%"}),
        texts);
    EXPECT_FALSE(IsWindow(shown)) << "closed when the conversion returned";
}

TEST_F(UpgradePopup, AFailedConversionsResultComesBackOnceThePopupHasClosed)
{
    CUpgradeProgressPopup progress;
    // The job returns without taking one of its three steps, so the popup has to close on the
    // job's return and not on reaching 100%.
    EXPECT_EQ(kUpgradeRestored, progress.RunJob(3, [](const IUpgradeProgress::Step&) { return kUpgradeRestored; }));
    EXPECT_EQ(nullptr, mlt::test::ShownDialog());
}

} // namespace
