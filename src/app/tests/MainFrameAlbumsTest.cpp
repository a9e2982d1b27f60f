// The album and person pages' commands and their trees' double clicks, acted out in the main window over its own
// dialog and the question answered as a user answers them, the catalogue and the page's tree read afterwards.
// Pictures reach an album from the information bar's album menu and by a drag onto the album tree.

#include "ActiveDialogDriver.h"
#include "BrowseContextMenus.h"
#include "CatalogWindows.h"
#include "CommandsFrameFixture.h"
#include "PaneTabCtrl.h"
#include "PaneTreeCtrl.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "UiTestSupport.h"
#include "WindowSystem.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

using mlt::test::ClickOf;
using mlt::test::Mouse;
using mlt::test::PostedMessage;

constexpr int kNameEdit = 1126;
constexpr int kDescriptionEdit = 1143;
// Not a command: the tree's report of a double click on its selected item.
constexpr UINT kDoubleClickOnItem = 0;

// What a user does in one dialog: the texts typed (none: left as they are) and the button that closes it.
struct DialogAnswer {
    std::optional<CString> name;
    std::optional<CString> description;
    int button = IDOK;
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

    CTreeCtrl& Tree(LeftPage page)
    {
        return page == kAlbumPage ? static_cast<CTreeCtrl&>(m_frame->m_albumPane.GetTree())
                                  : m_frame->m_personPane.GetTree();
    }

    // The command, with its dialog (the properties, or the question) answered.
    void CommandAnswered(UINT command, const DialogAnswer& answer)
    {
        Answered([this, command] { Command(command); }, answer);
    }
    void Answered(const std::function<void()>& act, const DialogAnswer& answer)
    {
        const CActiveDialogDriver driver(m_frame->GetSafeHwnd(), ClickOf(answer.button), [&answer](CWnd& dialog) {
            if (answer.name)
                dialog.GetDlgItem(kNameEdit)->SetWindowText(*answer.name);
            if (answer.description)
                dialog.GetDlgItem(kDescriptionEdit)->SetWindowText(*answer.description);
        });
        act();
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
    {"new album from the page's menu", kAlbumPage, u"", command_ids::kNewTreeItemCommand, {u"zoo", u"lions"},
        {"trip<0>", "a<b<0>", "zoo<0>"}, {kTrip, kAB, kAnn, "1 zoo / lions"}},
    {"new album given up", kAlbumPage, u"", command_ids::kNewAlbumCommand, {u"park", u"", IDCANCEL},
        {"trip<0>", "a<b<0>"}, {kTrip, kAB, kAnn}},
    {"new album under a taken name", kAlbumPage, u"", command_ids::kNewAlbumCommand, {u"trip", u"again"},
        {"trip<0>", "a<b<0>"}, {kTrip, kAB, kAnn}},
    {"album renamed in its properties", kAlbumPage, u"trip<0>", command_ids::kEditAlbumPropertiesCommand,
        {u"voyage", {}}, {"voyage<0>", "a<b<0>"}, {"1 voyage / by the sea", kAB, kAnn}},
    {"album with a \"<\" in its name renamed", kAlbumPage, u"a<b<0>", command_ids::kAlbumPropertiesCommand,
        {u"c", u"new"}, {"trip<0>", "c<0>"}, {kTrip, "1 c / new", kAnn}},
    {"album deleted", kAlbumPage, u"trip<0>", command_ids::kDeleteNodeCommand, {{}, {}, IDOK}, {"a<b<0>"}, {kAB, kAnn},
        true},
    {"album kept when the question is answered no", kAlbumPage, u"trip<0>", command_ids::kDeleteNodeCommand,
        {{}, {}, IDCANCEL}, {"trip<0>", "a<b<0>"}, {kTrip, kAB, kAnn}, true},
    {"new person", kPersonPage, u"", command_ids::kNewTreeItemCommand, {u"Bo", u""}, {"Ann<0>", "Bo<0>"},
        {kTrip, kAB, kAnn, "3 Bo / "}},
    {"person renamed", kPersonPage, u"Ann<0>", command_ids::kAlbumPropertiesCommand, {u"Anna", {}}, {"Anna<0>"},
        {kTrip, kAB, "3 Anna / sister"}},
    {"album renamed after a double click on it", kAlbumPage, u"trip<0>", kDoubleClickOnItem, {u"voyage", {}},
        {"voyage<0>", "a<b<0>"}, {"1 voyage / by the sea", kAB, kAnn}},
    {"person described after a double click on them", kPersonPage, u"Ann<0>", kDoubleClickOnItem, {{}, u"twin"},
        {"Ann<0>"}, {kTrip, kAB, "3 Ann / twin"}},
    {"person deleted", kPersonPage, u"Ann<0>", command_ids::kDeleteTreeItemCommand, {{}, {}, IDOK}, {}, {kTrip, kAB},
        true},
};

class MainFrameNodeCommands : public MainFrameAlbums, public testing::WithParamInterface<NodeCommandCase> {
protected:
    void SetUp() override
    {
        MainFrameAlbums::SetUp();
        ShowPage(kAlbumPage);
        CommandAnswered(command_ids::kNewAlbumCommand, {u"trip", u"by the sea"});
        CommandAnswered(command_ids::kNewAlbumCommand, {u"a<b", u""});
        ShowPage(kPersonPage);
        CommandAnswered(command_ids::kNewTreeItemCommand, {u"Ann", u"sister"});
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
    if (c.command == kDoubleClickOnItem)
        Answered([&] { m_frame->SendMessage(WM_PANE_TREE_DOUBLE_CLICKED, Tree(c.page).GetDlgCtrlID(), 0); }, c.answer);
    else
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
    CommandAnswered(command_ids::kNewAlbumCommand, {u"trip", u"by the sea"});
    ShowPage(kPersonPage);
    CommandAnswered(command_ids::kNewTreeItemCommand, {u"Ann", u"sister"});
    const std::vector<std::string> rows = NodeRows();
    ASSERT_EQ((std::vector<std::string>{kTrip, kAnn}), rows);
    g_mainCatalog->Query("pragma query_only = 1");
    LogMessageBoxes();

    ShowPage(kAlbumPage);
    CommandAnswered(command_ids::kNewAlbumCommand, {u"zoo", u""});
    ASSERT_EQ(std::vector<std::string>{"trip<0>"}, TreeTexts(kAlbumPage));
    ASSERT_TRUE(Select(kAlbumPage, u"trip<0>"));
    CommandAnswered(command_ids::kEditAlbumPropertiesCommand, {u"voyage", {}});
    ShowPage(kPersonPage);
    CommandAnswered(command_ids::kNewTreeItemCommand, {u"Bo", u""});
    ASSERT_TRUE(Select(kPersonPage, u"Ann<0>"));
    CommandAnswered(command_ids::kAlbumPropertiesCommand, {u"Anna", {}});

    g_mainCatalog->Query("pragma query_only = 0");
    EXPECT_EQ(rows, NodeRows());
    EXPECT_EQ(std::vector<std::string>{"trip<0>"}, TreeTexts(kAlbumPage));
    EXPECT_EQ(std::vector<std::string>{"Ann<0>"}, TreeTexts(kPersonPage));
    EXPECT_FALSE(LoggedMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MainFrameNodeCommands, testing::ValuesIn(kNodeCommandCases));

// The path box and the disk page's tab, used while an album or the dates are shown, show the folder on the disk
// page: the folder the folder tree still holds selected as well as another one.
TEST_F(MainFrameAlbums, ThePathBoxAndTheDiskTabGoBackToAFolderFromAnotherPage)
{
    const CString coast = MakeFolder(u"coast", {u"cliff.jpg", u"cove.jpg", u"dunes.jpg"});
    const CString bay = MakeFolder(u"bay", {u"sand.jpg"});
    ShowPage(kAlbumPage);
    CommandAnswered(command_ids::kNewAlbumCommand, {u"trip", u""});
    ShowPage(kDiskPage);
    ASSERT_TRUE(ShowFolder(coast));
    struct Case {
        const char* what;
        LeftPage page;
        // Empty: the disk page's tab is clicked instead.
        CString typed;
        CString shown;
        int cells;
    };
    const Case cases[] = {
        {"an album, then the folder the tree holds", kAlbumPage, coast, coast, 3},
        {"an album, then another folder", kAlbumPage, bay, bay, 1},
        {"an album, then the disk page's tab", kAlbumPage, {}, bay, 1},
        {"the dates, then another folder", kDatePage, coast, coast, 3},
        {"the dates, then the disk page's tab", kDatePage, {}, coast, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowPage(c.page);
        if (c.page == kAlbumPage) {
            ASSERT_TRUE(Select(kAlbumPage, u"trip<0>"));
            ASSERT_TRUE(mlt::test::PumpUntil([&] { return m_frame->m_viewKey.IsEmpty(); }, kPatience));
            ASSERT_TRUE(ReloadEnds());
            ASSERT_EQ(0, g_thumbnailPanel.GetViewCellCount());
        }
        if (c.typed.IsEmpty())
            ShowPage(kDiskPage);
        else
            ASSERT_TRUE(ShowFolder(c.typed));
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return m_frame->m_viewKey == c.shown + u"/"; }, kPatience));
        EXPECT_TRUE(ReloadEnds());
        EXPECT_EQ(kDiskPage, m_frame->m_leftTab.GetCurSel());
        EXPECT_EQ(c.cells, g_thumbnailPanel.GetViewCellCount());
    }
}

// A folder of three pictures, and the albums "trip", "old" and "zoo", of which "old" was deleted again: the album
// menu holds "trip" and "zoo" after its "新建相册".
class MainFrameAlbumAdditions : public MainFrameAlbums {
protected:
    void SetUp() override
    {
        MainFrameAlbums::SetUp();
        ShowPage(kAlbumPage);
        for (const char16_t* name : {u"trip", u"old", u"zoo"})
            CommandAnswered(command_ids::kNewAlbumCommand, {name, u""});
        ASSERT_TRUE(Select(kAlbumPage, u"old<0>"));
        CommandAnswered(command_ids::kDeleteNodeCommand, {{}, {}, IDOK});
        ASSERT_EQ((std::vector<std::string>{"trip<0>", "zoo<0>"}), TreeTexts(kAlbumPage));
        ShowPage(kDiskPage);
        ASSERT_TRUE(ShowFolder(MakeFolder(u"coast", {u"cliff.jpg", u"cove.jpg", u"dunes.jpg"})));
    }

    // The album's pictures, by file name.
    std::vector<std::string> AlbumPictures(const char* album)
    {
        std::vector<std::string> names;
        for (CSQLite3Cursor row = g_mainCatalog->Query(
                 "select PIC_FILENAME from PICTURE_INFO join PIC_ABL_RELATION using (PIC_ID) join FOLDER_INFO on "
                 "F_ID = ABL_ID where F_KIND = 1 and F_NAME = ? order by PIC_FILENAME",
                 {std::string(album)});
             !row.AtEnd(); row.Step())
            names.push_back(WideToUtf8(row.FieldString(0)));
        return names;
    }

    // The information bar's add button pressed and its album sub-menu's item chosen by keys: 0 "新建相册" (its
    // properties dialog answered), 1 and on the albums; -1 closes the menu.
    void ChooseFromAlbumMenu(int item, const DialogAnswer& newAlbum = {})
    {
        CPictureInfoBar& bar = m_frame->m_infoBar;
        std::vector<std::function<void(HWND)>> keys;
        if (item < 0) {
            keys.push_back([](HWND popup) { mlt::test::SendKey(popup, VK_ESCAPE); });
        } else {
            // Into the album sub-menu, on its first item, then down past the separator to the album.
            keys.push_back([](HWND popup) { mlt::test::SendKey(popup, VK_DOWN); });
            keys.push_back([](HWND popup) { mlt::test::SendKey(popup, VK_RIGHT); });
            for (int i = 0; i < item; ++i)
                keys.push_back([](HWND popup) { mlt::test::SendKey(popup, VK_DOWN); });
            keys.push_back([&bar](HWND popup) {
                mlt::test::SaveScreenshot({bar.GetSafeHwnd(), popup}, "info_bar_album_menu");
            });
            keys.push_back([](HWND popup) { mlt::test::SendKey(popup, VK_RETURN); });
        }
        mlt::test::WhileMenuTracking(std::move(keys));
        const auto clickAdd = [&bar] {
            bar.SendMessage(WM_COMMAND, MAKEWPARAM(info_bar::kAddButtonId, BN_CLICKED),
                reinterpret_cast<LPARAM>(bar.GetDlgItem(info_bar::kAddButtonId)->GetSafeHwnd()));
        };
        if (item == 0) {
            const CActiveDialogDriver driver(m_frame->GetSafeHwnd(), ClickOf(newAlbum.button),
                [&newAlbum](CWnd& dialog) { dialog.GetDlgItem(kNameEdit)->SetWindowText(*newAlbum.name); });
            clickAdd();
        } else {
            clickAdd();
        }
        mlt::test::PumpFor(50);
    }

    // The folder's three pictures added to the album in the catalogue.
    void PutFolderIntoAlbum(const char16_t* album)
    {
        std::vector<DropItem> items;
        for (CSQLite3Cursor row = g_mainCatalog->Query("select PIC_ID from PICTURE_INFO order by PIC_FILENAME");
             !row.AtEnd(); row.Step())
            items.push_back({row.FieldInt(0), 0, DropItem::kPicture, {}});
        ASSERT_EQ(3u, items.size());
        ASSERT_EQ(1, g_mainCatalog->AddPicturesToAlbum(items, album, 0));
    }

    // The shown list's pictures selected and in the bar's mosaic.
    void SelectAllIntoMosaic()
    {
        g_thumbnailPanel.SelectAll();
        m_frame->UpdateInfoBar();
        m_frame->m_infoBar.UpdateWindow();
        ASSERT_TRUE(m_frame->m_infoBar.HasMosaic());
    }
};

struct AlbumMenuCase {
    friend void PrintTo(const AlbumMenuCase& c, std::ostream* out) { *out << c.what; }

    const char* what;
    // The item of the album sub-menu chosen: 0 "新建相册", 1 and on the albums; -1 the menu closed.
    int item;
    DialogAnswer answer;
    // The catalogue refuses writes while the choice is carried out.
    bool readOnly;
    std::vector<std::string> tree;
    // The album that should hold the three pictures afterwards; empty: none does.
    const char* filled;
    // The message told, by its string id; 0: none.
    UINT message;
};

const AlbumMenuCase kAlbumMenuCases[] = {
    {"an album after a removed one", 2, {}, false, {"trip<0>", "zoo<3>"}, "zoo", 0},
    {"the first album", 1, {}, false, {"trip<3>", "zoo<0>"}, "trip", 0},
    {"a new album", 0, {u"park", u""}, false, {"trip<0>", "zoo<0>", "park<3>"}, "park", 0},
    {"a new album under a taken name", 0, {u"trip", u""}, false, {"trip<0>", "zoo<0>"}, "", 41364},
    {"a new album given up", 0, {u"park", u"", IDCANCEL}, false, {"trip<0>", "zoo<0>"}, "", 0},
    {"the menu closed", -1, {}, false, {"trip<0>", "zoo<0>"}, "", 0},
    {"an album while the catalogue refuses writes", 1, {}, true, {"trip<0>", "zoo<0>"}, "", 30140},
};

class MainFrameAlbumMenu : public MainFrameAlbumAdditions, public testing::WithParamInterface<AlbumMenuCase> {};

TEST_P(MainFrameAlbumMenu, AddsTheMosaicToTheChosenAlbum)
{
    const AlbumMenuCase& c = GetParam();
    SelectAllIntoMosaic();
    LogMessageBoxes();
    if (c.readOnly) {
        g_catalogueNotWritableTold = true;
        g_mainCatalog->Execute(u"PRAGMA query_only = ON");
    }

    ChooseFromAlbumMenu(c.item, c.answer);

    if (c.readOnly) {
        g_mainCatalog->Execute(u"PRAGMA query_only = OFF");
        g_catalogueNotWritableTold = false;
    }

    EXPECT_EQ(c.tree, TreeTexts(kAlbumPage));
    for (const char* album : {"trip", "zoo", "park"}) {
        const std::vector<std::string> expected = std::string(album) == c.filled
            ? std::vector<std::string>{"cliff.jpg", "cove.jpg", "dunes.jpg"}
            : std::vector<std::string>{};
        EXPECT_EQ(expected, AlbumPictures(album)) << album;
    }
    const std::vector<std::string> told
        = c.message ? std::vector<std::string>{WideToUtf8(LoadStringResource(c.message))} : std::vector<std::string>{};
    EXPECT_EQ(told, LoggedMessages());
}

INSTANTIATE_TEST_SUITE_P(Table, MainFrameAlbumMenu, testing::ValuesIn(kAlbumMenuCases));

// An album renamed in its properties is offered under its new name, and choosing it moves the shown album's
// pictures there; the menu holds "zoo" and then the renamed album.
TEST_F(MainFrameAlbumAdditions, TheAlbumMenuFollowsARename)
{
    PutFolderIntoAlbum(u"zoo");
    ShowPage(kAlbumPage);
    ASSERT_TRUE(Select(kAlbumPage, u"trip<0>"));
    CommandAnswered(command_ids::kEditAlbumPropertiesCommand, {u"voyage", {}});
    ASSERT_TRUE(Select(kAlbumPage, u"zoo<3>"));
    ASSERT_TRUE(ReloadEnds());
    SelectAllIntoMosaic();
    LogMessageBoxes();

    ChooseFromAlbumMenu(2);

    EXPECT_EQ((std::vector<std::string>{"cliff.jpg", "cove.jpg", "dunes.jpg"}), AlbumPictures("voyage"));
    EXPECT_EQ(std::vector<std::string>{}, AlbumPictures("zoo"));
    EXPECT_EQ((std::vector<std::string>{"voyage<3>", "zoo<0>"}), TreeTexts(kAlbumPage));
    EXPECT_TRUE(LoggedMessages().empty());
}

// A picture of the album shown dragged onto another album's item moves there, in the catalogue and on the tree;
// a release on the tree's empty space adds nothing.
TEST_F(MainFrameAlbumAdditions, PicturesDraggedOntoAnAlbumItemJoinThatAlbum)
{
    PutFolderIntoAlbum(u"trip");
    ShowPage(kAlbumPage);
    ASSERT_TRUE(Select(kAlbumPage, u"trip<3>"));
    ASSERT_TRUE(ReloadEnds());
    ASSERT_EQ(3, g_thumbnailPanel.GetViewCellCount());
    LogMessageBoxes();

    CTreeCtrl& tree = Tree(kAlbumPage);
    const HWND window = m_frame->GetSafeHwnd();
    // A point of the tree in the frame's client coordinates.
    const auto inFrame = [&](CPoint inTree) {
        tree.ClientToScreen(&inTree);
        m_frame->ScreenToClient(&inTree);
        return inTree;
    };
    // Drags the grid's first cell; its name.
    const auto dragFirstCellTo = [&](CPoint release) {
        m_frame->Invalidate(FALSE);
        m_frame->UpdateWindow();
        const TestControlItem first = m_frame->GetTestControlItems(false).front();
        const CPoint press = first.rect.CenterPoint();
        mlt::test::SendMouse(window, Mouse::LeftDown, press);
        mlt::test::SendMouse(window, Mouse::Move, press + CPoint(40, 0));
        mlt::test::SendMouse(window, Mouse::Move, release);
        mlt::test::SendMouse(window, Mouse::LeftUp, release);
        mlt::test::PumpFor(50);
        return WideToUtf8(first.text);
    };

    CRect treeArea;
    tree.GetClientRect(&treeArea);
    dragFirstCellTo(inFrame(CPoint(treeArea.left + 5, treeArea.bottom - 5)));
    EXPECT_EQ((std::vector<std::string>{"trip<3>", "zoo<0>"}), TreeTexts(kAlbumPage)) << "no album under the pointer";

    HTREEITEM zoo = tree.GetNextSiblingItem(tree.GetRootItem());
    CRect zooRect;
    ASSERT_TRUE(tree.GetItemRect(zoo, &zooRect, TRUE));
    const std::string dragged = dragFirstCellTo(inFrame(zooRect.CenterPoint()));
    EXPECT_EQ((std::vector<std::string>{"trip<2>", "zoo<1>"}), TreeTexts(kAlbumPage));
    EXPECT_EQ(std::vector<std::string>{dragged}, AlbumPictures("zoo"));
    std::vector<std::string> left{"cliff.jpg", "cove.jpg", "dunes.jpg"};
    std::erase(left, dragged);
    EXPECT_EQ(left, AlbumPictures("trip"));
    EXPECT_EQ(nullptr, tree.GetDropHilightItem()) << "the drop leaves no album marked";
    EXPECT_TRUE(LoggedMessages().empty());
}

} // namespace
