// The information bar's edits over a stand-in for the main window and a panel of catalogued pictures: what the user
// typed goes to every selected picture and the cells are repainted, a selection of different tags is left alone
// when the user does not agree, and a bar nobody typed into writes nothing.

#include "InfoBarCommands.h"

#include "AppState.h"
#include "BrowseState.h"
#include "BrowseTestCatalogue.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "GuiTestSupport.h"
#include "MainFrameView.h"
#include "MessageBoxLog.h"
#include "PictureCatalog.h"
#include "PictureInfoBar.h"
#include "PropertiesDlg.h"
#include "ResourceModule.h"
#include "TestSupport.h"
#include "ThumbnailPanel.h"
#include "Unicode.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class CFakeInfoBarHost : public IInfoBarCommandsHost {
public:
    CWnd& FrameWindow() override { return window; }
    int GetViewMode() const override { return viewMode; }
    RECT* GetThumbnailRect(RECT* out) const override
    {
        // Counts requests for the rectangle, not paints: a committed save asks for the grid's or
        // the strip's, by the view mode, to invalidate it.
        ++gridRepaints;
        *out = CRect(0, 0, 10, 10);
        return out;
    }
    RECT* GetStripRect(RECT* out) override
    {
        ++stripRepaints;
        *out = CRect(0, 0, 10, 10);
        return out;
    }
    // Asked for only while the properties window is visible, and the fixture never creates that
    // window.
    int GetSelectionKind() const override { return 0; }

    CWnd window;
    int viewMode = kThumbnailView;
    // Mutable because the interface makes the grid's rectangle a const call, unlike the strip's.
    mutable int gridRepaints = 0;
    int stripRepaints = 0;
};

class InfoBarCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenBrowseTestCatalogue(m_folder.Path()));
        ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(m_messageLog).c_str(), 1);
        ASSERT_TRUE(m_host.window.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 900, 600), nullptr, 0));
        g_mainWindow = m_host.window.GetSafeHwnd();
        ASSERT_TRUE(m_bar.Create(CPictureInfoBar::IDD, &m_host.window));
        const CString shown = m_folder.File(u"shown");
        for (const char16_t* name : {u"shown/a.jpg", u"shown/b.jpg"}) {
            m_ids.push_back(g_mainCatalog->ImportPictureFiles(
                {m_folder.File(name), u"2007-10-01", u"2007-10-1 8:5:3"}, FALSE, FALSE));
        }
        g_thumbnailJobQueue.RemoveAll();
        g_thumbnailPanel.ShowFolder(shown);
        g_sortDirection = 0;
        // The folder is loaded on a thread of its own, joined at once, so the panel's list is
        // complete before the check below.
        std::thread([&] { g_thumbnailPanel.LoadFolder(g_mainCatalog->GetFolderIdByPath(shown), 0); }).join();
        g_sortDirection = 1;
        // The tests rely on this order: m_ids[0] is a.jpg and m_ids[1] is b.jpg.
        ASSERT_EQ(m_ids, g_thumbnailPanel.GetViewPictureIds());
    }

    void TearDown() override
    {
        g_thumbnailPanel.ClearSelection();
        // The bar is a child of the host's window, so it goes first.
        m_bar.DestroyWindow();
        g_mainWindow = nullptr;
        m_host.window.DestroyWindow();
        ::unsetenv("MLT_MESSAGE_BOX_LOG");
        CloseBrowseTestCatalogue();
        EmptyCatalogCaches();
    }

    // Both pictures selected, the bar filled from them and painted with their mosaic.
    void SelectBoth()
    {
        g_thumbnailPanel.SelectAll();
        m_commands.UpdateInfoBar();
        // The save handler returns early while the bar has no mosaic, so the bar has to be painted
        // before any save.
        m_bar.UpdateWindow();
        ASSERT_TRUE(m_bar.HasMosaic());
    }
    // Writes into the edit control itself, as typing would, so that the bar counts as edited;
    // SetTagText on the bar does not have that effect.
    void TypeTag(const CString& text) { m_bar.GetDlgItem(info_bar::kTagEditId)->SetWindowText(text); }
    void SaveEdits()
    {
        LRESULT result = -1;
        // Goes through the message map, which also proves that the commands take the message.
        EXPECT_TRUE(m_commands.OnTargetMessage(info_bar::kSaveEditsMessage, 0, 0, &result));
    }
    std::vector<std::string> TagsOfBoth()
    {
        std::vector<std::string> tags;
        for (const int id : m_ids) {
            CSQLite3Cursor row = g_mainCatalog->Query(
                "select F_NAME from FOLDER_INFO join PICTURE_INFO on F_ID = PIC_TAG_ID where PIC_ID = ?", {id});
            // The join gives no row for a picture without a tag, which is reported as an empty
            // string.
            tags.push_back(row.AtEnd() ? std::string() : WideToUtf8(row.FieldString(0)));
        }
        return tags;
    }
    std::vector<std::string> LoggedMessages() const { return mlt::gui::ReadMessageBoxLog(WideToUtf8(m_messageLog)); }

    mlt::test::CTempFolder m_folder;
    mlt::test::CResourceScope m_resources{&ProgramResourceModule()};
    // Built from m_folder, which therefore has to be declared before it.
    CString m_messageLog = m_folder.File(u"messages.log");
    CFakeInfoBarHost m_host;
    CPictureInfoBar m_bar;
    CPropertiesDlg m_properties;
    CInfoBarCommands m_commands{m_host, m_bar, m_properties};
    std::vector<int> m_ids;
};

} // namespace

TEST_F(InfoBarCommands, ATypedTagGoesToEverySelectedPictureAndTheShownCellsAreRepainted)
{
    // One tag on both pictures makes the selection uniform, so saving asks no question.
    ASSERT_EQ(1, g_thumbnailPanel.ApplyPictureInfo(m_ids, {u"rocks", u"2010-01-01", u"", u""}));
    for (const int view : {kThumbnailView, kSinglePictureView}) {
        SCOPED_TRACE(view);
        m_host.viewMode = view;
        SelectBoth();
        // A new tag each round, so the second round cannot pass on what the first one wrote.
        const CString tag = view == kThumbnailView ? u"harbour" : u"quay";
        TypeTag(tag);
        SaveEdits();
        EXPECT_EQ((std::vector<std::string>{WideToUtf8(tag), WideToUtf8(tag)}), TagsOfBoth());
        EXPECT_FALSE(m_bar.IsEdited());
    }
    // Two saves, one in each view: each invalidates only the area its view shows.
    EXPECT_EQ(1, m_host.gridRepaints);
    EXPECT_EQ(1, m_host.stripRepaints);
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(InfoBarCommands, DifferentTagsStayWhenTheUserDoesNotAgreeToOneForAll)
{
    ASSERT_EQ(1, g_thumbnailPanel.ApplyPictureInfo({m_ids[0]}, {u"rocks", u"2010-01-01", u"", u""}));
    ASSERT_EQ(1, g_thumbnailPanel.ApplyPictureInfo({m_ids[1]}, {u"sand", u"2010-01-01", u"", u""}));
    SelectBoth();
    TypeTag(u"beach");
    // The log answers as a box closed without a choice: no.
    SaveEdits();
    // The one message is the question about different tags; the save ends there, before the
    // catalogue or the cells are touched.
    EXPECT_EQ(1u, LoggedMessages().size());
    EXPECT_EQ((std::vector<std::string>{"rocks", "sand"}), TagsOfBoth());
    EXPECT_EQ(0, m_host.gridRepaints);
}

TEST_F(InfoBarCommands, ABarNobodyTypedIntoWritesNothing)
{
    ASSERT_EQ(1, g_thumbnailPanel.ApplyPictureInfo({m_ids[0]}, {u"rocks", u"2010-01-01", u"", u""}));
    SelectBoth();
    // The text now differs from the catalogue's, yet the bar is not marked as edited, so the
    // handler skips the save.
    m_bar.SetTagText(u"set by the program");
    SaveEdits();
    EXPECT_EQ((std::vector<std::string>{"rocks", ""}), TagsOfBoth());
    EXPECT_TRUE(LoggedMessages().empty());
}
