// The thumbnail panel: grid, strip and mosaic geometry, hit tests, selection by mouse, keys and rubber band,
// the mosaic's picks and pins, and pictures of each view.

#include "ThumbnailPanel.h"

#include "AppState.h"
#include "BrowseState.h"
#include "BrowseTestCatalogue.h"
#include "GuiTestSupport.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "ResourceModule.h"
#include "StatusSettings.h"
#include "TestCanvas.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "ThumbDecorations.h"
#include "UiFont.h"
#include "Unicode.h"
#include "Wnd.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using mlt::test::CTestCanvas;
using CellPtr = CThumbnailPanel::CellPtr;

// The window and the test canvases are cleared to the same colour, so a paint into either starts
// from equal pixels.
constexpr COLORREF kBackground = RGB(249, 249, 249);
// The cell of the size slider at 10: width 84, height 92.
constexpr CSize kSmallCell{84, 92};
// At 20: width 164, height 180.
constexpr CSize kLargeCell{164, 180};

// RECT is a plain structure without a comparison of its own; CRect brings the one that compares
// all four edges.
bool Same(const RECT& a, const RECT& b)
{
    return CRect(a) == CRect(b);
}

// Used as the message of a failed rectangle check, so that the edges found can be read in the log.
std::string Text(const RECT& r)
{
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom) + "}";
}

// Stands in for the main window: paints what the test asks and records the selection messages.
class CPanelWindow : public CWnd {
public:
    // May be empty, and then the window shows its background only. It stays set until the next
    // Screenshot replaces it, so a later paint runs it again.
    std::function<void(HDC, RECT*)> paint;
    // In the order of arrival. For a plain click on a grid cell the pair is the clicked point
    // measured from the cell's top left corner.
    std::vector<std::pair<WPARAM, LPARAM>> selectionMessages;

protected:
    void OnPaint()
    {
        // The paint DC must be made even when no callback is set: it validates the window's update
        // region, and without that WM_PAINT would keep coming back.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, kBackground);
        if (paint)
            paint(dc.GetSafeHdc(), &client);
    }
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam)
    {
        selectionMessages.emplace_back(wParam, lParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// The panel reaches the window only through its handle, so the message has to be listed here to
// arrive at OnSelectionChanged; unlisted, it would go to the default handling and the tests would
// count no messages.
BEGIN_MESSAGE_MAP(CPanelWindow, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_THUMB_SELECTION_CHANGED, &CPanelWindow::OnSelectionChanged)
END_MESSAGE_MAP()

CxImage Plain(int width, int height, COLORREF colour)
{
    // With 24 bits a pixel holds its colour directly and the picture needs no palette.
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, colour);
    }
    return picture;
}

// Drops the kinds from the map of id to kind, so a test can compare the selection with a plain set
// of ids. A folder cell that is selected counts here like a picture.
std::set<int> Selected()
{
    std::set<int> ids;
    for (const auto& [id, kind] : g_selectedItems)
        ids.insert(id);
    return ids;
}

// Gives each test an open catalogue, a visible window of 500 by 300 that receives the panel's
// messages, and helpers that build cells. The panel itself is made by the test, so one test can
// run several of them, one for each case.
class ThumbnailPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenBrowseTestCatalogue(m_folder.Path()));
        // These are globals that outlive a test, and the grid test sets other cell sizes, so they
        // are put back here before each one.
        g_thumbSliderPos = 10;
        g_cellSize = kSmallCell;
        g_lastFolder = u"/photos";
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, 0));
        // The panel addresses its selection messages to this handle; it must be set before the
        // first click whose message a test counts.
        g_mainWindow = m_window.GetSafeHwnd();
    }

    void TearDown() override
    {
        // Cleared before the window goes, so that nothing can be addressed to a destroyed window.
        // The catalogue is closed here too, while the temporary folder that holds it still exists.
        g_mainWindow = nullptr;
        m_window.DestroyWindow();
        CloseBrowseTestCatalogue();
    }

    // Picture ids are 100 + the cell's index, so that a test reads which cells are selected.
    static int IdAt(int index) { return 100 + index; }

    // A picture cell; with a colour its thumbnail is stored in the catalogue's blob file, else it has no size
    // yet and shows the placeholder.
    CellPtr Picture(int index, std::optional<COLORREF> colour = std::nullopt)
    {
        auto cell = std::make_shared<CThumbnailCell>();
        cell->m_pictureId = IdAt(index);
        cell->m_path.Format(u"/photos/IMG_%04d.jpg", index);
        cell->m_dateText = u"2026-05-17";
        if (colour) {
            // The thumbnail is 160 by 120 and the source size below 1600 by 1200, both 4 to 3, so
            // the stored picture and the recorded size agree in shape. Offset and length together
            // locate the blob in the file, so both must come from the same write.
            const std::vector<BYTE> blob = mlt::test::JpegOf(Plain(160, 120, *colour));
            cell->m_thumbOffset = g_mainCatalog->WriteThumbnailBlob(blob.data(), static_cast<int>(blob.size()));
            cell->m_thumbLength = static_cast<int>(blob.size());
            cell->m_sourceWidth = 1600;
            cell->m_sourceHeight = 1200;
        }
        return cell;
    }

    // Folders draw their ids from the same numbering as pictures, so index 3 has id 103 whichever
    // kind it is, and only the cell's kind tells them apart.
    CellPtr Folder(int index)
    {
        auto cell = std::make_shared<CThumbnailCell>();
        cell->m_pictureId = IdAt(index);
        cell->m_kind = CThumbnailCell::kFolderKind;
        cell->m_path.Format(u"/photos/Trip %d", index);
        return cell;
    }

    // A view list of count cells; the indices listed are folder cells.
    std::vector<CellPtr> Fill(CThumbnailPanel& panel, int count, const std::set<int>& folders = {},
        std::optional<COLORREF> colour = std::nullopt)
    {
        // The returned pointers share the cells with the panel. That is how a test reads the
        // rectangles a paint has written and the pinned mark, without asking the panel.
        std::vector<CellPtr> cells;
        cells.reserve(count);
        for (int index = 0; index < count; ++index) {
            cells.push_back(folders.contains(index) ? Folder(index) : Picture(index, colour));
            panel.AppendViewCell(cells.back());
        }
        return cells;
    }

    // Painting is what gives the cells their rectangles. Clicks, hit tests and rubber bands work
    // on those, so a test paints before it points at a cell, and again after scrolling. The pixels
    // are thrown away with the canvas.
    static void PaintGrid(CThumbnailPanel& panel, int width = 500, int height = 300)
    {
        CTestCanvas canvas(width, height, kBackground);
        RECT client{0, 0, width, height};
        panel.DrawGrid(canvas.dc.GetSafeHdc(), &client);
    }

    static POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

    void Screenshot(const char* name, std::function<void(HDC, RECT*)> paint)
    {
        m_window.paint = std::move(paint);
        // Invalidate marks the whole client area and UpdateWindow then paints it before it
        // returns. Without the pair the screenshot could show what the previous callback painted.
        m_window.Invalidate();
        m_window.UpdateWindow();
        mlt::test::SaveScreenshot(m_window.GetSafeHwnd(), name);
    }

    // Members are destroyed in reverse order: the window first, then the resource scope, and the
    // folder last, when nothing uses its contents any more.
    mlt::test::CTempFolder m_folder;
    mlt::test::CResourceScope m_resources{&ProgramResourceModule()};
    CPanelWindow m_window;
};

// Each case paints once and then reads one cell that must have been placed and one that must not.
// The rectangles follow from the leftover width, which is shared out as equal gaps before, between
// and after the columns.
TEST_F(ThumbnailPanelTest, GridPlacesRowsOfCellsWithEqualGapsAndDrawsTwoRowsMoreThanFit)
{
    struct Case {
        const char* what;
        CSize cell;
        int width;
        int height;
        // In pixels from the top of the list; a cell's rectangle is its place in the list less
        // this value.
        int scroll;
        int result;
        int columns;
        int rows;
        int probe;
        RECT probeRect;
        // A cell the paint did not reach: its rectangle stays empty.
        int undrawn;
    };
    // Small cells: cell 7 is in row 1, column 2, so its left is 2 * 84 + 3 gaps of 10 = 198 and
    // its top 92. Three rows fit into 300, five are drawn, so 25 is the first cell left out.
    // Scrolled by 100, cell 5 begins at 92 - 100 = -8. A width of 179 leaves 15 beside a cell of
    // 164, too little for a column. Thirty cells make six rows, so a scroll of 6 * 92 leaves
    // nothing to draw.
    const Case cases[] = {
        {"large cells", kLargeCell, 800, 600, 0, 1, 4, 3, 5, {214, 180, 378, 360}, 20},
        {"small cells", kSmallCell, 500, 300, 0, 1, 5, 3, 7, {198, 92, 282, 184}, 25},
        {"scrolled into the second row", kSmallCell, 500, 300, 100, 1, 5, 3, 5, {10, -8, 94, 84}, 0},
        {"narrower than one column", kLargeCell, 179, 600, 0, 0, 0, 3, 0, {}, 0},
        {"scrolled past the list", kSmallCell, 500, 300, 92 * 6, 0, 5, 3, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_cellSize = c.cell;
        CThumbnailPanel panel;
        const std::vector<CellPtr> cells = Fill(panel, 30);
        panel.ScrollBy(c.scroll);
        CTestCanvas canvas(c.width, c.height, kBackground);
        RECT client{0, 0, c.width, c.height};
        EXPECT_EQ(c.result, panel.DrawGrid(canvas.dc.GetSafeHdc(), &client));
        EXPECT_EQ(c.columns, panel.GetColumnCount());
        EXPECT_EQ(c.rows, panel.GetRowCount());
        EXPECT_TRUE(Same(c.probeRect, cells[c.probe]->GetCellRect())) << Text(cells[c.probe]->GetCellRect());
        EXPECT_TRUE(Same(RECT{}, cells[c.undrawn]->GetCellRect()));
    }
}

// The content height and page count stay 0 until a layout has fixed the number of columns; a
// layout from a rectangle is enough, no paint is needed. Six rows of 92 then make 552 pixels,
// which is two pages of 300.
TEST_F(ThumbnailPanelTest, ScrollFiguresFollowTheLayout)
{
    CThumbnailPanel panel;
    Fill(panel, 30);
    EXPECT_EQ(0, panel.GetContentHeight()) << "no layout yet";
    EXPECT_EQ(0, panel.GetPageCount());
    ASSERT_EQ(1, panel.SetLayoutFromRect(RECT{0, 0, 500, 300}));
    EXPECT_EQ(6 * 92, panel.GetContentHeight());
    EXPECT_EQ(2, panel.GetPageCount());

    // Cell 20 is in row 4, so row 2 must lead for it to be the last of three full rows: 184. Cell
    // 17 in row 3 is already among rows 2 to 4 and the offset stays. Cell 29 in row 5 needs row 3
    // on top: 276.
    struct Case {
        int scroll;
        int selected;
        int offset;
    };
    // Three rows of five fit; a selection above the first row or below the last full row brings its row in.
    const Case cases[] = {{0, 2, 0}, {0, 7, 0}, {0, 20, 2 * 92}, {184, 3, 0}, {184, 17, 184}, {184, 29, 3 * 92}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // ScrollBy takes a distance, not a position. The difference from the current offset makes
        // each case start at its own offset, whatever the one before it left.
        panel.ScrollBy(c.scroll - panel.GetScrollOffset());
        PaintGrid(panel);
        panel.SelectIndex(c.selected);
        EXPECT_EQ(c.offset, panel.GetScrollOffsetForSelection());
    }
}

// The two calls differ in what they meet: the hit test answers for the picture's rectangle, the
// click for the cell with its caption. Both pass over a folder unless they are asked to include
// folders.
TEST_F(ThumbnailPanelTest, HitTestsMeetThePictureWhileAClickMeetsTheWholeCell)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 10, {3});
    PaintGrid(panel);
    const RECT second = cells[1]->GetCellRect();
    struct Case {
        const char* what;
        POINT point;
        BOOL includeFolders;
        int hit;
        int clickHits;
        int selectedIndex;
    };
    // Cell 0 ends at 94 and cell 1 begins at 104, so x = 99 lies between them. Ten cells fill two
    // rows down to 184, so y = 224 lies under the last one.
    const Case cases[] = {
        {"a picture", CentreOf(cells[0]->GetPictureRect()), 0, 1, 1, 0},
        {"the gap between two cells", {99, 40}, 1, 0, 0, -1},
        {"a caption", {(second.left + second.right) / 2, second.bottom - 10}, 0, 0, 1, 1},
        {"a folder, folders left out", CentreOf(cells[3]->GetPictureRect()), 0, 0, 0, -1},
        {"a folder", CentreOf(cells[3]->GetPictureRect()), 1, 1, 1, 3},
        {"below the last row", {52, 2 * 92 + 40}, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is a global and each case checks all of it, so what the last click
        // selected must go first.
        g_selectedItems.clear();
        EXPECT_EQ(c.hit, panel.HitTestCell(c.point.x, c.point.y, c.includeFolders));
        EXPECT_EQ(c.clickHits, panel.OnMouseSelect(c.point.x, c.point.y, 0, c.includeFolders, 0, 0));
        if (c.clickHits) {
            EXPECT_EQ(c.selectedIndex, panel.GetSelectedIndex());
            EXPECT_EQ(std::set<int>{IdAt(c.selectedIndex)}, Selected());
            EXPECT_EQ(c.selectedIndex == 3, panel.GetClickedFolder());
        } else {
            EXPECT_TRUE(g_selectedItems.empty()) << "a click beside every cell drops the selection";
        }
    }
}

// The steps are one sequence: each starts from the selection and the range's starting cell that
// the step before it left, so they cannot be reordered or run alone.
TEST_F(ThumbnailPanelTest, ClicksWithShiftAndControlBuildTheSelection)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 12);
    PaintGrid(panel);
    struct Step {
        int index;
        BOOL control;
        BOOL shift;
        // With Shift, adds the range to the selection instead of replacing the selection by it.
        BOOL keepRange;
        std::set<int> selected;
        // Whether the click sends the selection message; only the plain clicks in this table do.
        bool told;
    };
    // Shift on 7 takes the range from the last clicked cell, 4, and drops 2, which lies outside
    // it. Control on 5 takes that cell out again. Shift on 9 with the range kept leaves 4, 6 and 7
    // selected and brings 5 back together with 8 and 9. The plain click on 1 ends all of that.
    const Step steps[] = {
        {2, 0, 0, 0, {2}, true},
        {4, 1, 0, 0, {2, 4}, false},
        {7, 0, 1, 0, {4, 5, 6, 7}, false},
        {5, 1, 0, 0, {4, 6, 7}, false},
        {9, 0, 1, 1, {4, 5, 6, 7, 8, 9}, false},
        {1, 0, 0, 0, {1}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        const RECT& cell = cells[step.index]->GetCellRect();
        const std::size_t told = m_window.selectionMessages.size();
        EXPECT_EQ(1, panel.OnMouseSelect(cell.left + 30, cell.top + 20, step.control, 0, step.shift, step.keepRange));
        std::set<int> expected;
        for (const int index : step.selected)
            expected.insert(IdAt(index));
        EXPECT_EQ(expected, Selected());
        // The count is read straight after the click without running a message loop, so the
        // message has to arrive while OnMouseSelect is still running. A failure stops the test
        // here, because the next check reads the last message.
        ASSERT_EQ(told + (step.told ? 1 : 0), m_window.selectionMessages.size());
        if (step.told) {
            EXPECT_EQ((std::pair<WPARAM, LPARAM>{30, 20}), m_window.selectionMessages.back());
        }
        // The mosaic holds the selected pictures.
        for (const int index : step.selected)
            EXPECT_TRUE(panel.IsPictureShown(IdAt(index)));
        const std::vector<int> mosaic = panel.GetMosaicPictureIds();
        EXPECT_EQ(expected, std::set<int>(mosaic.begin(), mosaic.end()));
    }
    EXPECT_EQ(cells[1]->m_path, panel.GetCurrentPath());
}

// A pinned cell remains in the mosaic when it leaves the selection. A caption click counts as a
// wish to rename only when the cell was selected before the click, so the first click on a caption
// just selects.
TEST_F(ThumbnailPanelTest, PinnedCellsStayInTheMosaicAndACaptionClickAsksForARename)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 6);
    PaintGrid(panel);
    const auto click = [&](int index, BOOL control, POINT offset) {
        const RECT& cell = cells[index]->GetCellRect();
        return panel.OnMouseSelect(cell.left + offset.x, cell.top + offset.y, control, 0, 0, 0);
    };
    const POINT onPicture{40, 30};
    // Ten pixels above the bottom of a cell 92 high, which is inside the caption.
    const POINT onCaption{42, 92 - 10};
    click(2, 0, onPicture);
    click(3, 1, onPicture);
    panel.PinMosaicCells();
    // Control on a selected cell takes it out of the selection; unpinned, it would leave the
    // mosaic as well.
    click(3, 1, onPicture);
    EXPECT_EQ(std::set<int>{IdAt(2)}, Selected());
    EXPECT_EQ((std::vector<int>{IdAt(2), IdAt(3)}), panel.GetMosaicPictureIds()) << "pinned";

    click(4, 0, onCaption);
    EXPECT_FALSE(panel.IsClickOnCaption()) << "the caption of a cell not selected yet";
    click(4, 0, onCaption);
    EXPECT_TRUE(panel.IsClickOnCaption());
    EXPECT_TRUE(Same(cells[4]->GetCaptionBand(), panel.GetClickedCaptionRect()));
    // A click on the picture withdraws the caption click before it. The rename rectangle can still
    // be had, since it belongs to the selected cell and not to the click.
    click(4, 0, onPicture);
    EXPECT_FALSE(panel.IsClickOnCaption());
    RECT band{};
    CString caption;
    ASSERT_EQ(1, panel.GetRenameRect(&band, &caption));
    EXPECT_EQ(CString(u"/IMG_0004.jpg"), caption);
    EXPECT_EQ(std::set<int>{IdAt(4)}, Selected());
}

// The steps run one after another on twelve cells in rows of five, the first two of them folders.
// A result of 0 means that the step would have left the list.
TEST_F(ThumbnailPanelTest, KeysStepThroughCellsAndRows)
{
    CThumbnailPanel panel;
    Fill(panel, 12, {0, 1});
    PaintGrid(panel);
    struct Step {
        const char* what;
        bool rows;
        int n;
        // For a step by cells: skip folders. For a step by rows: select only the cell reached,
        // even with Shift held.
        BOOL skipOrNoRange;
        BOOL shift;
        int result;
        int selectedIndex;
        std::set<int> selected;
    };
    // Back from 1 with folders skipped finds only folder 0 ahead of it and settles on the first
    // picture, 2. A row down is 2 + 5 = 7; another would be 12, past the last index 11, so nothing
    // moves. Stepping 20 cells from 4 does move the index, to 11, but returns 0 and leaves the
    // selection at 4.
    const Step steps[] = {
        {"into the list, past its folders", false, 1, 1, 0, 1, 2, {2}},
        {"back onto a folder", false, -1, 0, 0, 1, 1, {1}},
        {"back, folders skipped", false, -1, 1, 0, 1, 2, {2}},
        {"a row down", true, 1, 0, 0, 1, 7, {7}},
        {"a row past the end", true, 1, 0, 1, 0, 7, {7}},
        {"two on with Shift", false, 2, 0, 1, 1, 9, {7, 8, 9}},
        {"a row up, no range", true, -1, 1, 1, 1, 4, {4}},
        {"far past the end", false, 20, 0, 0, 0, 11, {4}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int result = step.rows ? panel.StepSelectionRows(step.n, step.skipOrNoRange, step.shift)
                                     : panel.StepSelection(step.n, step.skipOrNoRange, step.shift);
        EXPECT_EQ(step.result, result);
        EXPECT_EQ(step.selectedIndex, panel.GetSelectedIndex());
        std::set<int> expected;
        for (const int index : step.selected)
            expected.insert(IdAt(index));
        EXPECT_EQ(expected, Selected());
    }
}

// The band selects the cells whose pictures it touches, by rows and columns, not the run of cells
// between its corners: from cell 1 to cell 7 it takes 1, 2, 6 and 7 but not 3, 4 and 5.
TEST_F(ThumbnailPanelTest, TheRubberBandSelectsEveryPictureItMeets)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 10);
    PaintGrid(panel);
    const RECT from = cells[1]->GetPictureRect();
    const RECT to = cells[7]->GetPictureRect();
    // Dragged from the bottom right upwards: the corners come in any order.
    panel.SelectInRect(RECT{to.right - 5, to.bottom - 5, from.left + 5, from.top + 5}, 0);
    EXPECT_EQ((std::set<int>{IdAt(1), IdAt(2), IdAt(6), IdAt(7)}), Selected());
    // The last cell met becomes the current one, wherever the drag began.
    EXPECT_EQ(7, panel.GetSelectedIndex());

    const RECT last = cells[9]->GetPictureRect();
    // Three pixels of a picture's corner are enough to meet it. The last argument, 1, adds to the
    // selection; with 0 the band replaces it, even by nothing.
    panel.SelectInRect(RECT{last.left, last.top, last.left + 3, last.top + 3}, 1);
    EXPECT_EQ((std::set<int>{IdAt(1), IdAt(2), IdAt(6), IdAt(7), IdAt(9)}), Selected()) << "kept";

    // Column 0 ends at 94 and column 1 begins at 104, so a band from 96 to 100 touches neither.
    panel.SelectInRect(RECT{96, 0, 100, 300}, 0);
    EXPECT_TRUE(Selected().empty()) << "a band between two columns";
}

TEST_F(ThumbnailPanelTest, SelectAllInvertAndClearKeepPinnedMosaicCells)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 6, {0});
    PaintGrid(panel);
    panel.SelectAll();
    EXPECT_EQ(6U, g_selectedItems.size());
    EXPECT_EQ(5, panel.GetMosaicCellCount()) << "folders enter the selection, not the mosaic";
    EXPECT_EQ(IdAt(5), panel.GetCurrentPictureId()) << "the last cell is the current one";
    panel.InvertSelection();
    EXPECT_TRUE(g_selectedItems.empty());
    EXPECT_EQ(0, panel.GetMosaicCellCount());

    panel.SelectIndex(1);
    panel.OnMouseSelect(CentreOf(cells[2]->GetPictureRect()).x, CentreOf(cells[2]->GetPictureRect()).y, 1, 0, 0, 0);
    panel.PinMosaicCells();
    panel.ClearSelection();
    EXPECT_TRUE(g_selectedItems.empty());
    EXPECT_EQ((std::vector<int>{IdAt(1), IdAt(2)}), panel.GetMosaicPictureIds());
    // The selection was empty, so inverting selects all six cells. Cells 1 and 2 are in the mosaic
    // already as pinned ones and are not added twice: the count is five pictures, not seven.
    panel.InvertSelection();
    EXPECT_EQ(6U, g_selectedItems.size());
    EXPECT_EQ(5, panel.GetMosaicCellCount());

    // The argument 1 takes the pinned cells out too.
    panel.ClearMosaic(1);
    EXPECT_EQ(0, panel.GetMosaicCellCount());
    EXPECT_EQ(0, cells[1]->m_pinned) << "a cell that left the mosaic is no longer pinned";
    EXPECT_EQ(6, panel.GetViewCellCount()) << "the view keeps its cells";
}

// The limit binds the mosaic only: the selection may grow past it. A cell that finds the mosaic
// full is selected without being added, and pinned cells keep it full when the selection is
// cleared.
TEST_F(ThumbnailPanelTest, TheMosaicStopsAtAThousandPictures)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 1005);
    panel.SelectAll();
    EXPECT_EQ(1005U, g_selectedItems.size());
    EXPECT_EQ(CThumbnailPanel::kMosaicLimit, panel.GetMosaicCellCount());
    panel.PinMosaicCells();
    panel.ClearSelection();
    EXPECT_EQ(CThumbnailPanel::kMosaicLimit, panel.GetMosaicCellCount());

    // The last row in view: a plain click there meets a mosaic still full of pinned cells.
    panel.ScrollBy(200 * 92);
    // At five a row the cells 1000 to 1004 form row 200, so the scroll of 200 * 92 = 18400 puts
    // them at the top. The paint then gives the last cell the rectangle that the click needs.
    PaintGrid(panel);
    const RECT& last = cells[1004]->GetCellRect();
    EXPECT_EQ(1, panel.OnMouseSelect(last.left + 5, last.top + 5, 0, 0, 0, 0));
    EXPECT_EQ(std::set<int>{IdAt(1004)}, Selected());
    const std::vector<int> mosaic = panel.GetMosaicPictureIds();
    EXPECT_EQ(CThumbnailPanel::kMosaicLimit, static_cast<int>(mosaic.size()));
    EXPECT_EQ(mosaic.end(), std::find(mosaic.begin(), mosaic.end(), IdAt(1004)));
    // A plain click normally sends the message; here the cell did not get into the mosaic, and
    // none is sent.
    EXPECT_TRUE(m_window.selectionMessages.empty());

    panel.RemovePickedMosaicCells();
    EXPECT_EQ(0, panel.GetMosaicCellCount()) << "nothing picked: the pinned cells go";
    EXPECT_EQ(1005, panel.GetViewCellCount());
}

// The squares are as large as the rectangle allows for their number, and rows are filled from the
// left. Cells get their mosaic rectangle from the paint, kept apart from their grid rectangle.
TEST_F(ThumbnailPanelTest, TheMosaicFillsItsRectangleWithSquares)
{
    struct Case {
        int count;
        RECT area;
        int probe;
        RECT square;
    };
    // Ten squares in 300 by 100: a side of 50 gives 2 rows of 6, room for 12, and cell 7 is the
    // second of row 1. Seven in 200 by 200: 2 rows of 2 would be too few, so 3 by 3 with a side of
    // 200 / 3 = 66; cell 6 opens row 2 at 20 + 2 * 66 = 152.
    const Case cases[] = {
        {1, {0, 0, 300, 100}, 0, {0, 0, 100, 100}},
        {10, {0, 0, 300, 100}, 7, {50, 50, 100, 100}},
        {7, {10, 20, 210, 220}, 6, {10, 152, 76, 218}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CThumbnailPanel panel;
        const std::vector<CellPtr> cells = Fill(panel, c.count, {}, RGB(40, 120, 200));
        CTestCanvas canvas(320, 240, kBackground);
        RECT area = c.area;
        // The view has its cells by now, but the mosaic takes them only through the selection.
        EXPECT_EQ(0, panel.DrawMosaic(canvas.dc.GetSafeHdc(), &area)) << "empty";
        panel.SelectAll();
        EXPECT_EQ(1, panel.DrawMosaic(canvas.dc.GetSafeHdc(), &area));
        EXPECT_TRUE(Same(c.square, cells[c.probe]->GetMosaicRect())) << Text(cells[c.probe]->GetMosaicRect());
    }
}

// A click on a square does different things by which part is active. With the grid active it only
// marks the square as picked; with the mosaic active it also selects the cell and sends the
// message, and the keys then step through the squares.
TEST_F(ThumbnailPanelTest, MosaicClicksPickAndTheActiveMosaicIsBrowsedByRows)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 10, {}, RGB(40, 120, 200));
    panel.SelectAll();
    CTestCanvas canvas(300, 100, kBackground);
    RECT area{0, 0, 300, 100};
    ASSERT_EQ(1, panel.DrawMosaic(canvas.dc.GetSafeHdc(), &area));

    // With squares of 50, the point 75, 75 is row 1, column 1, so 6 + 1 = cell 7. The point 250,
    // 75 would be cell 11, but the ten cells end with 9, at x = 200.
    EXPECT_EQ(1, panel.HitTestMosaic(75, 75));
    EXPECT_EQ(0, panel.HitTestMosaic(250, 75)) << "the second row has four squares";
    EXPECT_EQ(1, panel.OnMosaicClick(75, 75));
    EXPECT_EQ((std::map<int, int>{{IdAt(7), 0}}), g_mosaicPickedItems);
    EXPECT_EQ(10U, g_selectedItems.size()) << "with the grid active a pick leaves the selection";
    EXPECT_TRUE(m_window.selectionMessages.empty());

    panel.ActivateMosaic();
    EXPECT_TRUE(g_selectedItems.empty());
    EXPECT_EQ(1, panel.OnMosaicClick(25, 25));
    EXPECT_EQ(std::set<int>{IdAt(0)}, Selected());
    EXPECT_EQ(1U, m_window.selectionMessages.size());
    EXPECT_EQ(1, panel.StepSelectionRows(1, 0, 0)) << "six squares a row";
    EXPECT_EQ(6, panel.GetSelectedIndex());
    EXPECT_EQ(std::set<int>{IdAt(6)}, Selected());
    EXPECT_EQ((std::map<int, int>{{IdAt(6), 0}}), g_mosaicPickedItems);
    EXPECT_EQ(cells[6]->m_path, panel.GetCurrentPath());
    // From 6 a step of 10 would be 16: the result is 0 and the index stops at the last cell, 9.
    EXPECT_EQ(0, panel.StepSelection(10, 0, 0));
    EXPECT_EQ(9, panel.GetSelectedIndex());

    // All ten cells are in the mosaic in the view's order, so an index means the same cell in
    // both. Going back to the grid selects the cell the index had reached.
    panel.ActivateGrid();
    EXPECT_EQ(std::set<int>{IdAt(9)}, Selected());
}

// An odd number of slots leaves one in the middle for the selected cell. Near the ends of the list
// the slots beside it stay empty instead of the row moving along.
TEST_F(ThumbnailPanelTest, TheStripCentresTheSelectedCellInAnOddNumberOfSlots)
{
    struct Case {
        const char* what;
        int width;
        int selected;
        int selectedAfter;
        RECT selectedSlot;
        int firstDrawn;
        RECT firstSlot;
        int notDrawn;
    };
    // A height of 46 gives slots of 36 from 5 to 41. A width of 8 * 36 holds eight, made seven,
    // and the 36 left over is halved into margins of 18; the middle slot begins at 18 + 3 * 36 =
    // 126. With cell 10 there, cells 7 to 13 are drawn and 14 is not.
    const Case cases[] = {
        {"the start of the list", 7 * 36, 0, 0, {108, 5, 144, 41}, 0, {108, 5, 144, 41}, 4},
        {"eight slots make seven", 8 * 36, 10, 10, {126, 5, 162, 41}, 7, {18, 5, 54, 41}, 14},
        {"the end of the list", 8 * 36, 29, 29, {126, 5, 162, 41}, 26, {18, 5, 54, 41}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CThumbnailPanel panel;
        const std::vector<CellPtr> cells = Fill(panel, 30);
        panel.SelectIndex(c.selected);
        CTestCanvas canvas(c.width, 46, kBackground);
        RECT strip{0, 0, c.width, 46};
        EXPECT_EQ(1, panel.DrawStrip(canvas.dc.GetSafeHdc(), &strip));
        EXPECT_EQ(c.selectedAfter, panel.GetSelectedIndex());
        EXPECT_TRUE(Same(c.selectedSlot, cells[c.selectedAfter]->GetCellRect()))
            << Text(cells[c.selectedAfter]->GetCellRect());
        EXPECT_TRUE(Same(c.firstSlot, cells[c.firstDrawn]->GetCellRect()));
        EXPECT_TRUE(Same(RECT{}, cells[c.notDrawn]->GetCellRect()));
    }

    CThumbnailPanel panel;
    const std::vector<CellPtr> cells = Fill(panel, 4, {1});
    CTestCanvas canvas(7 * 36, 46, kBackground);
    RECT strip{0, 0, 7 * 36, 46};
    panel.DrawStrip(canvas.dc.GetSafeHdc(), &strip);
    EXPECT_TRUE(Same(RECT{}, cells[1]->GetCellRect())) << "a folder leaves its slot empty";
    // The first cell is current and has the middle slot at 108. The folder's slot at 144 is passed
    // over, so cell 2 keeps its own place at 180 instead of closing up.
    EXPECT_TRUE(Same(RECT{180, 5, 216, 41}, cells[2]->GetCellRect()));
}

// The gap is made while the grid is painted with the drag flag set: in the row under the point,
// the cells before the gap move 8 pixels left and those after it 8 pixels right. Other rows stay,
// and so does the whole grid when a folder is the target.
TEST_F(ThumbnailPanelTest, ADragOpensAGapInItsRowUnlessItHoversOverAFolder)
{
    struct Case {
        const char* what;
        POINT point;
        std::set<int> folders;
        std::set<int> selected;
        // The id of the folder that would take the drop, or -1 when the drop would go into a gap.
        int target;
        // Lefts of cells 0, 1, 2, 4 and 5 (the next row).
        std::vector<int> lefts;
    };
    // Undisturbed, the cells begin at 10, 104, 198, 292 and 386. The point 200 is in the left half
    // of cell 2, so the gap opens before it: cell 1 goes to 96 and cell 2 to 206. Past the last
    // column no cell follows the gap, so the row only moves left. A selected folder is among the
    // dragged cells and cannot be their target.
    const Case cases[] = {
        {"between two pictures", {200, 40}, {}, {}, -1, {2, 96, 206, 394, 10}},
        {"over a folder", {200, 40}, {2}, {}, IdAt(2), {10, 104, 198, 386, 10}},
        {"over a selected folder", {200, 40}, {2}, {2}, -1, {2, 96, 206, 394, 10}},
        {"beyond the last column", {495, 40}, {}, {}, -1, {2, 96, 190, 378, 10}},
        {"in the second row", {20, 130}, {}, {}, -1, {10, 104, 198, 386, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CThumbnailPanel panel;
        const std::vector<CellPtr> cells = Fill(panel, 10, c.folders);
        PaintGrid(panel);
        for (const int index : c.selected)
            g_selectedItems[IdAt(index)] = CThumbnailCell::kFolderKind;
        g_thumbDragActive = 1;
        g_dropPoint = c.point;
        PaintGrid(panel);
        // The flag is global; left set, later paints would go on opening gaps.
        g_thumbDragActive = 0;
        EXPECT_EQ(c.target, g_dropTargetId);
        EXPECT_EQ(c.target != -1, g_dropOnFolder != 0);
        const std::vector<int> lefts{cells[0]->GetCellRect().left, cells[1]->GetCellRect().left,
            cells[2]->GetCellRect().left, cells[4]->GetCellRect().left, cells[5]->GetCellRect().left};
        EXPECT_EQ(c.lefts, lefts);
    }
}

// One thread appends while this one paints, hit-tests and reads the list. The checks hold for any
// interleaving: no more ids than were made, the same first cell throughout, and at the end all of
// them in order.
TEST_F(ThumbnailPanelTest, CellsAppendedByAnotherThreadNeverChangeAListUnderAPaint)
{
    CThumbnailPanel panel;
    constexpr int kCells = 400;
    std::vector<CellPtr> made;
    made.reserve(kCells);
    for (int index = 0; index < kCells; ++index)
        made.push_back(Picture(index));
    // The cells are made beforehand, so the thread does nothing but append and meets the paints as
    // often as it can.
    std::thread loader([&] {
        for (const CellPtr& cell : made)
            panel.AppendViewCell(cell);
    });
    CTestCanvas canvas(500, 300, kBackground);
    RECT client{0, 0, 500, 300};
    // The count is read again after each round, and the loop ends once the whole list has been
    // seen. The checks inside must not return from the test: that would destroy a thread not yet
    // joined, which ends the program.
    for (int count = 0; count < kCells; count = panel.GetViewCellCount()) {
        panel.DrawGrid(canvas.dc.GetSafeHdc(), &client);
        panel.HitTestCell(52, 40, 1);
        EXPECT_LE(panel.GetViewPictureIds().size(), static_cast<std::size_t>(kCells));
        if (count > 0) {
            EXPECT_EQ(CString(u"/photos/IMG_0000.jpg"), panel.GetCurrentPath()) << "the first cell stays current";
        }
    }
    loader.join();
    const std::vector<int> ids = panel.GetViewPictureIds();
    ASSERT_EQ(static_cast<std::size_t>(kCells), ids.size());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "appended in order";
}

// Without a selection the first cell is the current one. Date and size are added only when the
// size is known; otherwise the path stands alone. An id that no cell has gives an empty path.
TEST_F(ThumbnailPanelTest, TheTooltipNamesTheCurrentPicture)
{
    CThumbnailPanel panel;
    const std::vector<CellPtr> cells{Picture(0, RGB(40, 120, 200)), Picture(1)};
    for (const CellPtr& cell : cells)
        panel.AppendViewCell(cell);
    EXPECT_EQ(CString(u"/photos/IMG_0000.jpg 2026-05-17 1600*1200 像素"), panel.GetTooltipText())
        << "the first cell is current";
    panel.SelectIndex(1);
    EXPECT_EQ(CString(u"/photos/IMG_0001.jpg"), panel.GetTooltipText()) << "no size known";
    EXPECT_EQ(cells[1]->m_path, panel.GetPicturePath(IdAt(1)));
    EXPECT_EQ(CString(), panel.GetPicturePath(7));
}

TEST_F(ThumbnailPanelTest, PicturesOfTheGridTheStripAndTheMosaic)
{
    const COLORREF colours[] = {RGB(40, 120, 200), RGB(200, 90, 60), RGB(70, 160, 90), RGB(230, 180, 40)};
    CThumbnailPanel panel;
    std::vector<CellPtr> cells;
    for (int index = 0; index < 14; ++index) {
        cells.push_back(index < 2 ? Folder(index) : Picture(index, colours[index % 4]));
        panel.AppendViewCell(cells.back());
    }
    const auto grid = [&](HDC dc, RECT* client) { panel.DrawGrid(dc, client); };
    Screenshot("thumbnail_panel_grid_plain", grid);
    panel.SelectIndex(3);
    const RECT& sixth = cells[6]->GetCellRect();
    panel.OnMouseSelect(sixth.left + 20, sixth.top + 20, 1, 0, 0, 0);
    Screenshot("thumbnail_panel_grid_selection", grid);
    EXPECT_EQ((std::set<int>{IdAt(3), IdAt(6)}), Selected());

    // A drag: first between two pictures, then over the second folder.
    g_thumbDragActive = 1;
    g_dragOverGrid = 1;
    // Cell 3 has its centre at 334, so 50 further is 384, between its right edge at 376 and cell 4
    // at 386.
    g_dropPoint = {CentreOf(cells[3]->GetCellRect()).x + 50, 40};
    Screenshot("thumbnail_panel_grid_drop_gap", grid);
    g_dropPoint = CentreOf(cells[1]->GetCellRect());
    Screenshot("thumbnail_panel_grid_drop_on_folder", grid);
    EXPECT_EQ(IdAt(1), g_dropTargetId);
    g_thumbDragActive = 0;
    g_dragOverGrid = 0;

    panel.SelectIndex(5);
    Screenshot("thumbnail_panel_strip", [&](HDC dc, RECT* client) {
        RECT strip{0, 0, client->right, 46};
        panel.DrawStrip(dc, &strip);
    });
    panel.SelectAll();
    RECT area{20, 20, 320, 120};
    {
        CTestCanvas canvas(500, 300, kBackground);
        // The click below needs squares to hit, so the mosaic is first painted off screen. Twelve
        // pictures in 300 by 100 make 2 rows of 6 with a side of 50; the point 45, 45 is in the
        // first, from 20 to 70.
        panel.DrawMosaic(canvas.dc.GetSafeHdc(), &area);
    }
    panel.OnMosaicClick(45, 45);
    EXPECT_EQ(1U, g_mosaicPickedItems.size());
    Screenshot("thumbnail_panel_mosaic", [&](HDC dc, RECT*) {
        RECT square = area;
        panel.DrawMosaic(dc, &square);
    });
}

} // namespace
