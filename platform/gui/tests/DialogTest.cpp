/*
 * Opens real dialogs, file dialogs and a form view and checks their results, places and controls.
 * DoModal blocks its caller, so the helper dialogs bring their own way out: one starts a timer in
 * OnInitDialog and hands itself to a callback when it fires, the other notes its place and caption
 * and ends during its initialisation. What EndDialog is given comes back from DoModal, where the
 * test compares it. The tests of controls create their dialog modeless from the same template
 * instead, and measure or bind the controls while it stands.
 */
#include "Dialog.h"
#include "FileDialog.h"
#include "FormView.h"
#include "GuiTestSupport.h"
#include "Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using mlt::test::PumpUntil;

constexpr UINT kMessageBoxTemplate = 609; // controls 7, 6, 2 (hidden), 1, 1217 and 1236

// A dialog whose timer decides how it ends.
class CTimedDialog : public CDialog {
public:
    // The callback must end the dialog or set its end in motion: it runs just once, and DoModal
    // would otherwise keep waiting.
    explicit CTimedDialog(std::function<void(CTimedDialog&)> onTimer)
        : CDialog(kMessageBoxTemplate),
          m_onTimer(std::move(onTimer))
    {}

    // Atomic because DoModal may be called on another thread than the one that runs OnInitDialog.
    std::atomic<DWORD> initThread{0};
    int initCount = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        initThread = GetCurrentThreadId();
        ++initCount;
        SetTimer(7, 20);
        return TRUE;
    }

    void OnTimer(UINT_PTR id)
    {
        if (id != 7)
            return;
        // The timer would go on firing every 20 ms. It is stopped before the callback because the
        // callback may run a modal loop of its own, which would deliver the next tick and start
        // the callback again.
        KillTimer(7);
        m_onTimer(*this);
    }

    DECLARE_MESSAGE_MAP()

private:
    std::function<void(CTimedDialog&)> m_onTimer;
};

BEGIN_MESSAGE_MAP(CTimedDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(Dialog, ATimerEndsTheModalLoopWithItsResult)
{
    CTimedDialog dialog([](CTimedDialog& self) { self.EndDialog(42); });
    EXPECT_EQ(42, dialog.DoModal());
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd()) << "the window is gone when DoModal returns";
    EXPECT_EQ(1, dialog.initCount);
}

// A file dialog that notes where it opened and its caption, and closes at once.
class CPlacedFileDialog : public CFileDialog {
public:
    explicit CPlacedFileDialog(CWnd* owner, BOOL openFileDialog = FALSE)
        : CFileDialog(openFileDialog, u"jpg", u"picture.jpg", 0, nullptr, owner)
    {}

    CRect placed;
    CString caption;

protected:
    // The base class goes first, so that place and caption are read as it leaves them. Ending the
    // dialog here lets DoModal return without anyone pressing a button.
    BOOL OnInitDialog() override
    {
        const BOOL result = CFileDialog::OnInitDialog();
        GetWindowRect(&placed);
        GetWindowText(caption);
        EndDialog(IDCANCEL);
        return result;
    }
};

TEST(Dialog, FileDialogOpensCentredOnItsOwner)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(300, 200, 1300, 900), nullptr, 0));
    CPlacedFileDialog dialog(&owner);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    CRect area;
    owner.GetWindowRect(&area);
    // The owner spans 300 to 1300 and 200 to 900, so its centre is (800, 550); one pixel is
    // allowed for halving an odd size.
    EXPECT_NEAR(area.CenterPoint().x, dialog.placed.CenterPoint().x, 1);
    EXPECT_NEAR(area.CenterPoint().y, dialog.placed.CenterPoint().y, 1);
    // Asked for by a narrow pane at the frame's edge, it opens centred on the frame, whole on the screen.
    CWnd pane;
    // The pane's own centre is at x 330, so a dialog centred on it instead of on the frame would
    // miss the expected 800 by far.
    ASSERT_TRUE(pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 700), &owner, 7));
    CPlacedFileDialog fromPane(&pane);
    EXPECT_EQ(IDCANCEL, fromPane.DoModal());
    EXPECT_NEAR(area.CenterPoint().x, fromPane.placed.CenterPoint().x, 1);
    EXPECT_NEAR(area.CenterPoint().y, fromPane.placed.CenterPoint().y, 1);
    owner.DestroyWindow();

    // Without an owner it stays whole on the screen, caption included.
    CPlacedFileDialog alone(nullptr);
    EXPECT_EQ(IDCANCEL, alone.DoModal());
    EXPECT_GE(alone.placed.left, 0);
    EXPECT_GE(alone.placed.top, 0);
}

TEST(Dialog, FileDialogCaptionIsTheCallersTitleOrItsOwn)
{
    struct Case {
        BOOL openFileDialog;
        const char16_t* title;
        const char16_t* caption;
    };
    const Case cases[] = {
        {TRUE, nullptr, u"打开"},
        {FALSE, nullptr, u"另存为"},
        {TRUE, u"选择图片", u"选择图片"},
        {FALSE, u"Export", u"Export"},
    };
    for (const Case& test : cases) {
        CPlacedFileDialog dialog(nullptr, test.openFileDialog);
        // The title has to be in m_ofn before DoModal, which opens the window; null leaves the
        // dialog to its own caption for opening or saving.
        dialog.m_ofn.lpstrTitle = test.title;
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_EQ(CString(test.caption), dialog.caption);
    }
}

TEST(Dialog, ModalLoopsNest)
{
    std::vector<int> order;
    CTimedDialog inner([&](CTimedDialog& self) {
        order.push_back(2);
        self.EndDialog(7);
    });
    CTimedDialog outer([&](CTimedDialog& self) {
        order.push_back(1);
        // This runs inside the outer dialog's timer handler, which stays suspended until the inner
        // loop ends with 7; the outer dialog then ends with 7 + 1 = 8.
        const INT_PTR innerResult = inner.DoModal();
        order.push_back(3);
        self.EndDialog(static_cast<int>(innerResult) + 1);
    });
    EXPECT_EQ(8, outer.DoModal());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
}

TEST(Dialog, TheFirstEndResultStands)
{
    CTimedDialog dialog([](CTimedDialog& self) {
        self.EndDialog(IDYES);
        // Sent rather than posted, the message is handled within the callback, before the modal
        // loop gets a chance to finish.
        self.SendMessage(WM_CLOSE); // Cancel, which comes too late
    });
    EXPECT_EQ(IDYES, dialog.DoModal());
}

TEST(Dialog, DoModalOnAWorkerRunsOnTheUserInterfaceThread)
{
    CTimedDialog dialog([](CTimedDialog& self) { self.EndDialog(5); });
    // -100 stands for no result yet; it must differ from the 5 the dialog ends with.
    std::atomic<INT_PTR> result{-100};
    std::thread worker([&] { result = dialog.DoModal(); });
    // This thread has to pump messages while the worker waits, since the dialog runs here. Joining
    // the worker first would block both threads for good.
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -100; }));
    worker.join();
    EXPECT_EQ(5, result.load());
    EXPECT_EQ(GetCurrentThreadId(), dialog.initThread.load());
}

TEST(Dialog, EnterIsOkEscapeAndCloseAreCancel)
{
    struct Case {
        std::function<void(CTimedDialog&)> action;
        INT_PTR expected;
    };
    // Posted keys pass through the modal loop, which is where Enter and Escape are turned into
    // dialog commands; the callback has returned by then.
    const Case cases[] = {
        {[](CTimedDialog& d) { ::PostMessage(d, WM_KEYDOWN, VK_RETURN, 1); }, IDOK},
        {[](CTimedDialog& d) { ::PostMessage(d, WM_KEYDOWN, VK_ESCAPE, 1); }, IDCANCEL},
        {[](CTimedDialog& d) { mlt::test::SendKey(d, VK_ESCAPE); }, IDCANCEL},
        {[](CTimedDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CTimedDialog dialog(c.action);
        EXPECT_EQ(c.expected, dialog.DoModal());
    }
}

TEST(Dialog, ControlsComeFromTheTemplateInDialogUnitsOfItsFont)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(kMessageBoxTemplate));

    // The dialog units of 宋体 9: its character height, and half the average Latin letter width, rounded up.
    CClientDC dc(&dialog);
    // Without the dialog's font selected, the DC would measure its default font and give other
    // units.
    dc.SelectObject(dialog.GetFont());
    TEXTMETRIC metrics{};
    ASSERT_TRUE(dc.GetTextMetrics(&metrics));
    EXPECT_EQ(12, metrics.tmHeight) << "9 points at 96 dots per inch, a cell as high as the em";
    // The 52 letters divided by 26 give twice the average width, so adding 1 before halving rounds
    // up: an extent of 286 gives 11, and (11 + 1) / 2 is 6 for an average of 5.5.
    const int unitX = (dc.GetTextExtent(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").cx / 26 + 1) / 2;
    // Rounds to the nearest pixel, halves up: 121 units of width at 6 pixels per 4 units are
    // 181.5, and (121 * 6 * 2 + 4) / 8 gives 182.
    const auto toPixels = [&](int du, int unit, int per) { return (du * unit * 2 + per) / (2 * per); };

    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(toPixels(198, unitX, 4), client.Width());
    EXPECT_EQ(toPixels(100, 12, 8), client.Height());

    // The template's place for control 1217, at (63, 28) and 121 by 44 dialog units, is mapped to
    // pixels and compared with the control's window in client coordinates.
    CRect mapped(63, 28, 63 + 121, 28 + 44);
    dialog.MapDialogRect(&mapped);
    CRect text;
    dialog.GetDlgItem(1217)->GetWindowRect(&text);
    dialog.ScreenToClient(&text);
    EXPECT_EQ(mapped, text);

    CWnd* picture = dialog.GetDlgItem(1236);
    ASSERT_NE(nullptr, picture);
    CRect pictureRect;
    picture->GetClientRect(&pictureRect);
    EXPECT_EQ(CRect(0, 0, 32, 32), pictureRect) << "a bitmap static takes its bitmap's size";

    CString no;
    dialog.GetDlgItem(7)->GetWindowText(no);
    EXPECT_EQ(CString(u"否(N)"), no);
    EXPECT_FALSE(dialog.GetDlgItem(2)->IsWindowVisible()) << "no WS_VISIBLE in the template";
    EXPECT_EQ(nullptr, dialog.GetDlgItem(4242));
}

TEST(FormView, HoldsTheTemplatesControlsAtTheCreatorsSize)
{
    class CMessageForm : public CFormView {
    public:
        CMessageForm() : CFormView(kMessageBoxTemplate) {}
        CWnd text;

    protected:
        void OnDraw(CDC*) override {}
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1217, text); }
        // A view deletes itself with its window; this one lives on the test's stack.
        void PostNcDestroy() override {}
    };
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, CRect(0, 0, 500, 400), nullptr, 0));
    CMessageForm form;
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), &parent, 59649));
    // No frame window sends the first update here, so the test calls it; this is what binds
    // form.text to its control.
    form.OnInitialUpdate();

    CRect client;
    form.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 300, 250), client) << "the template sizes the controls, not the view";

    CDialog dialog;
    ASSERT_TRUE(dialog.Create(kMessageBoxTemplate));
    CRect inDialog;
    dialog.GetDlgItem(1217)->GetWindowRect(&inDialog);
    dialog.ScreenToClient(&inDialog);
    CRect inForm;
    form.GetDlgItem(1217)->GetWindowRect(&inForm);
    form.ScreenToClient(&inForm);
    EXPECT_EQ(inDialog, inForm) << "the same dialog units of the same font";
    EXPECT_EQ(form.GetDlgItem(1217)->GetSafeHwnd(), form.text.GetSafeHwnd()) << "data exchange at the first update";
    form.DestroyWindow();
}

TEST(Dialog, DataExchangeHandsControlsToMemberObjects)
{
    class CBoundDialog : public CDialog {
    public:
        CBoundDialog() : CDialog(kMessageBoxTemplate) {}
        CWnd text;
        CString value = u"bound text";

    protected:
        // Create runs this towards the controls, binding text and then showing value in it;
        // UpdateData(TRUE) runs it the other way and reads the typed text back into value.
        void DoDataExchange(CDataExchange* dx) override
        {
            DDX_Control(dx, 1217, text);
            DDX_Text(dx, 1217, value);
        }
    } dialog;
    ASSERT_TRUE(dialog.Create(kMessageBoxTemplate));
    // Once bound, the control's window belongs to the member object, so GetDlgItem finds that very
    // object and not a temporary wrapper.
    EXPECT_EQ(dialog.GetDlgItem(1217), &dialog.text);
    CString shown;
    dialog.text.GetWindowText(shown);
    EXPECT_EQ(CString(u"bound text"), shown);
    dialog.text.SetWindowText(u"typed");
    dialog.UpdateData(TRUE);
    EXPECT_EQ(CString(u"typed"), dialog.value);
}

} // namespace
