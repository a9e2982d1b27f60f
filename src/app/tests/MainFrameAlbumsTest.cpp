// The album and person pages' commands, acted out in the main window over its own catalogue: the properties
// dialog and the question answered as a user answers them, the catalogue and the page's tree read afterwards.

#include "BrowseContextMenus.h"
#include "CatalogWindows.h"
#include "CommandsFrameFixture.h"
#include "PaneTabCtrl.h"
#include "PaneTreeCtrl.h"
#include "UiTestSupport.h"
#include "WindowSystem.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

using mlt::test::ClickOf;
using mlt::test::PostedMessage;

constexpr UINT kNewAlbumCommand = 32775;
constexpr UINT kEditAlbumCommand = 42411;
constexpr int kNameEdit = 1126;
constexpr int kDescriptionEdit = 1143;

// What a user does in one dialog: the texts typed (none: left as they are) and the button that closes it.
struct DialogAnswer {
    std::optional<CString> name;
    std::optional<CString> description;
    int button = IDOK;
};

// The main window's panes are dialogs too, so the dialog a command opens is told by being the active window:
// once it is, it is looked at on the user-interface thread and sent the click. Joins on destruction.
class CActiveDialogDriver {
public:
    CActiveDialogDriver(HWND frame, PostedMessage click, std::function<void(CWnd&)> inspect)
        : m_thread([frame, click, inspect = std::move(inspect)] {
              HWND dialog = nullptr;
              while (!(dialog = ::GetActiveWindow()) || dialog == frame || !::IsWindowVisible(dialog))
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              mlt::gui::CallOnUiThread([&] { inspect(*CWnd::FromHandle(dialog)); });
              CWnd* control = CWnd::FromHandle(dialog)->GetDlgItem(click.controlId);
              ::PostMessage(control ? control->GetSafeHwnd() : dialog, click.message, click.wParam, 0);
          })
    {}
    CActiveDialogDriver(const CActiveDialogDriver&) = delete;
    CActiveDialogDriver& operator=(const CActiveDialogDriver&) = delete;
    ~CActiveDialogDriver() { m_thread.join(); }

private:
    std::thread m_thread;
};

class MainFrameAlbums : public CommandsFrameFixture {
protected:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        // The catalogue announces its new albums and persons through the panel, as in the program.
        SetCatalogThumbnailPanel(&g_thumbnailPanel.CatalogPanel());
        Open();
    }
    void TearDown() override
    {
        SetCatalogThumbnailPanel(nullptr);
        CommandsFrameFixture::TearDown();
    }

    void ShowPage(LeftPage page)
    {
        m_frame->m_leftTab.SelectPage(page);
        NMHDR change{m_frame->m_leftTab.GetSafeHwnd(), static_cast<UINT_PTR>(m_frame->m_leftTab.GetDlgCtrlID()),
            static_cast<UINT>(TCN_SELCHANGE)};
        m_frame->SendMessage(WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
        mlt::test::PumpFor(50);
    }

    CTreeCtrl& Tree(LeftPage page)
    {
        return page == kAlbumPage ? static_cast<CTreeCtrl&>(m_frame->m_albumPane.GetTree())
                                  : m_frame->m_personPane.GetTree();
    }

    // The command, with its dialog (the properties, or the question) answered.
    void CommandAnswered(UINT command, const DialogAnswer& answer)
    {
        const CActiveDialogDriver driver(m_frame->GetSafeHwnd(), ClickOf(answer.button), [&answer](CWnd& dialog) {
            if (answer.name)
                dialog.GetDlgItem(kNameEdit)->SetWindowText(*answer.name);
            if (answer.description)
                dialog.GetDlgItem(kDescriptionEdit)->SetWindowText(*answer.description);
        });
        Command(command);
        mlt::test::PumpFor(50);
    }

    bool Select(LeftPage page, const CString& text)
    {
        CTreeCtrl& tree = Tree(page);
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text)
                return tree.SelectItem(item);
        return false;
    }

    std::vector<std::string> TreeTexts(LeftPage page)
    {
        std::vector<std::string> texts;
        CTreeCtrl& tree = Tree(page);
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            texts.push_back(WideToUtf8(tree.GetItemText(item)));
        return texts;
    }

    // The albums' and persons' rows: kind, name and description.
    std::vector<std::string> NodeRows()
    {
        std::vector<std::string> rows;
        for (CSQLite3Cursor row = g_mainCatalog->Query("select F_KIND, F_NAME, F_DES from FOLDER_INFO order by F_ID");
             !row.AtEnd(); row.Step())
            rows.push_back(std::to_string(row.FieldInt(0)) + " " + WideToUtf8(row.FieldString(1)) + " / "
                + WideToUtf8(row.FieldString(2)));
        return rows;
    }
};

struct NodeCommandCase {
    friend void PrintTo(const NodeCommandCase& c, std::ostream* out) { *out << c.what; }

    const char* what;
    LeftPage page;
    // The item selected first; empty: none.
    const char16_t* selected;
    UINT command;
    DialogAnswer answer;
    std::vector<std::string> tree;
    // The albums' and persons' rows afterwards, kind name / description.
    std::vector<std::string> rows;
    // The command asks first, in a box whose OK button means yes; the answer is that box's.
    bool asks = false;
};

const char* const kTrip = "1 trip / by the sea";
const char* const kAB = "1 a<b / ";
const char* const kAnn = "3 Ann / sister";

const NodeCommandCase kNodeCommandCases[] = {
    {"new album from the page's menu", kAlbumPage, u"", browse_ids::kNewTreeItemCommand, {u"zoo", u"lions"},
        {"trip<0>", "a<b<0>", "zoo<0>"}, {kTrip, kAB, kAnn, "1 zoo / lions"}},
    {"new album given up", kAlbumPage, u"", kNewAlbumCommand, {u"park", u"", IDCANCEL}, {"trip<0>", "a<b<0>"},
        {kTrip, kAB, kAnn}},
    {"new album under a taken name", kAlbumPage, u"", kNewAlbumCommand, {u"trip", u"again"}, {"trip<0>", "a<b<0>"},
        {kTrip, kAB, kAnn}},
    {"album renamed in its properties", kAlbumPage, u"trip<0>", kEditAlbumCommand, {u"voyage", {}},
        {"voyage<0>", "a<b<0>"}, {"1 voyage / by the sea", kAB, kAnn}},
    {"album with a \"<\" in its name renamed", kAlbumPage, u"a<b<0>", browse_ids::kAlbumPropertiesCommand,
        {u"c", u"new"}, {"trip<0>", "c<0>"}, {kTrip, "1 c / new", kAnn}},
    {"album deleted", kAlbumPage, u"trip<0>", browse_ids::kDeleteNodeCommand, {{}, {}, IDOK}, {"a<b<0>"}, {kAB, kAnn},
        true},
    {"album kept when the question is answered no", kAlbumPage, u"trip<0>", browse_ids::kDeleteNodeCommand,
        {{}, {}, IDCANCEL}, {"trip<0>", "a<b<0>"}, {kTrip, kAB, kAnn}, true},
    {"new person", kPersonPage, u"", browse_ids::kNewTreeItemCommand, {u"Bo", u""}, {"Ann<0>", "Bo<0>"},
        {kTrip, kAB, kAnn, "3 Bo / "}},
    {"person renamed", kPersonPage, u"Ann<0>", browse_ids::kAlbumPropertiesCommand, {u"Anna", {}}, {"Anna<0>"},
        {kTrip, kAB, "3 Anna / sister"}},
    {"person deleted", kPersonPage, u"Ann<0>", browse_ids::kDeleteTreeItemCommand, {{}, {}, IDOK}, {}, {kTrip, kAB},
        true},
};

class MainFrameNodeCommands : public MainFrameAlbums, public testing::WithParamInterface<NodeCommandCase> {
protected:
    void SetUp() override
    {
        MainFrameAlbums::SetUp();
        ShowPage(kAlbumPage);
        CommandAnswered(kNewAlbumCommand, {u"trip", u"by the sea"});
        CommandAnswered(kNewAlbumCommand, {u"a<b", u""});
        ShowPage(kPersonPage);
        CommandAnswered(browse_ids::kNewTreeItemCommand, {u"Ann", u"sister"});
        ASSERT_EQ((std::vector<std::string>{kTrip, kAB, kAnn}), NodeRows());
    }
};

TEST_P(MainFrameNodeCommands, ChangeTheCatalogueAndThenThePagesTree)
{
    const NodeCommandCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ShowPage(c.page);
    if (*c.selected) {
        ASSERT_TRUE(Select(c.page, c.selected));
    }
    // A question is answered in its box; other boxes (a taken name) are only told.
    if (!c.asks)
        LogMessageBoxes();
    CommandAnswered(c.command, c.answer);
    EXPECT_EQ(c.rows, NodeRows());
    EXPECT_EQ(c.tree, TreeTexts(c.page));
    mlt::test::SaveScreenshot(
        m_frame->GetSafeHwnd(), c.page == kAlbumPage ? "main_frame_album_page" : "main_frame_person_page");
}

// A catalogue that refuses writes: each change is told and neither the catalogue nor the trees change.
TEST_F(MainFrameAlbums, AFailedWriteLeavesTheCatalogueAndThePagesAsTheyWere)
{
    ShowPage(kAlbumPage);
    CommandAnswered(kNewAlbumCommand, {u"trip", u"by the sea"});
    ShowPage(kPersonPage);
    CommandAnswered(browse_ids::kNewTreeItemCommand, {u"Ann", u"sister"});
    const std::vector<std::string> rows = NodeRows();
    ASSERT_EQ((std::vector<std::string>{kTrip, kAnn}), rows);
    g_mainCatalog->Query("pragma query_only = 1");
    LogMessageBoxes();

    ShowPage(kAlbumPage);
    CommandAnswered(kNewAlbumCommand, {u"zoo", u""});
    ASSERT_EQ(std::vector<std::string>{"trip<0>"}, TreeTexts(kAlbumPage));
    ASSERT_TRUE(Select(kAlbumPage, u"trip<0>"));
    CommandAnswered(kEditAlbumCommand, {u"voyage", {}});
    ShowPage(kPersonPage);
    CommandAnswered(browse_ids::kNewTreeItemCommand, {u"Bo", u""});
    ASSERT_TRUE(Select(kPersonPage, u"Ann<0>"));
    CommandAnswered(browse_ids::kAlbumPropertiesCommand, {u"Anna", {}});

    g_mainCatalog->Query("pragma query_only = 0");
    EXPECT_EQ(rows, NodeRows());
    EXPECT_EQ(std::vector<std::string>{"trip<0>"}, TreeTexts(kAlbumPage));
    EXPECT_EQ(std::vector<std::string>{"Ann<0>"}, TreeTexts(kPersonPage));
    EXPECT_FALSE(LoggedMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MainFrameNodeCommands, testing::ValuesIn(kNodeCommandCases));

} // namespace
