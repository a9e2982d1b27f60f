// The selected cells dragged with the mouse. Inside the grid: a press that stays within the threshold is a click,
// a drop between cells puts the picture there in the folder's own order (grid and catalogue), a drop on a folder
// cell moves the file into that folder, and a release outside the grid changes nothing. Out of the grid: a folder
// of the folder tree or of a favourite takes the pictures (marked while the pointer is over it), the favourites
// tree's empty space makes dropped folders favourites, a hover over the album tab opens the album tree whose
// album takes them, and the information bar's strip keeps them; the cursor tells where a drop is refused.

#include "CommandsFrameFixture.h"

#include "CatalogLookups.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "PaneTabCtrl.h"
#include "ShellFolderTree.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

using mlt::test::Mouse;

class MainFrameDrag : public CommandsFrameFixture {
protected:
    void TearDown() override
    {
        // Pictures kept in the information bar's strip outlive every view, and so a test.
        g_thumbnailPanel.ClearMosaic(TRUE);
        SetCatalogThumbnailPanel(nullptr);
        CommandsFrameFixture::TearDown();
    }

    // The cells' names in grid order, folder cells included.
    std::vector<std::string> GridNames()
    {
        Repaint();
        std::vector<std::string> names;
        for (const TestControlItem& item : m_frame->GetTestControlItems(false))
            names.push_back(WideToUtf8(item.text));
        return names;
    }

    // The client rectangle of the cell of that name, as the grid shows it now.
    CRect CellRect(const std::string& name)
    {
        Repaint();
        for (const TestControlItem& item : m_frame->GetTestControlItems(false)) {
            if (WideToUtf8(item.text) == name)
                return item.rect;
        }
        ADD_FAILURE() << "no cell " << name;
        return {};
    }

    // The folder's pictures in the catalogue's own order of it.
    std::vector<std::string> CataloguedOrder(const CString& folder)
    {
        std::map<int, std::string> names;
        for (const auto& [pictureId, name] : CataloguedNames(folder))
            names[pictureId] = name;
        const int folderId = g_mainCatalog->GetFolderIdByPath(folder + u"/");
        CSQLite3Cursor list = g_mainCatalog->Query("select F_PICLIST from FOLDER_INFO where F_ID = ?", {folderId});
        std::vector<std::string> order;
        if (list.AtEnd())
            return order;
        for (const std::string& id : SplitIds(WideToUtf8(list.FieldString(0)))) {
            if (const auto name = names.find(std::stoi(id)); name != names.end())
                order.push_back(name->second);
        }
        return order;
    }

    void Repaint()
    {
        m_frame->Invalidate(FALSE);
        m_frame->UpdateWindow();
    }

    // Presses on the cell and moves the pointer through the screen points, the button held down.
    void DragCellThrough(const std::string& cell, std::initializer_list<CPoint> screenPoints)
    {
        const CPoint press = CellRect(cell).CenterPoint();
        mlt::test::SendMouse(m_frame->GetSafeHwnd(), Mouse::LeftDown, press);
        mlt::test::SendMouse(m_frame->GetSafeHwnd(), Mouse::Move, press + CPoint(30, 30));
        for (const CPoint screen : screenPoints)
            MoveTo(screen);
    }
    void MoveTo(CPoint screen)
    {
        m_frame->ScreenToClient(&screen);
        mlt::test::SendMouse(m_frame->GetSafeHwnd(), Mouse::Move, screen);
    }
    void ReleaseAt(CPoint screen)
    {
        m_frame->ScreenToClient(&screen);
        mlt::test::SendMouse(m_frame->GetSafeHwnd(), Mouse::LeftUp, screen);
    }
    // Whether the drag's cursor now says that a drop is taken.
    bool CursorTakesDrop()
    {
        const HCURSOR shown = ::SetCursor(nullptr);
        ::SetCursor(shown);
        const HCURSOR allowed = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(447));
        const HCURSOR refused = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(448));
        EXPECT_TRUE(shown == allowed || shown == refused);
        return shown == allowed;
    }

    // The screen point of the shell tree's item of the folder, a sibling of the shown folder or that one.
    CPoint FolderItemCentre(const CString& folder)
    {
        CShellFolderTree& tree = m_frame->m_folderPane.GetShellTree();
        HTREEITEM item = tree.GetSelectedItem();
        if (tree.GetItemPath(item) != folder + u"/")
            item = tree.FindChildItem(tree.GetParentItem(item), PathFileName(folder));
        EXPECT_NE(nullptr, item) << WideToUtf8(folder);
        return TreeItemScreenCentre(tree, item);
    }
    CPoint TabCentre(int page)
    {
        CRect rect;
        EXPECT_TRUE(m_frame->m_leftTab.GetItemRect(page, &rect));
        CPoint centre = rect.CenterPoint();
        m_frame->m_leftTab.ClientToScreen(&centre);
        return centre;
    }
    HTREEITEM MarkedItem(CTreeCtrl& tree) { return tree.GetDropHilightItem(); }

    std::vector<std::string> FilesIn(const CString& folder)
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(folder)))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::vector<std::string> CataloguedFiles(const CString& folder)
    {
        std::vector<std::string> files;
        for (const auto& [id, name] : CataloguedNames(folder))
            files.push_back(name);
        std::sort(files.begin(), files.end());
        return files;
    }

private:
    static std::vector<std::string> SplitIds(const std::string& list)
    {
        std::vector<std::string> ids;
        size_t start = 0;
        for (size_t bar = list.find('|'); bar != std::string::npos; start = bar + 1, bar = list.find('|', start))
            ids.push_back(list.substr(start, bar - start));
        return ids;
    }
};

// Where a drag ends, relative to a cell.
enum class DropAt { PressPlusThreshold, LeftHalf, RightHalf, Centre, OutsideTheGrid };

TEST_F(MainFrameDrag, DropsReorderTheFolderOrMoveIntoAFolderCell)
{
    const CString folder = MakeFolder(u"trip", {u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg"});
    const CString sub = MakeFolder(u"trip/sub", {});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(folder).size() == 4; }, kPatience));
    ASSERT_EQ((std::vector<std::string>{"sub", "a.jpg", "b.jpg", "c.jpg", "d.jpg"}), GridNames());
    LogMessageBoxes();

    struct Step {
        const char* what;
        const char* pressed;
        const char* target;
        DropAt at;
        bool dragging; // before the release
        std::vector<std::string> order;
        std::vector<std::string> inSub;
    };
    const Step steps[] = {
        {"a press that wanders 16 px is a click", "c.jpg", "c.jpg", DropAt::PressPlusThreshold, false,
            {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, {}},
        {"before the first picture", "d.jpg", "a.jpg", DropAt::LeftHalf, true, {"d.jpg", "a.jpg", "b.jpg", "c.jpg"},
            {}},
        {"after another picture", "d.jpg", "b.jpg", DropAt::RightHalf, true, {"a.jpg", "b.jpg", "d.jpg", "c.jpg"}, {}},
        {"released outside the grid", "a.jpg", "c.jpg", DropAt::OutsideTheGrid, true,
            {"a.jpg", "b.jpg", "d.jpg", "c.jpg"}, {}},
        {"on a folder cell: moved into the folder", "b.jpg", "sub", DropAt::Centre, true, {"a.jpg", "d.jpg", "c.jpg"},
            {"b.jpg"}},
    };
    const HWND window = frame.GetSafeHwnd();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const CPoint press = CellRect(step.pressed).CenterPoint();
        const CRect target = CellRect(step.target);
        CRect grid;
        frame.GetThumbnailRect(&grid);
        CPoint release;
        switch (step.at) {
        case DropAt::PressPlusThreshold:
            release = press + CPoint(16, -16);
            break;
        case DropAt::LeftHalf:
            release = target.CenterPoint() - CPoint(target.Width() / 4, 0);
            break;
        case DropAt::RightHalf:
            release = target.CenterPoint() + CPoint(target.Width() / 4, 0);
            break;
        case DropAt::Centre:
            release = target.CenterPoint();
            break;
        case DropAt::OutsideTheGrid:
            // Above it, where no window takes pictures.
            release = CPoint(target.CenterPoint().x, grid.top - 4);
            break;
        }
        mlt::test::SendMouse(window, Mouse::LeftDown, press);
        mlt::test::SendMouse(window, Mouse::Move, CPoint((press.x + release.x) / 2, (press.y + release.y) / 2));
        mlt::test::SendMouse(window, Mouse::Move, release);
        EXPECT_EQ(step.dragging, g_thumbDragActive != 0);
        if (step.at == DropAt::RightHalf) {
            Repaint();
            mlt::test::SaveScreenshot(window, "main_window_drag_in_grid");
        }
        mlt::test::SendMouse(window, Mouse::LeftUp, release);
        EXPECT_EQ(0, g_thumbDragActive);
        EXPECT_EQ(nullptr, CWnd::GetCapture()) << "the release lets the mouse go";

        std::vector<std::string> shown = step.order;
        shown.insert(shown.begin(), "sub");
        EXPECT_EQ(shown, GridNames());
        EXPECT_EQ(step.order, CataloguedOrder(folder));
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(sub).size() == step.inSub.size(); }, kPatience));
        EXPECT_EQ(step.inSub, CataloguedOrder(sub));
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(sub)))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(step.inSub, files);
    }
    EXPECT_TRUE(LoggedMessages().empty());

    // The order the drops left is the order the folder shows again.
    ASSERT_TRUE(ShowFolder(sub));
    ASSERT_TRUE(ShowFolder(folder));
    EXPECT_EQ((std::vector<std::string>{"sub", "a.jpg", "d.jpg", "c.jpg"}), GridNames());
}

// A drop on a folder cell whose folder will not take the picture: nothing moves, and the user is told which file
// stayed, where it was to go and why, in the program's words.
TEST_F(MainFrameDrag, AMoveIntoAFolderCellThatFailsIsToldAndChangesNothing)
{
    const CString folder = MakeFolder(u"trip", {u"a.jpg", u"b.jpg"});
    const CString sub = MakeFolder(u"trip/sub", {u"b.jpg"});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(folder).size() == 2; }, kPatience));
    const std::vector<std::string> grid = GridNames();
    const auto catalogued = CataloguedNames(folder);
    const std::string subBytes = mlt::test::ReadFileBytes(PathJoin(sub, u"b.jpg"));
    LogMessageBoxes();

    struct Case {
        const char* what;
        const char* pressed;
        const char* cause;
        bool readOnly;
    };
    // The read-only disk last: where mounting is refused, the test ends there.
    const Case cases[] = {
        {"a name the folder holds already", "b.jpg", "已经有同名的文件或文件夹", false},
        {"a folder on a read-only disk", "a.jpg", "磁盘是只读的", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetMessages();
        mlt::test::CTestMount mount(sub);
        if (c.readOnly && !mount.ReadOnly())
            GTEST_SKIP() << "no right to mount the folder read-only";
        const CPoint press = CellRect(c.pressed).CenterPoint();
        const CPoint release = CellRect("sub").CenterPoint();
        g_thumbnailPanel.ClearSelection();
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, press);
        mlt::test::SendMouse(
            frame.GetSafeHwnd(), Mouse::Move, CPoint((press.x + release.x) / 2, (press.y + release.y) / 2));
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::Move, release);
        ASSERT_NE(0, g_thumbDragActive);
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, release);

        EXPECT_EQ(grid, GridNames());
        EXPECT_EQ(catalogued, CataloguedNames(folder));
        EXPECT_TRUE(PathExists(PathJoin(folder, Utf8ToCString(c.pressed))));
        EXPECT_EQ(subBytes, mlt::test::ReadFileBytes(PathJoin(sub, u"b.jpg")));
        EXPECT_FALSE(PathExists(PathJoin(sub, u"a.jpg")));
        const std::vector<std::string> told = LoggedMessages();
        ASSERT_EQ(1u, told.size());
        EXPECT_NE(std::string::npos, told.front().find(WideToUtf8(PathJoin(folder, Utf8ToCString(c.pressed)))))
            << told.front();
        EXPECT_NE(std::string::npos, told.front().find(WideToUtf8(sub))) << told.front();
        EXPECT_NE(std::string::npos, told.front().find(c.cause)) << told.front();
    }
}

// Pictures dragged onto the folder tree: the folder under the pointer is marked and takes them, files and rows
// together; the folder shown, a folder on removable media and the computer take nothing, and a move that cannot
// be made is told with the file and the cause.
TEST_F(MainFrameDrag, AFolderOfTheFolderTreeTakesTheDraggedPictures)
{
    const CString trip = MakeFolder(u"trip", {u"a.jpg", u"b.jpg", u"c.jpg"});
    const CString sorted = MakeFolder(u"sorted", {u"c.jpg"});
    const CString stick = MakeFolder(u"stick", {});
    CCommandsTestFrame& frame = Open();
    frame.m_driveArrivals.SetDriveReader([stick] { return std::vector<CString>{stick}; });
    frame.m_driveArrivals.CheckDrives();
    ASSERT_TRUE(ShowFolder(trip));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(trip).size() == 3; }, kPatience));
    LogMessageBoxes();
    CShellFolderTree& tree = frame.m_folderPane.GetShellTree();
    const std::vector<std::string> all{"a.jpg", "b.jpg", "c.jpg"};

    // Each aimed at once the one before is done: bringing an item into view may scroll the others away.
    const struct {
        const char* what;
        std::function<CPoint()> at;
    } refusals[] = {
        {"the folder shown", [&] { return FolderItemCentre(trip); }},
        {"a folder on a memory card", [&] { return FolderItemCentre(stick); }},
        {"the computer", [&] { return TreeItemScreenCentre(tree, tree.GetComputerItem()); }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const CPoint at = refusal.at();
        DragCellThrough("a.jpg", {at});
        ASSERT_NE(0, g_thumbDragActive);
        EXPECT_FALSE(CursorTakesDrop());
        EXPECT_EQ(nullptr, MarkedItem(tree));
        ReleaseAt(at);
        EXPECT_EQ(all, FilesIn(trip));
        EXPECT_EQ(all, CataloguedFiles(trip));
    }
    EXPECT_TRUE(LoggedMessages().empty());

    // A name the folder holds already: nothing moves, and the user hears which file and why.
    CPoint onSorted = FolderItemCentre(sorted);
    DragCellThrough("c.jpg", {onSorted});
    EXPECT_TRUE(CursorTakesDrop());
    ReleaseAt(onSorted);
    EXPECT_EQ(all, FilesIn(trip));
    EXPECT_EQ(all, CataloguedFiles(trip));
    const std::vector<std::string> told = LoggedMessages();
    ASSERT_EQ(1u, told.size());
    EXPECT_NE(std::string::npos, told.front().find(WideToUtf8(PathJoin(trip, u"c.jpg")))) << told.front();
    EXPECT_NE(std::string::npos, told.front().find("已经有同名的文件或文件夹")) << told.front();
    ForgetMessages();

    // Two pictures: marked folder, taking cursor, and both moved at the release.
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, CellRect("a.jpg").CenterPoint());
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, CellRect("a.jpg").CenterPoint());
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, CellRect("b.jpg").CenterPoint(), MK_CONTROL);
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, CellRect("b.jpg").CenterPoint(), MK_CONTROL);
    const CPoint overShown = FolderItemCentre(trip);
    onSorted = FolderItemCentre(sorted); // again: bringing the shown folder into view may have scrolled the tree
    DragCellThrough("b.jpg", {overShown, onSorted});
    EXPECT_TRUE(CursorTakesDrop());
    const HTREEITEM sortedItem = MarkedItem(tree);
    ASSERT_NE(nullptr, sortedItem);
    EXPECT_EQ(WideToUtf8(sorted + u"/"), WideToUtf8(tree.GetItemPath(sortedItem)));
    Repaint();
    mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "main_window_drag_onto_folder_tree");
    ReleaseAt(onSorted);
    EXPECT_EQ(nullptr, MarkedItem(tree)) << "the release takes the mark away";
    EXPECT_EQ(0, g_thumbDragActive);
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    EXPECT_EQ((std::vector<std::string>{"c.jpg"}), GridNames());
    EXPECT_EQ((std::vector<std::string>{"c.jpg"}), FilesIn(trip));
    EXPECT_EQ((std::vector<std::string>{"c.jpg"}), CataloguedFiles(trip));
    EXPECT_EQ(all, FilesIn(sorted));
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg"}), CataloguedFiles(sorted));
    EXPECT_TRUE(LoggedMessages().empty());
}

// The favourites tree: a favourite's folder takes dragged pictures; its empty space takes dragged folders, each
// becoming a favourite, and refuses pictures.
TEST_F(MainFrameDrag, TheFavouritesTakePicturesIntoAFavouriteAndFoldersAsNewFavourites)
{
    const CString trip = MakeFolder(u"trip", {u"a.jpg", u"b.jpg"});
    MakeFolder(u"trip/one", {});
    MakeFolder(u"trip/two", {});
    const CString sorted = MakeFolder(u"sorted", {});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(trip));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(trip).size() == 2; }, kPatience));
    LogMessageBoxes();
    CPaneTreeCtrl& favourites = frame.m_folderPane.GetFavouritesTree();
    const int favouriteId = g_mainCatalog->AddScRecord(sorted + u"/");
    ASSERT_LT(0, favouriteId);
    frame.m_folderPane.AddFavourite(favouriteId);
    const HTREEITEM favourite = favourites.GetChildItem(favourites.GetRootItem());
    ASSERT_NE(nullptr, favourite);
    CRect area;
    favourites.GetWindowRect(&area);
    const CPoint emptySpace(area.left + 30, area.bottom - 8);
    ASSERT_EQ(nullptr, favourites.HitTest([&] {
        CPoint inTree = emptySpace;
        favourites.ScreenToClient(&inTree);
        return inTree;
    }()));
    const auto favouriteCount = [] { return g_mainCatalog->Query("select count(*) from SC_INFO").FieldInt(0); };

    DragCellThrough("a.jpg", {emptySpace});
    EXPECT_FALSE(CursorTakesDrop()) << "pictures make no favourites";
    ReleaseAt(emptySpace);
    EXPECT_EQ(1, favouriteCount());

    const CPoint onFavourite = TreeItemScreenCentre(favourites, favourite);
    DragCellThrough("a.jpg", {onFavourite});
    EXPECT_TRUE(CursorTakesDrop());
    EXPECT_EQ(favourite, MarkedItem(favourites));
    ReleaseAt(onFavourite);
    EXPECT_EQ(nullptr, MarkedItem(favourites));
    EXPECT_EQ((std::vector<std::string>{"a.jpg"}), FilesIn(sorted));
    EXPECT_EQ((std::vector<std::string>{"a.jpg"}), CataloguedFiles(sorted));
    EXPECT_EQ((std::vector<std::string>{"b.jpg", "one", "two"}), FilesIn(trip));

    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, CellRect("one").CenterPoint());
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, CellRect("one").CenterPoint());
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, CellRect("two").CenterPoint(), MK_CONTROL);
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, CellRect("two").CenterPoint(), MK_CONTROL);
    DragCellThrough("two", {emptySpace});
    EXPECT_TRUE(CursorTakesDrop());
    ReleaseAt(emptySpace);
    EXPECT_EQ(3, favouriteCount());
    std::vector<std::string> shown;
    for (HTREEITEM item = favourites.GetChildItem(favourites.GetRootItem()); item;
         item = favourites.GetNextSiblingItem(item))
        shown.push_back(WideToUtf8(NodeNameOfItemText(favourites.GetItemText(item))));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ((std::vector<std::string>{"one", "sorted", "two"}), shown);
    EXPECT_EQ((std::vector<std::string>{"b.jpg", "one", "two"}), FilesIn(trip)) << "the folders stay where they are";
    EXPECT_TRUE(LoggedMessages().empty());
}

// A hover over the album tab opens the album page during the drag (the grid keeps the cells being dragged), and
// the album under the pointer takes the pictures; the tabs of pages that take no pictures stay shut, and the
// page opened becomes the page shown once the drag ends.
TEST_F(MainFrameDrag, TheAlbumTabOpensDuringADragAndTheAlbumTakesThePictures)
{
    const CString trip = MakeFolder(u"trip", {u"a.jpg", u"b.jpg"});
    CCommandsTestFrame& frame = Open();
    SetCatalogThumbnailPanel(&g_thumbnailPanel.CatalogPanel());
    AlbumRecord harbour{0, u"Harbour", {}, {}, {}, 0};
    ASSERT_EQ(1, g_mainCatalog->CreateAlbum(harbour));
    CPaneTreeCtrl& albums = frame.m_albumPane.GetTree();
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return albums.GetRootItem() != nullptr; }, kPatience));
    ASSERT_TRUE(ShowFolder(trip));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(trip).size() == 2; }, kPatience));
    LogMessageBoxes();
    const auto albumPictures = [&] {
        std::vector<std::string> names;
        for (CSQLite3Cursor rows = g_mainCatalog->Query("select PIC_FILENAME from PICTURE_INFO join PIC_ABL_RELATION "
                                                        "using (PIC_ID) where ABL_ID = ?",
                 {harbour.albumId});
             !rows.AtEnd(); rows.Step())
            names.push_back(WideToUtf8(rows.FieldString(0)));
        return names;
    };

    for (const int page : {kPersonPage, kDatePage, kTagPage}) {
        SCOPED_TRACE(page);
        DragCellThrough("a.jpg", {TabCentre(page)});
        EXPECT_FALSE(CursorTakesDrop());
        EXPECT_EQ(kDiskPage, frame.m_leftTab.GetCurSel());
        ReleaseAt(TabCentre(page));
        EXPECT_EQ(kDiskPage, frame.m_leftPage);
    }

    DragCellThrough("a.jpg", {TabCentre(kAlbumPage)});
    EXPECT_TRUE(CursorTakesDrop());
    EXPECT_EQ(kAlbumPage, frame.m_leftTab.GetCurSel());
    EXPECT_TRUE(albums.IsWindowVisible());
    EXPECT_EQ(kDiskPage, frame.m_leftPage) << "the page's list waits for the drop";
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg"}), GridNames());
    MoveTo(TabCentre(kDiskPage));
    EXPECT_EQ(kDiskPage, frame.m_leftTab.GetCurSel()) << "a drag from the disk page may go back to it";
    MoveTo(TabCentre(kAlbumPage));
    const CPoint onAlbum = TreeItemScreenCentre(albums, albums.GetRootItem());
    MoveTo(onAlbum);
    EXPECT_TRUE(CursorTakesDrop());
    EXPECT_EQ(albums.GetRootItem(), MarkedItem(albums));
    ReleaseAt(onAlbum);
    EXPECT_EQ(nullptr, MarkedItem(albums));
    EXPECT_EQ(std::vector<std::string>{"a.jpg"}, albumPictures());
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg"}), FilesIn(trip)) << "an album takes no files";
    EXPECT_EQ(kAlbumPage, frame.m_leftPage);
    ASSERT_TRUE(ReloadEnds());
    EXPECT_EQ(std::vector<std::string>{"a.jpg"}, GridNames()) << "the album page shows its album";

    // From the album page the disk tab stays shut.
    DragCellThrough("a.jpg", {TabCentre(kDiskPage)});
    EXPECT_FALSE(CursorTakesDrop());
    EXPECT_EQ(kAlbumPage, frame.m_leftTab.GetCurSel());
    ReleaseAt(TabCentre(kDiskPage));
    EXPECT_TRUE(LoggedMessages().empty());
}

// The information bar's strip keeps the pictures dropped on it, whatever is selected afterwards; the rest of the
// bar takes no drop.
TEST_F(MainFrameDrag, TheInformationBarsStripKeepsThePicturesDroppedOnIt)
{
    const CString trip = MakeFolder(u"trip", {u"a.jpg", u"b.jpg", u"c.jpg"});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(trip));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(trip).size() == 3; }, kPatience));
    const auto mosaic = [] {
        std::vector<std::string> names;
        for (const int id : g_thumbnailPanel.GetMosaicPictureIds())
            names.push_back(WideToUtf8(PathFileName(::GetPicturePath(id))));
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto click = [&](const char* cell) {
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, CellRect(cell).CenterPoint());
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, CellRect(cell).CenterPoint());
    };
    CPoint strip(30, 25);
    frame.m_infoBar.ClientToScreen(&strip);
    ASSERT_TRUE(frame.m_infoBar.HitTestInfoRect(strip));
    CRect tagEdit;
    frame.m_infoBar.GetDlgItem(1061)->GetWindowRect(&tagEdit);

    click("a.jpg");
    DragCellThrough("a.jpg", {tagEdit.CenterPoint()});
    EXPECT_FALSE(CursorTakesDrop());
    ReleaseAt(tagEdit.CenterPoint());
    click("b.jpg");
    EXPECT_EQ(std::vector<std::string>{"b.jpg"}, mosaic()) << "a picture only selected leaves with the selection";

    DragCellThrough("b.jpg", {strip});
    EXPECT_TRUE(CursorTakesDrop());
    ReleaseAt(strip);
    click("c.jpg");
    EXPECT_EQ((std::vector<std::string>{"b.jpg", "c.jpg"}), mosaic());
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}), FilesIn(trip));
}

// A folder cell dropped on a folder of the tree moves there, and the tree shows it at its new place at once: the
// folder monitor reports none of the program's own moves.
TEST_F(MainFrameDrag, AFolderDroppedOnTheTreeMovesThereInTheTreeToo)
{
    const CString trip = MakeFolder(u"trip", {u"a.jpg"});
    MakeFolder(u"trip/inner", {u"b.jpg"});
    const CString sorted = MakeFolder(u"sorted", {});
    MakeFolder(u"sorted/older", {});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(trip));
    LogMessageBoxes();
    CShellFolderTree& tree = frame.m_folderPane.GetShellTree();
    const HTREEITEM tripItem = tree.GetSelectedItem();
    const HTREEITEM sortedItem = tree.FindChildItem(tree.GetParentItem(tripItem), u"sorted");
    for (const HTREEITEM listed : {tripItem, sortedItem}) {
        tree.Expand(listed, TVE_EXPAND);
        ASSERT_TRUE(mlt::test::PumpUntil([&] { return tree.IsListed(listed); }, kPatience));
    }
    ASSERT_NE(nullptr, tree.FindChildItem(tripItem, u"inner"));

    const CPoint onSorted = TreeItemScreenCentre(tree, sortedItem);
    DragCellThrough("inner", {onSorted});
    ReleaseAt(onSorted);
    EXPECT_TRUE(PathExists(PathJoin(sorted, u"inner/b.jpg")));
    EXPECT_EQ(std::vector<std::string>{"a.jpg"}, GridNames());
    EXPECT_EQ(nullptr, tree.FindChildItem(tripItem, u"inner"));
    EXPECT_NE(nullptr, tree.FindChildItem(sortedItem, u"inner"));
    EXPECT_TRUE(LoggedMessages().empty());
}

} // namespace
