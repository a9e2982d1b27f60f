// The browse area by hand: clicks with and without Ctrl and Shift, the rubber band, double clicks into the
// single picture and back, the keys, the scroll bar, the size slider and its buttons, and the right-click
// menus with their items' states; over a grid of cells with stored thumbnails in a catalogue of the test's own.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogStopFlags.h"
#include "CmdUI.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "MainFrameGeometry.h"
#include "MainFrameSetup.h"
#include "MessageMap.h"
#include "PaneTreeCtrl.h"
#include "PictureCatalog.h"
#include "SettingsFixture.h"
#include "ShellFolderTree.h"
#include "StatusSettings.h"
#include "TestPictures.h"
#include "TreeCtrl.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::PumpUntil;

// The real main window, opened up for the tests of mouse, keyboard, scroll bar, slider and menus
// that follow. Its using-declarations make inherited members public, so that tests can reach
// panes, slider and painter directly. Its message map takes over some commands and records them in
// commandsRun instead of carrying them out, which shows what a key asked for and gives menu items
// a handler. The fixture creates one of these for a test, fills the global thumbnail panel with
// cells, sends input to the window and reads the result back from the panel and the window's
// control items.
class CInputTestFrame : public CMainFrame {
public:
    using CMainFrame::m_albumPane;
    using CMainFrame::m_contextMenus;
    using CMainFrame::m_folderPane;
    using CMainFrame::m_leftPage;
    using CMainFrame::m_pathCombo;
    using CMainFrame::m_personPane;
    using CMainFrame::m_thumbAreaPainter;
    using CMainFrame::m_thumbScrollBar;
    using CMainFrame::m_thumbSlider;
    using CMainFrame::m_viewReloadThread;
    using CMainFrame::OnEditPicture;

    // Command ids in the order they arrived; nothing empties the list by itself, so a test with
    // several cases clears it before each.
    std::vector<UINT> commandsRun;

    // The commands this frame carries out itself come before the command families that carry them out in the
    // program.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override
    {
        // CCmdTarget's lookup goes through this class's message map first and then those of its
        // bases, so the handlers below win. The || stops at the first taker, which keeps a command
        // from running twice.
        return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)
            || CMainFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    void OnTestCommand(UINT id) { commandsRun.push_back(id); }
    DECLARE_MESSAGE_MAP()
};

// Commands that the test frame carries out itself, so that their menu items have a handler: a copy, which
// nothing greys, and an upload and a paste, which the menus grey whatever their handlers say.
BEGIN_MESSAGE_MAP(CInputTestFrame, CMainFrame)
ON_COMMAND_RANGE(command_ids::kCopyPicturesCommand, command_ids::kCopyPicturesCommand, &CInputTestFrame::OnTestCommand)
ON_COMMAND_RANGE(
    command_ids::kUploadSelectionCommand, command_ids::kUploadSelectionCommand, &CInputTestFrame::OnTestCommand)
ON_COMMAND_RANGE(
    command_ids::kPasteIntoNodeCommand, command_ids::kPasteIntoNodeCommand, &CInputTestFrame::OnTestCommand)
ON_COMMAND_RANGE(command_ids::kDeleteFromDiskCommand, command_ids::kDeleteNodeCommand, &CInputTestFrame::OnTestCommand)
ON_COMMAND_RANGE(command_ids::kDeleteFolderCommand, command_ids::kDeleteFolderCommand, &CInputTestFrame::OnTestCommand)
END_MESSAGE_MAP()

// The colours of the cells' thumbnails, in turn.
constexpr COLORREF kCellColours[] = {RGB(200, 40, 120), RGB(235, 130, 31), RGB(14, 160, 198), RGB(49, 175, 109)};

// A picture of one flat colour in the 4:3 shape of the 1600 by 1200 source size that Fill gives
// its cells.
CxImage PlainPicture(COLORREF colour)
{
    CxImage picture(160, 120, 24, kImageTypeBmp);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            picture.SetPixelColor(x, y, colour);
    return picture;
}

// Gives a test a fresh catalogue, reset browsing state and, through Open, a painted main window
// over a grid of made-up cells. A cell's index is written into its file or folder name, and
// Selected() reads it back from there, so tests can speak of cells by index alone. The positions
// asked of CellCentre and Grid are client coordinates of that window.
class MainFrameInput : public SettingsFixture {
public:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        PrepareForMainFrame();
        CreateMainCatalog();
        // The blob store has to be open before Open is called, because Fill writes the cells'
        // thumbnails into it.
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
        // These are globals that outlive a test, so they are set back here; otherwise a sort
        // order, folder or slider position left by one test would change the layout the next one
        // expects.
        g_sortDirection = 1;
        g_viewLoaded = 1;
        g_lastFolder.Empty();
        // Both sliders start at 10, the lowest position the tests reach; the highest is 30.
        g_thumbSliderPos = 10;
        g_zoomSliderPos = 10;
    }
    void TearDown() override
    {
        // A test that never called Open has no frame, and one whose window is already gone must
        // not destroy it twice. Destroying the window also deletes the frame object.
        if (m_frame && ::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        g_mainWindow = nullptr;
        // The panel is global and still holds the test's cells, so it is emptied after the window
        // that paints them is gone and before the catalogue with their thumbnails is destroyed.
        g_thumbnailPanel.Reset(FALSE);
        DestroyMainCatalog();
        SettingsFixture::TearDown();
    }

    // The frame with the grid holding count cells (the indices listed are folder cells), painted.
    CInputTestFrame& Open(int count, const std::set<int>& folders = {})
    {
        m_frame = new CInputTestFrame; // the frame deletes itself with its window
        // EXPECT, not ASSERT, here and below: a fatal assertion returns without a value and so
        // does not compile in a function that returns a reference.
        EXPECT_TRUE(m_frame->LoadFrame(125));
        // A fixed size keeps the number of columns and rows steady. The rubber band test depends
        // on it: with 20 cells the last row has to begin at cell 14.
        m_frame->SetWindowPos(nullptr, 0, 0, 1200, 800, SWP_NOZORDER);
        m_frame->ShowWindow(SW_SHOW);
        g_mainWindow = m_frame->GetSafeHwnd();
        // The computer, which the folder tree starts on, loads first.
        EXPECT_TRUE(PumpUntil([this] {
            return g_viewLoaded == 1 && (!m_frame->m_viewReloadThread || !m_frame->m_viewReloadThread->IsRunning());
        }));
        // The reload thread may have ended while messages it left for the window are still
        // waiting. They are handled now, so that they do not disturb the cells that Fill puts in
        // next.
        mlt::test::PumpFor(50);
        Fill(count, folders);
        return *m_frame;
    }

    // Selects an album or person, then waits for the grid's reload that the choice starts.
    void ChooseNode(CTreeCtrl& tree, HTREEITEM item)
    {
        // A null item clears the tree's selection instead. Where no reload thread exists, the wait
        // below is over at once.
        tree.SelectItem(item);
        EXPECT_TRUE(
            PumpUntil([this] { return !m_frame->m_viewReloadThread || !m_frame->m_viewReloadThread->IsRunning(); }));
    }

    void Fill(int count, const std::set<int>& folders)
    {
        // The grid shows the test's folder, whatever list an earlier test chose.
        g_thumbnailPanel.ShowFolder(Folder());
        // The panel is emptied after the folder is chosen, so the cells appended below are the
        // only ones and a cell's place in the list equals its index.
        g_thumbnailPanel.Reset(FALSE);
        std::vector<std::vector<BYTE>> thumbnails;
        // The four colours are encoded once and shared by the cells in turn: cell 5 takes
        // thumbnail 5 % 4 = 1.
        for (const COLORREF colour : kCellColours)
            thumbnails.push_back(mlt::test::JpegOf(PlainPicture(colour)));
        for (int index = 0; index < count; ++index) {
            auto cell = std::make_shared<CThumbnailCell>();
            // Ids start at 100, so in these small grids an id mistaken for an index, or the
            // reverse, points far from the right cell.
            cell->m_pictureId = 100 + index;
            // The four digits carry the index for Selected(): cell 7 becomes IMG_0007.jpg.
            cell->m_path.Format(u"%s/IMG_%04d.jpg", Folder().GetString(), index);
            if (folders.contains(index)) {
                // A folder cell gets a path but no directory on the disk and no stored thumbnail;
                // a test that needs the directory creates it itself.
                cell->m_kind = CThumbnailCell::kFolderKind;
                cell->m_path.Format(u"%s/Trip %04d", Folder().GetString(), index);
            } else {
                // The picture's file holds the same picture as its stored thumbnail.
                const std::vector<BYTE>& blob = thumbnails[index % thumbnails.size()];
                std::ofstream(ToFsPath(cell->m_path), std::ios::binary)
                    .write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
                // Offset and length together locate the thumbnail in the blob store, so both are
                // set from the same blob.
                cell->m_thumbOffset = g_mainCatalog->WriteThumbnailBlob(blob.data(), static_cast<int>(blob.size()));
                cell->m_thumbLength = static_cast<int>(blob.size());
                cell->m_sourceWidth = 1600;
                cell->m_sourceHeight = 1200;
            }
            g_thumbnailPanel.AppendViewCell(cell);
        }
        // The cells were appended to the panel directly, without the frame taking part, so WM_SIZE
        // has it lay itself out for them before the repaint.
        m_frame->SendMessage(WM_SIZE, 0, 0);
        Repaint();
    }

    // Paints before returning, so a caller can read positions or take a screenshot straight away.
    // FALSE leaves out erasing the background.
    void Repaint()
    {
        m_frame->Invalidate(FALSE);
        m_frame->UpdateWindow();
    }

    CRect Grid() const
    {
        CRect grid;
        m_frame->GetThumbnailRect(&grid);
        return grid;
    }

    // The middle of the picture of the cell at the index, as the grid shows it now (client coordinates).
    CPoint CellCentre(int index)
    {
        Repaint();
        const std::vector<TestControlItem> items = m_frame->GetTestControlItems(false);
        EXPECT_LT(index, static_cast<int>(items.size()));
        // An index past the end has already failed the expectation above; the origin is returned
        // so that the test goes on without reading outside the vector.
        return index < static_cast<int>(items.size()) ? items[index].rect.CenterPoint() : CPoint();
    }

    // The indices of the selected cells, as the end-to-end tests read them.
    std::vector<int> Selected() const
    {
        std::vector<int> indices;
        // The flag asks for the selected items only. Their order is kept, so the tests compare
        // with lists of ascending indices.
        for (const TestControlItem& item : m_frame->GetTestControlItems(true)) {
            const std::string name = WideToUtf8(item.text);
            // "Trip 0018" gives 18 from its fifth character on, and "IMG_0007" gives 7 from the
            // four digits after the underscore. Other names would make stoi throw, so this suits
            // only the cells that Fill makes.
            indices.push_back(name.starts_with("Trip ") ? std::stoi(name.substr(5)) : std::stoi(name.substr(4, 4)));
        }
        return indices;
    }

    // Scrolls the grid so that the cell's row is shown, at the top where the list allows.
    void ShowRowOf(int index)
    {
        // Integer division gives the row: with 7 columns, cell 10 lies in row 1. The lower bound
        // of 1 avoids dividing by zero when the grid has no columns.
        const int row = index / std::max(g_thumbnailPanel.GetColumnCount(), 1);
        const int limit = std::max(m_frame->m_thumbScrollBar.GetScrollLimit(), 0);
        // Near the end of the list the row's own offset would lie past the scroll limit, so the
        // smaller of the two is used and the row then shows further down than the top.
        m_frame->SendMessage(WM_SCROLL_GRID_TO, std::min(row * g_cellSize.cy, limit), 0);
        Repaint();
    }

    // Both messages are sent, not posted, so the selection has changed by the time this returns.
    // The same key flags go with press and release, as when Ctrl or Shift is held throughout.
    void Click(CPoint point, UINT keys = 0)
    {
        mlt::test::SendMouse(m_frame->GetSafeHwnd(), Mouse::LeftDown, point, keys);
        mlt::test::SendMouse(m_frame->GetSafeHwnd(), Mouse::LeftUp, point, keys);
    }

    // Right-clicks at the point (posted: the menu runs its own loop) and runs the steps inside that loop.
    void RightClickWithMenu(CPoint point, std::function<void(HWND popup)> inMenu)
    {
        m_frame->PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
        m_frame->PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        RunInMenu(std::move(inMenu));
    }

    void RunInMenu(std::function<void(HWND popup)> inMenu)
    {
        // Set only after the caller's steps have run, so the wait below tells a menu that opened
        // and closed again from one that never opened.
        bool ran = false;
        mlt::test::WhileMenuTracking({[&](HWND popup) {
            // The steps come before Escape because the tracked menu can be read only while it is
            // open; Escape then ends the menu's loop.
            inMenu(popup);
            ran = true;
            mlt::test::SendKey(popup, VK_ESCAPE);
        }});
        EXPECT_TRUE(PumpUntil([&] { return ran && !mlt::test::OpenMenuPopup(); }));
    }

    // The commands of the tracked menu's pop-up, each with whether it is enabled.
    std::vector<std::pair<UINT, bool>> ItemsOfPopup(int popup) const
    {
        std::vector<std::pair<UINT, bool>> items;
        const CMenuEx* tracked = m_frame->m_contextMenus.TrackedMenu();
        // Without a tracked menu, or without a pop-up at that position, the result is empty. Tests
        // that expect a menu therefore check for entries or compare with a full list.
        const CMenu* menu = tracked ? tracked->GetSubMenu(popup) : nullptr;
        if (!menu)
            return items;
        for (int position = 0; position < menu->GetMenuItemCount(); ++position) {
            // A separator has the id 0 and an item that opens a submenu gives 0xFFFFFFFF. Both
            // stay in the list, and a separator, not being greyed, appears as {0, true}.
            const UINT id = menu->GetMenuItemID(position);
            const UINT state = menu->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION);
            items.emplace_back(id, (state & MF_GRAYED) == 0);
        }
        return items;
    }

    // Not an owning pointer: the frame deletes itself with its window, which TearDown destroys.
    CInputTestFrame* m_frame = nullptr;
};

// --- Clicks.

TEST_F(MainFrameInput, ClicksSelectAsCtrlAndShiftSay)
{
    CInputTestFrame& frame = Open(20);
    struct Step {
        const char* what;
        int cell; // -1: the grid's empty space below the last row
        UINT keys;
        std::vector<int> selected;
        int current;
    };
    // The steps build on one another. After {2, 5}, Ctrl on cell 2 takes it out but still makes it
    // the current cell, so Shift on cell 8 then selects 2 to 8 and drops 5. In the same way Ctrl
    // on cell 0 sets the start of the range 0 to 3 that Ctrl and Shift later add to cell 12.
    const Step steps[] = {
        {"a click selects one cell", 2, 0, {2}, 2},
        {"Ctrl adds a cell", 5, MK_CONTROL, {2, 5}, 5},
        {"Ctrl on a selected cell takes it out", 2, MK_CONTROL, {5}, 2},
        {"Shift selects from the last cell clicked", 8, MK_SHIFT, {2, 3, 4, 5, 6, 7, 8}, 8},
        {"a click starts afresh", 12, 0, {12}, 12},
        {"Ctrl keeps and anchors", 0, MK_CONTROL, {0, 12}, 0},
        {"Ctrl and Shift add a range", 3, MK_CONTROL | MK_SHIFT, {0, 1, 2, 3, 12}, 3},
        {"empty space clears", -1, 0, {}, 3},
    };
    const CRect grid = Grid();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Twenty cells do not fill the grid's height, so a point just above its lower edge hits no
        // cell. Clearing this way leaves the current index at 3, where the step before put it.
        const CPoint at = step.cell >= 0 ? CellCentre(step.cell) : CPoint(grid.left + 20, grid.bottom - 5);
        Click(at, step.keys);
        EXPECT_EQ(step.selected, Selected());
        EXPECT_EQ(step.current, g_thumbnailPanel.GetSelectedIndex());
        EXPECT_EQ(nullptr, CWnd::GetCapture()) << "the release lets the mouse go";
    }
    const CWnd* focus = CWnd::GetFocus();
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(frame.GetSafeHwnd(), focus->GetSafeHwnd()) << "a click gives the main window the keyboard";
}

TEST_F(MainFrameInput, TheRubberBandSelectsTheCellsItMeets)
{
    CInputTestFrame& frame = Open(20);
    Click(CellCentre(1));
    const CRect grid = Grid();
    // From below the short last row up to the middle of its third cell.
    const CPoint start(grid.left + 10, grid.bottom - 10);
    // The band must start on empty space, since a press on a cell is a click. The last row's lower
    // edge, half a cell below the centre of cell 19, therefore has to lie above the starting
    // point.
    ASSERT_GT(grid.bottom - 10, CellCentre(19).y + g_cellSize.cy / 2) << "the last row leaves room below it";
    const CPoint end = CellCentre(16);
    const HWND window = frame.GetSafeHwnd();
    mlt::test::SendMouse(window, Mouse::LeftDown, start, MK_CONTROL);
    // A move between start and end comes first, so the band grows in steps as it does under a
    // hand.
    mlt::test::SendMouse(window, Mouse::Move, CPoint((start.x + end.x) / 2, (start.y + end.y) / 2), MK_CONTROL);
    mlt::test::SendMouse(window, Mouse::Move, end, MK_CONTROL);
    EXPECT_TRUE(frame.m_thumbAreaPainter.m_showRubberBand);
    Repaint();
    mlt::test::SaveScreenshot(window, "main_window_rubber_band");
    mlt::test::SendMouse(window, Mouse::LeftUp, end, MK_CONTROL);
    EXPECT_FALSE(frame.m_thumbAreaPainter.m_showRubberBand);
    // The band runs from the left edge to the middle of cell 16, so cells 14, 15 and 16 are
    // touched. Cell 16 is only half covered and still counts; cell 1 stays because Ctrl was down.
    EXPECT_EQ((std::vector<int>{1, 14, 15, 16}), Selected()) << "Ctrl kept the cell clicked before";

    // Without Ctrl the band starts afresh.
    mlt::test::SendMouse(window, Mouse::LeftDown, start);
    mlt::test::SendMouse(window, Mouse::Move, CellCentre(14));
    mlt::test::SendMouse(window, Mouse::LeftUp, CellCentre(14));
    // The four cells selected before are dropped, and only the cell the new band reaches remains.
    EXPECT_EQ((std::vector<int>{14}), Selected());
}

TEST_F(MainFrameInput, DoubleClicksOpenThePictureAndComeBack)
{
    CInputTestFrame& frame = Open(20);
    const HWND window = frame.GetSafeHwnd();
    // The double-click message is sent alone, without the click that comes before it in real use,
    // so the handler itself has to make cell 6 the current one.
    mlt::test::SendMouse(window, Mouse::LeftDoubleClick, CellCentre(6));
    EXPECT_EQ(kSinglePictureView, frame.GetViewMode());
    EXPECT_EQ(6, g_thumbnailPanel.GetSelectedIndex());
    EXPECT_EQ(CString(Folder() + u"/IMG_0006.jpg"), g_thumbnailPanel.GetCurrentPath());

    // A click in the strip makes another cell the shown one.
    CRect strip;
    frame.GetStripRect(&strip);
    Repaint();
    mlt::test::SaveScreenshot(window, "main_window_single_picture");
    // The strip has the current cell, 6, at its centre, so one slot width to the right lies cell
    // 7.
    Click(strip.CenterPoint() + CPoint(CThumbnailPanel::kStripSlot, 0));
    EXPECT_EQ(7, g_thumbnailPanel.GetSelectedIndex());
    EXPECT_EQ(CString(Folder() + u"/IMG_0007.jpg"), g_thumbnailPanel.GetCurrentPath());

    CRect view;
    frame.GetViewRect(&view);
    mlt::test::SendMouse(window, Mouse::LeftDoubleClick, view.CenterPoint());
    EXPECT_EQ(kThumbnailView, frame.GetViewMode());
    // Back in the grid the selection is the cell last shown, 7, not the cell 6 that was
    // double-clicked to get there.
    EXPECT_EQ((std::vector<int>{7}), Selected());

    // The editor's canvas, whose tool panel has no button to press yet, leads back where the editor came from.
    frame.OnEditPicture();
    frame.GetViewRect(&view);
    mlt::test::SendMouse(window, Mouse::LeftDoubleClick, view.CenterPoint());
    EXPECT_EQ(kThumbnailView, frame.GetViewMode());
}

TEST_F(MainFrameInput, NothingAnswersTheMouseWhileTheListReloads)
{
    CInputTestFrame& frame = Open(20);
    Click(CellCentre(3));
    // The position is taken while the list counts as loaded, because CellCentre repaints the grid
    // and reads its items.
    const CPoint other = CellCentre(9);
    // The test plays the reload by clearing the flag itself; no thread runs, so the moment at
    // which the list is unavailable is exact.
    g_viewLoaded = 0;
    Click(other);
    // The right click is sent, not posted as in RightClickWithMenu, because no menu may open here
    // and so no menu loop needs to be served.
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::RightDown, other);
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::RightUp, other);
    g_viewLoaded = 1;
    EXPECT_EQ((std::vector<int>{3}), Selected());
    EXPECT_EQ(nullptr, mlt::test::OpenMenuPopup());

    // A reload that begins between a press and its release: the release only lets the mouse go.
    const CRect grid = Grid();
    // The press lands on empty space, which starts a rubber band and captures the mouse; the
    // release must give up that capture although the list is reloading by then.
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, CPoint(grid.left + 20, grid.bottom - 5));
    const CWnd* capture = CWnd::GetCapture();
    ASSERT_NE(nullptr, capture) << "a rubber band holds the mouse";
    EXPECT_EQ(frame.GetSafeHwnd(), capture->GetSafeHwnd());
    g_viewLoaded = 0;
    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, other);
    g_viewLoaded = 1;
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    EXPECT_FALSE(frame.m_thumbAreaPainter.m_showRubberBand);
}

TEST_F(MainFrameInput, AFolderShownWhileAPathIsTypedLeavesTheTypedText)
{
    CInputTestFrame& frame = Open(0);
    std::filesystem::create_directories(ToFsPath(Folder() + u"/top/inner"));
    CShellFolderTree& tree = frame.m_folderPane.GetShellTree();
    // The folder's entry in the box's list is the sign that its reload has finished in the window,
    // so the typed text is checked only after this has come true. FindStringExact from -1 searches
    // the whole list.
    const auto listed = [&](const CString& path) {
        return PumpUntil([&] { return frame.m_pathCombo.FindStringExact(-1, path) != CB_ERR; });
    };
    const auto boxText = [&] {
        CString shown;
        frame.m_pathCombo.GetWindowText(shown);
        return shown;
    };
    // Typed keys go to the window with the focus, so the frame is activated before the box takes
    // it; the focus in the box is also what protects the typed text.
    ASSERT_TRUE(mlt::test::ActivateWindow(frame.GetSafeHwnd()));
    frame.m_pathCombo.SetFocus();
    mlt::test::TypeText(frame.m_pathCombo.GetSafeHwnd(), u"/home/ann/Pic");

    // A folder whose reload ends meanwhile, as the one the program starts on may, joins the box's list only.
    const CString top = Folder() + u"/top/";
    tree.SelectPath(top);
    ASSERT_TRUE(listed(top));
    EXPECT_EQ(CString(u"/home/ann/Pic"), boxText());

    // With the keyboard elsewhere, the box shows the folder shown.
    frame.SetFocus();
    tree.SelectPath(top + u"inner/");
    EXPECT_TRUE(PumpUntil([&] { return boxText() == top + u"inner/"; })) << WideToUtf8(boxText());
}

TEST_F(MainFrameInput, ADoubleClickOnAFolderCellOpensItAndGoingBackSelectsItAgain)
{
    CInputTestFrame& frame = Open(0);
    for (const char16_t* name : {u"top/alpha", u"top/beta", u"top/gamma"})
        std::filesystem::create_directories(ToFsPath(Folder() + u"/" + name));
    CShellFolderTree& tree = frame.m_folderPane.GetShellTree();
    // True once the tree's selected item is the path, the list counts as loaded and no reload
    // thread runs. A null item stands for the selected one. The window may still have work to do
    // then, which recorded() waits for.
    const auto shows = [&](const CString& path) {
        return PumpUntil([&] {
            return tree.GetItemPath(nullptr) == path && g_viewLoaded == 1
                && (!frame.m_viewReloadThread || !frame.m_viewReloadThread->IsRunning());
        });
    };
    // The history holds a folder once its reload has finished on the window's side too, which shows the folder
    // in the path box.
    const auto recorded = [&](const CString& path) {
        return PumpUntil([&] {
            CString shown;
            frame.m_pathCombo.GetWindowText(shown);
            return shown == path;
        });
    };
    const CString top = Folder() + u"/top/";
    tree.SelectPath(top);
    ASSERT_TRUE(shows(top));
    // Going back later needs this folder in the history, so the double click must not come before
    // the folder has been recorded.
    ASSERT_TRUE(recorded(top));
    ASSERT_TRUE(PumpUntil([&] { return g_thumbnailPanel.GetViewCellCount() == 3; }));
    Repaint();
    const std::vector<TestControlItem> cells = frame.GetTestControlItems(false);
    // The cell is looked up by its text, so the test does not depend on how the three folders are
    // sorted; its index is kept for the comparison after going back.
    const auto beta
        = std::find_if(cells.begin(), cells.end(), [](const TestControlItem& cell) { return cell.text == u"beta"; });
    ASSERT_NE(cells.end(), beta);
    const int betaIndex = static_cast<int>(beta - cells.begin());

    mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDoubleClick, beta->rect.CenterPoint());
    ASSERT_TRUE(shows(top + u"beta/"));
    ASSERT_TRUE(recorded(top + u"beta/"));
    EXPECT_EQ(kThumbnailView, frame.GetViewMode());

    frame.SendMessage(WM_COMMAND, command_ids::kHistoryBackCommand);
    EXPECT_TRUE(shows(top)) << WideToUtf8(tree.GetItemPath(nullptr));
    // The reselection follows the reload of the list, so it is waited for. The index can be
    // compared because the same three folders are listed again.
    EXPECT_TRUE(PumpUntil([&] { return g_thumbnailPanel.GetSelectedIndex() == betaIndex; }));
    const std::vector<TestControlItem> selected = frame.GetTestControlItems(true);
    ASSERT_EQ(1U, selected.size());
    EXPECT_EQ(CString(u"beta"), selected[0].text);
}

// --- Keys.

TEST_F(MainFrameInput, TheShownPropertiesWindowFollowsTheCellClicked)
{
    CInputTestFrame& frame = Open(4, {3});
    // Fill gives cell 3 a folder path without making the folder, and the properties of a folder
    // are read from the disk here, so the test creates it.
    ASSERT_TRUE(CreateFolder(Folder() + u"/Trip 0003"));
    CPropertiesDlg& properties = frame.GetPropertiesWindow();
    // Reads the field on the file page whether or not the page is visible, so the text left in a
    // hidden window can be checked as well.
    const auto fileName = [&properties] {
        CString name;
        properties.FilePage().GetDlgItem(CFilePropertiesPage::kNameId)->GetWindowText(name);
        return name;
    };
    const auto folderName = [&properties] {
        CString name;
        properties.FolderPage().GetDlgItem(CFolderPropertiesPage::kNameId)->GetWindowText(name);
        return name;
    };
    Click(CellCentre(0));
    frame.SendMessage(WM_COMMAND, 32788, 0);
    ASSERT_TRUE(properties.IsWindowVisible());
    ASSERT_EQ(CString(u"IMG_0000.jpg"), fileName());

    Click(CellCentre(1));
    EXPECT_TRUE(properties.FilePage().IsWindowVisible());
    EXPECT_EQ(CString(u"IMG_0001.jpg"), fileName());
    Click(CellCentre(3));
    EXPECT_TRUE(properties.FolderPage().IsWindowVisible());
    EXPECT_EQ(CString(u"Trip 0003"), folderName());

    // Hidden, it waits for the next properties command.
    properties.SendMessage(WM_COMMAND, IDOK, 0);
    Click(CellCentre(2));
    EXPECT_FALSE(properties.IsWindowVisible());
    // The file page still names cell 1: the click on the folder filled the other page, and the
    // click on cell 2 came while the window was hidden.
    EXPECT_EQ(CString(u"IMG_0001.jpg"), fileName());
}

TEST_F(MainFrameInput, KeysStepThroughRowsAndPages)
{
    CInputTestFrame& frame = Open(60);
    ASSERT_TRUE(mlt::test::ActivateWindow(frame.GetSafeHwnd()));
    const int columns = g_thumbnailPanel.GetColumnCount();
    // A page is the number of rows the grid shows times its columns, so Page down keeps the
    // column. From cell 10 it leads to 10 + page, which the assertion below keeps inside the 60
    // cells.
    const int page = g_thumbnailPanel.GetRowCount() * columns;
    ASSERT_GT(columns, 2);
    ASSERT_LT(page + 10, 60) << "the list is longer than a page";
    constexpr int kShift = 0x02000000;
    constexpr int kKeypad = 0x20000000;
    struct Case {
        const char* what;
        int from;
        int key; // the toolkit's
        int modifiers;
        int current;
        std::vector<int> selected; // empty: the current cell alone
    };
    // The expected indices follow from the columns and the page measured above, not from fixed
    // numbers. Steps that would leave the list stop at 0 or 59, except Up from the first row,
    // which stays on cell 1 instead of going to 0.
    const Case cases[] = {
        {"Right", 10, 0x01000014, 0, 11, {}},
        {"Left", 10, 0x01000012, 0, 9, {}},
        {"Down a row", 10, 0x01000015, 0, 10 + columns, {}},
        {"Up a row", 10 + columns, 0x01000013, 0, 10, {}},
        {"Up from the first row stays", 1, 0x01000013, 0, 1, {}},
        {"Home", 10, 0x01000010, 0, 0, {}},
        {"End", 10, 0x01000011, 0, 59, {}},
        {"Page down", 10, 0x01000017, 0, 10 + page, {}},
        {"Page down near the end stops at the last cell", 55, 0x01000017, 0, 59, {}},
        {"Page up near the start stops at the first cell", 3, 0x01000016, 0, 0, {}},
        {"Shift and Right extend the selection", 10, 0x01000014, kShift, 11, {10, 11}},
        {"Shift and Home extend it to the start", 2, 0x01000010, kShift, 0, {0, 1, 2}},
        {"the keypad's plus leaves the grid alone", 10, 0x2B, kKeypad, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A cell can be clicked only while it is on screen, so its row is scrolled into view
        // first. The plain click then makes it the sole selection, which frees the case from what
        // the one before left.
        ShowRowOf(c.from);
        Click(CellCentre(c.from));
        mlt::test::SendToolkitKey(frame.GetSafeHwnd(), c.key, c.modifiers);
        EXPECT_EQ(c.current, g_thumbnailPanel.GetSelectedIndex());
        EXPECT_EQ(c.selected.empty() ? std::vector<int>{c.current} : c.selected, Selected());
        EXPECT_EQ(kThumbnailView, frame.GetViewMode());
    }
    // The grid follows the current cell down.
    ShowRowOf(0);
    Click(CellCentre(0));
    mlt::test::SendToolkitKey(frame.GetSafeHwnd(), 0x01000011);
    EXPECT_GT(g_thumbnailPanel.GetScrollOffset(), 0);
    Repaint();
    // A cell outside the visible part has an empty rectangle, so this shows that End scrolled the
    // grid as well as moving the current cell.
    EXPECT_FALSE(frame.GetTestControlItems(false)[59].rect.IsRectEmpty()) << "the last cell shows";
}

TEST_F(MainFrameInput, DeleteMeansTheSelectionOrElseThePlaceOfTheLeftPage)
{
    CInputTestFrame& frame = Open(10);
    struct Case {
        const char* what;
        bool selection;
        int page;
        UINT command;
    };
    const Case cases[] = {
        {"selected pictures go from the disk", true, kDiskPage, command_ids::kDeleteFromDiskCommand},
        {"on another page too", true, kAlbumPage, command_ids::kDeleteFromDiskCommand},
        {"nothing selected on the disk page: the folder", false, kDiskPage, command_ids::kDeleteFolderCommand},
        {"nothing selected on the album page: the album", false, kAlbumPage, command_ids::kDeleteNodeCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is set directly, without pressing its button, so only the value that the Delete
        // key consults changes.
        frame.m_leftPage = c.page;
        frame.commandsRun.clear();
        if (c.selection) {
            Click(CellCentre(4));
        } else {
            // Clears the selection left by the cases before, so that Delete falls back to the
            // folder or album of the page.
            frame.SendMessage(WM_COMMAND, 40080);
            if (c.page == kAlbumPage) // an album to delete; choosing it loads its (empty) list into the grid
                ChooseNode(frame.m_albumPane.GetTree(), frame.m_albumPane.GetTree().InsertItem(u"Holiday<3>"));
        }
        // Delete is the menu's accelerator too; the key itself reaches the window when no accelerator takes it.
        frame.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        // The whole list is compared, so a second command from the same key press would fail the
        // case too. The test frame's handlers only record, and nothing is deleted.
        EXPECT_EQ(std::vector<UINT>{c.command}, frame.commandsRun);
    }
}

TEST_F(MainFrameInput, KeypadPlusAndMinusZoomThePictureWithinTheSlider)
{
    CInputTestFrame& frame = Open(10);
    Click(CellCentre(0));
    // Switches to the single picture, where the slider and the keypad keys act on the zoom and no
    // longer on the size of the cells.
    frame.SendMessage(WM_COMMAND, 107);
    struct Case {
        int from;
        UINT key;
        int zoom;
    };
    const Case cases[]
        = {{10, VK_ADD, 11}, {29, VK_ADD, 30}, {30, VK_ADD, 30}, {11, VK_SUBTRACT, 10}, {10, VK_SUBTRACT, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.key == VK_ADD ? " +" : " -"));
        // Only the slider is moved, not g_zoomSliderPos, so the key has to start from the slider's
        // position. In the second case the zoom is still 11 from the first, yet plus leads from 29
        // to 30. At 30 and at 10 the keys change nothing.
        frame.m_thumbSlider.SetPos(c.from);
        frame.SendMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(c.zoom, g_zoomSliderPos);
        EXPECT_EQ(c.zoom, frame.m_thumbSlider.GetPos());
    }
}

// --- The scroll bar and the size slider.

TEST_F(MainFrameInput, TheScrollBarMovesTheGridByLinePageAndThumb)
{
    CInputTestFrame& frame = Open(200);
    CScrollBar& bar = frame.m_thumbScrollBar;
    ASSERT_TRUE(bar.IsWindowVisible());
    const int line = g_cellSize.cy;
    const int page = g_thumbnailPanel.GetRowCount() * line;
    const int limit = bar.GetScrollLimit();
    // The list has to be longer than three pages, so that the steps of the table are not cut short
    // by its end.
    ASSERT_GT(limit, 3 * page);
    const auto scroll = [&](UINT code) {
        // The low word carries the scroll code, and the bar's handle in lParam tells the frame
        // which control the message comes from.
        frame.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar.GetSafeHwnd()));
    };
    struct Case {
        const char* what;
        UINT code;
        int position;
    };
    // The cases run on from one another: with a line of L and a page of P, the positions are L,
    // then L + P, then P, then 0. The next line up stays at 0, and so does the thumb message,
    // whose position is also 0.
    const Case cases[] = {
        {"a line down", SB_LINEDOWN, line},
        {"a page down: the rows the grid shows", SB_PAGEDOWN, line + page},
        {"a line up", SB_LINEUP, page},
        {"a page up", SB_PAGEUP, 0},
        {"not above the top", SB_LINEUP, 0},
        {"the end of a drag keeps the place", SB_THUMBPOSITION, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll(c.code);
        EXPECT_EQ(c.position, bar.GetScrollPos());
        // The bar and the panel each keep the position, and the grid is painted right only while
        // the two agree, so both are compared.
        EXPECT_EQ(c.position, g_thumbnailPanel.GetScrollOffset());
    }
    // A hundred pages are far more than 200 cells need, so the later steps all run against the
    // limit.
    for (int i = 0; i < 100; ++i)
        scroll(SB_PAGEDOWN);
    EXPECT_EQ(limit, bar.GetScrollPos()) << "not below the end";
    EXPECT_EQ(limit, g_thumbnailPanel.GetScrollOffset());

    // The thumb dragged with the mouse, back to the top.
    scroll(SB_PAGEUP);
    CRect barRect;
    bar.GetClientRect(&barRect);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    bar.GetScrollInfo(&info, SIF_ALL);
    // The arrow buttons at both ends are taken as squares as high as the bar is wide, and what
    // remains is the track.
    const int track = barRect.Height() - 2 * barRect.Width();
    // The thumb's top lies as far down the track as the position lies in the range. With a width
    // of 16, a track of 568 and position 500 in a range of 0 to 999, it is 16 + 568 * 500 / 1000 =
    // 300. Four pixels more are then added to land inside the thumb.
    const int thumbTop = barRect.Width() + track * info.nPos / (info.nMax - info.nMin + 1);
    const CPoint thumb(barRect.CenterPoint().x, thumbTop + 4);
    const HWND barWindow = bar.GetSafeHwnd();
    mlt::test::SendMouse(barWindow, Mouse::LeftDown, thumb);
    // The first move drags the thumb part of the way, the second past the upper arrow to the bar's
    // edge, where the position has to stop at 0.
    mlt::test::SendMouse(barWindow, Mouse::Move, CPoint(thumb.x, thumb.y - track / 4));
    mlt::test::SendMouse(barWindow, Mouse::Move, CPoint(thumb.x, 0));
    mlt::test::SendMouse(barWindow, Mouse::LeftUp, CPoint(thumb.x, 0));
    EXPECT_EQ(0, bar.GetScrollPos());
    EXPECT_EQ(0, g_thumbnailPanel.GetScrollOffset());
    EXPECT_FALSE(frame.GetTestControlItems(false)[0].rect.IsRectEmpty()) << "the first cell shows again";
}

// Where the slider shows its knob (the blue of its pixels), and the middle row of the groove it runs on (seen
// half-way along, where a knob at either end leaves it bare).
struct SliderLook {
    CRect knob;
    // Stays at -1 when no groove row is found, for example while the knob covers the middle
    // column.
    int grooveMiddle = -1;
    CSize window;
};

SliderLook LookAtSlider(CWnd& slider)
{
    const CWindowImage image = CaptureWindow(slider);
    // The knob starts as an inside-out rectangle, left and top at the far edges and right and
    // bottom at 0, so the first blue pixel sets all four sides through min and max.
    SliderLook look{CRect(image.Width(), image.Height(), 0, 0), -1, CSize(image.Width(), image.Height())};
    std::vector<int> grooveRows;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const COLORREF pixel = image.GetPixel(x, y);
            // A pixel belongs to the knob when its blue exceeds its red by more than 60: blue 200
            // with red 100 counts, blue 150 with red 100 does not. Greys have equal parts and fall
            // through to the groove check. The sum is an int, so a high red value does not wrap.
            if (GetBValue(pixel) > GetRValue(pixel) + 60) {
                // Right and bottom are taken one past the pixel, so the rectangle's width and
                // height count the knob's pixels exactly.
                look.knob.SetRect(std::min<int>(look.knob.left, x), std::min<int>(look.knob.top, y),
                    std::max<int>(look.knob.right, x + 1), std::max<int>(look.knob.bottom, y + 1));
            } else if (x == image.Width() / 2 && pixel != image.GetPixel(x, 0)) {
                // In the middle column, a pixel that differs from the one at the top of that
                // column is taken as groove, the top one being plain background.
                grooveRows.push_back(y);
            }
        }
    }
    if (!grooveRows.empty())
        look.grooveMiddle = (grooveRows.front() + grooveRows.back()) / 2;
    return look;
}

TEST_F(MainFrameInput, TheSizeSliderAndItsButtonsSizeTheCells)
{
    CInputTestFrame& frame = Open(40);
    // Cell 25 becomes the current cell, which has to stay in view while larger cells push it to
    // another row.
    Click(CellCentre(25));
    const int columnsBefore = g_thumbnailPanel.GetColumnCount();
    struct Case {
        UINT command;
        int position;
    };
    // Up to the largest size and past it, then back down past the smallest.
    std::vector<Case> cases;
    // One command raises the position by one and the other lowers it. The list climbs from 11 to
    // 30, tries once more at 30, goes down to 10 and tries once more there, so both ends are
    // tested for stopping.
    for (int position = 11; position <= 30; ++position)
        cases.push_back({1332, position});
    cases.push_back({1332, 30});
    for (int position = 29; position >= 10; --position)
        cases.push_back({1333, position});
    cases.push_back({1333, 10});
    CSize wholeKnob;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " to " + std::to_string(c.position));
        frame.SendMessage(WM_COMMAND, c.command);
        // The new position is waited for, because it need not be in place yet when SendMessage
        // returns.
        ASSERT_TRUE(PumpUntil([&] { return g_thumbSliderPos == c.position; }));
        EXPECT_EQ(CellSizeOfSlider(c.position), g_cellSize);
        // Position 20 is reached on the way up, before either end, so the size of the whole knob
        // is known when the ends are compared with it. It lies half-way between 10 and 30, where
        // nothing can cut the knob off.
        if (c.position == 20) {
            Repaint();
            wholeKnob = LookAtSlider(frame.m_thumbSlider).knob.Size();
            EXPECT_LT(g_thumbnailPanel.GetColumnCount(), columnsBefore) << "larger cells, fewer columns";
            EXPECT_FALSE(frame.GetTestControlItems(false)[25].rect.IsRectEmpty()) << "the current cell stays shown";
            mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "main_window_larger_cells");
        }
        if (c.position == 10 || c.position == 30) {
            // The knob stays whole on the groove at either end.
            Repaint();
            const SliderLook look = LookAtSlider(frame.m_thumbSlider);
            EXPECT_EQ(wholeKnob, look.knob.Size()) << "the whole knob shows, as half-way";
            EXPECT_GE(look.knob.left, 0);
            EXPECT_LE(look.knob.right, look.window.cx);
            // One pixel of difference is allowed, since both middles are halves rounded to whole
            // pixels.
            EXPECT_NEAR(look.grooveMiddle, look.knob.CenterPoint().y, 1) << "the knob sits on the groove";
        }
    }
}

// --- Right-click menus.

TEST_F(MainFrameInput, TheItemMenuFollowsWhatIsSelectedAndItsHandlers)
{
    CInputTestFrame& frame = Open(20, {18, 19});
    struct Case {
        const char* what;
        std::function<void(MainFrameInput&)> select;
        int popup;
    };
    // The first three cases extend one selection: cell 2, then 2 to 4 with Shift, then folder 18
    // added with Ctrl. The fourth starts afresh on folder 19, and the fifth adds folder 18 to it.
    const Case cases[] = {
        {"one picture", [](MainFrameInput& t) { t.Click(t.CellCentre(2)); }, 0},
        {"several pictures", [](MainFrameInput& t) { t.Click(t.CellCentre(4), MK_SHIFT); }, 1},
        {"pictures and folders", [](MainFrameInput& t) { t.Click(t.CellCentre(18), MK_CONTROL); }, 2},
        {"one folder", [](MainFrameInput& t) { t.Click(t.CellCentre(19)); }, 3},
        {"several folders", [](MainFrameInput& t) { t.Click(t.CellCentre(18), MK_CONTROL); }, 4},
    };
    // Runs parallel to the table above, one kind for each case in the same order, so a case added
    // there needs its entry here.
    constexpr int kSelectionKinds[] = {kOnePicture, kSeveralPictures, kPicturesAndFolders, kOneFolder, kSeveralFolders};
    int kind = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select(*this);
        EXPECT_EQ(kSelectionKinds[kind++], frame.GetSelectionKind());
        const std::vector<int> selectedBefore = Selected();
        // The right click lands on a selected cell: the selection stays.
        const CPoint onCell = CellCentre(selectedBefore.back());
        std::vector<std::pair<UINT, bool>> items;
        RightClickWithMenu(onCell, [&](HWND popup) {
            // The entries are copied while the menu is open; after Escape there is no tracked menu
            // to read.
            items = ItemsOfPopup(c.popup);
            if (c.popup == 0)
                mlt::test::SaveScreenshot({frame.GetSafeHwnd(), popup}, "main_window_item_menu");
        });
        EXPECT_EQ(selectedBefore, Selected());
        ASSERT_FALSE(items.empty());
        for (const auto& [id, enabled] : items) {
            if (id == 0 || id == 0xFFFFFFFF)
                continue;
            // Uploads and pastes are greyed by the menu's own rules (no one is signed in, no files to paste);
            // every other item is as usable as its command.
            const bool greyedByRule
                = id == command_ids::kUploadSelectionCommand || id == command_ids::kPasteIntoNodeCommand;
            // With a handler info given, OnCmdMsg only reports whether a handler exists and does
            // not run the command, so asking about a delete here has no effect.
            AFX_CMDHANDLERINFO handler{};
            const bool handled = frame.OnCmdMsg(id, CN_COMMAND, nullptr, &handler);
            EXPECT_EQ(!greyedByRule && handled && IsCommandEnabled(frame, id), enabled) << id;
        }
        const auto has = [&items](UINT id) {
            return std::any_of(items.begin(), items.end(), [id](const auto& item) { return item.first == id; });
        };
        if (c.popup <= 1) {
            EXPECT_TRUE(has(command_ids::kCopyPicturesCommand));
            EXPECT_TRUE(has(command_ids::kUploadSelectionCommand));
        }
        // Renaming is offered for one picture, several pictures and one folder, but not once a
        // selection mixes both kinds or holds several folders.
        EXPECT_EQ(c.popup != 2 && c.popup != 4, has(command_ids::kRenameCommand));
    }
    // Copy and locating on the disk have their handlers here and show enabled; uploading has none and shows grey.
    Click(CellCentre(2));
    std::vector<std::pair<UINT, bool>> items;
    RightClickWithMenu(CellCentre(2), [&](HWND) { items = ItemsOfPopup(0); });
    EXPECT_NE(items.end(),
        std::find(items.begin(), items.end(), std::pair<UINT, bool>{command_ids::kCopyPicturesCommand, true}));
    EXPECT_NE(items.end(),
        std::find(items.begin(), items.end(), std::pair<UINT, bool>{command_ids::kUploadSelectionCommand, false}));
    EXPECT_NE(items.end(),
        std::find(items.begin(), items.end(), std::pair<UINT, bool>{command_ids::kLocateOnDiskCommand, true}));

    // The single picture has no caption to rename.
    frame.SendMessage(WM_COMMAND, 107);
    CRect view;
    frame.GetViewRect(&view);
    Repaint();
    RightClickWithMenu(view.CenterPoint(), [&](HWND) { items = ItemsOfPopup(0); });
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.end(), std::find_if(items.begin(), items.end(), [](const auto& item) {
        return item.first == command_ids::kRenameCommand;
    }));
}

TEST_F(MainFrameInput, TheEmptySpaceOfAnAlbumOrAPersonKeepsWhatActsOnTheWholeList)
{
    CInputTestFrame& frame = Open(5);
    CTreeCtrl& albums = frame.m_albumPane.GetTree();
    CTreeCtrl& persons = frame.m_personPane.GetTree();
    const CRect grid = Grid();
    const CPoint emptySpace(grid.left + 20, grid.bottom - 10);
    struct Case {
        const char* what;
        int page;
        bool nodeSelected;
        std::vector<std::pair<UINT, bool>> items; // empty: no menu
    };
    // The expected lists include the separators as {0, true} and are compared in order. Date and
    // tag pages give no menu although a node is selected in both trees.
    const Case cases[] = {
        {"an album: paste (grey without files), select all, clear the selection, properties", kAlbumPage, true,
            {{40253, false}, {0, true}, {40120, true}, {40080, true}, {0, true}, {1014, true}}},
        {"a person: select all, clear the selection, properties", kPersonPage, true,
            {{40120, true}, {40080, true}, {0, true}, {1014, true}}},
        {"no album chosen", kAlbumPage, false, {}},
        {"no person chosen", kPersonPage, false, {}},
        {"a date", kDatePage, true, {}},
        {"a tag", kTagPage, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both trees are emptied and filled again for each case, so a node chosen earlier cannot
        // supply the menu. The page is set afterwards, once the reloads that the choices start are
        // over.
        for (CTreeCtrl* tree : {&albums, &persons}) {
            tree->DeleteAllItems();
            const HTREEITEM item = tree->InsertItem(u"Holiday<3>");
            ChooseNode(*tree, c.nodeSelected ? item : nullptr);
        }
        frame.m_leftPage = c.page;
        if (c.items.empty()) {
            // Sent directly, since no menu is expected: when SendMessage returns, the click has
            // been handled and the absence of a pop-up can be checked at once.
            frame.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(emptySpace.x, emptySpace.y));
            frame.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(emptySpace.x, emptySpace.y));
            EXPECT_EQ(nullptr, mlt::test::OpenMenuPopup());
            continue;
        }
        std::vector<std::pair<UINT, bool>> items;
        RightClickWithMenu(emptySpace, [&](HWND) { items = ItemsOfPopup(0); });
        EXPECT_EQ(c.items, items);
    }
}

TEST_F(MainFrameInput, TheFolderTreeAndTheEmptySpaceOfAFolderShowTheFolderMenu)
{
    CInputTestFrame& frame = Open(5);
    frame.m_leftPage = kDiskPage;
    // The folder tree on the test's folder; its selection reloads the grid.
    CShellFolderTree& tree = frame.m_folderPane.GetShellTree();
    tree.SelectPath(Folder());
    // The folder was given without a closing slash, but the tree reports its path with one.
    ASSERT_TRUE(PumpUntil([&] { return tree.GetItemPath(nullptr) == Folder() + u"/" && g_viewLoaded == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return !frame.m_viewReloadThread || !frame.m_viewReloadThread->IsRunning(); }));
    mlt::test::PumpFor(50);

    // The whole menu in its order, separators included. Two entries are grey: 41872, the paste,
    // and 41900.
    const std::vector<std::pair<UINT, bool>> wholeMenu = {{41883, true}, {0, true}, {42249, true}, {41871, true},
        {41872, false}, {42244, true}, {32803, true}, {0, true}, {40120, true}, {40080, true}, {0, true}, {42242, true},
        {42344, true}, {42267, true}, {41900, false}, {0, true}, {42409, true}};
    std::vector<std::pair<UINT, bool>> items;
    // Posted, as the menu runs its own loop: the message is handled once RunInMenu is already
    // serving that loop.
    frame.PostMessage(WM_PANE_TREE_RIGHT_CLICKED, kShellFolderTreeId, 0);
    RunInMenu([&](HWND popup) {
        items = ItemsOfPopup(0);
        mlt::test::SaveScreenshot({frame.GetSafeHwnd(), popup}, "main_window_folder_menu");
    });
    EXPECT_EQ(wholeMenu, items)
        << "new folder, cut, copy, rename, delete, select all, clear and the folder commands have handlers here";

    // The folder's own empty space: nothing of the shown folder itself is cut, copied, renamed or deleted.
    const CRect grid = Grid();
    RightClickWithMenu(CPoint(grid.left + 20, grid.bottom - 10), [&](HWND) { items = ItemsOfPopup(0); });
    std::vector<std::pair<UINT, bool>> trimmed;
    // The expected menu is derived from the full one, so the two cannot drift apart. Four entries
    // go and the separators stay, which leaves 13 of the 17 in their old order.
    for (const auto& item : wholeMenu) {
        if (item.first != 42249 && item.first != 41871 && item.first != 42244 && item.first != 32803)
            trimmed.push_back(item);
    }
    EXPECT_EQ(trimmed, items);
}

// --- The menu rules alone.

TEST(BrowseContextMenus, TheItemMenuIsChosenBySelectionAndList)
{
    struct Case {
        int selectionKind;
        int listKind;
        int popup; // -1: no menu
    };
    // For pictures both values count: one picture is 0, 7 or 5 depending on the list, and several
    // pictures take the number after it, 1, 8 or 6. With a folder in the selection the list makes
    // no difference in these cases, so a mixed selection in an album still gives 2.
    const Case cases[] = {
        {kOnePicture, kFolderList, 0},
        {kOnePicture, kSearchResultList, 0},
        {kOnePicture, kAlbumList, 7},
        {kOnePicture, kDateList, 5},
        {kOnePicture, kPersonList, 5},
        {kOnePicture, kTagList, 5},
        {kSeveralPictures, kFolderList, 1},
        {kSeveralPictures, kAlbumList, 8},
        {kSeveralPictures, kTagList, 6},
        {kPicturesAndFolders, kAlbumList, 2},
        {kOneFolder, kFolderList, 3},
        {kSeveralFolders, kDateList, 4},
        {kNothingSelected, kFolderList, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selectionKind) + " in list " + std::to_string(c.listKind));
        const ContextMenuChoice choice = ChooseItemMenu(c.selectionKind, c.listKind, false);
        EXPECT_EQ(c.popup >= 0, choice.Shows());
        // Menu and pop-up are compared only where a menu is shown; with nothing selected Shows()
        // has to be false and the rest does not matter.
        if (choice.Shows()) {
            EXPECT_EQ(static_cast<UINT>(browse_ids::kItemMenu), choice.menu);
            EXPECT_EQ(c.popup, choice.popup);
            EXPECT_TRUE(choice.removedCommands.empty());
        }
    }
    // The last argument takes the rename out, which the window test above sees when the single
    // picture is shown.
    EXPECT_EQ(
        std::vector<UINT>{command_ids::kRenameCommand}, ChooseItemMenu(kOnePicture, kFolderList, true).removedCommands);
}

TEST(BrowseContextMenus, EachPlaceHasItsMenuOrNone)
{
    using Greyed = std::vector<UINT>;
    struct Case {
        const char* what;
        ContextMenuChoice choice;
        UINT menu;
        Greyed greyed;
    };
    // An album counts as selected throughout, so an empty choice here comes from the search result
    // or from the computer's own entry, which is no real folder.
    const auto area = [](int page, const char16_t* path, bool optical, bool search = false) {
        EmptyAreaState state;
        state.leftPage = page;
        state.folderPath = path;
        state.folderOnOpticalDisc = optical;
        state.searchResults = search;
        state.albumSelected = true;
        return ChooseEmptyAreaMenu(state);
    };
    const auto tree = [](int id, bool hit, const char16_t* path = u"/photos/", bool optical = false) {
        TreeClickState state;
        state.treeId = id;
        state.itemHit = hit;
        state.folderPath = path;
        state.folderOnOpticalDisc = optical;
        return ChooseTreeMenu(state);
    };
    // Built by hand because the helper above does not set favouritesRootSelected. No item is hit
    // here: the selected root alone has to rule the menu out.
    TreeClickState favouritesRoot;
    favouritesRoot.treeId = kFavouritesTreeId;
    favouritesRoot.favouritesRootSelected = true;
    // Menu 0 means that none is shown. The greyed ids are compared in order, so the lists of the
    // album and person trees differ in more than the album's extra 40253: their first two entries
    // are swapped.
    const Case cases[] = {
        {"a folder's space", area(kDiskPage, u"/photos/", false), 10, {}},
        {"a disc's space: no new folder", area(kDiskPage, u"/media/CD/", true), 10, {41883}},
        {"the computer's space", area(kDiskPage, u"我的电脑", false), 0, {}},
        {"a search result's space", area(kAlbumPage, u"", false, true), 0, {}},
        {"an album node", tree(kAlbumTreeId, true), 458, {}},
        {"the album tree's empty space", tree(kAlbumTreeId, false), 458,
            {40120, 40080, 40253, 32796, 1014, 32798, 41900, 42344}},
        {"the person tree's empty space", tree(kPersonTreeId, false), 458,
            {40080, 40120, 42344, 32796, 1014, 32798, 41900}},
        {"a favourite", tree(kFavouritesTreeId, true), 459, {}},
        {"the favourites' root", ChooseTreeMenu(favouritesRoot), 0, {}},
        {"a folder of the tree", tree(kShellFolderTreeId, true), 10, {}},
        {"a folder on a disc: no new folder, no paste", tree(kShellFolderTreeId, true, u"/media/CD/", true), 10,
            {41883, 41872}},
        {"the computer in the tree", tree(kShellFolderTreeId, true, u"我的电脑"), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.menu, c.choice.menu);
        EXPECT_EQ(c.greyed, c.choice.greyedCommands);
    }

    EditorButtons buttons;
    // The default state stands for an editor in which no tool runs; setting both flags swaps the
    // greyed pair for the two turning commands.
    EXPECT_EQ((Greyed{41863, 41862}), ChooseEditorMenu(buttons).greyedCommands) << "no tool runs";
    buttons = {true, true};
    EXPECT_EQ((Greyed{1027, 40252}), ChooseEditorMenu(buttons).greyedCommands) << "a tool runs: no turning";

    // With both arguments false four commands are greyed, with both true none; the album menu's
    // grey paste, 40253, is one of the four.
    EXPECT_EQ((Greyed{41900, 41901, 41872, 40253}), CommonlyGreyedCommands(false, false));
    EXPECT_EQ(Greyed{}, CommonlyGreyedCommands(true, true));
}

} // namespace
