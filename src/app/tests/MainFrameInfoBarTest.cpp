// The information bar's edits over a folder of catalogued pictures: what the user typed reaches the catalogue
// before the picture, the list or the window goes away; a selection with different tags asks first; a refused
// write changes neither the catalogue nor the bar.

#include "CommandsFrameFixture.h"

#include "CatalogWindows.h"
#include "DateTimeCtrl.h"
#include "Edit.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"

namespace {

// Drives the real main window's information bar over a folder of three catalogued pictures. Tests
// put text into the bar's own fields, which marks the bar as edited, then trigger a save by a
// command, a close or kSaveEditsMessage. They read the outcome back with SQL through TagOf and
// DescriptionOf, so what is stored is checked apart from what the bar shows. Message boxes go to a
// log that the tests compare. Reading the tag through GetTagText ends an edit, so the order of the
// checks matters.
class MainFrameInfoBar : public CommandsFrameFixture {
public:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        LogMessageBoxes();
        m_folder = MakeFolder(u"coast", {u"cliff.jpg", u"cove.jpg", u"dunes.jpg"});
        Open();
        // A fatal failure inside SetUp keeps the test body from running, so the tests may rely on
        // a shown folder and on exactly three ids.
        ASSERT_TRUE(ShowFolder(m_folder));
        // The tests take m_ids[i] as the picture at grid index i, so the order of CataloguedNames
        // has to match the order in the grid.
        for (const auto& [id, name] : CataloguedNames(m_folder))
            m_ids.push_back(id);
        ASSERT_EQ(3u, m_ids.size());
    }

    CPictureInfoBar& Bar() { return m_frame->m_infoBar; }

    // The picture at the index alone selected, and the bar painted with it as the main window shows it.
    void Select(int index)
    {
        // The order counts: the selection first, then the bar's update from it, then the paint,
        // which UpdateWindow carries out before it returns.
        g_thumbnailPanel.SelectIndex(index);
        m_frame->UpdateInfoBar();
        Bar().UpdateWindow();
    }
    // Typed by the user: the field tells the bar of its change.
    void TypeTag(const CString& text) { Bar().GetDlgItem(info_bar::kTagEditId)->SetWindowText(text); }
    void TypeDescription(const CString& text)
    {
        CWnd* edit = Bar().GetDlgItem(info_bar::kDescriptionEditId);
        edit->SetWindowText(text);
        // A multi-line edit tells nothing of a text set from outside; typing does.
        Bar().SendMessage(WM_COMMAND, MAKEWPARAM(info_bar::kDescriptionEditId, EN_CHANGE),
            reinterpret_cast<LPARAM>(edit->GetSafeHwnd()));
    }

    std::string TagOf(int pictureId)
    {
        // The inner join gives no row for a picture whose PIC_TAG_ID matches no FOLDER_INFO row,
        // so an untagged picture reads as an empty string, like one that is not in the catalogue.
        CSQLite3Cursor row = g_mainCatalog->Query(
            "select F_NAME from FOLDER_INFO join PICTURE_INFO on F_ID = PIC_TAG_ID where PIC_ID = ?", {pictureId});
        return row.AtEnd() ? std::string() : WideToUtf8(row.FieldString(0));
    }
    std::string DescriptionOf(int pictureId)
    {
        CSQLite3Cursor row = g_mainCatalog->Query("select PIC_DES from PICTURE_INFO where PIC_ID = ?", {pictureId});
        return row.AtEnd() ? std::string() : WideToUtf8(row.FieldString(0));
    }

    CString m_folder;
    std::vector<int> m_ids;
};

TEST_F(MainFrameInfoBar, TheProgramsOwnTextsAreNoEditButTypingIs)
{
    Select(0);
    ASSERT_TRUE(Bar().HasMosaic()) << "the selected picture is in the mosaic";
    EXPECT_FALSE(Bar().IsEdited());
    Bar().SetTagText(u"set by the program");
    Bar().SetDescriptionText(u"also the program's");
    Bar().SetDateText(u"2011-04-05");
    EXPECT_FALSE(Bar().IsEdited());
    EXPECT_EQ(CString(u"2011-04-05"), Bar().GetDateText());
    // Texts that are no day leave the picker as it was.
    for (const char16_t* notADay : {u"2011-4", u"20110405000", u"2011-02-30"}) {
        // One text is too short, one too long, and one has the right shape but names 30 February;
        // after each the picker must still hold the day set before.
        Bar().SetDateText(notADay);
        EXPECT_EQ(CString(u"2011-04-05"), Bar().GetDateText()) << WideToUtf8(notADay);
    }

    TypeDescription(u"x");
    EXPECT_TRUE(Bar().IsEdited());
    // Called for its side effect, not its result: only the description was typed, yet reading the
    // tag resets the one edited state that both fields share.
    Bar().GetTagText();
    EXPECT_FALSE(Bar().IsEdited()) << "reading the tag ends the edit, even one of the description";
}

TEST_F(MainFrameInfoBar, AnEditIsSavedBeforeThePictureChanges)
{
    Select(0);
    TypeTag(u"seabirds");
    TypeDescription(u"gulls over the cliff");
    m_frame->SendMessage(WM_COMMAND, command_ids::kNextPictureCommand, 0);
    EXPECT_EQ("seabirds", TagOf(m_ids[0]));
    EXPECT_EQ("gulls over the cliff", DescriptionOf(m_ids[0]));
    EXPECT_EQ("", TagOf(m_ids[1])) << "the next picture was not yet the edited one";
    // Asked before GetTagText on the next line, which would itself end an edit and make this check
    // pass regardless.
    EXPECT_FALSE(Bar().IsEdited());
    EXPECT_EQ(CString(), Bar().GetTagText()) << "the bar shows the next picture";
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(MainFrameInfoBar, AnEditIsSavedBeforeTheWindowCloses)
{
    Select(2);
    TypeTag(u"evening");
    // The handle is copied first because the frame is not touched again after WM_CLOSE; both
    // pointers to it are then nulled so that nothing later reaches the closed window.
    const HWND window = m_frame->GetSafeHwnd();
    m_frame->SendMessage(WM_CLOSE);
    m_frame = nullptr;
    g_mainWindow = nullptr;
    ASSERT_FALSE(::IsWindow(window));
    EXPECT_EQ("evening", TagOf(m_ids[2]));
}

TEST_F(MainFrameInfoBar, DifferentTagsAreOnlyReplacedWhenTheUserAgrees)
{
    // The two tags are written through the panel, not typed, so no edit is pending in the bar when
    // both pictures are selected.
    ASSERT_EQ(1, g_thumbnailPanel.ApplyPictureInfo({m_ids[0]}, {u"rocks", u"2010-01-01", u"", u""}));
    ASSERT_EQ(1, g_thumbnailPanel.ApplyPictureInfo({m_ids[1]}, {u"sand", u"2010-01-01", u"", u""}));
    g_thumbnailPanel.SelectAll();
    m_frame->UpdateInfoBar();
    Bar().UpdateWindow();
    TypeTag(u"beach");
    // The log answers as a box closed without a choice: no.
    m_frame->SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    ASSERT_EQ(1u, LoggedMessages().size());
    EXPECT_EQ(WideToUtf8(LoadStringResource(61245)), LoggedMessages().front());
    EXPECT_EQ("rocks", TagOf(m_ids[0]));
    EXPECT_EQ("sand", TagOf(m_ids[1]));
    EXPECT_FALSE(Bar().IsEdited()) << "asked once: the edit is over";
}

TEST_F(MainFrameInfoBar, ARefusedWriteLeavesCatalogueAndBarAsTheyWere)
{
    ASSERT_EQ(1, g_thumbnailPanel.ApplyPictureInfo({m_ids[0]}, {u"rocks", u"2010-01-01", u"", u"the old words"}));
    Select(0);
    TypeTag(u"breakers");
    TypeDescription(u"new words");
    g_catalogueNotWritableTold = true;
    // SQLite's query_only makes writes on this connection fail while reads still work. It is
    // switched off again before the second save, which has to succeed.
    g_mainCatalog->Execute(u"PRAGMA query_only = ON");
    m_frame->SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    g_mainCatalog->Execute(u"PRAGMA query_only = OFF");
    g_catalogueNotWritableTold = false;

    EXPECT_EQ((std::vector<std::string>{WideToUtf8(LoadStringResource(30142))}), LoggedMessages());
    EXPECT_EQ("rocks", TagOf(m_ids[0]));
    EXPECT_EQ("the old words", DescriptionOf(m_ids[0]));
    EXPECT_EQ(CString(u"rocks"), g_thumbnailPanel.GetSelectionTagText()) << "the cell keeps its tag";
    EXPECT_TRUE(Bar().IsEdited()) << "the typed texts are still to be saved";
    // The description is read here, not the tag: GetTagText would end the edit, and the save that
    // follows would have nothing left to write.
    EXPECT_EQ(CString(u"new words"), Bar().GetDescriptionText());

    // Once the catalogue takes writes again, the next save writes them.
    m_frame->SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    EXPECT_EQ("breakers", TagOf(m_ids[0]));
    EXPECT_EQ("new words", DescriptionOf(m_ids[0]));
}

TEST_F(MainFrameInfoBar, WithNothingSelectedTheButtonsRestAndTheFieldsAreEmpty)
{
    Select(1);
    Bar().SetTagText(u"left over");
    g_thumbnailPanel.ClearSelection();
    // UpdateWindow paints only an invalid window, so the bar is invalidated first; the
    // expectations below hold once that paint has seen the empty selection.
    Bar().Invalidate();
    Bar().UpdateWindow();
    EXPECT_FALSE(Bar().HasMosaic());
    EXPECT_FALSE(Bar().GetDlgItem(1024)->IsWindowEnabled());
    EXPECT_FALSE(Bar().GetDlgItem(1033)->IsWindowEnabled());
    EXPECT_EQ(CString(), Bar().GetTagText());
    EXPECT_FALSE(Bar().IsEdited());
    m_frame->SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    EXPECT_TRUE(LoggedMessages().empty());
}

// Checks nothing itself: it fills the three fields and leaves two screenshots, one of the bar and
// one of the whole window.
TEST_F(MainFrameInfoBar, Picture)
{
    Select(0);
    Bar().SetTagText(u"seabirds");
    Bar().SetDescriptionText(u"gulls over the cliff");
    Bar().SetDateText(u"2011-04-05");
    m_frame->UpdateWindow();
    Bar().UpdateWindow();
    mlt::test::SaveScreenshot(Bar().GetSafeHwnd(), "information_bar");
    mlt::test::SaveScreenshot(m_frame->GetSafeHwnd(), "main_window_information_bar");
}

} // namespace
