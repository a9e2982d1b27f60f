/*
 * Drives edit controls and editable combo boxes with keys, composed text, mouse, context menu and
 * messages, then checks their text, selection, clipboard, notifications and captured pixels. Small
 * subclasses with their own message maps or window procedures filter typing, record commands or
 * draw a frame, as a program's own controls would. Tests on the shared fixture create their
 * controls in one parent, whose notifications vector collects the codes the children send; a test
 * clears it before a step whose codes it compares as a whole. Clipboard and primary selection
 * belong to the whole process, so a test puts its own text there before it relies on them.
 */
#include "Edit.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "GuiTestSupport.h"
#include "TestWindows.h"
#include "WindowCapture.h"
#include "Wnd.h"
#include "impl/PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::RequestContextMenu;
using mlt::test::SendComposedText;
using mlt::test::SendMouseToHostedWidget;
using mlt::test::SendToolkitKey;
using mlt::test::TypeText;
using mlt::test::WhileMenuTracking;
using mlt::test::WindowText;

// An edit that takes only digits and Backspace, as the program's number fields do.
class CDigitEdit : public CEdit {
protected:
    void OnChar(UINT character, UINT repeat, UINT flags)
    {
        // Backspace reaches the edit as character 8, so a filter of digits alone would leave the
        // user unable to delete. A refused character is dropped simply by not passing it to the
        // base class.
        if ((character >= '0' && character <= '9') || character == 8)
            CEdit::OnChar(character, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

// OnChar overrides nothing; this map is what leads WM_CHAR to it. Without the entry every
// character would go straight to CEdit.
BEGIN_MESSAGE_MAP(CDigitEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

// The same filter on an editable combo box.
class CDigitCombo : public CComboBox {
protected:
    void OnChar(UINT character, UINT repeat, UINT flags)
    {
        // Digits alone pass here, Backspace included among the refused; the tests empty this combo
        // box with SetWindowText, not by keys.
        if (character >= '0' && character <= '9')
            CComboBox::OnChar(character, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDigitCombo, CComboBox)
ON_WM_CHAR()
END_MESSAGE_MAP()

// An edit that keeps the editing commands it is sent and carries them out.
class CCommandRecordingEdit : public CEdit {
public:
    // In order of arrival. EM_SETSEL is among the kept messages, so a test that prepares a
    // selection clears this afterwards.
    std::vector<UINT> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Kept before the base class acts, so the order holds even if handling one message sends
        // another. All other messages pass unrecorded.
        if (message == EM_UNDO || message == WM_CUT || message == WM_COPY || message == WM_PASTE || message == WM_CLEAR
            || message == EM_SETSEL)
            commands.push_back(message);
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

// Presses a key in an open menu without modifiers, along with the character it types, which is how
// an item is picked by its mnemonic.
void MenuKey(HWND popup, int key, const std::u16string& text)
{
    SendToolkitKey(popup, key, 0, text);
}

// An edit whose owner draws a flat frame in its edge after each paint, as the program's flat edits do.
class CFramedEdit : public CEdit {
public:
    static constexpr COLORREF kFrame = RGB(177, 201, 232);

protected:
    void OnPaint()
    {
        // The edit paints itself first; the frame drawn before that could be painted over.
        Default();
        CRect window;
        GetWindowRect(&window);
        // A window DC counts from the window's own top left corner, borders included, so the
        // screen rectangle is moved to the origin.
        window.OffsetRect(-window.left, -window.top);
        CWindowDC dc(this);
        dc.FillSolidRect(0, 0, window.Width(), 1, kFrame);
        // The last row and column are one less than the size: in a window 190 by 22 the bottom
        // line is y = 21 and the right one x = 189.
        dc.FillSolidRect(0, window.Height() - 1, window.Width(), 1, kFrame);
        dc.FillSolidRect(0, 0, 1, window.Height(), kFrame);
        dc.FillSolidRect(window.Width() - 1, 0, 1, window.Height(), kFrame);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFramedEdit, CEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

using EditFixture = mlt::test::NotifiedWindowTest;

// Composition has two stages: the second string is still being composed and the first is
// committed. Only committed text may reach the edit, one character at a time.
TEST_F(EditFixture, ComposedTextArrivesAsCharactersAndChangesTheText)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 32), &parent, 7));
    edit.SetFocus();
    ASSERT_FALSE(parent.notifications.empty());
    EXPECT_EQ(WORD{EN_SETFOCUS}, parent.notifications.back());
    // Drops the codes from creation and focus, so that the whole vector can be compared below.
    parent.notifications.clear();
    SendComposedText(edit, u"", u"tu");
    EXPECT_TRUE(WindowText(edit).IsEmpty()) << "text being composed is not the edit's yet";
    SendComposedText(edit, u"图片");
    EXPECT_EQ(CString(u"图片"), WindowText(edit));
    // One commit of two characters gives two pairs, so each character was handled as a separate
    // change, not the text as one.
    EXPECT_EQ((std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}), parent.notifications);
    EXPECT_EQ(2, edit.GetWindowTextLength());
}

TEST_F(EditFixture, ASubclassFiltersTypingThroughWmChar)
{
    CDigitEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 7));
    edit.SetFocus();
    TypeText(edit, u"1a2");
    EXPECT_EQ(CString(u"12"), WindowText(edit));
    // This is a numeral too, but it lies outside '0' to '9', so the filter refuses it.
    SendComposedText(edit, u"三");
    EXPECT_EQ(CString(u"12"), WindowText(edit)) << "composed text is typing too";
    // Character 8 passes the filter and takes the last digit: "12" becomes "1".
    SendToolkitKey(edit, Qt::Key_Backspace, 0, u"\b");
    EXPECT_EQ(CString(u"1"), WindowText(edit));

    // Digits on purpose: the filter would let them through if they were pasted as typing, so
    // unchanged text shows that no paste began.
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));
    SendToolkitKey(edit, Qt::Key_V, Qt::ControlModifier, u"\u0016");
    EXPECT_EQ(CString(u"1"), WindowText(edit)) << "Ctrl+V is the character 22, which the subclass drops";
}

// The context menu's items are the desktop edit's, each a message the edit's owner hears.
TEST_F(EditFixture, TheContextMenusCommandsAreTheEditsMessages)
{
    // One menu item: its label for failure messages, the key and character that pick it, the
    // message expected, and the edit's text and the clipboard afterwards.
    struct Command {
        const char* name;
        int key;
        std::u16string mnemonic;
        UINT message;
        const char16_t* text;
        QString clipboard;
    };
    // Every row starts from "abcdefg" with "bc" selected and "XY" on the clipboard. Cut leaves
    // "adefg" and puts "bc" on the clipboard, paste gives "aXYdefg", and undo takes back the typed
    // "g".
    const Command commands[] = {
        {"撤消(&U)", Qt::Key_U, u"u", EM_UNDO, u"abcdef", QStringLiteral("XY")},
        {"剪切(&T)", Qt::Key_T, u"t", WM_CUT, u"adefg", QStringLiteral("bc")},
        {"复制(&C)", Qt::Key_C, u"c", WM_COPY, u"abcdefg", QStringLiteral("bc")},
        {"粘贴(&P)", Qt::Key_P, u"p", WM_PASTE, u"aXYdefg", QStringLiteral("XY")},
        {"删除(&D)", Qt::Key_D, u"d", WM_CLEAR, u"adefg", QStringLiteral("XY")},
        {"全选(&A)", Qt::Key_A, u"a", EM_SETSEL, u"abcdefg", QStringLiteral("XY")},
    };
    for (const Command& command : commands) {
        // A new edit for each command, so that no undo step, selection or recorded message carries
        // over from the one before.
        CCommandRecordingEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 7));
        edit.SetFocus();
        edit.SetWindowText(u"abcdef");
        // Puts the caret at the end, so the typed "g" is appended.
        edit.SetSel(6, 6);
        TypeText(edit, u"g"); // something to undo
        edit.SetSel(1, 3);
        QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
        // The SetSel calls above are preparation; only what the menu sends may remain.
        edit.commands.clear();
        // Set up before the menu is requested, since the callback has to be waiting when the popup
        // appears.
        WhileMenuTracking({[&](HWND popup) {
            if (command.message == EM_UNDO)
                mlt::test::SaveScreenshot(std::vector<HWND>{parent, popup}, "edit_context_menu");
            MenuKey(popup, command.key, command.mnemonic);
        }});
        RequestContextMenu(edit, {20, 5});
        EXPECT_EQ(std::vector<UINT>{command.message}, edit.commands) << command.name;
        EXPECT_EQ(CString(command.text), WindowText(edit)) << command.name;
        EXPECT_EQ(command.clipboard, QGuiApplication::clipboard()->text()) << command.name;
        // Selecting all changes neither text nor clipboard, so its effect shows only in the
        // selection, 0 to 7 for seven characters.
        if (command.message == EM_SETSEL) {
            int start = -1;
            int end = -1;
            edit.GetSel(start, end);
            EXPECT_EQ(std::pair(0, 7), std::pair(start, end)) << command.name;
        }
    }

    // The second half: items that would change the text must do nothing in a read-only edit,
    // though "a" is selected and could otherwise be cut.
    CCommandRecordingEdit readOnly;
    ASSERT_TRUE(readOnly.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(10, 40, 200, 62), &parent, 8));
    readOnly.SetWindowText(u"abc");
    readOnly.SetSel(0, 1);
    readOnly.commands.clear();
    for (const auto& [key, mnemonic] :
        {std::pair{Qt::Key_T, u"t"}, std::pair{Qt::Key_P, u"p"}, std::pair{Qt::Key_D, u"d"}}) {
        WhileMenuTracking({[key = key, mnemonic = mnemonic](HWND popup) {
            MenuKey(popup, key, mnemonic);
            // Picking a greyed item leaves the menu open. Escape then closes it, so that tracking
            // ends and the next round can open its own menu.
            if (mlt::test::OpenMenuPopup())
                MenuKey(popup, Qt::Key_Escape, u"\x1b");
        }});
        RequestContextMenu(readOnly, {20, 5});
    }
    EXPECT_TRUE(readOnly.commands.empty()) << "cut, paste and delete are greyed in a read-only edit";
    EXPECT_EQ(CString(u"abc"), WindowText(readOnly));
    EXPECT_EQ(nullptr, mlt::test::OpenMenuPopup());
}

// A number field: digits only, three at most. However whole text reaches it, its owner filters it as typing.
TEST_F(EditFixture, TextThatArrivesWholeIsFilteredAndLimitedAsTyping)
{
    // Filter and limit must work together, character by character. Cutting to three first would
    // keep "ab/", which holds no digit; filtering first keeps 1, 2 and 3, and the 4 then meets the
    // limit.
    const std::u16string offered = u"ab/c:xyz12345";
    // The provider is asked for the text when a middle click needs it, and it refers to the local
    // string above. The last line of the test puts the previous provider back.
    const mlt::gui::impl::PrimarySelection previous
        = mlt::gui::impl::ReplacePrimarySelection([&] { return std::optional(QString::fromStdU16String(offered)); });
    // Takes a plain CWnd so that the same way can be tried on an edit and on a combo box.
    struct Way {
        const char* name;
        std::function<void(CWnd& control)> bring;
    };
    const Way ways[] = {
        {"the context menu's paste",
            [](CWnd& control) {
                WhileMenuTracking({[](HWND popup) { MenuKey(popup, Qt::Key_P, u"p"); }});
                RequestContextMenu(control, {20, 5});
            }},
        {"WM_PASTE", [](CWnd& control) { control.SendMessage(WM_PASTE); }},
        {"the middle button over it",
            [](CWnd& control) {
                // A middle click pastes the primary selection, not the clipboard, which is why
                // both were given the same text.
                SendMouseToHostedWidget(control, Mouse::MiddleDown, {20, 5});
                SendMouseToHostedWidget(control, Mouse::MiddleUp, {20, 5});
            }},
        {"an input method replacing the last character",
            [&](CWnd& control) {
                // Leaves a "7" with the caret behind it for the input method to replace.
                control.SetWindowText(u"7");
                control.SendMessage(EM_SETSEL, 1, 1);
                // Commits the offered text with nothing left composing, and replaces one character
                // starting one before the caret. The "7" has to go, so the result is "123" and not
                // "712".
                SendComposedText(control, offered, u"", -1, 1);
            }},
    };
    for (const Way& way : ways) {
        // Set anew for each way, so no round depends on what an earlier one left there.
        QGuiApplication::clipboard()->setText(QString::fromStdU16String(offered));
        CDigitEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 7));
        edit.LimitText(3);
        edit.SetFocus();
        parent.notifications.clear();
        way.bring(edit);
        EXPECT_EQ(CString(u"123"), WindowText(edit)) << way.name;
        ASSERT_FALSE(parent.notifications.empty()) << way.name;
        // Three digits fit and the fourth is refused, so the notice of the limit comes last, after
        // those of the changes.
        EXPECT_EQ(WORD{EN_MAXTEXT}, parent.notifications.back()) << way.name;
    }

    CDigitCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 40, 200, 200), &parent, 9));
    combo.LimitText(3);
    combo.SetFocus();
    // The context menu and the middle button only; the other two ways send edit messages straight
    // to the control.
    for (const Way& way : {ways[0], ways[2]}) {
        // One combo box serves both ways, so it has to be empty again or the limit would already
        // be reached.
        combo.SetWindowText(u"");
        way.bring(combo);
        EXPECT_EQ(CString(u"123"), WindowText(combo)) << "combo box: " << way.name;
    }
    mlt::gui::impl::ReplacePrimarySelection(previous);
}

TEST_F(EditFixture, TheLimitSelectionAndClipboardWorkAsOnTheDesktop)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 7));
    edit.SetFocus();
    edit.SetWindowText(u"abcdef");
    EXPECT_EQ(WORD{EN_CHANGE}, parent.notifications.back()) << "a single-line edit tells of a text set from outside";
    // The end is exclusive: 1 to 4 covers "bcd".
    edit.SetSel(1, 4);
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(1, start);
    EXPECT_EQ(4, end);
    edit.Copy();
    EXPECT_EQ(QStringLiteral("bcd"), QGuiApplication::clipboard()->text());
    // Replaces "bcd" and leaves the caret behind "XY", where the typing below goes on.
    edit.ReplaceSel(u"XY");
    EXPECT_EQ(CString(u"aXYef"), WindowText(edit));

    edit.LimitText(6);
    // "aXYef" has five characters and the limit is six: the 1 fits at the caret and the 2 is
    // refused with EN_MAXTEXT.
    TypeText(edit, u"12");
    EXPECT_EQ(CString(u"aXY1ef"), WindowText(edit));
    EXPECT_EQ(WORD{EN_MAXTEXT}, parent.notifications.back());
    QGuiApplication::clipboard()->setText(QStringLiteral("long text\nsecond line"));
    // From 0 to -1 selects everything, so the paste replaces all the text and has the full six
    // characters of room.
    edit.SetSel(0, -1);
    edit.Paste();
    EXPECT_EQ(CString(u"long t"), WindowText(edit)) << "a paste keeps to the limit and the first line";

    edit.SetReadOnly();
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    TypeText(edit, u"z");
    EXPECT_EQ(CString(u"long t"), WindowText(edit));

    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 100, 50, 150), &parent, 8));
    // Moving the focus to a sibling window is what makes the edit report its loss.
    other.SetFocus();
    EXPECT_EQ(WORD{EN_KILLFOCUS}, parent.notifications.back());
}

// A window whose edit holds numbers up to 1000: the change notice writes the limit back into the edit.
class CLimitingWindow : public mlt::test::CNotifiedWindow {
public:
    static constexpr int kEditId = 7;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // A control's notice carries its id in the low word and the code in the high word.
        if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
            CWnd* edit = GetDlgItem(kEditId);
            int value = 0;
            // Builds the number digit by digit, 2, 25, 250, 2500; an empty edit gives 0. It relies
            // on the edit holding digits only.
            for (const char16_t digit : WindowText(*edit).View())
                value = value * 10 + (digit - u'0');
            // Writing the limit raises EN_CHANGE again inside this call. The second time the value
            // is exactly 1000, which is not above the limit, so the nesting ends there.
            if (value > 1000)
                edit->SetWindowText(u"1000");
        }
        return CNotifiedWindow::OnCommand(wParam, lParam);
    }
};

TEST(Edits, TextWrittenBackFromTheChangeNoticeIsWhatTheEditHoldsAndShows)
{
    CLimitingWindow window;
    ASSERT_TRUE(window.CreateWindow());
    ASSERT_TRUE(mlt::test::ActivateWindow(window));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &window, CLimitingWindow::kEditId));
    edit.SetFocus();
    // The steps share one edit and run in this order: the second needs the "1000" left by the
    // first, so that one more digit goes over the limit again.
    const struct {
        const char* how;
        std::function<void()> change;
    } changes[] = {
        {"typed", [&] { TypeText(edit, u"2500"); }},
        {"typed after the limit", [&] { TypeText(edit, u"7"); }},
        {"set from outside", [&] { edit.SetWindowText(u"2500"); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.how);
        change.change();
        EXPECT_EQ(CString(u"1000"), WindowText(edit));
        // Compares what the toolkit's widget displays as well as the window's text. The write-back
        // happens while the edit is still busy with a change, when the two could drift apart.
        EXPECT_EQ(u"1000", mlt::test::ShownLineEditText(edit));
    }
}

TEST_F(EditFixture, AMultiLineEditCountsLineBreaksAsTwoCharacters)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, CRect(10, 10, 200, 90), &parent, 7));
    // Drops what creation and earlier steps reported, so that only SetWindowText could add a code.
    parent.notifications.clear();
    edit.SetWindowText(u"one\r\ntwo\r\nthree");
    EXPECT_TRUE(parent.notifications.empty()) << "a multi-line edit tells nothing of a text set from outside";
    EXPECT_EQ(CString(u"one\r\ntwo\r\nthree"), WindowText(edit));
    EXPECT_EQ(3, edit.GetLineCount());
    // "one" and its line break take positions 0 to 4, so "two" runs from 5 to 8.
    edit.SetSel(5, 8);
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(5, start);
    EXPECT_EQ(8, end);
    edit.ReplaceSel(u"TWO");
    EXPECT_EQ(CString(u"one\r\nTWO\r\nthree"), WindowText(edit));
    // 3 + 2 + 3 + 2 + 5: each of the two line breaks counts as two characters.
    EXPECT_EQ(15, edit.GetWindowTextLength());
}

TEST_F(EditFixture, PasswordsHideTheirTextAndTheOwnerFramesTheEdit)
{
    CEdit password;
    ASSERT_TRUE(password.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, CRect(10, 50, 200, 72), &parent, 8));
    EXPECT_EQ(WCHAR{0x25CF}, password.GetPasswordChar());
    password.SetFocus();
    TypeText(password, u"secret");
    // The mask is for display only; the window's text stays what was typed.
    EXPECT_EQ(CString(u"secret"), WindowText(password));

    CFramedEdit named;
    ASSERT_TRUE(named.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 32), &parent, 7));
    named.SetWindowText(u"Mirelto 图片管理");
    named.SetFocus();
    // "Mirelto " is eight characters long, so 8 to 12 selects the four Chinese ones.
    named.SetSel(8, 12);
    const CWindowImage picture = CaptureWindow(named);
    // One point on the left line and, below, one on the bottom line of a window 22 high. Both lie
    // in the one-pixel border, so they show the frame drawn after the edit's own painting.
    EXPECT_EQ(CFramedEdit::kFrame, picture.GetPixel(0, 10));
    EXPECT_EQ(CFramedEdit::kFrame, picture.GetPixel(100, 21));
}

// The rows of an edit's inside (its one-pixel border left out) that hold ink of its text.
int RowsOfText(CEdit& edit)
{
    const CWindowImage picture = CaptureWindow(edit);
    int rows = 0;
    for (int y = 1; y + 1 < picture.Height(); ++y) {
        bool ink = false;
        // A pixel whose green level is under 160 counts as ink; the first one settles the row.
        for (int x = 1; x + 1 < picture.Width() && !ink; ++x)
            ink = GetGValue(picture.GetPixel(x, y)) < 160;
        rows += ink ? 1 : 0;
    }
    return rows;
}

TEST_F(EditFixture, AnEditAsHighAsItsFontsCellShowsAccentsAndDescendersWhole)
{
    // 12 dialog units of 宋体 9: the one-line edits of the program's forms.
    CEdit low;
    // 18 high, so 16 rows are left inside the border; the edit below is 40 high and has room to
    // spare.
    ASSERT_TRUE(low.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 28), &parent, 7));
    CEdit high;
    ASSERT_TRUE(high.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 40, 200, 80), &parent, 8));
    // The accent on the first letter needs the top rows and the tails of g, j, p, q and y the
    // bottom ones, so a cut at either end would lower the count.
    for (CEdit* edit : {&low, &high})
        edit->SetWindowText(u"Ágjpqy 照片");
    EXPECT_EQ(RowsOfText(high), RowsOfText(low)) << "every row the text needs shows in the low edit too";
}

// A parent that colours its controls' text as the program's dialogs do, for edits and statics alike.
class CDialogColoursParent : public CWnd {
public:
    static constexpr COLORREF kText = RGB(0, 0, 0);

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT)
    {
        // Asks for black text for every control, disabled or not, so that grey in a disabled one
        // can come only from the control itself.
        dc->SetTextColor(kText);
        dc->SetBkColor(RGB(255, 255, 255));
        return m_background;
    }
    DECLARE_MESSAGE_MAP()

private:
    // A member, because the handler returns its handle and the control paints with it after the
    // handler has returned.
    CBrush m_background{RGB(255, 255, 255)};
};

BEGIN_MESSAGE_MAP(CDialogColoursParent, CWnd)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// The darkest grey level among the window's pixels: the colour its text is drawn in at full cover.
int DarkestLevel(HWND window)
{
    const CWindowImage picture = CaptureWindow(window);
    // Starts at white, so a window with no text at all on white gives 255.
    int darkest = 255;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const COLORREF pixel = picture.GetPixel(x, y);
            // The plain mean of the three channels: pure red, for example, counts as 85.
            darkest = std::min(darkest, (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3);
        }
    }
    return darkest;
}

TEST(Edits, DisabledEditsAndComboBoxesGreyTheirTextWhateverTheParentsColour)
{
    CDialogColoursParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 150), nullptr, 0));
    CEdit enabled;
    CEdit disabledLater;
    CEdit madeDisabled;
    CComboBox combo;
    ASSERT_TRUE(enabled.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 32), &parent, 1));
    ASSERT_TRUE(disabledLater.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 250, 62), &parent, 2));
    // Disabled from its creation, unlike the one above, which is disabled after it has its text;
    // both paths must end in grey.
    ASSERT_TRUE(madeDisabled.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(10, 70, 250, 92), &parent, 3));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 100, 250, 200), &parent, 4));
    for (CWnd* control : std::initializer_list<CWnd*>{&enabled, &disabledLater, &madeDisabled, &combo})
        control->SetWindowText(u"图片管理 Mirelto");
    disabledLater.EnableWindow(FALSE);
    combo.EnableWindow(FALSE);
    mlt::test::SaveScreenshot(parent, "disabled_text_controls");

    // One channel stands for the colour's level, as in a neutral grey all three are equal.
    const int grey = GetRValue(GetSysColor(COLOR_GRAYTEXT));
    EXPECT_LT(DarkestLevel(enabled), 40) << "an enabled edit draws in the parent's colour";
    for (const auto& [name, control] : {std::pair{"disabled edit", static_cast<CWnd*>(&disabledLater)},
             std::pair{"edit made disabled", static_cast<CWnd*>(&madeDisabled)},
             std::pair{"disabled combo box", static_cast<CWnd*>(&combo)}}) {
        const int darkest = DarkestLevel(*control);
        // Allows eight levels of difference in drawing: with a grey of 128, 120 passes and 119
        // fails.
        EXPECT_GE(darkest, grey - 8) << name << ": nothing darker than the grey text";
        // Guards against passing with nothing drawn, since an empty white control would give 255.
        EXPECT_LT(darkest, 200) << name << ": the text still shows";
    }
}

TEST(Edits, ADialogsEditsShowTheirSelection)
{
    // The dialog's template is looked up in this module, so the scope has to be in place before
    // Create and last as long as the dialog.
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    mlt::test::RegisterTestDialogClass();
    CDialog dialog(710);
    ASSERT_TRUE(dialog.Create(710));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(mlt::test::ActivateWindow(dialog));
    CEdit name;
    // Attaches the object to the control that the template already made, rather than creating one.
    ASSERT_TRUE(name.SubclassDlgItem(1001, &dialog));
    name.SetWindowText(u"2008年 春节 全家福");
    name.SetFocus();
    // The year, its sign and a space take positions 0 to 5, so 6 to 9 covers the festival's two
    // characters and the space behind them.
    name.SetSel(6, 9);
    dialog.GetDlgItem(1002)->SetWindowText(u"在老家拍的照片\r\n共 36 张");
    CComboBox kinds;
    ASSERT_TRUE(kinds.SubclassDlgItem(1003, &dialog));
    kinds.AddString(u"人物");
    kinds.AddString(u"风景");
    kinds.SetCurSel(0);
    int start = 0;
    int end = 0;
    name.GetSel(start, end);
    EXPECT_EQ(6, start);
    EXPECT_EQ(9, end);
    // The checks above cover the range only; how the selection is drawn is for whoever looks at
    // the picture.
    mlt::test::SaveScreenshot(dialog, "edit_selection");
}

} // namespace
