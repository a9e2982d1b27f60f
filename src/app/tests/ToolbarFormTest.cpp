// The toolbar form inside a stand-in main window that records the commands it is sent: the buttons, the search
// box with its remembered texts and its completion, the layout on a resize, and the persons button's worker.

#include "ToolbarForm.h"

#include "BrowseState.h"
#include "ComboBox.h"
#include "FaceSearchState.h"
#include "GuiTestSupport.h"
#include "PictureCatalog.h"
#include "ProfileFile.h"
#include "SettingsFixture.h"
#include "ThumbnailPanel.h"
#include "UiFont.h"
#include "VirtualKeys.h"
#include "WorkQueues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using mlt::test::Mouse;

// Serves both as the picture shown in the mosaic and as the key in the selection, so the two speak
// of the same picture.
constexpr int kCurrentPictureId = 12;

// The main window's side of the form: what it was sent and what the form asked of it.
class CRecordingMainWindow : public CWnd, public IToolbarFormOwner {
public:
    // A command together with the form's state at the moment it arrived, because the form resets
    // its search flag once the command has been sent.
    struct Command {
        UINT id;
        int searchFromBox;
        CString searchText;
    };

    // The answer is set by the test, so an open edit tool can be played without one existing.
    BOOL IsEditToolActive() override { return editToolActive; }
    // Keeps the number of results at each call, not the list, so a list that is emptied and then
    // filled shows up as 0 and 2.
    void ShowSearchResults() override { shownResults.push_back(g_pendingViewPictureIds.GetCount()); }
    void ToggleFaceActionPopup(CPoint) override {}

    std::vector<UINT> CommandIds() const
    {
        std::vector<UINT> ids;
        for (const Command& command : commands)
            ids.push_back(command.id);
        return ids;
    }

    // Must point to a living form whenever a command can arrive, as the command handler reads the
    // form through it without a check.
    CToolbarForm* form = nullptr;
    BOOL editToolActive = FALSE;
    std::vector<Command> commands;
    // The pending search results' count at each ShowSearchResults.
    std::vector<int> shownResults;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The form is read here, during the sending; after the return the search flag is 0 again.
        commands.push_back({LOWORD(wParam), form->m_searchFromBox, form->GetSearchText()});
        return TRUE;
    }
};

// Puts the form into the recording window and drives it with mouse and keys. The selection and the
// mosaic are global, so they are cleared around the tests to keep one from deciding what the next
// may do.
class ToolbarFormTest : public SettingsFixture {
protected:
    static constexpr int kWidth = 1100;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        CreateUiFont();
        g_selectedItems.clear();
        // The window is visible and activated, since the search box tests depend on the keyboard
        // focus.
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, 120), nullptr, 0));
        ASSERT_TRUE(mlt::test::ActivateWindow(m_main));
    }

    void TearDown() override
    {
        g_thumbnailPanel.ClearMosaic(TRUE);
        g_selectedItems.clear();
        SettingsFixture::TearDown();
    }

    void CreateForm()
    {
        // Set before the form is created, so that a command sent during creation finds it.
        m_main.form = &m_form;
        ASSERT_TRUE(m_form.Create(CToolbarForm::IDD, &m_main));
        m_form.MoveWindow(0, 0, kWidth, 58);
        m_form.ShowWindow(SW_SHOW);
        mlt::test::PumpFor(20);
    }

    HWND Control(int id) const { return m_form.GetDlgItem(id)->GetSafeHwnd(); }
    CComboBox& SearchBox() { return *static_cast<CComboBox*>(m_form.GetDlgItem(1010)); }

    // Press and release are both sent to the button at the same point inside it, and the short
    // pumping then handles what was posted as a result.
    void Click(int id)
    {
        mlt::test::SendMouse(Control(id), Mouse::LeftDown, {5, 5});
        mlt::test::SendMouse(Control(id), Mouse::LeftUp, {5, 5});
        mlt::test::PumpFor(10);
    }

    std::vector<CString> ListedTexts()
    {
        std::vector<CString> texts;
        for (int i = 0; i < SearchBox().GetCount(); ++i) {
            CString text;
            SearchBox().GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    }

    // In the form's client coordinates, so that places can be compared with the width the form was
    // given.
    CRect PlaceOf(int id) const
    {
        CRect rect;
        m_form.GetDlgItem(id)->GetWindowRect(&rect);
        m_form.ScreenToClient(&rect);
        return rect;
    }

    // Declared before the form, so the form is destroyed while its owner still exists.
    CRecordingMainWindow m_main;
    CToolbarForm m_form;
};

TEST_F(ToolbarFormTest, EachButtonSendsItsCommandWhenItMay)
{
    CreateForm();
    // The sticker and the star search work on the current picture: selected and shown (here in the selection
    // mosaic), with no edit tool open.
    const struct {
        int button;
        BOOL editToolActive;
        bool selection;
        bool pictureShown;
        std::vector<UINT> commands;
    } cases[] = {
        {90, FALSE, false, true, {40079}},
        {90, TRUE, false, true, {40079}},
        {108, FALSE, false, true, {108}},
        {1697, FALSE, false, true, {42246}},
        {1697, TRUE, false, true, {}},
        {91, FALSE, true, true, {42268}},
        {91, FALSE, false, true, {}},
        {91, FALSE, true, false, {}},
        {91, TRUE, true, true, {}},
        {1671, FALSE, true, true, {40099}},
        {1671, FALSE, false, true, {}},
        {1671, FALSE, true, false, {}},
        {1671, TRUE, true, true, {}},
        {32784, FALSE, true, true, {}},
    };
    auto current = std::make_shared<CThumbnailCell>();
    current->m_pictureId = kCurrentPictureId;
    for (const auto& c : cases) {
        // Selection and mosaic are rebuilt for each case; a cell left from the case before would
        // make a picture count as shown.
        g_thumbnailPanel.ClearMosaic(TRUE);
        if (c.pictureShown)
            g_thumbnailPanel.SelectCell(current, 0, 0, TRUE);
        // Checks the preparation itself: if the mosaic did not take the cell, a refusal below
        // would prove nothing.
        ASSERT_EQ(c.pictureShown ? 1 : 0, g_thumbnailPanel.IsPictureShown(g_thumbnailPanel.GetCurrentPictureId()));
        m_main.commands.clear();
        m_main.editToolActive = c.editToolActive;
        g_selectedItems.clear();
        if (c.selection)
            g_selectedItems[kCurrentPictureId] = 0;
        // A refused sticker asks for a picture in a message box; a refused star search tells what it does.
        if ((c.button == 91 || c.button == 1671) && c.commands.empty()) {
            // Armed before the click, because the message box is modal and the click would not
            // return until the box is answered.
            mlt::test::CDialogAnswer answer = mlt::test::ClickOnce(IDOK);
            Click(c.button);
            EXPECT_TRUE(mlt::test::PumpUntil([&] { return answer.Dialog() != nullptr; }));
        } else {
            Click(c.button);
            // The other buttons must do their work, or do nothing, without a box.
            EXPECT_EQ(nullptr, mlt::test::ShownDialog());
        }
        EXPECT_EQ(c.commands, m_main.CommandIds()) << "button " << c.button << " edit tool " << c.editToolActive
                                                   << " selection " << c.selection << " shown " << c.pictureShown;
    }
}

TEST_F(ToolbarFormTest, EnterOrTheSearchButtonSearchesAndRemembersTheText)
{
    // The history is a count and then numbered texts from 0. It has to be in the file before the
    // form is created, since the list is checked right after creation.
    WritePrivateProfileString(u"SearchString", u"Number:", u"2", SearchHistoryFile());
    WritePrivateProfileString(u"SearchString", u"Path 0:", u"海边", SearchHistoryFile());
    WritePrivateProfileString(u"SearchString", u"Path 1:", u"生日", SearchHistoryFile());
    CreateForm();
    EXPECT_EQ(std::vector<CString>({u"海边", u"生日"}), ListedTexts());

    SearchBox().SetFocus();
    // The blanks around the text are deliberate: the main window receives them as typed, while the
    // remembered text is trimmed.
    mlt::test::SendComposedText(SearchBox(), u"  日落 ");
    mlt::test::SendKey(SearchBox(), VK_RETURN);
    mlt::test::PumpFor(10);
    ASSERT_EQ(1U, m_main.commands.size());
    EXPECT_EQ(1009U, m_main.commands[0].id);
    EXPECT_EQ(1, m_main.commands[0].searchFromBox) << "the main window knows the search comes from the box";
    EXPECT_EQ(CString(u"  日落 "), m_main.commands[0].searchText);
    // The flag holds just while the command is being sent; left at 1, it would mark a later
    // command as coming from the box.
    EXPECT_EQ(0, m_form.m_searchFromBox);
    EXPECT_TRUE(m_form.IsWindowVisible()) << "Enter does not close the form";

    // Searching again for a remembered text neither adds it a second time nor moves it: it stays
    // first, and the new text follows at the end.
    SearchBox().SetWindowText(u"海边");
    Click(1009);
    EXPECT_EQ(std::vector<UINT>({1009, 1009}), m_main.CommandIds());
    EXPECT_EQ(std::vector<CString>({u"海边", u"生日", u"日落"}), ListedTexts()) << "trimmed, each once, in order";

    // The texts are read back from the file after the form's window has gone, so this checks what
    // was saved and not the list in memory.
    m_form.DestroyWindow();
    CSearchHistory written;
    written.Load(SearchHistoryFile());
    EXPECT_EQ(std::vector<CString>({u"海边", u"生日", u"日落"}), written.Texts());
}

TEST_F(ToolbarFormTest, TheTextsAreSavedWhenTheFormGoesWithItsOwner)
{
    {
        // The form lives in a block of its own and its window is not destroyed by hand. The texts
        // have to reach the file while the form goes at the end of the block.
        CToolbarForm form;
        m_main.form = &form;
        ASSERT_TRUE(form.Create(CToolbarForm::IDD, &m_main));
        form.GetDlgItem(1010)->SetWindowText(u"Kyōto 京都");
        form.SendMessage(WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), 0);
        // The form is about to go, and the recorder must not keep its address.
        m_main.form = nullptr;
    }
    CSearchHistory written;
    written.Load(SearchHistoryFile());
    EXPECT_EQ(std::vector<CString>({u"Kyōto 京都"}), written.Texts());
}

TEST_F(ToolbarFormTest, TypingCompletesARememberedTextAndBackspaceTakesTheCompletionBack)
{
    WritePrivateProfileString(u"SearchString", u"Number:", u"2", SearchHistoryFile());
    WritePrivateProfileString(u"SearchString", u"Path 0:", u"beach", SearchHistoryFile());
    WritePrivateProfileString(u"SearchString", u"Path 1:", u"birthday", SearchHistoryFile());
    CreateForm();
    SearchBox().SetWindowText(u"typed before");
    // The focus is moved away first so that giving it to the box is a real change; the emptying
    // checked below depends on that.
    m_main.SetFocus();
    SearchBox().SetFocus();
    mlt::test::PumpFor(10);
    EXPECT_EQ(CString(), m_form.GetSearchText()) << "the box empties when it takes the focus";

    // "b" fits both remembered texts, "bi" fits "birthday" alone.
    mlt::test::TypeText(SearchBox(), u"bi");
    EXPECT_EQ(CString(u"birthday"), m_form.GetSearchText());
    // The selection runs from 2 to 8: the two typed letters stay outside, and the six added ones
    // are replaced by the next key.
    EXPECT_EQ(MAKELONG(2, 8), static_cast<LONG>(SearchBox().GetEditSel())) << "the completed part is selected";

    // Takes away the selected completion and no typed letter: "bi" is left, not "b", and it is not
    // completed again at once.
    mlt::test::SendKey(SearchBox(), VK_BACK);
    EXPECT_EQ(CString(u"bi"), m_form.GetSearchText()) << "Backspace removes the completion";

    mlt::test::TypeText(SearchBox(), u"x");
    EXPECT_EQ(CString(u"bix"), m_form.GetSearchText()) << "nothing to complete";
    EXPECT_TRUE(m_main.commands.empty());
}

TEST_F(ToolbarFormTest, TheSearchControlsKeepToTheRightEdge)
{
    CreateForm();
    // Larger than any width tried, so the first round passes; from then on it holds the box's
    // width in the round before.
    int widerBoxWidth = 10000;
    const int leftButtons[] = {32784, 90, 1013, 108, 91, 1671};
    // Down to the main window's least width: nothing shown overlaps, the search box gives up room before the
    // buttons on the left are covered, and those that would still be covered are hidden.
    for (const int width : {1300, 1000, 900, 790}) {
        SCOPED_TRACE(width);
        m_form.MoveWindow(0, 0, width, 58);
        const CRect button = PlaceOf(1009);
        const CRect box = PlaceOf(1010);
        // The chain is checked from the right: a margin of 20, the search button, the box directly
        // beside it, then the controls left of the box with the gap of 12 before it.
        EXPECT_EQ(width - 20, button.right);
        EXPECT_EQ(button.left, box.right);
        EXPECT_EQ(box.left, PlaceOf(1236).right);
        EXPECT_EQ(box.left - 12, PlaceOf(1697).right);
        EXPECT_GE(box.Width(), 100);
        EXPECT_LE(box.Width(), widerBoxWidth) << "a narrower form, a box no wider";
        widerBoxWidth = box.Width();
        for (const int id : leftButtons) {
            const bool shown = ::IsWindowVisible(Control(id)) != FALSE;
            // A left button must be shown exactly when it ends at least 12 before button 1697.
            // Hidden ones keep a place, so the same comparison covers both outcomes.
            EXPECT_EQ(PlaceOf(id).right <= PlaceOf(1697).left - 12, shown) << id;
        }
        for (const int id : {32784, 90, 1013})
            EXPECT_TRUE(::IsWindowVisible(Control(id))) << id << " fits at any width";
    }
    m_form.MoveWindow(0, 0, kWidth, 58);
    SearchBox().SetWindowText(u"海边日落");
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(m_form, "toolbar_form");
    mlt::test::SendMouse(Control(1013), Mouse::Move, {20, 20});
    // The hover state and its painting come with later messages, so the picture is saved only when
    // both are there.
    ASSERT_TRUE(mlt::test::PumpUntil([&] {
        return static_cast<CHoverButton*>(m_form.GetDlgItem(1013))->IsHovering() && mlt::test::IsPainted(m_form);
    }));
    mlt::test::SaveScreenshot(m_form, "toolbar_form_hover");
}

TEST_F(ToolbarFormTest, ThePersonsButtonAsksToFindFacesWhileNoPictureHasOne)
{
    {
        // The empty catalogue is made and closed again before the form exists, so this connection
        // is out of the way when the button's worker starts.
        CPictureCatalog catalog;
        ASSERT_EQ(1, catalog.CreateSchemaAndOpenBlobs());
        catalog.CloseAll();
    }
    CreateForm();
    Click(1013);
    // The answer comes from the worker and not from the click itself, so messages are pumped until
    // a command arrives.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !m_main.commands.empty(); }));
    EXPECT_EQ(std::vector<UINT>({40097}), m_main.CommandIds());
    EXPECT_TRUE(m_main.shownResults.empty());
}

TEST_F(ToolbarFormTest, ThePersonsButtonShowsThePicturesWithFacesAsSearchResults)
{
    {
        CPictureCatalog catalog;
        ASSERT_EQ(1, catalog.CreateSchemaAndOpenBlobs());
        // Three pictures, of which 3 and 8 have a row in PIC_PER_RELATION. Picture 5 must not be
        // counted, so the result is 2.
        for (const int id : {3, 5, 8})
            catalog.Execute(u"insert into PICTURE_INFO (PIC_ID) values (?)", {id});
        for (const int id : {3, 8})
            catalog.Execute(u"insert into PIC_PER_RELATION (PIC_ID) values (?)", {id});
        catalog.CloseAll();
    }
    g_pendingViewPictureIds.RemoveAll();
    // An old result is put in beforehand; without it, the first count of 0 would not show that the
    // list was emptied.
    g_pendingViewPictureIds.Append(99);
    // Set before the click, and the results are expected all the same: a flag left at 1 must not
    // keep the new search from delivering.
    g_faceViewLoadStop = 1;
    CreateForm();
    Click(1013);
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return m_main.shownResults.size() == 2; }));
    EXPECT_EQ(std::vector<int>({0, 2}), m_main.shownResults) << "emptied first, then the pictures with faces";
    EXPECT_TRUE(m_main.commands.empty());
    // The form goes before the shared result list is cleared for the tests that follow.
    m_form.DestroyWindow();
    g_pendingViewPictureIds.RemoveAll();
}

} // namespace
