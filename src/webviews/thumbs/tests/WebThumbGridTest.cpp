// The thumbnail grid: which cell a point hits, selection by mouse and keys, the page chooser's rows, the menu
// letters, and a painted page whose thumbnails come from the service double, one of them damaged.

#include "WebThumbGrid.h"
#include "ComboBox.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "Menu.h"
#include "MenuMnemonicTable.h"
#include "PageChooserRows.h"
#include "ProgramCommandIds.h"
#include "ServiceDoubleTest.h"
#include "TestCanvas.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WebPicDownloader.h"
#include "WebServiceEndpoints.h"
#include "WebThumbPager.h"
#include "WinUser.h"
#include "Wnd.h"

#include <filesystem>

using namespace mlt::test;

namespace {

const HWND kGridOwner = reinterpret_cast<HWND>(0x1526);
// The web album panel's grid: its cells begin below a strip and the page chooser.
constexpr int kAlbumGridTop = 38;

// As strings these ids sort differently from their numbers ("g10" before "g2"), so the page's
// order comes from the album's list, not from the picture table.
CString GridWebId(int index)
{
    return Utf8ToCString("g" + std::to_string(index));
}

// Kept free of the test framework's base class, so that it can be combined with a plain test as
// well as with one that runs the service double.
class GridFixture {
protected:
    // A page of count pictures in a client of 3 columns and 3 rows.
    explicit GridFixture(int count = 20)
    {
        for (int i = 0; i < count; ++i) {
            WebPictureInfo picture;
            picture.webId = GridWebId(i);
            picture.fsid = 9;
            picture.suffix = u"jpg";
            m_table.emplace(picture.webId, picture);
            m_albumWebIds.push_back(picture.webId);
        }
        // ComputePage sets the page's range and count without queueing downloads; SetPage or
        // Refresh would start them.
        m_pager.PageAlbumPictures(m_table, m_albumWebIds, m_downloader);
        m_pager.ComputePage();
        // 340 pixels hold three columns of 110 with 10 to spare, and the height comes to 383:
        // three rows of 115 below the 38 of the grid's top.
        m_grid.SetClientSize(340, 3 * 115 + kAlbumGridTop);
    }

    // The order of the members matters: the downloader is built from the folder's path and the
    // grid from the pager, and destruction runs the other way round.
    CTempFolder m_cacheFolder;
    CWebPicDownloader m_downloader{kGridOwner, CWebThumbGrid::kSquareSize, CUrlCache(m_cacheFolder.Path())};
    std::map<CString, WebPictureInfo> m_table;
    std::vector<CString> m_albumWebIds;
    CWebThumbPager m_pager{kGridOwner};
    CWebThumbGrid m_grid{m_pager, kAlbumGridTop};
};

class WebThumbGridTest : public GridFixture, public testing::Test {};

// The centre of a cell's square.
CPoint CellCentre(const CWebThumbGrid& grid, int cell)
{
    // The rectangle follows the scroll position, so the centre is a client point that can go
    // straight into the mouse calls. Cell 4 unscrolled: left 110 + 20, top 38 + 115 + 25, centre
    // (175, 223).
    const CRect square = grid.GetCellRect(cell);
    return CPoint((square.left + square.right) / 2, (square.top + square.bottom) / 2);
}

TEST_F(WebThumbGridTest, APointHitsTheCellWhoseSquareHoldsIt)
{
    struct Case {
        int x, y, scrollY, cell;
    };
    // Cell 0's square has its corner at (20, 63), 63 being 38 + 25. The point (250, 200) lies 30
    // into column 2 and 47 into row 1, past both margins, hence 1 * 3 + 2 = 5. Scrolled by 115, y
    // 80 falls into row 1 and gives cell 3.
    const Case cases[] = {
        {21, 64, 0, 0}, // the square's first sensitive pixel
        {20, 80, 0, -1}, // its left edge
        {50, 63, 0, -1}, // its top edge
        {120, 80, 0, -1}, // 10 right of a column boundary
        {131, 80, 0, 1}, {250, 200, 0, 5}, {335, 80, 0, -1}, // no fourth column in 340 pixels
        {50, 30, 0, -1}, // above the grid
        {-5, 80, 0, -1}, {50, 80, 115, 3}, // one row scrolled away
        {50, 64 + 6 * 115, 0, 18}, {131, 64 + 6 * 115, 0, 19}, {240, 64 + 6 * 115, 0, -1}, // past the last picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " scrolled " + std::to_string(c.scrollY));
        m_grid.SetScrollY(c.scrollY);
        EXPECT_EQ(c.cell, m_grid.HitTest(CPoint(c.x, c.y)));
        if (c.cell >= 0) {
            // Checks that hit testing and the cell rectangle agree under the same scroll position.
            EXPECT_TRUE(m_grid.GetCellRect(c.cell).PtInRect(CPoint(c.x, c.y)));
        }
    }
    // Narrower than one column pitch, the client still gets one column, so the 20 pictures take 20
    // rows.
    m_grid.SetClientSize(60, 400);
    EXPECT_EQ(1, m_grid.Columns());
    EXPECT_EQ(20 * 115 + 45, m_grid.ScrollHeight());
}

TEST_F(WebThumbGridTest, PressAndReleaseSelectByTheKeysHeld)
{
    struct Click {
        int cell; // -1: empty space
        UINT keys;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<int> selection;
    };
    // The expected lists check order as well as content: the anchor stays in front and a range
    // follows in ascending order, even when it was drawn upwards from 7 to 3.
    const Case cases[] = {
        {"plain", {{4, 0}, {2, 0}}, {2}},
        {"shift range keeps the anchor first", {{7, 0}, {3, MK_SHIFT}}, {7, 3, 4, 5, 6}},
        {"shift after shift ranges from the anchor", {{7, 0}, {3, MK_SHIFT}, {9, MK_SHIFT}}, {7, 8, 9}},
        {"shift with nothing selected", {{5, MK_SHIFT}}, {5}},
        {"ctrl adds and removes", {{1, 0}, {4, MK_CONTROL}, {6, MK_CONTROL}, {1, MK_CONTROL}}, {4, 6}},
        {"ctrl+shift adds a range", {{1, 0}, {10, MK_CONTROL}, {3, MK_CONTROL | MK_SHIFT}}, {1, 10, 2, 3}},
        {"ctrl+shift with nothing selected", {{3, MK_CONTROL | MK_SHIFT}}, {}},
        {"a click inside a multiple selection narrows it", {{2, 0}, {5, MK_SHIFT}, {4, 0}}, {4}},
        {"shift inside a multiple selection keeps it", {{2, 0}, {5, MK_SHIFT}, {4, MK_SHIFT}}, {2, 3, 4, 5}},
        {"a click on empty space clears", {{2, 0}, {5, MK_SHIFT}, {-1, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start without a selection, or the anchor left by the previous one would
        // change its ranges.
        m_grid.PageChanged();
        for (const Click& click : c.clicks) {
            // x = 5 lies left of the first column's squares, which begin at 20, so the press hits
            // no cell.
            const CPoint point = click.cell >= 0 ? CellCentre(m_grid, click.cell) : CPoint(5, 200);
            m_grid.Press(point, MK_LBUTTON | click.keys);
            // The release carries no MK_LBUTTON, as the button is already up by then. The
            // selection is compared only after both calls, so a case does not tell which of them
            // changed it.
            m_grid.Release(point, click.keys);
        }
        EXPECT_EQ(c.selection, m_grid.Selection());
    }
}

TEST_F(WebThumbGridTest, TheRubberBandSelectsTheSquaresItMeets)
{
    m_grid.SelectOnly(0);
    // The band starts at (5, 50), left of and above every square; a press inside a square would
    // select instead.
    const CWebThumbGrid::PressResult press = m_grid.Press(CPoint(5, 50), MK_LBUTTON);
    EXPECT_TRUE(press.bandStarted);
    // Down to the top edge of the second row's squares: touching counts.
    m_grid.Move(CPoint(150, m_grid.GetCellRect(3).top));
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), m_grid.Selection());
    // Pulled back to y 70 the band still meets the first row, whose squares begin at 63, but no
    // longer the second at 178. Cells 3 and 4 must drop out, since each move replaces the
    // selection rather than adding to it.
    m_grid.Move(CPoint(150, 70));
    EXPECT_EQ((std::vector<int>{0, 1}), m_grid.Selection());
    // Ending the band asks for a repaint so that it disappears, but leaves what it selected.
    EXPECT_TRUE(m_grid.Release(CPoint(150, 70), 0));
    EXPECT_FALSE(m_grid.IsBanding());
    EXPECT_EQ((std::vector<int>{0, 1}), m_grid.Selection());
}

TEST_F(WebThumbGridTest, KeysMoveTheSingleSelectionAndSayWhereToScroll)
{
    struct Case {
        const char* name;
        std::vector<int> selection;
        int scrollY;
        UINT key;
        bool ctrl;
        std::vector<int> after;
        std::optional<int> scrollTo;
        std::optional<UINT> command;
    };
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Row 3 ends at 38 + 4 * 115 = 498, so moving down to cell 10 scrolls to 498 - 383 = 115. A
    // page is three rows: cell 1 goes to 1 + 9 = 10, while cell 4 would land at -5 and stays. The
    // end position is the scroll height of seven rows, 805 + 45, less the client's 383.
    const Case cases[] = {
        {"left", {4}, 0, VK_LEFT, false, {3}, {}, {}},
        {"left in the first column", {3}, 0, VK_LEFT, false, {3}, {}, {}},
        {"right in the last column", {5}, 0, VK_RIGHT, false, {5}, {}, {}},
        {"right past the last picture", {19}, 0, VK_RIGHT, false, {19}, {}, {}},
        {"arrows need one selected", {1, 2}, 0, VK_RIGHT, false, {1, 2}, {}, {}},
        {"up into view", {4}, 0, VK_UP, false, {1}, {}, {}},
        {"up above the view", {7}, 230, VK_UP, false, {4}, 115, {}},
        {"down within view", {1}, 0, VK_DOWN, false, {4}, {}, {}},
        {"down below the view", {7}, 0, VK_DOWN, false, {10}, 115, {}},
        {"down past the last picture", {17}, 0, VK_DOWN, false, {17}, {}, {}},
        {"page down", {1}, 0, VK_NEXT, false, {10}, 345, {}},
        {"page up before the first", {4}, 0, VK_PRIOR, false, {4}, {}, {}},
        {"page up", {13}, 345, VK_PRIOR, false, {4}, 0, {}},
        {"home", {13}, 345, VK_HOME, false, {0}, 0, {}},
        {"end", {0}, 0, VK_END, false, {19}, 7 * 115 + 45 - 383, {}},
        {"ctrl+A", {3}, 0, 'A', true, all, {}, {}},
        {"A without ctrl", {3}, 0, 'A', false, {3}, {}, {}},
        {"D clears without ctrl", {3, 4}, 0, 'D', false, {}, {}, {}},
        {"delete runs the command", {3}, 0, VK_DELETE, false, {3}, {}, command_ids::kDeleteWebPicturesCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_grid.PageChanged();
        // Control clicks toggle, so from an empty selection they add up to the case's list. Cells
        // such as 17 and 19 lie below the client area, but hit testing goes by geometry alone and
        // still finds them.
        for (const int cell : c.selection)
            m_grid.Press(CellCentre(m_grid, cell), MK_LBUTTON | MK_CONTROL),
                m_grid.Release(CellCentre(m_grid, cell), MK_CONTROL);
        m_grid.SetScrollY(c.scrollY);
        const CWebThumbGrid::KeyResult result = m_grid.KeyDown(c.key, c.ctrl);
        EXPECT_EQ(c.after, m_grid.Selection());
        EXPECT_EQ(c.scrollTo, result.scrollTo);
        EXPECT_EQ(c.command, result.command);
        // Puts the next case's clicks back on an unscrolled grid.
        m_grid.SetScrollY(0);
    }
}

class WebThumbGridWindowTest : public WebThumbGridTest {
protected:
    void SetUp() override
    {
        // The popup is never made visible; it only serves as parent for the combo box. Both
        // creations are asserted because the tests read the rows back from the real control.
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(
            m_chooser.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE, CRect(0, 18, 300, 160), &m_parent, 1602));
    }
    std::vector<CString> Rows() const
    {
        std::vector<CString> rows;
        for (int i = 0; i < m_chooser.GetCount(); ++i) {
            CString text;
            m_chooser.GetLBText(i, text);
            rows.push_back(text);
        }
        return rows;
    }

    CWnd m_parent;
    CComboBox m_chooser;
};

TEST_F(WebThumbGridWindowTest, ThePageChooserListsTheCountAndEveryPage)
{
    RebuildPageChooserRows(m_chooser, 120, 3);
    EXPECT_EQ((std::vector<CString>{u"   共有120张图片", u"   第1页", u"   第2页", u"   第3页"}), Rows());
    EXPECT_EQ(0, m_chooser.GetCurSel());
    // Rebuilding the same control with fewer pages shows that old rows are removed, not appended
    // to.
    RebuildPageChooserRows(m_chooser, 51, 2);
    EXPECT_EQ((std::vector<CString>{u"   共有51张图片", u"   第1页", u"   第2页"}), Rows());
    // An empty list still gets a row for page 1, matching the pager, which reports at least one
    // page to its owner.
    RebuildPageChooserRows(m_chooser, 0, 1);
    EXPECT_EQ((std::vector<CString>{u"   共有0张图片", u"   第1页"}), Rows());
}

TEST(MenuMnemonicTableTest, TheLetterAfterTheAmpersandRunsItsItem)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(495));
    CMenuMnemonicTable table;
    table.Build(*menu.GetSubMenu(0));
    struct Case {
        UINT character;
        std::optional<UINT> command;
    };
    // Both cases of O must find the same command, and a letter that no item claims yields no
    // command at all.
    const Case cases[] = {{'O', 42325}, {'o', 42325}, {'t', 32813}, {'D', 32821}, {'x', std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(c.command, table.CommandFor(c.character)) << static_cast<char>(c.character);
}

class WebThumbGridPaintTest : public ServiceDoubleTest, public GridFixture {
protected:
    WebThumbGridPaintTest() : GridFixture(5)
    {
        // Points the picture requests at the local service double. This is early enough, because
        // the fixture's constructor has only computed the page and queued nothing.
        g_servicePictureHost = "127.0.0.1:" + std::to_string(m_double.Port());
        m_previousMessenger = SetWindowMessenger(&m_messenger);
    }
    // The messenger is a member of this class and is destroyed before the downloader in the base
    // class, so the previous one must be back in place by then.
    ~WebThumbGridPaintTest() override { SetWindowMessenger(m_previousMessenger); }

    static std::string Thumbnail(COLORREF colour)
    {
        // One colour throughout, so a sample at the centre of the square does not depend on how
        // the 120 x 90 picture is fitted into it.
        CxImage picture(120, 90, 24, kImageTypeJpg);
        for (DWORD y = 0; y < 90; ++y)
            for (DWORD x = 0; x < 120; ++x)
                picture.SetPixelColor(x, y, RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0});
        const std::vector<BYTE> bytes = JpegOf(picture);
        return std::string(bytes.begin(), bytes.end());
    }
    bool Downloaded(int count)
    {
        // A download counts as ended once its entry holds a value, even an empty path, which is
        // what a deleted damaged file leaves behind.
        return PumpUntil([&] {
            for (int i = 0; i < count; ++i)
                if (!m_downloader.DownloadedFile(GridWebId(i)))
                    return false;
            return true;
        });
    }

    // Downloads post their ends; nobody reads them here.
    class CQuietMessenger : public IWindowMessenger {
    public:
        // Reports success, so that the sender does not take the dropped message for a failed post.
        BOOL Post(HWND, UINT, WPARAM, LPARAM) override { return TRUE; }
        LRESULT Send(HWND, UINT, WPARAM, LPARAM) override { return 0; }
        BOOL Exists(HWND) override { return TRUE; }
    } m_messenger;
    IWindowMessenger* m_previousMessenger = nullptr;
};

TEST_F(WebThumbGridPaintTest, APageIsPaintedAndADamagedThumbnailIsDeletedAndFetchedOnceMore)
{
    const COLORREF colours[] = {RGB(200, 60, 50), RGB(60, 160, 80), RGB(70, 90, 200), RGB(230, 180, 40)};
    for (int i = 0; i < 4; ++i)
        m_double.ServeFile("/9/" + WideToUtf8(GridWebId(i)) + "_q.jpg", 200, Thumbnail(colours[i]));
    // The reply has status 200, so the download itself succeeds and the damage shows only when
    // painting tries to decode the file.
    m_double.ServeFile("/9/g4_q.jpg", 200, "no picture at all");
    m_pager.SetPage(1);
    ASSERT_TRUE(Downloaded(5));
    // The path has to be taken before painting, which deletes the file and empties the entry.
    const CString damagedFile = *m_downloader.DownloadedFile(GridWebId(4));

    m_grid.Press(CellCentre(m_grid, 1), MK_LBUTTON);
    m_grid.Release(CellCentre(m_grid, 1), 0);
    m_grid.Move(CellCentre(m_grid, 2));
    // The band covers y 300 to 330, below the second row's squares, which end at 268, so it is
    // painted over empty space without meeting a picture.
    m_grid.Press(CPoint(10, 300), MK_LBUTTON);
    m_grid.Move(CPoint(150, 330));
    CTestCanvas canvas(340, 383);
    const std::vector<CString> refetch = m_grid.Paint(canvas.dc, m_albumWebIds, m_downloader, nullptr);
    canvas.Save("web_thumb_grid_page");

    EXPECT_EQ(std::vector<CString>{GridWebId(4)}, refetch);
    EXPECT_FALSE(std::filesystem::exists(ToFsPath(damagedFile)));
    EXPECT_EQ(CString(), m_downloader.DownloadedFile(GridWebId(4)));
    // The four good thumbnails are cached; the damaged one must leave no entry.
    EXPECT_EQ(4u, m_pager.CachedCount());
    const CRect first = m_grid.GetCellRect(0);
    // JPEG keeps colours only nearly.
    const COLORREF centre = canvas.At(first.left + 45, first.top + 45);
    EXPECT_NEAR(GetRValue(colours[0]), GetRValue(centre), 8);
    EXPECT_NEAR(GetGValue(colours[0]), GetGValue(centre), 8);
    EXPECT_NEAR(GetBValue(colours[0]), GetBValue(centre), 8);
    // The point (5, 5) lies above the grid's top at 38: the background must cover that strip too.
    EXPECT_TRUE(Shows(canvas, {{5, 5, CWebThumbGrid::kBackground}}));

    // Paint only names the ids; fetching them is the view's part, played here by the test.
    CWebThumbGrid::RefetchThumbnails(m_downloader, m_table, refetch);
    // Both conditions are needed: the second request may be counted before its file is complete,
    // and value_or treats a pending download like an emptied entry.
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::string> requests = m_double.FileRequests();
        return std::count(requests.begin(), requests.end(), "/9/g4_q.jpg") == 2
            && m_downloader.DownloadedFile(GridWebId(4)).value_or(CString()).GetLength() > 0;
    }));
    // Damaged again: deleted, but not asked for a third time on this page.
    EXPECT_TRUE(m_grid.Paint(canvas.dc, m_albumWebIds, m_downloader, nullptr).empty());
    EXPECT_EQ(CString(), m_downloader.DownloadedFile(GridWebId(4)));
}

TEST_F(WebThumbGridPaintTest, AClippedPaintDrawsOnlyTheCellsItMeetsAndArrivalsNameTheCellsLeftToPaint)
{
    const COLORREF colours[] = {RGB(200, 60, 50), RGB(60, 160, 80), RGB(70, 90, 200)};
    for (int i = 0; i < 5; ++i)
        m_double.ServeFile("/9/" + WideToUtf8(GridWebId(i)) + "_q.jpg", 200, Thumbnail(colours[i % 3]));
    // Must follow the loop, which has just served a good picture under the same path.
    m_double.ServeFile("/9/g3_q.jpg", 200, "no picture at all");
    m_pager.SetPage(1);
    ASSERT_TRUE(Downloaded(5));
    // Lists the areas of cells from up to, but not including, to. An unset leftOut differs from
    // every cell, so nothing is skipped.
    const auto areasOf = [&](int from, int to, std::optional<int> leftOut = std::nullopt) {
        std::vector<CRect> areas;
        for (int cell = from; cell < to; ++cell)
            if (cell != leftOut)
                areas.push_back(m_grid.GetCellArea(cell));
        return areas;
    };
    // Nothing is painted yet, so all five count as arrived, the damaged one among them, since no
    // one has tried to decode it.
    EXPECT_EQ(areasOf(0, 5), m_grid.ArrivedThumbnailAreas(m_albumWebIds, m_downloader));

    CTestCanvas canvas(340, 383);
    // White differs from the grid's own background, so a pixel that is still white was not
    // painted.
    canvas.dc.FillSolidRect(0, 0, 340, 383, RGB(255, 255, 255));
    canvas.dc.IntersectClipRect(m_grid.GetCellArea(1));
    m_grid.Paint(canvas.dc, m_albumWebIds, m_downloader, nullptr);
    const CPoint second = m_grid.GetCellRect(1).CenterPoint();
    EXPECT_NEAR(GetGValue(colours[1]), GetGValue(canvas.At(second.x, second.y)), 8);
    const CPoint first = m_grid.GetCellRect(0).CenterPoint();
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(first.x, first.y)) << "outside the clipping nothing is drawn";
    // Cells outside the clipping are not even decoded. The damage of cell 3 therefore stays
    // undiscovered until the whole page is painted below.
    EXPECT_EQ(1u, m_pager.CachedCount());
    EXPECT_EQ(areasOf(0, 5, 1), m_grid.ArrivedThumbnailAreas(m_albumWebIds, m_downloader));

    // Painted whole, no cell waits for a paint: the damaged thumbnail was asked for again and waits for that
    // download.
    CTestCanvas whole(340, 383);
    EXPECT_EQ(std::vector<CString>{GridWebId(3)}, m_grid.Paint(whole.dc, m_albumWebIds, m_downloader, nullptr));
    EXPECT_TRUE(m_grid.ArrivedThumbnailAreas(m_albumWebIds, m_downloader).empty());
}

} // namespace
