/*
 * Tests the download offer's dialog by running it modally and answering it with posted messages. A
 * driver set up beforehand holds those messages and, in the second test, a callback that inspects
 * the window while it is shown. The fixture's opener scope records the pages that the dialog asks
 * to open, so the tests judge the returned flag, the recorded addresses, the state of the controls
 * and the pixels read.
 */
#include "UpdateDlg.h"
#include "AppState.h"
#include "Button.h"
#include "RecordingOpener.h"
#include "UiTestSupport.h"
#include "WebServiceEndpoints.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kNoRemindId = 1423;

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::PostedMessage;

const PostedMessage kTick{kNoRemindId, BM_CLICK, 0};

class UpdateDlg : public ::testing::Test {
protected:
    void SetUp() override { mlt::test::SetUpProgramLook(); }
    mlt::test::CRecordingOpenerScope m_opener;
};

TEST_F(UpdateDlg, TheBoxSilencesTheOfferAndOnlyOkOpensTheDownloadPage)
{
    const std::string downloadPage = "http://" + g_serviceWebHost + "/download";
    struct Case {
        const char* how;
        std::vector<PostedMessage> messages;
        bool dontRemind;
        bool opensPage;
    };
    // Each row ends with a message that closes the dialog, since Offer returns only then. A second
    // tick clears the box, and Enter counts as OK even while the box has the focus.
    const Case cases[] = {
        {"ticked, OK", {kTick, ClickOf(IDOK)}, true, true},
        {"not ticked, Cancel", {ClickOf(IDCANCEL)}, false, false},
        {"ticked, the caption's close button", {kTick, ClickOf(CCaptionDlg::kCloseButtonId)}, true, false},
        {"ticked and cleared, Escape", {kTick, kTick, {0, WM_KEYDOWN, VK_ESCAPE}}, false, false},
        {"not ticked, Enter on the focused box", {{0, WM_KEYDOWN, VK_RETURN}}, false, true},
    };
    for (const Case& c : cases) {
        // The opener keeps its record through all the rows, so each row compares only what was
        // added after this point. The first row adds one page; the second then starts at index 1
        // and expects nothing.
        const size_t openedBefore = m_opener.Opened().size();
        bool dontRemind = false;
        {
            const CDialogDriver driver(c.messages);
            CUpdateDlgOffer offer(nullptr);
            dontRemind = offer.Offer();
        }
        EXPECT_EQ(c.dontRemind, dontRemind) << c.how;
        const std::vector<std::string> expected = c.opensPage ? std::vector{downloadPage} : std::vector<std::string>{};
        EXPECT_EQ(
            expected, std::vector(m_opener.Opened().begin() + static_cast<long>(openedBefore), m_opener.Opened().end()))
            << c.how;
    }
}

TEST_F(UpdateDlg, AsksWithTheQuestionAboveTheRuleAndTheBoxFocused)
{
    bool focused = false;
    // The start values differ from what is expected, so the checks fail if the callback never
    // runs.
    UINT check = BST_CHECKED;
    CString caption;
    COLORREF rule = 0;
    COLORREF besideRule = 0;
    bool questionDrawn = false;
    {
        const CDialogDriver driver({ClickOf(IDCANCEL)}, [&](CWnd& dialog) {
            CWnd* box = dialog.GetDlgItem(kNoRemindId);
            focused = CWnd::GetFocus() == box;
            check = dialog.IsDlgButtonChecked(kNoRemindId);
            const CWindowImage image = CaptureWindow(dialog);
            rule = image.GetPixel(150, 150);
            besideRule = image.GetPixel(20, 150);
            for (int x = 85; x < 200 && !questionDrawn; ++x)
                for (int y = 70; y < 84 && !questionDrawn; ++y)
                    questionDrawn = image.GetPixel(x, y) == RGB(0, 0, 0);
            mlt::test::SaveScreenshot(dialog, "update_dialog");
        });
        CUpdateDlg dialog;
        dialog.DoModal();
    }
    EXPECT_TRUE(focused);
    EXPECT_EQ(UINT{BST_UNCHECKED}, check);
    EXPECT_EQ(RGB(187, 192, 199), rule);
    EXPECT_EQ(RGB(249, 249, 249), besideRule);
    EXPECT_TRUE(questionDrawn);
}

} // namespace
