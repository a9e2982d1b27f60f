/*
 * Runs the first-run dialog with scripted input and checks its result code, the pages it asks to
 * open and how its message is drawn. A CDialogDriver is set up before DoModal blocks and supplies
 * the input, while the fixture's opener records each page.
 */
#include "FirstRunDlg.h"
#include "RecordingOpener.h"
#include "StringTable.h"
#include "UiTestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::PostedMessage;

constexpr int kLinkId = 1255;
constexpr int kRegisterId = 1392;

class FirstRunDlg : public ::testing::Test {
protected:
    void SetUp() override { mlt::test::SetUpProgramLook(); }
    mlt::test::CRecordingOpenerScope m_opener;
};

TEST_F(FirstRunDlg, RegisterAndTheLinkOpenTheRegistrationPage)
{
    const std::string page = WideToUtf8(LoadStringResource(41417));
    struct Case {
        const char* how;
        std::vector<PostedMessage> messages;
        INT_PTR result;
        std::vector<std::string> opened;
    };
    // The link does not end the dialog, so its case adds a click on Close, whereas Register both
    // opens the page and ends with IDOK.
    const Case cases[] = {
        {"Register", {ClickOf(kRegisterId)}, IDOK, {page}},
        {"Close", {ClickOf(IDOK)}, IDOK, {}},
        {"the caption's close button", {ClickOf(CCaptionDlg::kCloseButtonId)}, IDCANCEL, {}},
        {"Escape", {{0, WM_KEYDOWN, VK_ESCAPE}}, IDCANCEL, {}},
        {"the link, then Close", {{kLinkId, WM_LBUTTONDOWN, MK_LBUTTON}, ClickOf(IDOK)}, IDOK, {page}},
    };
    for (const Case& c : cases) {
        // The opener keeps its record across the cases, so each compares only what was added
        // since. After Register the record holds one page; Close then starts at index 1 and
        // expects nothing.
        const size_t openedBefore = m_opener.Opened().size();
        INT_PTR result = 0;
        {
            const CDialogDriver driver(c.messages);
            CFirstRunDlg dialog;
            result = dialog.DoModal();
        }
        EXPECT_EQ(c.result, result) << c.how;
        EXPECT_EQ(
            c.opened, std::vector(m_opener.Opened().begin() + static_cast<long>(openedBefore), m_opener.Opened().end()))
            << c.how;
    }
}

TEST_F(FirstRunDlg, ShowsTheMessageUnderTheCaption)
{
    CString message;
    COLORREF behindMessage = 0;
    {
        // The text and pixel are taken in this callback because the controls no longer exist once
        // DoModal has returned.
        const CDialogDriver driver({ClickOf(IDOK)}, [&](CWnd& dialog) {
            dialog.GetDlgItem(1393)->GetWindowText(message);
            behindMessage = CaptureWindow(*dialog.GetDlgItem(1393)).GetPixel(0, 30);
            mlt::test::SaveScreenshot(dialog, "first_run_prompt");
        });
        CFirstRunDlg dialog;
        dialog.DoModal();
    }
    EXPECT_EQ(LoadStringResource(41413), message);
    EXPECT_EQ(RGB(249, 249, 249), behindMessage) << "transparent on the dialog's background";
}

} // namespace
