/*
 * Runs the program's message box for real and checks its answers, layout and route between
 * threads. Showing a box blocks the calling thread, so whatever ends it has to be prepared first:
 * either a CDialogAnswer that supplies a click or key, or a CBoxInspector whose thread waits for
 * the box, examines it and closes it. Both are scoped objects that must live until the box has
 * returned. The last test moves the call to a worker while the test's own thread pumps messages.
 */
#include "AppState.h"
#include "MessageDlg.h"
#include "Sync.h"
#include "UiTestSupport.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using mlt::test::CDialogAnswer;
using mlt::test::PumpUntil;

class MessageBox : public ::testing::Test {
protected:
    void SetUp() override { mlt::test::SetUpProgramLook(); }
};

// How a test ends a box.
CDialogAnswer Click(int id)
{
    // Builds the message a button sends its dialog when clicked: the id in the low word and
    // BN_CLICKED in the high word.
    return CDialogAnswer(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED));
}
CDialogAnswer Press(UINT key)
{
    // The last argument is the message's lParam, where 1 is a repeat count of one key press.
    return CDialogAnswer(WM_KEYDOWN, key, 1);
}

TEST_F(MessageBox, EachKindMapsHowTheBoxEndedToTheAnswer)
{
    struct Case {
        UINT kind;
        // A function and not a ready answer, so that each answer comes into being only in its own
        // pass of the loop and not all of them at once.
        std::function<CDialogAnswer()> end;
        int answer;
        const char* how;
    };
    // Kind 0 gives 1 however it ends. Kind 3 gives 6, 7 or 2 for Yes, No and Cancel, and closing
    // or Escape counts as Cancel. Kind 4 has OK and Cancel buttons but reports them as 6 and 7,
    // the values of Yes and No.
    const Case cases[] = {
        {0, [] { return Click(IDOK); }, 1, "kind 0, OK"},
        {0, [] { return Click(CCaptionDlg::kCloseButtonId); }, 1, "kind 0, close button"},
        {0, [] { return Press(VK_ESCAPE); }, 1, "kind 0, Escape"},
        {3, [] { return Click(IDYES); }, 6, "kind 3, Yes"},
        {3, [] { return Click(IDNO); }, 7, "kind 3, No"},
        {3, [] { return Click(IDCANCEL); }, 2, "kind 3, Cancel"},
        {3, [] { return Click(CCaptionDlg::kCloseButtonId); }, 2, "kind 3, close button"},
        {3, [] { return Press(VK_ESCAPE); }, 2, "kind 3, Escape"},
        {3, [] { return Press(VK_RETURN); }, 6, "kind 3, Enter"},
        {4, [] { return Click(IDOK); }, 6, "kind 4, OK"},
        {4, [] { return Click(IDCANCEL); }, 7, "kind 4, Cancel"},
        {4, [] { return Click(CCaptionDlg::kCloseButtonId); }, 7, "kind 4, close button"},
    };
    for (const Case& c : cases) {
        // Must exist before the call on the next line, which does not return until the box has
        // ended.
        const CDialogAnswer answer = c.end();
        EXPECT_EQ(c.answer, ShowMessageBox(u"是否继续?", c.kind, false)) << c.how;
    }
}

TEST_F(MessageBox, OtherKindsShowNothingAndAnswerOne)
{
    EXPECT_EQ(1, RunMessageDlg(u"text", 1));
    // "#32770" is the window class Windows gives to dialogs, so finding none means that no box is
    // left on screen.
    EXPECT_EQ(nullptr, FindWindow(u"#32770", nullptr));
}

// Inspects a running box from inside its modal loop, then ends it.
class CBoxInspector {
public:
    explicit CBoxInspector(std::function<void(CWnd&)> inspect) : m_inspect(std::move(inspect))
    {
        // Started in the constructor's body, when m_inspect already holds the function that the
        // thread will call.
        m_thread = std::thread([this] {
            const HWND dialog = mlt::test::WaitForShownDialog();
            if (dialog == nullptr) {
                ADD_FAILURE() << "no box showed";
                return;
            }
            // The box is examined on the thread that owns it, and the closing click is posted only
            // after the inspection, so the controls still exist while they are measured.
            mlt::gui::CallOnUiThread([&] { m_inspect(*CWnd::FromHandle(dialog)); });
            ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(CCaptionDlg::kCloseButtonId, BN_CLICKED), 0);
        });
    }
    // Waits for the thread, which uses this object and the variables the inspection captured. Once
    // the enclosing scope has ended, those variables can be read without a race.
    ~CBoxInspector() { m_thread.join(); }

private:
    std::function<void(CWnd&)> m_inspect;
    std::thread m_thread;
};

CRect RectIn(CWnd& dialog, int id)
{
    CRect rect;
    // GetWindowRect gives screen coordinates; they are converted so that positions do not depend
    // on where the box appeared. The id must belong to a control of the dialog.
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

TEST_F(MessageBox, LaysOutItsButtonsByKind)
{
    CRect ok, yes, no, cancel, client;
    BOOL cancelShown = TRUE;
    {
        CBoxInspector inspect([&](CWnd& dialog) {
            dialog.GetClientRect(&client);
            ok = RectIn(dialog, IDOK);
            cancelShown = dialog.GetDlgItem(IDCANCEL)->IsWindowVisible();
            mlt::test::SaveScreenshot(dialog, "message_box_kind0");
        });
        ShowMessageBox(u"图片已经存在，是否下载", 0, false);
    }
    EXPECT_EQ((client.Width() - ok.Width()) / 2, ok.left);
    EXPECT_FALSE(cancelShown);
    {
        CBoxInspector inspect([&](CWnd& dialog) {
            yes = RectIn(dialog, IDYES);
            no = RectIn(dialog, IDNO);
            cancel = RectIn(dialog, IDCANCEL);
            const CWindowImage image = CaptureWindow(dialog);
            const CRect picture = RectIn(dialog, 1236);
            EXPECT_TRUE(mlt::test::ShowsBitmapPart(
                image, picture.left, picture.top, mlt::test::BitmapPixels(691), 0, 0, 32, 32))
                << "the question picture";
            mlt::test::SaveScreenshot(dialog, "message_box_kind3");
        });
        ShowMessageBox(u"\n图像已经改动，是否要保存图像?", 3, false);
    }
    // Three equal buttons with two gaps of 20 are centred as a group. With a client width of 340
    // and buttons of 80, x0 is (340 - 240 - 40) / 2 = 30, and the buttons start at 30, 130 and
    // 230. The client width was measured on the kind 0 box.
    const int x0 = (client.Width() - 3 * yes.Width() - 40) / 2;
    EXPECT_EQ(x0, yes.left);
    EXPECT_EQ(x0 + yes.Width() + 20, no.left);
    EXPECT_EQ(x0 + 2 * (yes.Width() + 20), cancel.left);
    EXPECT_EQ(yes.top, cancel.top);
    {
        CBoxInspector inspect([&](CWnd& dialog) {
            ok = RectIn(dialog, IDOK);
            cancel = RectIn(dialog, IDCANCEL);
            mlt::test::SaveScreenshot(dialog, "message_box_kind4");
        });
        ShowMessageBox(u"确定删除相册吗?", 4, false);
    }
    // The pair leaves 10 pixels on each side of the centre. With the same widths OK starts at 170
    // - 80 - 10 = 80 and Cancel at 180.
    EXPECT_EQ(static_cast<int>(client.Width() * 0.5 - ok.Width() - 10), ok.left);
    EXPECT_EQ(ok.left + ok.Width() + 20, cancel.left);
}

TEST_F(MessageBox, GrowsByOneTextHeightForEveryLineBeyondFive)
{
    // The inspector is destroyed when this function returns, so the three rectangles are filled in
    // by then.
    const auto measure = [&](const CString& text, CRect& client, CRect& ok, CRect& message) {
        CBoxInspector inspect([&](CWnd& dialog) {
            dialog.GetClientRect(&client);
            ok = RectIn(dialog, IDOK);
            message = RectIn(dialog, 1217);
        });
        ShowMessageBox(text, 0, false);
    };
    CRect client5, ok5, text5, client6, ok6, text6;
    measure(u"1\n2\n3\n4\n5", client5, ok5, text5);
    measure(u"1\n2\n3\n4\n5\n6", client6, ok6, text6);
    CRect plain, okPlain, textPlain;
    measure(u"one line", plain, okPlain, textPlain);
    EXPECT_EQ(plain, client5) << "five lines fit the template";
    EXPECT_EQ(client5.Height() + 12, client6.Height()) << "a sixth line adds the font's 12 pixels";
    // The added height goes to the text, whose top stays put, and pushes the button down by the
    // same 12 pixels.
    EXPECT_EQ(ok5.top + 12, ok6.top);
    EXPECT_EQ(text5.Height() + 12, text6.Height());
    EXPECT_EQ(text5.top, text6.top);
}

TEST_F(MessageBox, TakesTheTitleAndEndsAThumbnailDrag)
{
    g_thumbDragActive = 1;
    CString caption;
    {
        CBoxInspector inspect([&](CWnd& dialog) {
            caption = g_appTitle;
            // Checked while the box is still up: the drag must have ended before the user answers,
            // not afterwards.
            EXPECT_EQ(0, g_thumbDragActive);
            mlt::test::SaveScreenshot(dialog, "message_box_long_text");
        });
        ShowMessageBox(u"选择的目录下没有图片或者\n该目录从来没有被浏览过或者\n  图片都已经查找过人脸", 0, false);
    }
    EXPECT_EQ(CString(u"Mirelto图片管理专家"), caption);
}

TEST_F(MessageBox, AWorkerGetsTheUsersAnswerThroughTheMainWindow)
{
    // With the last argument true the question goes through g_mainWindow. None is set yet, so the
    // call returns the refusing answer of its kind at once, and nothing has to close a box.
    EXPECT_EQ(IDNO, ShowMessageBox(u"no main window yet", 4, true)) << "a box nobody saw is no consent";
    EXPECT_EQ(IDCANCEL, ShowMessageBox(u"no main window yet", 3, true)) << "nor does it discard";

    mlt::test::CStandInMainWindow mainWindow;
    ASSERT_TRUE(mainWindow.Create());
    g_mainWindow = mainWindow.GetSafeHwnd();
    // No answer is -1, so this value means that the worker is still waiting.
    std::atomic<int> result{-1};
    {
        const CDialogAnswer answer = Click(IDNO);
        std::thread worker([&] { result = ShowMessageBox(u"服务器已经存在,是否上载", 3, true); });
        // The box runs on this thread, so messages must be pumped before the join; joining first
        // would leave both threads waiting for each other.
        ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
        worker.join();
    }
    EXPECT_EQ(7, result.load());
    EXPECT_EQ(GetCurrentThreadId(), mainWindow.handlerThread.load());

    // The same answer without the main window's route: the box comes to the user-interface thread anyway.
    result = -1;
    {
        const CDialogAnswer answer = Click(IDYES);
        std::thread worker([&] { result = ShowMessageBox(u"on a worker", 3, false); });
        ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
        worker.join();
    }
    EXPECT_EQ(6, result.load());
    g_mainWindow = nullptr;
}

} // namespace
