// The computer's folder tree and the folder pane: drives from a stand-in mount table, items and paths both
// ways, lazy listing, the folder monitor's reports, the favourites over a test catalogue, the bar's layout and
// renaming by label editing.

#include "FileSystem.h"
#include "FolderTreePane.h"
#include "ShellFolderTree.h"

#include "AppState.h"
#include "BatchRename.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "FileErrorCause.h"
#include "GuiTestSupport.h"
#include "MessageBoxLog.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "StandInComputer.h"
#include "TestSupport.h"
#include "UiFont.h"
#include "Unicode.h"
#include "VirtualKeys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using mlt::test::CStandInComputer;
using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SendKey;
using mlt::test::SendMouse;

// The image indexes expected for the root drive, the home folder and a removable medium.
constexpr int kDiskIcon = 3;
constexpr int kHomeIcon = 4;
constexpr int kRemovableIcon = 5;

// The main window's side of the pane trees: what it is told.
class CRecordingMainWindow : public CWnd {
public:
    // One message as it came in. For the pane trees' messages wParam is the id of the tree; the
    // defaulted comparison lets a test match both fields at once.
    struct Told {
        UINT message;
        WPARAM wParam;
        bool operator==(const Told&) const = default;
    };
    std::vector<Told> told;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range test relies on the pane trees' messages having consecutive numbers, with the
        // selection first and the right click last.
        if (message == WM_COMMAND || (message >= WM_PANE_TREE_SELECTED && message <= WM_PANE_TREE_RIGHT_CLICKED))
            told.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A computer in a temporary folder: a home folder with folders of every sort of name, a hidden folder and a
// file, and one removable medium.
class Computer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateUiFont();
        // Copied before setenv, which may invalidate the pointer getenv gave. The optional stays
        // empty when HOME was not set.
        if (const char* home = std::getenv("HOME"))
            m_savedHome = home;
        ::setenv("HOME", WideToUtf8(m_home).c_str(), 1);
        // The names serve the later checks: x9 and x10 tell ordering by number from ordering by
        // character, .hidden must not show, and the nested ones give levels to open.
        // create_directories makes the parents too, so "照片/夏天" yields two folders.
        for (const char16_t* folder :
            {u"Urlaub 2019", u"照片/夏天", u"x9", u"x10", u"Zeta/inner", u".hidden/below", u"a b/c d"})
            fs::create_directories(Native(Home(folder)));
        mlt::test::WriteFileBytes(Home(u"notes.txt"), "text");
        fs::create_directories(Native(Media(u"STICK/DCIM")));
        m_source->Mount(Media(u"STICK"), "/dev/sdb1");

        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(40, 40, 400, 640), nullptr, 0));
        ASSERT_TRUE(m_mainWindow.CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        g_mainWindow = m_mainWindow.GetSafeHwnd();
    }

    void TearDown() override
    {
        // Lets go of a folder listing that a test put on hold and did not release itself.
        m_source->Release();
        g_mainWindow = nullptr;
        if (m_savedHome)
            ::setenv("HOME", m_savedHome->c_str(), 1);
    }

    static fs::path Native(const CString& path) { return fs::path(WideToUtf8(path)); }
    // Without an argument this is the home folder with no separator at its end. The tree's item
    // paths do end in one, which is why expectations are written as Home() + u"/".
    CString Home(const CString& rest = {}) const { return rest.IsEmpty() ? m_home : m_home + u"/" + rest; }
    CString Media(const CString& rest) const { return m_temp.Path() + u"/media/" + rest; }

    // InitRoot needs the created window, as it puts the first items in. TVS_EDITLABELS is what
    // allows renaming in place, and the control id given here is the wParam the main window is
    // later told.
    void MakeTree(CShellFolderTree& tree)
    {
        ASSERT_TRUE(tree.CreateEx(0, u"SysTreeView32", nullptr,
            WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
            CRect(0, 0, 360, 600), &m_parent, kShellFolderTreeId));
        tree.InitRoot();
    }

    static std::vector<CString> Texts(const CTreeCtrl& tree, HTREEITEM parent)
    {
        std::vector<CString> texts;
        for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
            texts.push_back(tree.GetItemText(child));
        return texts;
    }

    // Looks among the direct children and gives null when there is no such folder, which the tests
    // use to show that an item has gone.
    static HTREEITEM Child(const CShellFolderTree& tree, HTREEITEM parent, const CString& text)
    {
        return tree.FindChildItem(parent, text);
    }

    // Listings run in the background, so a test looks at the tree's children once none is
    // outstanding.
    static bool Settled(const CShellFolderTree& tree) { return tree.PendingListings() == 0; }

    // The item's folders, listed as the user opens them.
    static void Open(CShellFolderTree& tree, HTREEITEM item)
    {
        tree.Expand(item, TVE_EXPAND);
        // Expanding merely starts the listing. Its folders come in while messages are pumped, so
        // without this wait the callers would look for children that are not there yet.
        EXPECT_TRUE(PumpUntil([&] { return tree.IsListed(item) && Settled(tree); }));
    }

    // The home drive is labelled with the last part of its path, here "me".
    HTREEITEM HomeDrive(const CShellFolderTree& tree) const
    {
        return Child(tree, tree.GetComputerItem(), FileNamePart(m_home));
    }

    // "/home/me" has its last separator at 5, so Mid(6) gives "me". Without a separator
    // ReverseFind gives -1 and the whole text comes back; a path ending in one gives an empty
    // text.
    static CString FileNamePart(const CString& path) { return path.Mid(path.ReverseFind(u'/') + 1); }

    // The order of these members matters: m_home is built from m_temp, and m_source from m_home,
    // as members are initialised in the order of their declaration.
    mlt::test::CTempFolder m_temp;
    const CString m_home = m_temp.Path() + u"/home/me";
    std::optional<std::string> m_savedHome;
    std::shared_ptr<CStandInComputer> m_source = std::make_shared<CStandInComputer>(m_home);
    CWnd m_parent;
    CRecordingMainWindow m_mainWindow;
};

TEST_F(Computer, ShowsTheRootHomeAndRemovableMediaAndFollowsTheMountTable)
{
    // Mounted before the tree is made, so it is found by the first reading of the mount table and
    // not by a device change.
    m_source->Mount(Media(u"My Card 卡"), "/dev/sdc1");
    CShellFolderTree tree(m_source);
    MakeTree(tree);
    const HTREEITEM computer = tree.GetComputerItem();
    EXPECT_EQ(computer, tree.GetRootItem());
    EXPECT_EQ(CString(u"我的电脑"), tree.GetItemText(computer));
    EXPECT_EQ(CString(u"我的电脑"), tree.GetItemPath(computer));
    EXPECT_EQ((std::vector<CString>{u"/", u"me", u"STICK", u"My Card 卡"}), Texts(tree, computer));
    // Drive paths end in one separator, and the root, which is nothing but a separator, does not
    // get a second.
    const struct {
        const char16_t* text;
        CString path;
        int icon;
    } drives[] = {{u"/", u"/", kDiskIcon}, {u"me", Home() + u"/", kHomeIcon},
        {u"My Card 卡", Media(u"My Card 卡/"), kRemovableIcon}};
    for (const auto& drive : drives) {
        const HTREEITEM item = Child(tree, computer, drive.text);
        ASSERT_NE(nullptr, item) << WideToUtf8(drive.text);
        EXPECT_EQ(drive.path, tree.GetItemPath(item));
        int image = -1;
        int selected = -1;
        tree.GetItemImage(item, image, selected);
        EXPECT_EQ(drive.icon, image) << WideToUtf8(drive.text);
        EXPECT_FALSE(tree.CanRenameItem(item)) << "a drive keeps its name";
    }
    EXPECT_FALSE(tree.CanRenameItem(computer));

    const HTREEITEM stick = Child(tree, computer, u"STICK");
    Open(tree, stick);
    // Selects a folder on the stick, so that taking the stick out also has to deal with a
    // selection inside the removed branch.
    tree.SelectItem(Child(tree, stick, u"DCIM"));
    fs::create_directories(Native(Media(u"NEW")));
    m_source->Unmount(Media(u"STICK"));
    m_source->Mount(Media(u"NEW"), "/dev/sdd1");
    // Takes in both changes at once: STICK has left the mount table and NEW has joined it, so the
    // number of drives stays at four.
    tree.OnDeviceChange();
    EXPECT_EQ((std::vector<CString>{u"/", u"me", u"My Card 卡", u"NEW"}), Texts(tree, computer))
        << "the medium taken out goes with its folders; the one plugged in comes at the end";
    EXPECT_NE(CString(Media(u"STICK/DCIM/")), tree.GetItemPath()) << "no item of the stick is left selected";
    // Nothing was mounted or unmounted since the last call.
    tree.OnDeviceChange();
    EXPECT_EQ(4u, Texts(tree, computer).size()) << "a drive shown already is not added twice";
}

TEST_F(Computer, ListsALevelOnlyWhenOpenedInTheFileManagersOrder)
{
    CShellFolderTree tree(m_source);
    MakeTree(tree);
    const HTREEITEM home = HomeDrive(tree);
    EXPECT_FALSE(tree.IsListed(home));
    EXPECT_EQ(nullptr, tree.GetChildItem(home)) << "nothing is listed before the level is opened";
    // The item claims children before it is listed, so that the user gets a button to open it
    // with.
    EXPECT_TRUE(tree.ItemHasChildren(home));

    Open(tree, home);
    // "x9" comes before "x10" because 9 is less than 10, and "Zeta" after both because case does
    // not count. Ordered by character code, "Zeta" would come before "a b" and "x10" before "x9".
    EXPECT_EQ((std::vector<CString>{u"a b", u"Urlaub 2019", u"x9", u"x10", u"Zeta", u"照片"}), Texts(tree, home))
        << "no hidden folder, no file; letter case aside and numbers by value";
    // Listing a level also finds out which of its folders have folders themselves: Zeta holds
    // "inner", x9 holds nothing.
    EXPECT_TRUE(tree.ItemHasChildren(Child(tree, home, u"Zeta")));
    EXPECT_FALSE(tree.ItemHasChildren(Child(tree, home, u"x9")));
    EXPECT_TRUE(tree.CanRenameItem(Child(tree, home, u"x9")));

    // A folder whose listing hangs (a dead mount) leaves the window painting.
    const HTREEITEM zeta = Child(tree, home, u"Zeta");
    // Set before the expanding, so that the listing is certain to be caught. The count of one
    // pending listing after the painting shows that it was still hanging meanwhile.
    m_source->Hold(Home(u"Zeta"));
    tree.Expand(zeta, TVE_EXPAND);
    tree.Invalidate();
    EXPECT_TRUE(PumpUntil([&] { return mlt::test::IsPainted(tree); })) << "painted while the listing hangs";
    EXPECT_EQ(1, tree.PendingListings());
    m_source->Release();
    EXPECT_TRUE(PumpUntil([&] { return Child(tree, zeta, u"inner") != nullptr; }));
}

TEST_F(Computer, SelectsTheItemOfAPathAndGivesThePathOfAnItem)
{
    CShellFolderTree tree(m_source);
    MakeTree(tree);
    const CString computer = u"我的电脑";
    // A path is taken with or without a separator at its end. One that is missing, names a file,
    // is hidden or differs in letter case selects the computer item instead.
    const struct {
        CString path;
        CString selected;
    } cases[] = {
        {Home(u"照片/夏天"), Home(u"照片/夏天/")},
        {Home(u"a b/c d/"), Home(u"a b/c d/")},
        {Home(u"Urlaub 2019"), Home(u"Urlaub 2019/")},
        {Home(), Home() + u"/"},
        {Media(u"STICK/DCIM"), Media(u"STICK/DCIM/")},
        {Home(u"nowhere"), computer},
        {Home(u"notes.txt"), computer},
        {Home(u".hidden/below"), computer},
        {Home(u"ZETA"), computer},
    };
    for (const auto& test : cases) {
        // Starts from the root drive, which is no expected result, so a selection left by the case
        // before cannot pass for this one.
        tree.SelectItem(Child(tree, tree.GetComputerItem(), u"/"));
        tree.SelectPath(test.path);
        // A deep path is reached level by level as the listings come in, so the wait asks for a
        // settled tree and the right path together.
        EXPECT_TRUE(PumpUntil([&] { return Settled(tree) && tree.GetItemPath() == test.selected; }))
            << WideToUtf8(test.path) << " selected " << WideToUtf8(tree.GetItemPath());
        const HTREEITEM selected = tree.GetSelectedItem();
        EXPECT_EQ(test.selected, tree.GetItemPath(selected));
        if (test.selected != computer && selected != HomeDrive(tree)) {
            // The separator at the end is taken off first, as FileNamePart would otherwise give an
            // empty text.
            EXPECT_EQ(FileNamePart(PathWithoutTrailingSeparator(test.selected)), tree.GetItemText(selected));
        }
    }
    EXPECT_FALSE(m_mainWindow.told.empty()) << "each selection tells the main window";
    EXPECT_EQ((CRecordingMainWindow::Told{WM_PANE_TREE_SELECTED, kShellFolderTreeId}), m_mainWindow.told.back());

    tree.SelectPath(Home(u"照片"));
    ASSERT_TRUE(PumpUntil([&] { return Settled(tree) && tree.GetItemPath() == Home(u"照片/"); }));
    EXPECT_EQ(Home(u"照片/夏天/"), tree.GetSubfolderPath(u"夏天"));
    EXPECT_EQ(Home(u"照片/夏天"), tree.GetChildPath(u"夏天"));
    // "夏天/../.." begins with a folder that exists but leads out of the selected one, so finding
    // the first part is not enough. Refused names give an empty path.
    for (const char16_t* outside : {u"..", u"夏天/../..", u"", u"missing"}) {
        EXPECT_EQ(CString(), tree.GetSubfolderPath(outside)) << WideToUtf8(outside);
        EXPECT_EQ(CString(), tree.GetChildPath(outside)) << WideToUtf8(outside);
    }
}

TEST_F(Computer, FollowsTheFolderMonitorsReports)
{
    CShellFolderTree tree(m_source);
    MakeTree(tree);
    const HTREEITEM home = HomeDrive(tree);
    Open(tree, home);
    const HTREEITEM zeta = Child(tree, home, u"Zeta");
    Open(tree, zeta);
    // Zeta is listed now and "inner" is not, and the two react differently to the reports below.
    const HTREEITEM inner = Child(tree, zeta, u"inner");

    fs::create_directories(Native(Home(u"x50")));
    // The new item goes to its sorted place: 50 is more than 10, so it stands after "x10" and
    // before "Zeta".
    tree.OnFolderCreated(Home(u"x50"));
    EXPECT_EQ(
        (std::vector<CString>{u"a b", u"Urlaub 2019", u"x9", u"x10", u"x50", u"Zeta", u"照片"}), Texts(tree, home));
    tree.OnFolderCreated(Home(u"x50/"));
    EXPECT_EQ(7u, Texts(tree, home).size()) << "reported twice, shown once";

    fs::create_directories(Native(Home(u"Zeta/inner/deep")));
    // Adding "deep" here would leave a half-filled level, so "inner" merely becomes openable.
    tree.OnFolderCreated(Home(u"Zeta/inner/deep"));
    EXPECT_EQ(nullptr, tree.GetChildItem(inner)) << "a level never listed shows it when opened";
    EXPECT_TRUE(tree.ItemHasChildren(inner));

    fs::create_directories(Native(Home(u"moved in/with folder")));
    // The report names the top folder alone. Whether it has folders inside is found out in the
    // background, hence the pumping below.
    tree.OnFolderCreated(Home(u"moved in"));
    const HTREEITEM movedIn = Child(tree, home, u"moved in");
    ASSERT_NE(nullptr, movedIn);
    EXPECT_TRUE(PumpUntil([&] { return tree.ItemHasChildren(movedIn) != FALSE; }))
        << "a folder moved in with folders of its own can be opened";

    // The monitor reports from its own thread.
    fs::rename(Native(Home(u"Zeta")), Native(Home(u"Zeta neu")));
    // This thread is blocked in join and handles no messages meanwhile. The tree therefore has to
    // take the report without waiting for the window's thread, or the two would wait for each
    // other; the item changes during the pumping that follows.
    std::thread([&] { tree.OnFolderRenamed(Home(u"Zeta"), Home(u"Zeta neu")); }).join();
    EXPECT_TRUE(PumpUntil([&] { return tree.GetItemText(zeta) == u"Zeta neu"; }));
    EXPECT_EQ(zeta, Child(tree, home, u"Zeta neu")) << "the renamed folder keeps its item and its place";
    // No report came for "inner" itself. Its path changes because its parent's name did.
    EXPECT_EQ(Home(u"Zeta neu/inner/"), tree.GetItemPath(inner)) << "the listed items below follow";

    fs::create_directories(Native(Home(u"照片/x9")));
    fs::remove(Native(Home(u"x9")));
    // Old and new path have different parents here, so this is a move and not a change of label.
    tree.OnFolderRenamed(Home(u"x9"), Home(u"照片/x9"));
    EXPECT_EQ(nullptr, Child(tree, home, u"x9")) << "a folder moved elsewhere leaves its place";

    tree.OnFolderRemoved(Home(u"x10"));
    EXPECT_EQ(nullptr, Child(tree, home, u"x10"));
    tree.OnFolderRemoved(Home(u"Zeta neu/inner"));
    EXPECT_EQ(nullptr, tree.GetChildItem(zeta));
    const std::vector<CString> before = Texts(tree, home);
    tree.OnFolderRemoved(Home(u"not shown"));
    // The home folder is shown as a drive, and drives come and go with the mount table, not with
    // folder reports.
    tree.OnFolderRemoved(Home());
    tree.OnFolderRenamed(u"/elsewhere/a", u"/elsewhere/b");
    EXPECT_EQ(before, Texts(tree, home)) << "reports of folders not shown, or of a drive, change nothing";
    EXPECT_NE(nullptr, HomeDrive(tree));
}

// The pane over the same computer, as the main window holds it.
class FolderPane : public Computer {
protected:
    void SetUp() override
    {
        // The base comes first, as it makes the font and windows the pane needs; gtest does not
        // call an overridden SetUp by itself.
        Computer::SetUp();
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_data.Path()).c_str(), 1);
        // Has to follow the setting of the variable and come before the catalogue is created, so
        // that the catalogue's files land in m_data.
        RecomputeProgramFolder();
        EmptyCatalogCaches();
        CreateMainCatalog();
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
        // The main window's favourites pictures stand-in: the root closed and open, then a favourite folder.
        m_favouriteImages.Create(30002, 16, 0, RGB(255, 255, 255));
        // ExtractIcon makes an icon that belongs to the caller. Replace copies it into the list,
        // so it is destroyed afterwards.
        const HICON folder = m_favouriteImages.ExtractIcon(0);
        m_favouriteImages.Replace(2, folder);
        DestroyIcon(folder);
    }

    void TearDown() override
    {
        DestroyMainCatalog();
        EmptyCatalogCaches();
        ::unsetenv("MIRELTO_DATA_DIR");
        Computer::TearDown();
    }

    void MakePane(CFolderTreePane& pane, int height = 560)
    {
        pane.SetFavouritesImageList(&m_favouriteImages);
        ASSERT_TRUE(pane.Create(CFolderTreePane::IDD, &m_parent));
        pane.MoveWindow(0, 0, 220, height);
        pane.ShowWindow(SW_SHOW);
    }

    // GetWindowRect answers in screen coordinates; they are turned into the pane's own, so that
    // the result does not depend on where the parent window stands.
    static CRect PlaceOf(CWnd& pane, CWnd& control)
    {
        CRect place;
        control.GetWindowRect(&place);
        pane.ScreenToClient(&place);
        return place;
    }

    CImageList m_favouriteImages;
    mlt::test::CTempFolder m_data;
};

TEST_F(FolderPane, TheBarSharesTheHeightBetweenTheTrees)
{
    CFolderTreePane pane(m_source);
    MakePane(pane);
    CBottomBar& bar = pane.GetFavouritesBar();
    // Checks the layout from top to bottom: the folder tree from 20 down to the bar, the bar, and
    // the favourites down to the pane's edge. The std::max calls turn a tree without room into an
    // empty rectangle: with the bar's bottom at 200 in a pane 200 high, the favourites run from
    // 200 to 200.
    const auto expectLaidOut = [&](int height, const char* when) {
        const CRect barPlace = PlaceOf(pane, bar);
        const CRect shell = PlaceOf(pane, pane.GetShellTree());
        const CRect favourites = PlaceOf(pane, pane.GetFavouritesTree());
        EXPECT_LE(barPlace.bottom, height) << when << ": the bar stays in sight";
        EXPECT_EQ(220, barPlace.right) << when;
        EXPECT_EQ(CRect(0, 20, 220, std::max(barPlace.top, 20)), shell) << when;
        EXPECT_EQ(CRect(0, barPlace.bottom, 220, std::max(height, barPlace.bottom)), favourites) << when;
    };
    expectLaidOut(560, "made");
    const int barTop = PlaceOf(pane, bar).top;
    // Makes sure that the heights 200 and 60 below are less than the bar's first place, so the
    // branch for a pushed-up bar does run.
    EXPECT_GT(barTop, 200);
    for (const int height : {400, 200, 60}) {
        pane.MoveWindow(0, 0, 220, height);
        const std::string when = "pane " + std::to_string(height) + " high";
        expectLaidOut(height, when.c_str());
        if (height < barTop) {
            // A pane shorter than the bar's place pushes the bar up against its lower edge.
            EXPECT_EQ(height, PlaceOf(pane, bar).bottom) << when << ": the favourites get no height";
        }
    }

    pane.MoveWindow(0, 0, 220, 560);
    const int from = PlaceOf(pane, bar).top;
    SendMouse(bar, Mouse::LeftDown, CPoint(40, 5));
    // Mouse positions are relative to the bar, so the target is reckoned from its top: with the
    // top at 300 it would be -150. The bar's top goes to the pointer itself; keeping the 5 pixels
    // of the grip would put it at 145.
    SendMouse(bar, Mouse::Move, CPoint(40, 150 - from));
    SendMouse(bar, Mouse::LeftUp, CPoint(40, 150 - from));
    EXPECT_EQ(150, PlaceOf(pane, bar).top) << "dragged up";
    expectLaidOut(560, "dragged");
}

TEST_F(FolderPane, FavouritesFollowTheCatalogueAndComeBackFromIt)
{
    CFolderTreePane pane(m_source);
    MakePane(pane);
    CPaneTreeCtrl& favourites = pane.GetFavouritesTree();
    const HTREEITEM root = favourites.GetRootItem();
    EXPECT_EQ(CString(u"我的收藏"), favourites.GetItemText(root));
    pane.FillFavourites();
    EXPECT_EQ(nullptr, favourites.GetChildItem(root));

    const int photos = g_mainCatalog->AddScRecord(Home(u"照片/"));
    const int trip = g_mainCatalog->AddScRecord(Home(u"Urlaub 2019/"));
    const int gone = g_mainCatalog->AddScRecord(Home(u"x9/"));
    for (const int id : {photos, trip, gone, 999})
        pane.AddFavourite(id);
    EXPECT_EQ((std::vector<CString>{u"照片", u"Urlaub 2019", u"x9"}), Texts(favourites, root))
        << "an id the catalogue does not hold adds nothing";
    // The items stand in the order they were added, so the second child is the trip.
    const HTREEITEM tripItem = favourites.GetNextSiblingItem(favourites.GetChildItem(root));
    ASSERT_NE(nullptr, tripItem);
    // The item carries the id of its record, which links it to the catalogue whatever its label
    // says.
    EXPECT_EQ(static_cast<DWORD_PTR>(trip), favourites.GetItemData(tripItem));

    // What the main window's commands do: rename in the properties, delete.
    FavouriteRecord renamed;
    {
        // The record is copied under the read lock, and the scope ends before UpdateScRecord, so
        // the catalogue is not changed while the test holds the lock.
        CCacheReadLock lock;
        renamed = *g_favouriteById.at(trip);
    }
    // Two parts in angle brackets show which one is cut off: the path loses "<3>" and keeps
    // "<2019>", while the label keeps both.
    renamed.title = u"Ferien <2019><3>";
    ASSERT_EQ(1, g_mainCatalog->UpdateScRecord(renamed));
    favourites.SetItemText(tripItem, renamed.title);
    EXPECT_EQ(CString(u"Ferien <2019>"), pane.GetFavouriteItemPath(tripItem)) << "cut at the last \"<\"";
    ASSERT_EQ(1, g_mainCatalog->DeleteScRecord(gone));
    favourites.DeleteItem(favourites.GetNextSiblingItem(tripItem));

    favourites.SelectItem(tripItem);
    // Collects from the selected item, so the text comes out cut in the same way as above.
    EXPECT_EQ(std::vector<CString>{u"Ferien <2019>"}, pane.CollectFavouritePaths());
    favourites.SelectItem(root);
    EXPECT_EQ(tripItem, favourites.GetSelectedItem()) << "the root is never selected";

    // Acts out a restart: with the catalogue closed and the caches empty, what the second pane
    // shows has to come from the stored records.
    DestroyMainCatalog();
    EmptyCatalogCaches();
    CreateMainCatalog();
    g_mainCatalog->LoadScRecords();
    CFolderTreePane reopened(m_source);
    MakePane(reopened);
    reopened.FillFavourites();
    const HTREEITEM reopenedRoot = reopened.GetFavouritesTree().GetRootItem();
    EXPECT_EQ((std::vector<CString>{u"照片", u"Ferien <2019><3>"}), Texts(reopened.GetFavouritesTree(), reopenedRoot));
    EXPECT_TRUE(reopened.GetFavouritesTree().GetItemState(reopenedRoot, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(FolderPane, RenamesAFolderByEditingItsLabel)
{
    CFolderTreePane pane(m_source);
    MakePane(pane);
    CShellFolderTree& tree = pane.GetShellTree();
    EXPECT_EQ(nullptr, tree.EditLabel(tree.GetComputerItem())) << "the computer cannot be renamed";
    EXPECT_EQ(nullptr, tree.EditLabel(HomeDrive(tree))) << "nor a drive";

    pane.SelectFolderPath(Home(u"x9"));
    ASSERT_TRUE(PumpUntil([&] { return pane.GetSelectedFolderPath() == Home(u"x9/"); }));
    const HTREEITEM item = tree.GetSelectedItem();
    // Acts as the user would: opens the editor on the label, replaces the whole name and ends with
    // the given key. Enter asks for the renaming, Escape gives it up.
    const auto rename = [&](const char16_t* typed, UINT key) {
        CWnd* editor = tree.EditLabel(item);
        ASSERT_NE(nullptr, editor);
        editor->SetWindowText(typed);
        SendKey(*editor, key);
    };

    // The message boxes shown during the refused renaming are recorded in this file and read back
    // below.
    const std::string boxes = WideToUtf8(m_data.File(u"boxes.log"));
    ::setenv("MLT_MESSAGE_BOX_LOG", boxes.c_str(), 1);
    // "x10" exists beside "x9", so the renaming fails with EEXIST and the folder on disk keeps its
    // name.
    rename(u"x10", VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return tree.GetEditControl() != nullptr; })) << "a taken name opens the editor again";
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    EXPECT_TRUE(fs::is_directory(Native(Home(u"x9"))));
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(NotRenamedText(Home(u"x9"), FileErrorCause(EEXIST)))},
        mlt::gui::ReadMessageBoxLog(boxes))
        << "the refusal is told with the folder and its cause";
    // The editor that came back is still open. Escape closes it and the label returns to "x9",
    // from which the next renaming starts.
    SendKey(*tree.GetEditControl(), VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return tree.GetEditControl() == nullptr; }));
    EXPECT_EQ(CString(u"x9"), tree.GetItemText(item));

    rename(u"x9 – 新", VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return tree.GetEditControl() == nullptr; }));
    EXPECT_TRUE(fs::is_directory(Native(Home(u"x9 – 新"))));
    EXPECT_FALSE(fs::exists(Native(Home(u"x9"))));
    EXPECT_EQ(CString(u"x9 – 新"), tree.GetItemText(item));
    EXPECT_EQ(Home(u"x9 – 新/"), pane.GetSelectedFolderPath());
    EXPECT_TRUE(pane.IsWindowVisible()) << "Enter and Escape never close the pane";

    // The selected folder has no sub-folder of that name, so the call finds nothing to rename.
    pane.RenameSubfolderItem(u"anything", u"else");
    tree.SelectItem(tree.GetComputerItem());
    pane.RenameSubfolderItem(u"STICK", u"else");
    EXPECT_NE(nullptr, tree.FindChildItem(tree.GetComputerItem(), u"STICK")) << "drives are no sub-folders";
    pane.SelectFolderPath(Home());
    ASSERT_TRUE(PumpUntil([&] { return pane.GetSelectedFolderPath() == Home() + u"/"; }));
    // The folder is renamed on disk first; RenameSubfolderItem then brings the item under the
    // selected folder into line.
    fs::rename(Native(Home(u"照片")), Native(Home(u"Fotos")));
    pane.RenameSubfolderItem(u"照片", u"Fotos");
    const HTREEITEM fotos = tree.FindChildItem(tree.GetSelectedItem(), u"Fotos");
    ASSERT_NE(nullptr, fotos);
    EXPECT_EQ(Home(u"Fotos/"), tree.GetItemPath(fotos));
}

TEST_F(FolderPane, OpensASubfolderOfTheShownFolderByItsExactName)
{
    CFolderTreePane pane(m_source);
    MakePane(pane);
    pane.SelectFolderPath(Home());
    ASSERT_TRUE(PumpUntil([&] { return pane.GetSelectedFolderPath() == Home() + u"/"; }));
    // The cases share one pane. The first two leave the home folder selected and the last moves on
    // to Zeta, which the opening of "inner" afterwards starts from. Separators before a name are
    // dropped, and letter case has to match.
    const struct {
        const char16_t* name;
        CString selected;
    } cases[] = {
        {u"ZETA", Home() + u"/"},
        {u"../me", Home() + u"/"},
        {u"//Zeta", Home(u"Zeta/")},
    };
    for (const auto& test : cases) {
        pane.OpenSubfolder(test.name);
        // Lets a listing that the call may have started finish, so that a wrong selection arriving
        // late would be noticed.
        PumpUntil([&] { return pane.GetShellTree().PendingListings() == 0; });
        EXPECT_EQ(test.selected, pane.GetSelectedFolderPath()) << WideToUtf8(test.name);
    }
    pane.OpenSubfolder(u"inner");
    EXPECT_TRUE(PumpUntil([&] { return pane.GetSelectedFolderPath() == Home(u"Zeta/inner/"); }))
        << "a level not listed yet is listed first";
}

TEST_F(FolderPane, Picture)
{
    g_mainCatalog->AddScRecord(Home(u"照片/"));
    // Both records exist before the pane does, so FillFavourites finds them in the catalogue
    // without AddFavourite.
    g_mainCatalog->AddScRecord(Home(u"Urlaub 2019/"));
    CFolderTreePane pane(m_source);
    MakePane(pane, 420);
    pane.FillFavourites();
    pane.SelectFolderPath(Home(u"照片/夏天"));
    ASSERT_TRUE(PumpUntil([&] { return pane.GetSelectedFolderPath() == Home(u"照片/夏天/"); }));
    // Selects the first favourite, so that the picture shows a selected item in both trees.
    pane.GetFavouritesTree().SelectItem(pane.GetFavouritesTree().GetChildItem(pane.GetFavouritesTree().GetRootItem()));
    pane.SetFocus();
    PumpUntil([&] { return mlt::test::IsPainted(pane); });
    mlt::test::SaveScreenshot(pane, "folder_tree_pane");
}

} // namespace
