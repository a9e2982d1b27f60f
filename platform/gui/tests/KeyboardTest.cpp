/*
 * Sends toolkit key events to small windows and checks the Windows-style key messages, key states
 * and focus that come out. One window records what reaches its WindowProc, which shows how a key
 * becomes a virtual key, a character and a release, and how Alt and F10 turn these into system
 * messages. A dialog with two edits then shows who gets Escape, Enter and Tab: the control that
 * asks for all keys, or the dialog. The last test uses the mouse instead, and checks that a click
 * on a label does not move the focus.
 */
#include "Dialog.h"
#include "Edit.h"
#include "GuiTestSupport.h"
#include "Static.h"
#include "TestWindows.h"
#include "Wnd.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

using mlt::test::SendToolkitKey;

// The lParam is not kept, so repeat counts and scan codes play no part in the comparisons. The
// defaulted operator lets the tests compare whole sequences at once.
struct KeyMessage {
    UINT message;
    WPARAM wParam;
    bool operator==(const KeyMessage&) const = default;
};

// A window that keeps its key messages, and the state of Shift while it handles them.
class CKeyWindow : public CWnd {
public:
    BOOL CreateWindow()
    {
        return CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    }

    std::vector<KeyMessage> keys;
    // Grows in step with keys, but the tests clear keys alone, so the two match by index just
    // until the first clear.
    std::vector<bool> shiftHeld;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range takes in the down, up and character messages in both their plain and system
        // forms.
        if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
            keys.push_back({message, wParam});
            // The high bit of the short says that the key is down, so a held key reads as
            // negative.
            shiftHeld.push_back(GetKeyState(VK_SHIFT) < 0);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(Keyboard, EveryKeyHasItsVirtualKey)
{
    CKeyWindow window;
    ASSERT_TRUE(window.CreateWindow());
    struct Case {
        int key;
        int modifiers;
        UINT vk;
    };
    // The modifier can decide the result: Key_Plus is VK_ADD on the keypad but VK_OEM_PLUS with
    // Shift, the same key as Key_Equal. The ampersand expects '7' because it sits on Shift+7 of a
    // US keyboard.
    const Case cases[] = {
        {Qt::Key_A, 0, 'A'},
        {Qt::Key_7, 0, '7'},
        {Qt::Key_Ampersand, Qt::ShiftModifier, '7'},
        {Qt::Key_F5, 0, VK_F5},
        {Qt::Key_F12, 0, VK_F12},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {Qt::Key_3, Qt::KeypadModifier, VK_NUMPAD0 + 3},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_Equal, 0, VK_OEM_PLUS},
        {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
        {Qt::Key_Minus, 0, VK_OEM_MINUS},
        {Qt::Key_Comma, 0, VK_OEM_COMMA},
        {Qt::Key_Period, 0, VK_OEM_PERIOD},
        {Qt::Key_Slash, 0, VK_OEM_2},
        {Qt::Key_BracketLeft, 0, VK_OEM_4},
        {Qt::Key_Apostrophe, 0, VK_OEM_7},
        {Qt::Key_Delete, 0, VK_DELETE},
        {Qt::Key_PageDown, 0, VK_NEXT},
        {Qt::Key_Menu, 0, VK_APPS},
        {Qt::Key_CapsLock, 0, VK_CAPITAL},
        {Qt::Key_Pause, 0, VK_PAUSE},
    };
    for (const Case& c : cases) {
        window.keys.clear();
        SendToolkitKey(window, c.key, c.modifiers);
        // Stops before front() would be called on an empty vector. Just the first message is
        // compared, since a WM_CHAR after it carries a character and not a virtual key.
        ASSERT_FALSE(window.keys.empty()) << c.key;
        EXPECT_EQ(c.vk, window.keys.front().wParam) << c.key;
    }
}

TEST(Keyboard, KeysTypeCharactersAndAltMakesSystemKeys)
{
    CKeyWindow window;
    ASSERT_TRUE(window.CreateWindow());
    SendToolkitKey(window, Qt::Key_A, Qt::ShiftModifier, u"A");
    EXPECT_EQ((std::vector<KeyMessage>{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYUP, 'A'}}), window.keys);
    EXPECT_EQ((std::vector<bool>{true, true, true}), window.shiftHeld) << "GetKeyState answers for each message";
    // A press of Shift alone ends with the key up. The check is for "not negative" rather than
    // zero, because the low toggle bit may be set.
    SendToolkitKey(window, Qt::Key_Shift);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    window.keys.clear();
    // Ctrl with the third letter types control character 3, while the key messages still carry
    // 'C'.
    SendToolkitKey(window, Qt::Key_C, Qt::ControlModifier, u"\u0003");
    EXPECT_EQ((std::vector<KeyMessage>{{WM_KEYDOWN, 'C'}, {WM_CHAR, 3}, {WM_KEYUP, 'C'}}), window.keys);

    window.keys.clear();
    SendToolkitKey(window, Qt::Key_F, Qt::AltModifier, u"f");
    EXPECT_EQ((std::vector<KeyMessage>{{WM_SYSKEYDOWN, 'F'}, {WM_SYSCHAR, 'f'}, {WM_SYSKEYUP, 'F'}}), window.keys);

    window.keys.clear();
    // F10 is a system key even without Alt, and it types no character, so two messages are
    // expected instead of three.
    SendToolkitKey(window, Qt::Key_F10, 0);
    EXPECT_EQ((std::vector<KeyMessage>{{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}}), window.keys);

    window.keys.clear();
    SendToolkitKey(window, Qt::Key_Escape, 0);
    EXPECT_EQ((std::vector<KeyMessage>{{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 0x1B}, {WM_KEYUP, VK_ESCAPE}}), window.keys);

    // The low bit holds the toggle. It is compared with its value before the press, as Caps Lock
    // may be on or off when the test starts.
    const short caps = GetKeyState(VK_CAPITAL);
    SendToolkitKey(window, Qt::Key_CapsLock, 0);
    EXPECT_NE(caps & 1, GetKeyState(VK_CAPITAL) & 1) << "each press toggles";
}

// A multi-line edit that takes every key from its dialog, as the program's note edits do.
class CNoteEdit : public CEdit {
public:
    std::vector<UINT> characters;

protected:
    // Added to the base answer with OR, so that the other codes of the edit stay in force.
    UINT OnGetDlgCode() { return CEdit::OnGetDlgCode() | DLGC_WANTALLKEYS; }
    void OnChar(UINT character, UINT repeat, UINT flags)
    {
        characters.push_back(character);
        CEdit::OnChar(character, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

// Without these entries WM_GETDLGCODE and WM_CHAR would go straight to CEdit, and neither handler
// above would run.
BEGIN_MESSAGE_MAP(CNoteEdit, CEdit)
ON_WM_GETDLGCODE()
ON_WM_CHAR()
END_MESSAGE_MAP()

class CInputDialog : public CDialog {
public:
    CInputDialog() : CDialog(710) {}
    CNoteEdit notes;
    CEdit name;
    std::vector<int> ends;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 1001, name);
        DDX_Control(dx, 1002, notes);
    }
    // Neither override calls the base class, so the dialog stays open and the test can go on
    // sending keys after an end is recorded.
    void OnOK() override { ends.push_back(IDOK); }
    void OnCancel() override { ends.push_back(IDCANCEL); }
};

TEST(Keyboard, DialogsLeaveControlsTheKeysTheyAskFor)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    mlt::test::RegisterTestDialogClass();
    CInputDialog dialog;
    ASSERT_TRUE(dialog.Create(710));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(mlt::test::ActivateWindow(dialog));

    dialog.notes.SetFocus();
    SendToolkitKey(dialog.notes, Qt::Key_Escape, 0, u"\x1b");
    SendToolkitKey(dialog.notes, Qt::Key_Return, 0, u"\r");
    EXPECT_EQ((std::vector<UINT>{0x1B, '\r'}), dialog.notes.characters) << "Escape and Enter reach the edit";
    EXPECT_TRUE(dialog.ends.empty()) << "the dialog neither cancels nor ends";
    CString text;
    dialog.notes.GetWindowText(text);
    // Enter arrives as the single character '\r' but is stored as two, and the Escape before it
    // leaves nothing in the text.
    EXPECT_EQ(CString(u"\r\n"), text) << "Enter breaks the line";

    dialog.name.SetFocus();
    SendToolkitKey(dialog.name, Qt::Key_Return, 0, u"\r");
    SendToolkitKey(dialog.name, Qt::Key_Escape, 0, u"\x1b");
    EXPECT_EQ((std::vector<int>{IDOK, IDCANCEL}), dialog.ends) << "a single-line edit leaves them to the dialog";
    dialog.name.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());

    SendToolkitKey(dialog.name, Qt::Key_Tab, 0, u"\t");
    EXPECT_EQ(CWnd::GetFocus(), &dialog.notes) << "Tab moves on";
}

TEST(Keyboard, AClickOnALabelLeavesTheFocusWhereItWas)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 30), &parent, 5));
    CStatic label;
    // With SS_NOTIFY the static control takes mouse hits itself instead of letting them through to
    // the parent, so the click really lands on the label.
    ASSERT_TRUE(label.Create(u"名称", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 40, 110, 60), &parent));
    ASSERT_TRUE(mlt::test::ActivateWindow(parent));
    edit.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &edit);
    mlt::test::SendMouse(label, mlt::test::Mouse::LeftDown, {5, 5});
    mlt::test::SendMouse(label, mlt::test::Mouse::LeftUp, {5, 5});
    EXPECT_EQ(CWnd::GetFocus(), &edit);
}

} // namespace
