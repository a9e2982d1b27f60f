/*
 * Checks that command ids reach their handlers through message maps and that update handlers
 * decide whether a command may run. Keys go to a frame whose accelerators turn them into commands,
 * the range test sends WM_COMMAND directly, and buttons are enabled or disabled by
 * CCmdUI::DoUpdate asking the frame. Handlers append ids to a vector, so one comparison covers
 * both which commands ran and their order. Frames are made with new and delete themselves with
 * their window, so a test must not touch one after DestroyWindow. The remaining tests read window
 * classes, raw data and accelerator tables from the test resource module, and call a command
 * target that has no window.
 */
#include "Accelerator.h"
#include "Button.h"
#include "CmdUI.h"
#include "Dialog.h"
#include "FrameWnd.h"
#include "GuiTestSupport.h"
#include "Menu.h"
#include "ResourceData.h"
#include "ResourceModule.h"
#include "TestWindows.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT kCopyCommand = 57634;
constexpr UINT kPasteCommand = 57637;
constexpr UINT kRefreshCommand = 42413;
constexpr UINT kSaveAsCommand = 32790;
constexpr UINT kUndoAllCommand = 41001;
// The range entries of CSortingFrame run from this id to kSortByModifiedCommand with both ends
// included, so these three ids must stay consecutive. kSortByTagCommand is the next number and
// lies just outside.
constexpr UINT kSortByNameCommand = 41888;
constexpr UINT kSortBySizeCommand = 41889;
constexpr UINT kSortByModifiedCommand = 41890;
constexpr UINT kSortByTagCommand = 41891;

using mlt::test::SendToolkitKey;

// A bar of the frame that brings its button up to date when the program is idle, as the command bars do.
class CCommandBar : public CWnd {
public:
    CButton copyButton;

protected:
    // Asks the parent frame about kCopyCommand; the frame's update handler calls Enable on this
    // state, and m_pOther directs the result to the button instead of a menu item.
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM)
    {
        CCmdUI state;
        state.m_nID = kCopyCommand;
        state.m_pOther = &copyButton;
        state.DoUpdate(GetParentFrame(), TRUE);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CCommandBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

class CCommandFrame : public CFrameWnd {
public:
    // The flag belongs to the test and is written from the destructor, so it must outlive the
    // frame.
    explicit CCommandFrame(bool& gone) : m_gone(gone) {}
    ~CCommandFrame() override { m_gone = true; }

    std::vector<UINT> done;
    BOOL copyAllowed = TRUE;
    // Paste starts disabled, so its accelerator is refused although OnPaste is in the map.
    BOOL pasteAllowed = FALSE;
    std::vector<UINT> typed; // characters that reached the frame

protected:
    void OnCopy() { done.push_back(kCopyCommand); }
    void OnPaste() { done.push_back(kPasteCommand); }
    void OnRefresh() { done.push_back(kRefreshCommand); }
    void OnSaveAs() { done.push_back(kSaveAsCommand); }
    void OnUndoAll() { done.push_back(kUndoAllCommand); }
    void OnUpdateCopy(CCmdUI* ui) { ui->Enable(copyAllowed); }
    void OnUpdatePaste(CCmdUI* ui) { ui->Enable(pasteAllowed); }
    // Records the character before the base class handles it, which shows which keys were left
    // over by the accelerators.
    void OnChar(UINT character, UINT repeat, UINT flags)
    {
        typed.push_back(character);
        CFrameWnd::OnChar(character, repeat, flags);
    }

    DECLARE_MESSAGE_MAP()

private:
    bool& m_gone;
};

// Refresh, save-as and undo-all have no update entry and still run in the test below: a command
// without an update handler counts as enabled.
BEGIN_MESSAGE_MAP(CCommandFrame, CFrameWnd)
ON_COMMAND(kCopyCommand, &CCommandFrame::OnCopy)
ON_COMMAND(kPasteCommand, &CCommandFrame::OnPaste)
ON_COMMAND(kRefreshCommand, &CCommandFrame::OnRefresh)
ON_COMMAND(kSaveAsCommand, &CCommandFrame::OnSaveAs)
ON_COMMAND(kUndoAllCommand, &CCommandFrame::OnUndoAll)
ON_UPDATE_COMMAND_UI(kCopyCommand, &CCommandFrame::OnUpdateCopy)
ON_UPDATE_COMMAND_UI(kPasteCommand, &CCommandFrame::OnUpdatePaste)
ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(Commands, AFrameFromResourcesTranslatesItsAcceleratorsUnlessTheCommandIsDisabled)
{
    // Must be in place before LoadFrame, which looks up the title, menu, icon and accelerators
    // under the one id 700.
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    bool gone = false;
    auto* frame = new CCommandFrame(gone); // deletes itself with its window
    ASSERT_TRUE(frame->LoadFrame(700, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(CString(u"测试窗口"), title) << "the text before the line break";
    ASSERT_NE(nullptr, frame->GetMenu());
    EXPECT_EQ(2, frame->GetMenu()->GetMenuItemCount());
    EXPECT_FALSE(mlt::gui::impl::FindWindowPtr(*frame)->widget->windowIcon().isNull());

    // The last argument is the character the key would type. Control characters follow the
    // alphabet: Ctrl+C is 3, Ctrl+V is 22 (0x16) and Ctrl+S is 19 (0x13).
    SendToolkitKey(*frame, Qt::Key_C, Qt::ControlModifier, u"\u0003");
    SendToolkitKey(*frame, Qt::Key_V, Qt::ControlModifier, u"\u0016");
    SendToolkitKey(*frame, Qt::Key_F5);
    SendToolkitKey(*frame, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, u"\u0013");
    SendToolkitKey(*frame, Qt::Key_S, Qt::ControlModifier, u"\u0013");
    // This accelerator is stored as the character 26 and not as a virtual key, so the text passed
    // here is what it can match.
    SendToolkitKey(*frame, Qt::Key_Z, Qt::ControlModifier, u"\u001a");
    EXPECT_EQ((std::vector<UINT>{kCopyCommand, kRefreshCommand, kSaveAsCommand, kUndoAllCommand}), frame->done)
        << "Ctrl+V's command is disabled; Ctrl+S without Shift is no accelerator";
    // The single 0x13 is Ctrl+S without Shift. No 0x16 arrives, so an accelerator whose command is
    // disabled still swallows its key.
    EXPECT_EQ(std::vector<UINT>{0x13}, frame->typed) << "a key an accelerator took types nothing";

    frame->DestroyWindow();
    EXPECT_TRUE(gone);
}

TEST(Commands, IdleTimeBringsABarsButtonsUpToDate)
{
    bool gone = false;
    auto* frame = new CCommandFrame(gone);
    ASSERT_TRUE(frame->Create(nullptr, u"idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 300, 200)));
    // The bar and its button are locals and do not delete themselves; destroying the frame at the
    // end takes their windows down while both objects still exist.
    CCommandBar bar;
    ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), frame, 1));
    ASSERT_TRUE(bar.copyButton.Create(u"复制", WS_CHILD | WS_VISIBLE, CRect(2, 2, 60, 26), &bar, kCopyCommand));

    frame->copyAllowed = FALSE;
    // WM_NULL does nothing by itself. It gives the loop a message to finish, after which the loop
    // is idle again and the bar updates its button.
    frame->PostMessage(WM_NULL);
    mlt::test::PumpFor(20);
    EXPECT_FALSE(bar.copyButton.IsWindowEnabled());
    frame->copyAllowed = TRUE;
    frame->PostMessage(WM_NULL);
    mlt::test::PumpFor(20);
    EXPECT_TRUE(bar.copyButton.IsWindowEnabled());
    frame->DestroyWindow();
    EXPECT_TRUE(gone);
}

// The sort orders: one handler and one update handler for the whole range of their commands.
class CSortingFrame : public CFrameWnd {
public:
    std::vector<UINT> done;
    // Zero disables nothing, because no command of the range has that id.
    UINT disabled = 0;

protected:
    void OnSort(UINT id) { done.push_back(id); }
    // One handler serves all three ids by looking at the one being asked about: with disabled at
    // 41889, the ids 41888 and 41890 are enabled and 41889 is not.
    void OnUpdateSort(CCmdUI* ui) { ui->Enable(ui->m_nID != disabled); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSortingFrame, CFrameWnd)
ON_COMMAND_RANGE(kSortByNameCommand, kSortByModifiedCommand, &CSortingFrame::OnSort)
ON_UPDATE_COMMAND_UI_RANGE(kSortByNameCommand, kSortByModifiedCommand, &CSortingFrame::OnUpdateSort)
END_MESSAGE_MAP()

TEST(Commands, RangesOfCommandsAreCarriedOutUnlessTheirUpdateHandlerDisablesThem)
{
    auto* frame = new CSortingFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"sort", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 300, 200)));
    // Set before the commands are sent, since the update handler is asked when each one arrives.
    frame->disabled = kSortBySizeCommand;
    for (const UINT id : {kSortByNameCommand, kSortBySizeCommand, kSortByModifiedCommand, kSortByTagCommand})
        frame->SendMessage(WM_COMMAND, id); // as a menu or an accelerator sends it
    EXPECT_EQ((std::vector<UINT>{kSortByNameCommand, kSortByModifiedCommand}), frame->done)
        << "41889 is disabled now, 41891 is outside the range";

    CButton button; // a control of the range is brought up to date like a menu item
    ASSERT_TRUE(button.Create(u"排序", WS_CHILD | WS_VISIBLE, CRect(2, 2, 60, 26), frame, kSortBySizeCommand));
    CCmdUI state;
    state.m_nID = kSortBySizeCommand;
    state.m_pOther = &button;
    state.DoUpdate(frame, TRUE);
    EXPECT_FALSE(button.IsWindowEnabled());
    frame->disabled = 0;
    // The same state object can be used again: DoUpdate asks the handler anew, which now compares
    // 41889 with 0 and enables the button.
    state.DoUpdate(frame, TRUE);
    EXPECT_TRUE(button.IsWindowEnabled());
    frame->DestroyWindow();
}

TEST(Commands, ClassesRegisteredAsCopiesBehaveAsTheirSource)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    // The template of dialog 710 names this class, so it has to be registered before the dialog is
    // created.
    mlt::test::RegisterTestDialogClass();
    WNDCLASS dialogClass{};
    ASSERT_TRUE(GetClassInfo(nullptr, u"mlt test bar", &dialogClass));
    EXPECT_NE(nullptr, dialogClass.lpfnWndProc) << "the dialog class's behaviour";
    EXPECT_EQ(0, RegisterClass(&dialogClass)) << "a name is taken once";
    WNDCLASS unknown{};
    // The name is new, so the refusal below can only come from the procedure, a plain lambda that
    // no registered class uses.
    unknown.lpszClassName = u"mlt nothing";
    unknown.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    EXPECT_EQ(0, RegisterClass(&unknown)) << "a procedure of no class";

    CDialog dialog(710);
    ASSERT_TRUE(dialog.Create(710));
    const auto live = mlt::gui::impl::FindWindowPtr(dialog);
    EXPECT_EQ(u"mlt test bar", live->windowClass->name) << "the template's CLASS";
    // The copied class keeps the dialog trait of its source, and the template's controls are
    // created in it as well.
    EXPECT_TRUE(live->windowClass->dialog);
    EXPECT_NE(nullptr, dialog.GetDlgItem(1001));
}

TEST(Commands, TheProgramsOwnDataComesFromItsResources)
{
    // The module's address serves as its handle. Each lookup passes it explicitly, so this test
    // needs no resource scope.
    const HINSTANCE module = &GuiTestResourceModule();
    const HRSRC png = FindResource(module, MAKEINTRESOURCE(701), u"PNG");
    ASSERT_NE(nullptr, png);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, png)));
    ASSERT_NE(nullptr, bytes);
    // The hex escape ends before P, which is no hex digit, so the literal starts with the single
    // byte 0x89 followed by the letters PNG.
    EXPECT_EQ(0, std::memcmp(bytes, "\x89PNG", 4));
    EXPECT_EQ(78u, SizeofResource(module, png));
    const HRSRC ico = FindResource(module, MAKEINTRESOURCE(702), u"ICO");
    ASSERT_NE(nullptr, ico);
    // memcmp with a length is needed because the expected bytes begin with zero, where a string
    // comparison would stop.
    EXPECT_EQ(0, std::memcmp(LockResource(LoadResource(module, ico)), "\0\0\1\0", 4));
    // The id and the type must both match: 703 is missing as a PNG, and 701 exists as PNG but not
    // as JPG.
    EXPECT_EQ(nullptr, FindResource(module, MAKEINTRESOURCE(703), u"PNG"));
    EXPECT_EQ(nullptr, FindResource(module, MAKEINTRESOURCE(701), u"JPG"));
    EXPECT_EQ(nullptr, LockResource(nullptr));

    ACCEL entries[8] = {};
    const HACCEL table = LoadAccelerators(module, MAKEINTRESOURCE(700));
    EXPECT_EQ(table, LoadAccelerators(module, MAKEINTRESOURCE(700))) << "one table for the resource";
    // A null buffer asks only for the number of entries. The next call has room for eight and
    // still copies five; both are asserted because the checks below index up to entry 4.
    ASSERT_EQ(5, CopyAcceleratorTable(table, nullptr, 0));
    ASSERT_EQ(5, CopyAcceleratorTable(table, entries, 8));
    EXPECT_EQ(FVIRTKEY | FCONTROL, entries[0].fVirt);
    EXPECT_EQ('C', entries[0].key);
    EXPECT_EQ(VK_F5, entries[2].key);
    // Without FVIRTKEY the key field holds a character code. Z is the 26th letter, so Ctrl+Z is
    // 26.
    EXPECT_EQ(0, entries[4].fVirt & FVIRTKEY);
    EXPECT_EQ(26, entries[4].key) << "^Z is the character 26";
}

} // namespace

namespace {

constexpr UINT kTargetMessage = WM_USER + 77;

// A command target that is no window, with a private message and a command of its own.
class CMessageTarget : public CCmdTarget {
public:
    int commands = 0;

protected:
    // Returns the sum so that the result proves both parameters arrived: 3 and 4 give 7.
    LRESULT OnTargetMessageSent(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam + lParam); }
    void OnCopy() { ++commands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMessageTarget, CCmdTarget)
ON_MESSAGE(kTargetMessage, &CMessageTarget::OnTargetMessageSent)
ON_COMMAND(kCopyCommand, &CMessageTarget::OnCopy)
END_MESSAGE_MAP()

} // namespace

TEST(Commands, ATargetThatIsNoWindowTakesTheMessagesItsMapNamesAndNoCommandAsAMessage)
{
    CMessageTarget target;
    // A value the handler cannot return for 3 and 4, so an untouched result can be told from a
    // written one.
    LRESULT result = -1;
    EXPECT_TRUE(target.OnTargetMessage(kTargetMessage, 3, 4, &result));
    EXPECT_EQ(7, result);

    result = -1;
    EXPECT_FALSE(target.OnTargetMessage(kTargetMessage + 1, 3, 4, &result));
    // The map does have an entry for kCopyCommand, but OnTargetMessage looks for message entries
    // only, so the command counter stays at zero.
    EXPECT_FALSE(target.OnTargetMessage(WM_COMMAND, kCopyCommand, 0, &result));
    EXPECT_EQ(-1, result) << "a message the map does not name leaves the result alone";
    EXPECT_EQ(0, target.commands) << "commands come through OnCmdMsg, never as window messages";
    EXPECT_TRUE(target.OnCmdMsg(kCopyCommand, CN_COMMAND));
    EXPECT_EQ(1, target.commands);
}
