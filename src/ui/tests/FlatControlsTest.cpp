/*
 * Types into the filtering edits and the flat combo boxes and checks the text kept, where the
 * focus goes, what the parent is told and which colours are drawn. Controls are created as
 * children of one active popup, whose counter records the Enter notices from the combo boxes.
 * Input goes through the message helpers, so the controls' own handlers do the filtering, and
 * colours are read back from captured windows. Each control takes the focus on creation, which the
 * key tests rely on.
 */
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "UiTestSupport.h"
#include "VirtualKeys.h"

#include "Clipboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mlt::test::SendComposedText;
using mlt::test::SendKey;
using mlt::test::TypeText;
using mlt::test::WindowText;

// A parent that counts message 1130 and lets its children have the focus.
class CFieldParent : public CWnd {
public:
    int enterMessages = 0;

protected:
    LRESULT OnComboEnter(WPARAM, LPARAM)
    {
        ++enterMessages;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFieldParent, CWnd)
ON_MESSAGE(WM_COMBO_ENTER, &CFieldParent::OnComboEnter)
END_MESSAGE_MAP()

// Combo boxes that record the key presses reaching their own message map.
#define MLT_KEY_RECORDING_COMBO(Name, Base)                                                                            \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        std::vector<UINT> keys;                                                                                        \
                                                                                                                       \
    protected:                                                                                                         \
        void OnKeyDown(UINT key, UINT repeat, UINT flags)                                                              \
        {                                                                                                              \
            keys.push_back(key);                                                                                       \
            Base::OnKeyDown(key, repeat, flags);                                                                       \
        }                                                                                                              \
        DECLARE_MESSAGE_MAP()                                                                                          \
    };                                                                                                                 \
    BEGIN_MESSAGE_MAP(Name, Base)                                                                                      \
    ON_WM_KEYDOWN()                                                                                                    \
    END_MESSAGE_MAP()

MLT_KEY_RECORDING_COMBO(CRecordingFlatCombo, CFlatStyleComboBox)
MLT_KEY_RECORDING_COMBO(CRecordingSearchCombo, CSearchComboBox)

class FlatControls : public ::testing::Test {
protected:
    // The parent has to be the active window before its children can take the keyboard focus that
    // the tests check.
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(20, 20, 340, 200), nullptr, 0));
        ASSERT_TRUE(mlt::test::ActivateWindow(m_parent));
    }

    template <typename Edit>
    void CreateEdit(Edit& edit, int top, UINT id)
    {
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, top, 200, top + 22), &m_parent, id));
        edit.SetFocus();
    }

    template <typename Combo>
    void CreateCombo(Combo& combo, DWORD kind, int top, UINT id)
    {
        // For a combo box with a drop-down, the height given here includes the opened list, hence
        // 100 where an edit gets 22.
        ASSERT_TRUE(
            combo.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | kind, CRect(10, top, 200, top + 100), &m_parent, id));
        combo.SetFocus();
    }

    // The controls are locals of the test bodies, so they are destroyed before this parent window.
    CFieldParent m_parent;
};

TEST_F(FlatControls, EditsFilterWhatIsTyped)
{
    {
        CCharFilterEdit digits;
        CreateEdit(digits, 10, 1397);
        // Of 1a2- only 12 stays, and the composed text then adds its 4 but not the Chinese
        // numeral, giving 124.
        TypeText(digits, u"1a2-");
        SendComposedText(digits, u"三4");
        EXPECT_EQ(CString(u"124"), WindowText(digits)) << "digits only, composed text included";
        SendKey(digits, VK_RETURN);
        EXPECT_EQ(digits.GetSafeHwnd(), CWnd::GetFocus()->GetSafeHwnd()) << "Enter is dropped, not even a focus change";
    }
    {
        CCharFilterEdit letters;
        CreateEdit(letters, 25, 1396);
        letters.SetLetterMode(TRUE);
        TypeText(letters, u"a1Bz-");
        EXPECT_EQ(CString(u"ABZ"), WindowText(letters)) << "letters only, as capitals";
    }
    {
        CSignedNumberEdit number;
        CreateEdit(number, 40, 7);
        TypeText(number, u"12-3-x");
        // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+A arrive as these character codes. They are sent
        // directly, so the filter sees them as WM_CHAR.
        for (const UINT control : {3U, 22U, 24U, 1U})
            number.SendMessage(WM_CHAR, control, 0);
        EXPECT_EQ(CString(u"12-3-"), WindowText(number)) << "the minus sign anywhere; control codes dropped";
        // Backspace is a control code too, so a filter that dropped them all would break deleting.
        SendKey(number, VK_BACK);
        EXPECT_EQ(CString(u"12-3"), WindowText(number));
    }
}

TEST_F(FlatControls, EnterAndEscapeInAFlatEditHandTheFocusToTheParent)
{
    // Each key gets a new edit, since the previous one has given its focus away.
    for (const UINT key : {VK_RETURN, VK_ESCAPE}) {
        CFlatStyleEdit edit;
        CreateEdit(edit, 10, 8);
        SendComposedText(edit, u"图片");
        ASSERT_EQ(edit.GetSafeHwnd(), CWnd::GetFocus()->GetSafeHwnd());
        SendKey(edit, key);
        EXPECT_EQ(m_parent.GetSafeHwnd(), CWnd::GetFocus()->GetSafeHwnd()) << key;
        EXPECT_EQ(CString(u"图片"), WindowText(edit)) << "nothing inserted";
        // A delta of 120 is one wheel notch, and a result of TRUE means the edit has handled it.
        EXPECT_EQ(TRUE, edit.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0)) << "the wheel is swallowed";
    }
}

TEST_F(FlatControls, FramesFollowTheEnabledState)
{
    CFlatStyleEdit edit;
    CreateEdit(edit, 10, 8);
    edit.SetWindowText(u"Mirelto 图片");
    CFlatStyleComboBox combo;
    CreateCombo(combo, CBS_DROPDOWNLIST, 50, 9);
    combo.AddString(u"生活随拍");
    combo.SetCurSel(0);
    mlt::test::SaveScreenshot(m_parent, "flat_edit_and_combo");

    // Samples the middle pixel of the left, top, right and bottom edges, in that order. Four equal
    // colours therefore show a frame on all sides.
    const auto frameOf = [](CWnd& control) {
        const CWindowImage image = CaptureWindow(control);
        return std::vector<COLORREF>{image.GetPixel(0, image.Height() / 2), image.GetPixel(image.Width() / 2, 0),
            image.GetPixel(image.Width() - 1, image.Height() / 2),
            image.GetPixel(image.Width() / 2, image.Height() - 1)};
    };
    EXPECT_EQ(std::vector<COLORREF>(4, CFlatStyleEdit::kBorderColor), frameOf(edit));
    EXPECT_EQ(std::vector<COLORREF>(4, CFlatStyleComboBox::kEnabledFrameColor), frameOf(combo));

    // The new colour shows only after a repaint, so each change is followed by Invalidate before
    // the capture.
    edit.SetBorderColor(RGB(200, 0, 0));
    edit.Invalidate();
    EXPECT_EQ(std::vector<COLORREF>(4, RGB(200, 0, 0)), frameOf(edit));
    edit.SendMessage(WM_SYSCOLORCHANGE);
    edit.Invalidate();
    EXPECT_EQ(std::vector<COLORREF>(4, CFlatStyleEdit::kBorderColor), frameOf(edit)) << "system colours reset it";

    // The disabled colours come from different places: the edit uses a system colour, the combo
    // box a constant of its own.
    edit.EnableWindow(FALSE);
    combo.EnableWindow(FALSE);
    EXPECT_EQ(std::vector<COLORREF>(4, GetSysColor(COLOR_3DHILIGHT)), frameOf(edit));
    EXPECT_EQ(std::vector<COLORREF>(4, CFlatStyleComboBox::kFrameColor), frameOf(combo));
    mlt::test::SaveScreenshot(m_parent, "flat_edit_and_combo_disabled");
}

TEST_F(FlatControls, EnterInACombosEditIsToldToTheParent)
{
    CRecordingFlatCombo flat;
    CreateCombo(flat, CBS_DROPDOWN, 10, 9);
    TypeText(flat, u"a");
    // Typing a character turns completion on and Backspace turns it off; otherwise the text just
    // deleted could be filled in again.
    EXPECT_TRUE(flat.m_completing);
    SendKey(flat, VK_BACK);
    EXPECT_FALSE(flat.m_completing) << "Backspace completes nothing";
    SendKey(flat, VK_RETURN);
    EXPECT_EQ(1, m_parent.enterMessages);
    EXPECT_EQ(VK_RETURN, flat.keys.empty() ? 0 : flat.keys.back()) << "the combo box still sees the key";

    // Both combo boxes share the parent, so its count goes on from 1 to 2. They differ in the key
    // itself: the flat one passes Enter on to its own key handler, the search one does not.
    CRecordingSearchCombo search;
    CreateCombo(search, CBS_DROPDOWN, 50, 729);
    SendKey(search, VK_RETURN);
    EXPECT_EQ(2, m_parent.enterMessages);
    EXPECT_TRUE(search.keys.empty()) << "the address box takes the key";
}

TEST_F(FlatControls, AFileNameComboDropsAJustTypedForbiddenCharacter)
{
    CFileNameComboBox name;
    CreateCombo(name, CBS_DROPDOWN, 10, 1600);
    // The colon is dropped as it is typed and the text after it stays, so a:b* becomes ab*.
    TypeText(name, u"a:b*");
    EXPECT_EQ(CString(u"ab*"), WindowText(name)) << "the asterisk is allowed";
    for (const char16_t* refused : {u"'", u"<", u"|", u"?", u"\"", u"/", u"\\", u">"}) {
        TypeText(name, refused);
        EXPECT_EQ(CString(u"ab*"), WindowText(name)) << static_cast<int>(refused[0]);
    }
    // The low and high words are the start and end of the selection. Both at 3 mean a bare caret
    // after ab*, so refusing a character has not moved it, and the paste below lands at the end.
    EXPECT_EQ(MAKELONG(3, 3), static_cast<LONG>(name.GetEditSel()));

    // The clipboard must be emptied before the text is set, and closed again before the paste so
    // that the control can open it.
    ASSERT_TRUE(OpenClipboard(m_parent));
    EmptyClipboard();
    SetClipboardText(u"c:d");
    CloseClipboard();
    // Only typed characters are filtered. Code 22 has to get through as a paste, which adds c:d
    // whole.
    name.SendMessage(WM_CHAR, 22, 0); // Ctrl+V
    EXPECT_EQ(CString(u"ab*c:d"), WindowText(name)) << "pasted text keeps its colon";
}

TEST_F(FlatControls, TheAddressBoxShowsBlackOnWhite)
{
    m_parent.SetWindowPos(nullptr, 0, 0, 320, 60, SWP_NOMOVE | SWP_NOZORDER);
    CSearchComboBox search;
    CreateCombo(search, CBS_DROPDOWN, 10, 729);
    search.SetWindowText(u"/home/图片");
    const CWindowImage image = CaptureWindow(search);
    // The box is 190 wide, so this samples x = 95. The check holds only while the text ends before
    // that point, leaving plain background there.
    EXPECT_EQ(RGB(255, 255, 255), image.GetPixel(image.Width() / 2, image.Height() / 2));
    mlt::test::SaveScreenshot(m_parent, "search_combo");
}

} // namespace
