#include "GridCtrl.h"

#include "GuiTestSupport.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kGridRowHeight = 20;
constexpr int kGridColumnWidth = 50;
constexpr COLORREF kGridCellColour = RGB(240, 250, 230);

// A grid of 10 rows (the first fixed) and 3 columns (the first fixed), 5 rows tall: 4 of the 9 scrolling rows
// show under the fixed one.
class GridCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, u"MltWnd", u"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 200, 5 * kGridRowHeight), &m_parent, 5, WS_CHILD | WS_VISIBLE));
        m_grid.SetDefaultCellBkColor(kGridCellColour);
        for (int col = 0; col < m_grid.GetColumnCount(); ++col)
            m_grid.SetColumnWidth(col, kGridColumnWidth);
        for (int row = 0; row < m_grid.GetRowCount(); ++row) {
            m_grid.SetRowHeight(row, kGridRowHeight);
            m_grid.SetItemText(row, 1, u"x");
        }
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    void Wheel(short delta) { m_grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0); }

    CWnd m_parent;
    CGridCtrl m_grid{10, 3, 1, 1};
};

TEST_F(GridCtrlTest, CellsUnderPointsFollowTheScrollingRowsButNotTheFixedOne)
{
    struct Case {
        CPoint point;
        CCellID before;
        CCellID scrolled; // after one notch of the wheel down: three rows
    };
    const Case cases[] = {
        {{10, 5}, {0, 0}, {0, 0}}, {{60, 25}, {1, 1}, {4, 1}}, {{110, 95}, {4, 2}, {7, 2}},
        {{160, 25}, {}, {}}, // right of the columns
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.before, m_grid.GetCellFromPt(c.point)) << c.point.x << "," << c.point.y;
    Wheel(-WHEEL_DELTA);
    for (const Case& c : cases)
        EXPECT_EQ(c.scrolled, m_grid.GetCellFromPt(c.point)) << c.point.x << "," << c.point.y;
    // The last row stops at the bottom however far the wheel turns.
    Wheel(-10 * WHEEL_DELTA);
    EXPECT_EQ((CCellID{9, 1}), m_grid.GetCellFromPt({60, 95}));
    Wheel(10 * WHEEL_DELTA);
    EXPECT_EQ((CCellID{1, 1}), m_grid.GetCellFromPt({60, 25}));

    // Fewer rows than the window holds scroll no more.
    m_grid.DeleteNonFixedRows();
    EXPECT_EQ(1, m_grid.GetRowCount());
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ((CCellID{0, 0}), m_grid.GetCellFromPt({10, 5}));
}

TEST_F(GridCtrlTest, SelectionAndCellsOutsideTheGrid)
{
    m_grid.SelectCell({2, 1}, false);
    m_grid.SelectCell({4, 2}, true);
    EXPECT_EQ((std::vector<CCellID>{{2, 1}, {4, 2}}), m_grid.GetSelectedCells());
    m_grid.SelectCell({3, 1}, false);
    EXPECT_EQ((std::vector<CCellID>{{3, 1}}), m_grid.GetSelectedCells());
    m_grid.SelectCell({10, 1}, true);
    EXPECT_EQ((std::vector<CCellID>{{3, 1}}), m_grid.GetSelectedCells());

    for (const CCellID outside : {CCellID{-1, 0}, CCellID{10, 0}, CCellID{0, 3}}) {
        EXPECT_FALSE(m_grid.SetItemText(outside.row, outside.col, u"no"));
        EXPECT_FALSE(m_grid.SetItemState(outside.row, outside.col, 1));
        EXPECT_EQ(CString(), m_grid.GetItemText(outside.row, outside.col));
        EXPECT_EQ(0, m_grid.GetItemData(outside.row, outside.col));
    }

    // A selected cell shows the highlight, the others their colour.
    m_grid.UpdateWindow();
    const CWindowImage image = CaptureWindow(m_grid.GetSafeHwnd());
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), image.GetPixel(55, 3 * kGridRowHeight + 2));
    EXPECT_EQ(kGridCellColour, image.GetPixel(105, 3 * kGridRowHeight + 2));
}

TEST_F(GridCtrlTest, ScrolledRowsArePaintedWhereTheyShowAndTheFixedRowCoversThem)
{
    m_grid.SelectCell({3, 1}, false);
    m_grid.SelectCell({4, 1}, true);
    Wheel(-WHEEL_DELTA); // three rows: row 4 shows second, row 3 lies under the fixed row
    m_grid.UpdateWindow();
    const CWindowImage image = CaptureWindow(m_grid.GetSafeHwnd());
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), image.GetPixel(55, kGridRowHeight + 5));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), image.GetPixel(55, 5));
    EXPECT_EQ(kGridCellColour, image.GetPixel(55, 2 * kGridRowHeight + 5));
}

} // namespace
