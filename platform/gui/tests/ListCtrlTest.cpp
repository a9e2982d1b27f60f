/*
 * Drives a list control with mouse, keyboard and direct calls, and checks both its state and the
 * notifications it sends. The parent window is the other half of each test: it records
 * notifications in order, answers them, and can refuse changes or colour one cell during custom
 * drawing. A fixture builds a report of two columns and four rows and then empties the record, so
 * each test sees just what it caused itself. Other tests capture the painted window and look at
 * its pixels, and a separate one builds an icon view with images drawn on the spot.
 */
#include "ListCtrl.h"
#include "GuiTestSupport.h"
#include "ImageList.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::SendKey;
using mlt::test::SendMouse;

// One notification as the parent saw it.
struct ListEvent {
    UINT code;
    int item = -1;
    // The states are declared new before old, so an expected {code, 1, kSelected, 0} reads as row
    // 1 going from nothing to selected.
    UINT newState = 0;
    UINT oldState = 0;
    int subItem = 0;
};

bool operator==(const ListEvent& a, const ListEvent& b)
{
    return a.code == b.code && a.item == b.item && a.newState == b.newState && a.oldState == b.oldState
        && a.subItem == b.subItem;
}

// GoogleTest finds this by its name and prints events through it on failure. The code is shown as
// a signed number because notification codes are small negative values held in a UINT: NM_CLICK
// prints as -2.
void PrintTo(const ListEvent& event, std::ostream* out)
{
    *out << "{" << static_cast<int>(event.code) << ", " << event.item << ", " << event.newState << ", "
         << event.oldState << ", " << event.subItem << "}";
}

// Records the list's notifications, refuses those it is told to and colours the cells it is told to.
class CListParent : public CWnd {
public:
    std::vector<ListEvent> events;
    std::vector<std::pair<DWORD, int>> stages; // stage, sub-item
    // Codes answered with TRUE. What that means depends on the code: for LVN_ITEMCHANGING it
    // forbids the change, for LVN_DELETEALLITEMS it merely drops the notifications for each item.
    std::set<UINT> refuse;
    // The default of -1 matches no row, so nothing is coloured until a test names a cell.
    int colouredItem = -1;
    int colouredSubItem = -1;

    // Narrows the record to the codes a test is about, so that unrelated notifications do not
    // upset the expected sequence.
    std::vector<ListEvent> Of(const std::set<UINT>& codes) const { return mlt::test::OnlyCodes(events, codes); }

protected:
    // The return value says that the notification was handled, while the answer to the list
    // travels through result. The answer is set first from refuse, and custom drawing may then
    // replace it.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        *result = refuse.count(header->code) ? TRUE : FALSE;
        switch (header->code) {
        // Drawing stages go to their own record, so that repaints do not mix with the events.
        case NM_CUSTOMDRAW: {
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            stages.emplace_back(draw->nmcd.dwDrawStage, draw->iSubItem);
            // One answer serves both stages, because the flags that ask for items and for
            // sub-items share a value. Without it the list would stop at the whole control or the
            // whole row and never ask about cells.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT || draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
                *result = CDRF_NOTIFYSUBITEMDRAW;
            // A cell's stage is the item stage combined with the sub-item flag, so a plain item
            // stage does not match here. Row and column must both fit. The list reads the colours
            // back from the structure after this returns.
            if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)
                && static_cast<int>(draw->nmcd.dwItemSpec) == colouredItem && draw->iSubItem == colouredSubItem) {
                draw->clrText = RGB(255, 255, 255);
                draw->clrTextBk = RGB(200, 0, 0);
            }
            return TRUE;
        }
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK:
        case LVN_ITEMACTIVATE: {
            // The click codes come with a different structure from the change codes below. The
            // states are recorded as zero, since a click is judged by its row and column alone.
            const auto* click = reinterpret_cast<NMITEMACTIVATE*>(lParam);
            events.push_back({header->code, click->iItem, 0, 0, click->iSubItem});
            return TRUE;
        }
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED:
        case LVN_INSERTITEM:
        case LVN_DELETEITEM:
        case LVN_DELETEALLITEMS:
        case LVN_COLUMNCLICK:
        case LVN_BEGINDRAG: {
            const auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
            events.push_back({header->code, change->iItem, change->uNewState, change->uOldState, change->iSubItem});
            return TRUE;
        }
        default:
            // Nothing is known here of a larger structure behind the header, so the code is the
            // one thing read.
            events.push_back({header->code});
            return TRUE;
        }
    }
};

// A plain click both selects a row and gives it the focus, so the two flags change together.
constexpr UINT kSelected = LVIS_SELECTED | LVIS_FOCUSED;

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 340, 240), nullptr, 0));
        ASSERT_TRUE(list.Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 330, 230), &parent, 7));
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list.InsertColumn(0, u"名称", LVCFMT_LEFT, 120);
        list.InsertColumn(1, u"EXIF信息", LVCFMT_LEFT, 150);
        const char16_t* names[] = {u"相机制造商", u"照相机型号", u"拍摄时间", u"焦距"};
        const char16_t* values[] = {u"Mirelto", u"M-100", u"2007:08:15 10:12:01", u"7.40 mm"};
        for (int i = 0; i < 4; ++i) {
            list.InsertItem(i, names[i]);
            list.SetItemText(i, 1, values[i]);
            // The data are 10 to 13 and so differ from the row numbers. A test that reads 12 for
            // row 2 knows it got the data and not the index.
            list.SetItemData(i, static_cast<DWORD_PTR>(10) + static_cast<DWORD_PTR>(i));
        }
        // Drops the notifications from filling the list, which the exact comparisons would
        // otherwise see.
        parent.events.clear();
    }

    // The height comes from the row's real bounds, so it holds whatever the font. The columns span
    // 0 to 120 and 120 to 270, so the default x of 60 is in the first and 200 in the second.
    CPoint RowPoint(int item, int x = 60)
    {
        CRect bounds;
        list.GetItemRect(item, &bounds, LVIR_BOUNDS);
        return CPoint(x, (bounds.top + bounds.bottom) / 2);
    }

    void Click(int item, UINT keys = 0, int x = 60)
    {
        SendMouse(list, Mouse::LeftDown, RowPoint(item, x), keys);
        SendMouse(list, Mouse::LeftUp, RowPoint(item, x), keys);
    }

    std::vector<int> Selected() const
    {
        std::vector<int> items;
        POSITION position = list.GetFirstSelectedItemPosition();
        // GetNextSelectedItem moves the position on and sets it to null after the last item. With
        // no selection it is null from the start and the result is empty.
        while (position)
            items.push_back(list.GetNextSelectedItem(position));
        return items;
    }

    // Declared before the list, so the list is destroyed first, while its parent object still
    // exists.
    CListParent parent;
    CListCtrl list;
};

TEST_F(ListCtrlTest, ColumnsHoldTheItemsTexts)
{
    EXPECT_EQ(4, list.GetItemCount());
    EXPECT_EQ(CString(u"照相机型号"), list.GetItemText(1, 0));
    EXPECT_EQ(CString(u"M-100"), list.GetItemText(1, 1));
    EXPECT_EQ(CString(), list.GetItemText(1, 5)) << "no such column";
    EXPECT_EQ(12U, list.GetItemData(2));
    EXPECT_EQ(150, list.GetColumnWidth(1));
    // The widest text is narrower than the 150 given at the start. The lower bound of 60 below
    // catches a column that collapsed instead of fitting.
    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    EXPECT_LT(list.GetColumnWidth(1), 150) << "fits the widest text";
    EXPECT_GT(list.GetColumnWidth(1), 60);

    // The new column takes index 1, so the old column 1 with its texts must now answer as column
    // 2.
    list.InsertColumn(1, u"Between", LVCFMT_RIGHT, 40);
    EXPECT_EQ(CString(u"M-100"), list.GetItemText(1, 2)) << "the texts moved with their column";

    EXPECT_EQ(1, list.InsertItem(1, u"New"));
    EXPECT_EQ((std::vector<ListEvent>{{LVN_INSERTITEM, 1}}), parent.Of({LVN_INSERTITEM}));
    EXPECT_EQ(CString(u"照相机型号"), list.GetItemText(2, 0));
    ASSERT_TRUE(list.DeleteItem(1));
    EXPECT_EQ((std::vector<ListEvent>{{LVN_DELETEITEM, 1}}), parent.Of({LVN_DELETEITEM}));
    parent.events.clear();
    // TRUE here does not keep the items: the list is still emptied, and just the LVN_DELETEITEM
    // for each item is left out.
    parent.refuse = {LVN_DELETEALLITEMS};
    list.DeleteAllItems();
    EXPECT_EQ((std::vector<ListEvent>{{LVN_DELETEALLITEMS, -1}}), parent.Of({LVN_DELETEALLITEMS, LVN_DELETEITEM}))
        << "answered TRUE, no notification for each item";
    EXPECT_EQ(0, list.GetItemCount());
}

TEST_F(ListCtrlTest, ClicksSelectAndTellEveryStateChange)
{
    Click(1);
    EXPECT_EQ((std::vector<ListEvent>{
                  {LVN_ITEMCHANGING, 1, kSelected, 0}, {LVN_ITEMCHANGED, 1, kSelected, 0}, {NM_CLICK, 1, 0, 0, 0}}),
        parent.Of({LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK}));
    parent.events.clear();
    Click(3, 0, 200);
    // Row 1 loses its state in two steps, first the selection and then the focus, before row 3
    // gains both in one. The click at x 200 falls in the second column, hence sub-item 1.
    EXPECT_EQ((std::vector<ListEvent>{{LVN_ITEMCHANGED, 1, LVIS_FOCUSED, kSelected},
                  {LVN_ITEMCHANGED, 1, 0, LVIS_FOCUSED}, {LVN_ITEMCHANGED, 3, kSelected, 0}, {NM_CLICK, 3, 0, 0, 1}}),
        parent.Of({LVN_ITEMCHANGED, NM_CLICK}))
        << "the old selection goes first; the click names its column";
    EXPECT_EQ(std::vector<int>{3}, Selected());

    Click(0, MK_CONTROL);
    EXPECT_EQ((std::vector<int>{0, 3}), Selected()) << "Ctrl adds";
    // The range starts at row 0, the last row clicked without Shift, and runs to row 2. Row 3 lies
    // outside it and drops out.
    Click(2, MK_SHIFT);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected()) << "Shift selects from the last click";
    EXPECT_EQ(3U, list.GetSelectedCount());
    EXPECT_EQ(2, list.GetNextItem(-1, LVNI_FOCUSED));
    Click(1, MK_CONTROL);
    EXPECT_EQ((std::vector<int>{0, 2}), Selected()) << "Ctrl takes away";

    parent.refuse = {LVN_ITEMCHANGING};
    // A plain click would clear rows 0 and 2 and select row 3. Each of these changes is asked
    // about first and refused, so the selection stays as it was.
    Click(3);
    EXPECT_EQ((std::vector<int>{0, 2}), Selected()) << "the parent refused every change";
    parent.refuse.clear();
    // Far enough down to be below the four rows but still inside the list, which is 220 high.
    SendMouse(list, Mouse::LeftDown, CPoint(60, 200));
    SendMouse(list, Mouse::LeftUp, CPoint(60, 200));
    EXPECT_TRUE(Selected().empty()) << "a click below the items clears the selection";
}

TEST_F(ListCtrlTest, ASingleSelectionListKeepsOneAndKeysMoveIt)
{
    list.ModifyStyle(0, LVS_SINGLESEL);
    Click(0);
    // With single selection Ctrl does not add: row 2 replaces row 0.
    Click(2, MK_CONTROL);
    EXPECT_EQ(std::vector<int>{2}, Selected());
    SendKey(list, VK_DOWN);
    EXPECT_EQ(std::vector<int>{3}, Selected());
    SendKey(list, VK_HOME);
    EXPECT_EQ(std::vector<int>{0}, Selected());
    SendKey(list, VK_END);
    EXPECT_EQ(std::vector<int>{3}, Selected());
    EXPECT_EQ(LVIS_FOCUSED, list.GetItemState(3, LVIS_FOCUSED));
    // Index -1 addresses all items. The mask names the selection alone, so the focus flag is not
    // touched.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ListCtrlTest, HeadersClickAndResizeTheirColumns)
{
    // A y of 5 is in the header, and x 180 lies in the second column. The click belongs to no row,
    // so the item is -1.
    SendMouse(list, Mouse::LeftDown, CPoint(180, 5));
    SendMouse(list, Mouse::LeftUp, CPoint(180, 5));
    EXPECT_EQ((std::vector<ListEvent>{{LVN_COLUMNCLICK, -1, 0, 0, 1}}), parent.Of({LVN_COLUMNCLICK}));
    // The divider after the first column is at x 120, its width. Dragging it 30 to the right gives
    // 150.
    SendMouse(list, Mouse::LeftDown, CPoint(120, 5));
    SendMouse(list, Mouse::Move, CPoint(150, 5));
    SendMouse(list, Mouse::LeftUp, CPoint(150, 5));
    EXPECT_EQ(150, list.GetColumnWidth(0)) << "its divider dragged";
}

TEST_F(ListCtrlTest, DraggingDoubleClicksAndCheckBoxesAreTold)
{
    const CPoint at = RowPoint(2);
    SendMouse(list, Mouse::LeftDown, at);
    // A move of 12 both ways is enough to count as a drag. NM_CLICK is in the filter so that a
    // click reported after the drag would fail the comparison.
    SendMouse(list, Mouse::Move, CPoint(at.x + 12, at.y + 12));
    SendMouse(list, Mouse::LeftUp, CPoint(at.x + 12, at.y + 12));
    EXPECT_EQ((std::vector<ListEvent>{{LVN_BEGINDRAG, 2}}), parent.Of({LVN_BEGINDRAG, NM_CLICK}));

    parent.events.clear();
    SendMouse(list, Mouse::LeftDoubleClick, RowPoint(1));
    EXPECT_EQ(
        (std::vector<ListEvent>{{NM_DBLCLK, 1}, {LVN_ITEMACTIVATE, 1}}), parent.Of({NM_DBLCLK, LVN_ITEMACTIVATE}));

    // The old extended styles are kept with OR, as setting the check boxes alone would drop
    // full-row selection and grid lines.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    EXPECT_FALSE(list.GetCheck(0));
    list.SetCheck(0);
    EXPECT_TRUE(list.GetCheck(0));
    CRect label;
    // Measured after the check boxes are switched on, since the box takes its place just left of
    // the label. Eight to the left of the label then hits it.
    list.GetItemRect(1, &label, LVIR_LABEL);
    SendMouse(list, Mouse::LeftDown, CPoint(label.left - 8, (label.top + label.bottom) / 2));
    SendMouse(list, Mouse::LeftUp, CPoint(label.left - 8, (label.top + label.bottom) / 2));
    EXPECT_TRUE(list.GetCheck(1)) << "a click on the box";
    // This click is on the text and leaves the box alone, but gives row 3 the focus that Space
    // acts on.
    Click(3);
    SendKey(list, VK_SPACE);
    EXPECT_TRUE(list.GetCheck(3)) << "Space on the focused item";
}

TEST_F(ListCtrlTest, CustomDrawingAsksForEachCellAndTakesItsColours)
{
    // Finishes any painting still due, so that the stages recorded after the clear belong to the
    // one repaint asked for below.
    list.UpdateWindow();
    parent.stages.clear();
    parent.colouredItem = 2;
    parent.colouredSubItem = 1;
    list.Invalidate();
    list.UpdateWindow();
    // Guards the copy of the first four stages, which would run past the end of a shorter record.
    ASSERT_GE(parent.stages.size(), 4U);
    // The list asks about itself, then about the first row, then about that row's cells from left
    // to right.
    const std::vector<std::pair<DWORD, int>> expected{{CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 0},
        {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1}};
    const std::vector<std::pair<DWORD, int>> first(parent.stages.begin(), parent.stages.begin() + 4);
    EXPECT_EQ(expected, first);
    CRect cell;
    list.GetSubItemRect(2, 1, LVIR_BOUNDS, cell);
    // The first column is 120 wide and the second 150, so the cell runs from 120 to 270.
    EXPECT_EQ(CRect(120, cell.top, 270, cell.bottom), cell);
    const CWindowImage image = CaptureWindow(list);
    // Sampled close to the cell's corner, where the background shows and the text does not reach.
    EXPECT_EQ(RGB(200, 0, 0), image.GetPixel(cell.left + 3, cell.top + 2)) << "the cell's own background";
    CRect other;
    list.GetSubItemRect(1, 1, LVIR_BOUNDS, other);
    EXPECT_EQ(RGB(255, 255, 255), image.GetPixel(other.left + 3, other.top + 2));
}

TEST_F(ListCtrlTest, ANewTextOfACellReplacesTheOldOnTheScreen)
{
    list.SetItemText(0, 1, u"一段很长很长的旧文字");
    // The long text has to be painted first, or there would be nothing on the screen for the short
    // one to leave behind.
    list.UpdateWindow();
    list.SetItemText(0, 1, u"新");
    list.UpdateWindow();
    CRect cell;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
    const CWindowImage image = CaptureWindow(list);
    int dark = 0;
    // Starts 40 into the cell, beyond the single new character, and stays off the edges where grid
    // lines run. A pixel with red under 128 counts as ink.
    for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
        for (int x = cell.left + 40; x < cell.right - 2; ++x)
            dark += GetRValue(image.GetPixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_EQ(0, dark) << "nothing of the longer old text stays beside the new one";
}

TEST_F(ListCtrlTest, ItemsSortByTheOwnersComparison)
{
    // The comparison receives the items' data, not their indices. Taking a from b sorts downwards,
    // so 13, the data of the last row, comes first.
    list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
    EXPECT_EQ(13U, list.GetItemData(0));
    EXPECT_EQ(CString(u"焦距"), list.GetItemText(0, 0));
}

TEST_F(ListCtrlTest, LongReportsScrollByRows)
{
    // With the four rows from the fixture this makes 44, so the last index is 43.
    for (int i = 0; i < 40; ++i)
        list.InsertItem(list.GetItemCount(), u"More");
    EXPECT_TRUE(list.GetStyle() & WS_VSCROLL);
    EXPECT_EQ(0, list.GetTopIndex());
    list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(list.GetCountPerPage(), list.GetTopIndex());
    list.EnsureVisible(0, FALSE);
    EXPECT_EQ(0, list.GetTopIndex());
    list.EnsureVisible(43, FALSE);
    // The last row is brought just to the bottom edge: if ten rows fit, the top one is 34.
    EXPECT_EQ(44 - list.GetCountPerPage(), list.GetTopIndex());
}

// Images of 32 × 32 for the icon view: a framed picture each.
void MakeLargeImages(CImageList& images, int count)
{
    // The assertion returns from this function without a value, which is why it has to be void.
    ASSERT_TRUE(images.Create(32, 32, ILC_COLOR32, count, 0));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap strip;
    // All images lie side by side in one strip, which the image list cuts into pieces of its own
    // width when it is added.
    strip.CreateCompatibleBitmap(&dc, 32 * count, 32);
    CBitmap* old = dc.SelectObject(&strip);
    for (int i = 0; i < count; ++i) {
        dc.FillSolidRect(i * 32, 0, 32, 32, RGB(255, 255, 255));
        // Colour channels have 16 bits here. The upper blue grows with the index so that the
        // images differ: 0xC000, 0xD000 and 0xE000 for three of them. It fits up to index 3; a
        // fourth step would wrap to zero.
        const TRIVERTEX sky[2] = {{i * 32 + 2, 2, 0x6000, 0x9000, static_cast<COLOR16>(0xC000 + i * 0x1000), 0},
            {i * 32 + 30, 30, 0xF000, 0xE000, 0x9000, 0}};
        const GRADIENT_RECT rect{0, 1};
        dc.GradientFill(sky, 2, &rect, 1, GRADIENT_FILL_RECT_V);
        dc.Draw3dRect(i * 32 + 1, 1, 30, 30, RGB(120, 120, 120), RGB(120, 120, 120));
    }
    // The strip must leave the device context before it is added, since a bitmap still selected in
    // one cannot be relied on elsewhere.
    dc.SelectObject(old);
    images.Add(&strip, CLR_NONE);
}

TEST(ListCtrlIcons, IconsFlowInCellsWithTheirLabelsBelow)
{
    CListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 330, 220), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON, CRect(5, 5, 325, 215), &parent, 8));
    CImageList images;
    MakeLargeImages(images, 3);
    list.SetImageList(&images, LVSIL_NORMAL);
    const char16_t* names[] = {u"IMG_0001.jpg", u"海边日落.jpg", u"一个很长很长的文件名字.jpg", u"DSC_4471.jpg",
        u"家庭聚会.png", u"IMG_0002.jpg"};
    for (int i = 0; i < 6; ++i)
        list.InsertItem(i, names[i], i % 3);
    CRect first;
    CRect second;
    list.GetItemRect(0, &first, LVIR_BOUNDS);
    list.GetItemRect(1, &second, LVIR_BOUNDS);
    EXPECT_EQ(first.top, second.top) << "side by side";
    // Neighbouring cells touch without a gap, so the distance between two left edges is also the
    // width of a cell.
    EXPECT_EQ(first.right, second.left);
    CRect icon;
    CRect label;
    list.GetItemRect(0, &icon, LVIR_ICON);
    list.GetItemRect(0, &label, LVIR_LABEL);
    EXPECT_EQ(32, icon.Width());
    EXPECT_EQ((first.left + first.right) / 2, (icon.left + icon.right) / 2) << "centred in the cell";
    EXPECT_GE(label.top, icon.bottom) << "the label below";
    UINT flags = 0;
    // The first icon's position moved right by one cell width, and then 5 inwards, is a point on
    // the second icon.
    EXPECT_EQ(1, list.HitTest(CPoint(icon.left + second.left - first.left + 5, icon.top + 5), &flags));
    EXPECT_EQ(LVHT_ONITEMICON, flags);
    SendMouse(list, Mouse::LeftDown, CPoint(second.left + 40, second.top + 10));
    SendMouse(list, Mouse::LeftUp, CPoint(second.left + 40, second.top + 10));
    EXPECT_EQ(LVIS_SELECTED, list.GetItemState(1, LVIS_SELECTED));
    SendKey(list, VK_RIGHT);
    EXPECT_EQ(LVIS_SELECTED, list.GetItemState(2, LVIS_SELECTED)) << "right goes to the next cell";
    mlt::test::SaveScreenshot(parent, "list_view_icons");
}

TEST_F(ListCtrlTest, APictureOfAReport)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap dot;
    dot.CreateCompatibleBitmap(&dc, 16, 16);
    CBitmap* old = dc.SelectObject(&dot);
    // The same grey is passed as the mask colour when the image is added, so everything around the
    // dot becomes transparent.
    dc.FillSolidRect(0, 0, 16, 16, RGB(192, 192, 192));
    CBrush blue(RGB(70, 130, 210));
    dc.SelectObject(&blue);
    dc.SelectStockObject(NULL_PEN);
    dc.Ellipse(3, 3, 13, 13);
    // Stock objects take the place of the blue brush, which is declared after the device context
    // and so destroyed before it, and must not be selected then.
    dc.SelectStockObject(WHITE_BRUSH);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectObject(old);
    images.Add(&dot, RGB(192, 192, 192));
    list.SetImageList(&images, LVSIL_SMALL);
    list.SetItemState(1, kSelected, kSelected);
    // One selected row and one coloured cell put both ways of drawing into the same picture.
    parent.colouredItem = 3;
    parent.colouredSubItem = 1;
    mlt::test::SaveScreenshot(parent, "list_view_report");
    CRect icon;
    EXPECT_TRUE(list.GetItemRect(0, &icon, LVIR_ICON));
    // In a report the icon's size follows the small image list, which is 16 wide.
    EXPECT_EQ(16, icon.Width());
}

} // namespace
