// The list view ("SysListView32"): items in a report of columns under a header, or as icons with their
// labels in a grid; image lists, item states and selection, check boxes, custom drawing with sub-items,
// sorting, scrolling and the keyboard, each told to the parent as the list's notifications.

#include "DC.h"
#include "ImageList.h"
#include "impl/CommonControls.h"
#include "impl/DcAccess.h"
#include "impl/ImageLists.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <numeric>
#include <vector>

namespace mlt::gui::impl {
namespace list_view {
namespace {

// Compared with the sum of the horizontal and vertical way from the press: 3 pixels right and 1
// down make 4 and start a drag.
constexpr int kDragDistance = 4;
constexpr int kWheelRows = 3;
constexpr int kLabelPadding = 4; // left of a cell's text
constexpr int kIconGap = 2; // between icon and label
constexpr int kDividerReach = 4; // how near a header divider the pointer grabs it
constexpr int kAutoSizeRoom = 12; // what an auto-sized column adds to its widest text

struct ListColumn {
    CString text;
    int width = 0;
    int format = LVCFMT_LEFT;
};

struct ListItem {
    // May be shorter than the list of columns: SetText grows it on demand, and readers take an
    // absent entry as an empty text.
    std::vector<CString> texts; // by sub-item
    int image = 0;
    // LVIS_ bits; the number of the state image sits in the bits of LVIS_STATEIMAGEMASK, from bit
    // 12 up, so INDEXTOSTATEIMAGEMASK(1) is 0x1000 and 0 means no state image.
    UINT state = 0;
    LPARAM data = 0;
};

struct ListViewState : ItemControlState {
    std::vector<ListColumn> columns;
    std::vector<ListItem> items;
    DWORD extendedStyle = 0;
    HIMAGELIST normalImages = nullptr; // icon view
    HIMAGELIST smallImages = nullptr; // report view
    HIMAGELIST stateImages = nullptr;
    // The list's own check box images. They serve as stateImages when LVS_EX_CHECKBOXES is set and
    // the program gave no state images itself.
    CImageList checkBoxes;
    COLORREF background = CLR_NONE;
    COLORREF textColour = CLR_NONE;
    COLORREF textBackground = CLR_NONE;
    QSize iconSpacing; // empty: from the images
    // UpdateScrollBars keeps it between 0 and the number of items less the full rows, so code that
    // scrolls may overshoot and leave the limit to Changed.
    int top = 0; // report view: the first shown row
    int scrollX = 0; // report view, pixels
    int scrollY = 0; // icon view, pixels
    // An item index, or -1 for none. InsertItem and DeleteItem shift it with its item; sorting and
    // clearing drop it.
    int anchor = -1; // where a range selection starts
    // The item under the held button while a drag may still start, else -1.
    int pressedItem = -1;
    int deferredSelect = -1; // a plain click on a selected item of several selects it alone at the release
    int resizedColumn = -1; // the column whose divider is held
    // The pointer's x at the press less the column's width then. Column left at 200, width 100,
    // pressed at 302: grip 202, so a pointer at 352 gives width 150.
    int resizeGrip = 0;
};

ListViewState& StateOf(Window& window)
{
    return window.ControlAs<ListViewState>();
}

DWORD Style(const Window& window)
{
    return window.style.Get();
}

bool IsReport(const Window& window)
{
    return (Style(window) & LVS_TYPEMASK) == LVS_REPORT;
}

int Count(Window& window)
{
    return static_cast<int>(StateOf(window).items.size());
}

bool Valid(Window& window, int index)
{
    return index >= 0 && index < Count(window);
}

// Makes the check box images on first need. The size of the state images counts in RowHeight and
// PartsOf, so this has to run before anything is measured or painted; RowHeight and Paint call it
// themselves.
void EnsureCheckBoxes(Window& window)
{
    ListViewState& state = StateOf(window);
    if (!(state.extendedStyle & LVS_EX_CHECKBOXES) || state.stateImages)
        return;
    MakeCheckBoxImages(state.checkBoxes);
    state.stateImages = state.checkBoxes;
}

int TextHeight(Window& window)
{
    return ControlFont(window)->metrics.height;
}

int TextWidth(Window& window, const CString& text)
{
    return QFontMetrics(ControlFont(window)->font).horizontalAdvance(ToQString(text));
}

// 0 in icon view and without a column header, so callers can take it as the top of the items' area
// in each view without a test of their own.
int HeaderHeight(Window& window)
{
    return IsReport(window) && !(Style(window) & LVS_NOCOLUMNHEADER) ? TextHeight(window) + 8 : 0;
}

// The tallest of text, small image and state image. Text of height 16 with 16-pixel images gives
// max(21, 17, 16) = 21; 32-pixel images make it 33. The text's part keeps the result above zero,
// which FullRows needs for its division.
int RowHeight(Window& window)
{
    ListViewState& state = StateOf(window);
    EnsureCheckBoxes(window);
    return std::max({TextHeight(window) + 5, ImageListSize(state.smallImages).height() + 1,
        ImageListSize(state.stateImages).height()});
}

// Icon view: one cell an item, the icon over two lines of label.
QSize CellSize(Window& window)
{
    // A spacing set by LVM_SETICONSPACING wins over the computed one. Without it, 32 x 32 icons
    // and text of height 16 give max(56, 80) = 80 by 32 + 32 + 12 = 76.
    ListViewState& state = StateOf(window);
    if (!state.iconSpacing.isEmpty())
        return state.iconSpacing;
    const QSize icon = ImageListSize(state.normalImages);
    return QSize(std::max(icon.width() + 24, 80), icon.height() + 2 * TextHeight(window) + 12);
}

// At least 1, even when the window is narrower than a cell, because callers divide by it. A client
// width of 300 and cells of 80 give 3.
int CellsPerRow(Window& window)
{
    return std::max(1, window.ClientRect().width() / std::max(CellSize(window).width(), 1));
}

int TotalWidth(Window& window)
{
    const auto& columns = StateOf(window).columns;
    return std::accumulate(
        columns.begin(), columns.end(), 0, [](int sum, const ListColumn& c) { return sum + c.width; });
}

// The left edge in client coordinates, with the horizontal scrolling taken off. A column equal to
// the number of columns is allowed and gives the right edge of the last one, which the grid lines
// use.
int ColumnLeft(Window& window, int column)
{
    const auto& columns = StateOf(window).columns;
    int left = -StateOf(window).scrollX;
    for (int i = 0; i < column && i < static_cast<int>(columns.size()); ++i)
        left += columns[static_cast<size_t>(i)].width;
    return left;
}

// Counts whole rows: with a client height of 200, a header of 24 and rows of 21, 176 / 21 gives 8,
// and the cut ninth row is left out. In a very low window it is 0, so EnsureVisible and KeyDown
// raise it to 1.
int FullRows(Window& window)
{
    return std::max((window.ClientRect().height() - HeaderHeight(window)) / RowHeight(window), 0);
}

// Where the parts of an item lie in the client area.
struct ItemParts {
    QRect bounds;
    QRect stateIcon;
    QRect icon;
    QRect label;
};

// The index is not checked, since the result is plain arithmetic: HitTest asks for the item after
// the last to learn where the empty space starts. Items scrolled out of view get rectangles
// outside the client area.
ItemParts PartsOf(Window& window, int index)
{
    ListViewState& state = StateOf(window);
    ItemParts parts;
    if (IsReport(window)) {
        const int height = RowHeight(window);
        const int firstWidth = state.columns.empty() ? 0 : state.columns.front().width;
        // With a header of 24, rows of 21 and top at 3, item 5 starts at 24 + 2 * 21 = 66. Rows
        // before top come out above the header's lower edge and are clipped or skipped by the
        // painting.
        parts.bounds = QRect(-state.scrollX, HeaderHeight(window) + (index - state.top) * height,
            std::max(TotalWidth(window), 1), height);
        int x = parts.bounds.left();
        // Places the next image box and moves x past it; a list without images takes no room. From
        // x = 0, two 16-pixel lists put the state icon at 2 and the icon at 20, and the label
        // starts at 36.
        const auto place = [&](HIMAGELIST list) {
            const QSize size = ImageListSize(list);
            if (size.isEmpty())
                return QRect();
            const QRect box(
                x + kIconGap, parts.bounds.top() + (height - size.height()) / 2, size.width(), size.height());
            x += size.width() + kIconGap;
            return box;
        };
        parts.stateIcon = place(state.stateImages);
        parts.icon = place(state.smallImages);
        // The label takes what the images leave of the first column, 0 when the column is narrower
        // than they are. The other columns come from SubItemRect.
        parts.label = QRect(x, parts.bounds.top(), std::max(parts.bounds.left() + firstWidth - x, 0), height);
        return parts;
    }
    const QSize cell = CellSize(window);
    const int perRow = CellsPerRow(window);
    // Cells fill row by row: with 3 to a row and cells of 80 x 76, item 7 is in column 1 of row 2,
    // at (80, 152 - scrollY).
    parts.bounds = QRect(
        (index % perRow) * cell.width(), (index / perRow) * cell.height() - state.scrollY, cell.width(), cell.height());
    const QSize icon = ImageListSize(state.normalImages);
    parts.icon = QRect(
        parts.bounds.left() + (cell.width() - icon.width()) / 2, parts.bounds.top() + 2, icon.width(), icon.height());
    const QSize box = ImageListSize(state.stateImages);
    // The state image stands left of the icon with their lower edges level. QRect::bottom() is the
    // last pixel inside, hence the + 1.
    if (!box.isEmpty())
        parts.stateIcon
            = QRect(parts.icon.left() - box.width(), parts.icon.bottom() + 1 - box.height(), box.width(), box.height());
    // The label fills the rest of the cell. In a cell 76 high with an icon of 32, the icon ends at
    // 33, and the label starts at 36 and is 75 - 33 - 2 = 40 high.
    parts.label = QRect(parts.bounds.left() + 2, parts.icon.bottom() + 1 + kIconGap, cell.width() - 4,
        parts.bounds.bottom() - parts.icon.bottom() - kIconGap);
    return parts;
}

// The whole cell, so for column 0 it includes the images, unlike ItemParts::label. A column past
// the last one gets the width 0.
QRect SubItemRect(Window& window, int index, int column)
{
    const QRect row = PartsOf(window, index).bounds;
    const auto& columns = StateOf(window).columns;
    const int width = column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)].width : 0;
    return QRect(ColumnLeft(window, column), row.top(), width, row.height());
}

void UpdateScrollBars(Window& window)
{
    ListViewState& state = StateOf(window);
    // Showing or hiding a bar changes the client area, and the WM_SIZE that follows calls this
    // function again; updatingBars stops that. With redraw off nothing is done until WM_SETREDRAW
    // turns it on and calls Changed.
    if (state.updatingBars || !state.redraw)
        return;
    state.updatingBars = true;
    const QRect client = window.ClientRect();
    const bool noScroll = (Style(window) & LVS_NOSCROLL) != 0;
    if (IsReport(window)) {
        const int full = FullRows(window);
        // The last page is the furthest the list scrolls: 50 items and 8 full rows allow a top up
        // to 42.
        state.top = std::clamp(state.top, 0, std::max(0, Count(window) - full));
        // The range's maximum is inclusive, hence the - 1. For 50 items and a page of 8 the bar
        // runs from 0 to 49 and its last position is 42, the same limit as the clamp above.
        const SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
            noScroll ? 0 : std::max(Count(window) - 1, 0), static_cast<UINT>(full), state.top, 0};
        SetWindowScrollInfo(window, SB_VERT, vertical, true);
        const int width = TotalWidth(window);
        state.scrollX = std::clamp(state.scrollX, 0, std::max(0, width - client.width()));
        const SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
            noScroll ? 0 : std::max(width - 1, 0), static_cast<UINT>(client.width()), state.scrollX, 0};
        SetWindowScrollInfo(window, SB_HORZ, horizontal, true);
    } else {
        // Rounded up, so that a last row that is not full counts too: 10 items with 3 to a row
        // need (10 + 2) / 3 = 4 rows.
        const int rows = (Count(window) + CellsPerRow(window) - 1) / CellsPerRow(window);
        const int height = rows * CellSize(window).height();
        state.scrollY = std::clamp(state.scrollY, 0, std::max(0, height - client.height()));
        const SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
            noScroll ? 0 : std::max(height - 1, 0), static_cast<UINT>(client.height()), state.scrollY, 0};
        SetWindowScrollInfo(window, SB_VERT, vertical, true);
        // The cells wrap at the window's width, so this view has nothing to scroll sideways. The
        // bar may still be there from the report view.
        ShowWindowScrollBar(window, SB_HORZ, false);
    }
    state.updatingBars = false;
}

// The common end of changes to items, columns or layout: it brings the scroll positions back into
// range, then repaints. With redraw off it does nothing, so a program can fill the list without an
// update for each item.
void Changed(Window& window)
{
    if (!StateOf(window).redraw)
        return;
    UpdateScrollBars(window);
    InvalidateWindow(window, true);
}

// Notifications.

NMLISTVIEW Change(Window& window, int index, UINT changed, UINT newState, UINT oldState)
{
    NMLISTVIEW change{};
    change.iItem = index;
    change.uChanged = changed;
    change.uNewState = newState;
    change.uOldState = oldState;
    // An index outside the list, such as the -1 for a column click or for deleting all items,
    // carries 0 as the item's data.
    change.lParam = Valid(window, index) ? StateOf(window).items[static_cast<size_t>(index)].data : 0;
    return change;
}

NMITEMACTIVATE Activation(Window& window, int index, int column, QPoint at, UINT keys)
{
    NMITEMACTIVATE activation{};
    activation.iItem = index;
    activation.iSubItem = column;
    activation.ptAction = POINT{at.x(), at.y()};
    activation.lParam = Valid(window, index) ? StateOf(window).items[static_cast<size_t>(index)].data : 0;
    activation.uKeyFlags = keys;
    return activation;
}

// Sets the state bits of the mask on an item, with the parent's consent; FALSE when refused.
bool SetState(Window& window, int index, UINT state, UINT mask)
{
    ListItem& item = StateOf(window).items[static_cast<size_t>(index)];
    const UINT old = item.state;
    // Bits outside the mask stay. An item that is selected (2), given the state 1 with mask 1,
    // becomes 3; with mask 3 it becomes 1, focused and no longer selected.
    const UINT updated = (old & ~mask) | (state & mask);
    // No change means no notification.
    if (updated == old)
        return true;
    NMLISTVIEW change = Change(window, index, LVIF_STATE, updated, old);
    // A nonzero answer to LVN_ITEMCHANGING is the parent's refusal; the item then stays as it was.
    if (NotifyParent(window, LVN_ITEMCHANGING, change))
        return false;
    // The parent's handler may have removed items, so the index is checked again and the item is
    // fetched anew instead of through the earlier reference.
    if (!Valid(window, index))
        return false;
    ListItem& live = StateOf(window).items[static_cast<size_t>(index)];
    // Only one item has the focus; a single-selection list has only one selected.
    if (updated & ~old & LVIS_FOCUSED) {
        // The other item loses the focus through SetState, so the parent hears of it as well. Its
        // notifications come between this item's LVN_ITEMCHANGING and LVN_ITEMCHANGED. The nested
        // call only clears a bit and so goes no deeper.
        for (int other = 0; other < Count(window); ++other) {
            if (other != index && (StateOf(window).items[static_cast<size_t>(other)].state & LVIS_FOCUSED))
                SetState(window, other, 0, LVIS_FOCUSED);
        }
    }
    if ((updated & ~old & LVIS_SELECTED) && (Style(window) & LVS_SINGLESEL)) {
        for (int other = 0; other < Count(window); ++other) {
            if (other != index && (StateOf(window).items[static_cast<size_t>(other)].state & LVIS_SELECTED))
                SetState(window, other, 0, LVIS_SELECTED);
        }
    }
    live.state = updated;
    InvalidateWindow(window, true);
    change = Change(window, index, LVIF_STATE, updated, old);
    NotifyParent(window, LVN_ITEMCHANGED, change);
    return true;
}

// Each item that changes asks and tells the parent by itself, so some can be refused while others
// change. The count is read again at each step because a handler may alter the list.
void SetStateOfAll(Window& window, UINT state, UINT mask)
{
    for (int index = 0; index < Count(window); ++index)
        SetState(window, index, state, mask);
}

void EnsureVisible(Window& window, int index)
{
    ListViewState& state = StateOf(window);
    if (!Valid(window, index))
        return;
    if (IsReport(window)) {
        // Scrolls by the least distance. With 8 full rows and top at 0, item 10 sets top to 3, so
        // that rows 3 to 10 are shown.
        const int full = std::max(FullRows(window), 1);
        if (index < state.top)
            state.top = index;
        else if (index >= state.top + full)
            state.top = index - full + 1;
    } else {
        // The same in pixels: a cell that ends at 227 in a client area of height 200 scrolls by
        // 227 + 1 - 200 = 28. The upper edge is tested first, so it decides when a cell is taller
        // than the window.
        const QRect bounds = PartsOf(window, index).bounds;
        const int height = window.ClientRect().height();
        if (bounds.top() < 0)
            state.scrollY += bounds.top();
        else if (bounds.bottom() >= height)
            state.scrollY += bounds.bottom() + 1 - height;
    }
    Changed(window);
}

// Makes the item the focused and only selected one (or, with add, adds it), as a click or a key does.
void SelectOnly(Window& window, int index, bool add)
{
    // An index outside the list just clears the selection, if add is false, and leaves the anchor
    // where it was.
    ListViewState& state = StateOf(window);
    if (!add) {
        for (int other = 0; other < Count(window); ++other) {
            if (other != index && (state.items[static_cast<size_t>(other)].state & LVIS_SELECTED))
                SetState(window, other, 0, LVIS_SELECTED);
        }
    }
    if (Valid(window, index)) {
        SetState(window, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // The next selection with Shift extends from here.
        state.anchor = index;
        EnsureVisible(window, index);
    }
}

// Items outside the range lose their selection, and the order of the two ends does not matter:
// from 5 to 2 selects 2 to 5. The anchor stays put, so a further Shift click turns around the same
// item. The focus goes to the end named last, which must be a valid index.
void SelectRange(Window& window, int from, int to)
{
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    for (int index = 0; index < Count(window); ++index)
        SetState(window, index, index >= low && index <= high ? LVIS_SELECTED : 0, LVIS_SELECTED);
    SetState(window, to, LVIS_FOCUSED, LVIS_FOCUSED);
    EnsureVisible(window, to);
}

// Hit tests: the item, where on it, and the column (report view).
struct Hit {
    int item = -1;
    UINT flags = LVHT_NOWHERE;
    int column = 0;
};

// Takes the first item whose bounds hold the point, after ruling out the header. Callers have to
// look at the flags and not just at the item: a point beyond the first column without full-row
// selection keeps the item and its column but has LVHT_NOWHERE.
Hit HitTest(Window& window, QPoint point)
{
    Hit hit;
    if (point.y() < HeaderHeight(window))
        return hit;
    for (int index = 0; index < Count(window); ++index) {
        const ItemParts parts = PartsOf(window, index);
        if (!parts.bounds.contains(point))
            continue;
        hit.item = index;
        if (parts.stateIcon.contains(point))
            hit.flags = LVHT_ONITEMSTATEICON;
        else if (parts.icon.contains(point))
            hit.flags = LVHT_ONITEMICON;
        else
            hit.flags = LVHT_ONITEMLABEL;
        // A cell of the icon view has free space around its icon and label; a point there counts
        // as no item at all.
        if (!IsReport(window) && !parts.icon.contains(point) && !parts.label.contains(point)
            && !parts.stateIcon.contains(point))
            return Hit{};
        if (IsReport(window)) {
            // The columns do not overlap, so at most one matches. In full-row selection the later
            // columns keep the LVHT_ONITEMLABEL from above.
            for (int column = 0; column < static_cast<int>(StateOf(window).columns.size()); ++column) {
                if (point.x() >= ColumnLeft(window, column)
                    && point.x()
                        < ColumnLeft(window, column) + StateOf(window).columns[static_cast<size_t>(column)].width)
                    hit.column = column;
            }
            // Beyond the first column a row is the item only with full-row selection.
            if (hit.column > 0 && !(StateOf(window).extendedStyle & LVS_EX_FULLROWSELECT))
                hit.flags = LVHT_NOWHERE;
        }
        return hit;
    }
    // The row just after the last item starts where the items end, so everything from there down
    // is LVHT_BELOW.
    if (IsReport(window) && point.y() >= PartsOf(window, Count(window)).bounds.top())
        hit.flags = LVHT_BELOW;
    return hit;
}

// The column whose right divider lies under the point of the header, -1 for none.
int DividerAt(Window& window, QPoint point)
{
    if (point.y() >= HeaderHeight(window))
        return -1;
    const auto& columns = StateOf(window).columns;
    // From the last column back, so that a column of width 0 can be pulled open again: with widths
    // 100 and 0 both dividers lie at 100, and the second column gets the grip.
    for (int column = static_cast<int>(columns.size()) - 1; column >= 0; --column) {
        const int divider = ColumnLeft(window, column) + columns[static_cast<size_t>(column)].width;
        if (std::abs(point.x() - divider) <= kDividerReach)
            return column;
    }
    return -1;
}

// Looks at x alone; the caller has made sure that the point is in the header. The right edge
// belongs to the next column, and beyond the last column the answer is -1.
int ColumnAt(Window& window, QPoint point)
{
    const auto& columns = StateOf(window).columns;
    for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
        const int left = ColumnLeft(window, column);
        if (point.x() >= left && point.x() < left + columns[static_cast<size_t>(column)].width)
            return column;
    }
    return -1;
}

// Painting.

UINT DrawTextFormat(int format)
{
    // The low two bits of the format hold the alignment; other LVCFMT_ flags may be set beside
    // them and are ignored. DT_NOPREFIX keeps an & in a text visible.
    UINT align = DT_LEFT;
    if ((format & 3) == LVCFMT_RIGHT)
        align = DT_RIGHT;
    else if ((format & 3) == LVCFMT_CENTER)
        align = DT_CENTER;
    return align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
}

void PaintHeader(Window& window, CDC& dc)
{
    ListViewState& state = StateOf(window);
    const int height = HeaderHeight(window);
    if (!height)
        return;
    const QRect client = window.ClientRect();
    dc.FillSolidRect(0, 0, client.width(), height, RGB(255, 255, 255));
    dc.FillSolidRect(0, height - 1, client.width(), 1, GetSysColor(COLOR_3DLIGHT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    for (int column = 0; column < static_cast<int>(state.columns.size()); ++column) {
        const ListColumn& header = state.columns[static_cast<size_t>(column)];
        const int left = ColumnLeft(window, column);
        // The divider is the last pixel of the column: left 0 and width 100 put it at x = 99. It
        // leaves a little room above and below.
        dc.FillSolidRect(left + header.width - 1, 3, 1, height - 7, GetSysColor(COLOR_3DLIGHT));
        CRect text(left + kLabelPadding + 2, 0, left + header.width - kLabelPadding, height - 1);
        dc.DrawText(header.text, &text, DrawTextFormat(header.format));
    }
}

struct CellColours {
    COLORREF text;
    COLORREF background;
};

// The order decides. A selected item is highlighted while the list has the focus; without the
// focus it turns grey with LVS_SHOWSELALWAYS and otherwise looks unselected, unless it is a drop
// target, which is highlighted regardless of focus.
CellColours DefaultColours(Window& window, const ListItem& item)
{
    ListViewState& state = StateOf(window);
    const bool focused = FocusWindow() == window.handle;
    if ((item.state & LVIS_SELECTED) && focused)
        return {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
    if ((item.state & LVIS_SELECTED) && (Style(window) & LVS_SHOWSELALWAYS))
        return {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_3DFACE)};
    if (item.state & LVIS_DROPHILITED)
        return {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
    return {ColourOr(state.textColour, COLOR_WINDOWTEXT), ColourOr(state.textBackground, COLOR_WINDOW)};
}

UINT ItemDrawState(Window& window, const ListItem& item)
{
    UINT drawState = 0;
    if (item.state & LVIS_SELECTED)
        drawState |= CDIS_SELECTED;
    // The focused item counts as such only while the list itself has the keyboard focus; DrawFocus
    // relies on this to hide the frame otherwise.
    if ((item.state & LVIS_FOCUSED) && FocusWindow() == window.handle)
        drawState |= CDIS_FOCUS;
    return drawState;
}

void DrawImages(Window& window, CDC& dc, const ListItem& item, const ItemParts& parts)
{
    ListViewState& state = StateOf(window);
    if (const auto list = FindImageList(state.stateImages); list && (item.state & LVIS_STATEIMAGEMASK))
        DrawListImage(*list, static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12), dc, parts.stateIcon.topLeft(),
            ILD_TRANSPARENT);
    const HIMAGELIST images = IsReport(window) ? state.smallImages : state.normalImages;
    // In the report the icon keeps its look when the item is selected; only the icon view draws it
    // in the selected style.
    const bool highlighted = (item.state & LVIS_SELECTED) && FocusWindow() == window.handle && !IsReport(window);
    if (const auto list = FindImageList(images))
        DrawListImage(*list, item.image, dc, parts.icon.topLeft(), highlighted ? ILD_SELECTED : ILD_TRANSPARENT);
}

// A cell fills only a background other than the list's own: every change to what a row shows erases the list
// first, so that nothing of the old text or selection stays.
void DrawCell(Window& window, CDC& dc, int index, int column, const CellColours& colours)
{
    ListViewState& state = StateOf(window);
    const ListItem& item = state.items[static_cast<size_t>(index)];
    const ItemParts parts = PartsOf(window, index);
    // The first column's background and text start after the images, which therefore stand on the
    // list's own background even in a selected row.
    const QRect area = column == 0 ? parts.label : SubItemRect(window, index, column);
    if (colours.background != ColourOr(state.background, COLOR_WINDOW))
        dc.FillSolidRect(ToRect(area), colours.background);
    if (column == 0)
        DrawImages(window, dc, item, parts);
    // The column must exist: PaintItems runs over the columns and not over the item's texts, which
    // may be fewer or more.
    const ListColumn& header = state.columns[static_cast<size_t>(column)];
    const CString text
        = column < static_cast<int>(item.texts.size()) ? item.texts[static_cast<size_t>(column)] : CString();
    CRect box = ToRect(area.adjusted(kLabelPadding, 0, -kLabelPadding, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colours.text);
    dc.DrawText(text, &box, DrawTextFormat(header.format));
}

void DrawIconItem(Window& window, CDC& dc, int index, const CellColours& colours)
{
    ListViewState& state = StateOf(window);
    const ListItem& item = state.items[static_cast<size_t>(index)];
    const ItemParts parts = PartsOf(window, index);
    DrawImages(window, dc, item, parts);
    const CString text = item.texts.empty() ? CString() : item.texts.front();
    CRect measured = ToRect(parts.label);
    // DT_CALCRECT draws nothing; it sets the rectangle to the size of the wrapped text. It
    // measures with the font selected in the DC, so the font has to be set before this.
    dc.DrawText(text, &measured, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | DT_EDITCONTROL);
    // Two lines at most, with room below the last for the glyphs that reach under the line.
    const int width = std::min(measured.Width() + 4, parts.label.width());
    // With text of height 16, one line gives 16 + 2 = 18, and three lines of 48 are held to 32 + 2
    // = 34.
    const int height = std::min(measured.Height(), 2 * TextHeight(window)) + 2;
    // The background hugs the text and is centred under the icon instead of filling the label's
    // whole width.
    const QRect label(parts.label.left() + (parts.label.width() - width) / 2, parts.label.top(), width, height);
    if (colours.background != ColourOr(state.background, COLOR_WINDOW))
        dc.FillSolidRect(ToRect(label), colours.background);
    CRect box = ToRect(label);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colours.text);
    dc.DrawText(text, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EDITCONTROL);
}

void DrawFocus(Window& window, CDC& dc, int index)
{
    const ListItem& item = StateOf(window).items[static_cast<size_t>(index)];
    if (!(ItemDrawState(window, item) & CDIS_FOCUS))
        return;
    const ItemParts parts = PartsOf(window, index);
    const bool fullRow = (StateOf(window).extendedStyle & LVS_EX_FULLROWSELECT) != 0;
    // The frame goes round the whole row with full-row selection in the report, otherwise round
    // the label alone.
    CRect frame = ToRect(IsReport(window) && fullRow ? parts.bounds : parts.label);
    dc.DrawFocusRect(frame);
}

void PaintItems(Window& window, CDC& dc, LRESULT whole)
{
    ListViewState& state = StateOf(window);
    const QRect client = window.ClientRect();
    const QRect itemsArea(0, HeaderHeight(window), client.width(), client.height() - HeaderHeight(window));
    const int saved = dc.SaveDC();
    // Keeps the items out of the header. RestoreDC at the end lifts the clipping again, which
    // PaintHeader needs to draw above this area.
    dc.IntersectClipRect(ToRect(itemsArea));
    CFont* font = ControlFontObject(window);
    const int columns = IsReport(window) ? static_cast<int>(state.columns.size()) : 1;
    for (int index = 0; index < Count(window); ++index) {
        const ItemParts parts = PartsOf(window, index);
        // Items outside the visible area are neither drawn nor announced to the parent's custom
        // drawing.
        if (!parts.bounds.intersects(itemsArea))
            continue;
        const ListItem& item = state.items[static_cast<size_t>(index)];
        // Selected anew for each item, because a custom-draw handler may have left another font in
        // the DC while it dealt with the item before.
        dc.SelectObject(font);
        CellColours colours = DefaultColours(window, item);
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdc = dc.m_hDC;
        draw.nmcd.rc = ToRect(parts.bounds);
        draw.nmcd.dwItemSpec = static_cast<UINT_PTR>(index);
        draw.nmcd.uItemState = ItemDrawState(window, item);
        draw.nmcd.lItemlParam = item.data;
        LRESULT answer = CDRF_DODEFAULT;
        // Items are announced one by one only if the parent asked for it in its answer to
        // CDDS_PREPAINT, which is passed in as whole.
        if (whole & CDRF_NOTIFYITEMDRAW) {
            draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.clrText = colours.text;
            draw.clrTextBk = colours.background;
            answer = NotifyParent(window, NM_CUSTOMDRAW, draw);
            // The handler answers by writing its colours into the structure, so they are read back
            // from there.
            colours = {draw.clrText, draw.clrTextBk};
        }
        if (!(answer & CDRF_SKIPDEFAULT)) {
            if (!IsReport(window)) {
                DrawIconItem(window, dc, index, colours);
            } else {
                const bool fullRow = (state.extendedStyle & LVS_EX_FULLROWSELECT) != 0;
                for (int column = 0; column < columns; ++column) {
                    // Without full-row selection only the first column shows the selection.
                    CellColours cell = column == 0 || fullRow ? colours : DefaultColours(window, ListItem{});
                    // The parent asks for the sub-items in its answer for the item. The colours go
                    // out and come back as above, for this cell alone; CDRF_SKIPDEFAULT leaves the
                    // cell to the handler.
                    if (answer & CDRF_NOTIFYSUBITEMDRAW) {
                        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                        draw.nmcd.rc = ToRect(SubItemRect(window, index, column));
                        draw.iSubItem = column;
                        draw.clrText = cell.text;
                        draw.clrTextBk = cell.background;
                        if (NotifyParent(window, NM_CUSTOMDRAW, draw) & CDRF_SKIPDEFAULT)
                            continue;
                        cell = {draw.clrText, draw.clrTextBk};
                    }
                    DrawCell(window, dc, index, column, cell);
                }
            }
            // After the cells, whose backgrounds would otherwise cover the frame.
            DrawFocus(window, dc, index);
        }
        if (answer & CDRF_NOTIFYPOSTPAINT) {
            draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            // The sub-item stage may have put a cell's rectangle here; the stage after painting is
            // for the whole item again.
            draw.nmcd.rc = ToRect(parts.bounds);
            NotifyParent(window, NM_CUSTOMDRAW, draw);
        }
    }
    if (IsReport(window) && (state.extendedStyle & LVS_EX_GRIDLINES)) {
        const COLORREF grid = GetSysColor(COLOR_3DLIGHT);
        const int height = RowHeight(window);
        // The lines go on down the window below the last item. With a header of 24 and rows of 21
        // they lie at y = 44, 65 and so on, the last pixel of each row.
        for (int y = HeaderHeight(window) + height - 1; y < client.height(); y += height)
            dc.FillSolidRect(0, y, client.width(), 1, grid);
        for (int column = 0; column < static_cast<int>(state.columns.size()); ++column)
            dc.FillSolidRect(ColumnLeft(window, column + 1) - 1, itemsArea.top(), 1, itemsArea.height(), grid);
    }
    dc.RestoreDC(saved);
}

void Paint(Window& window)
{
    CPaintDC dc(window.object.Get());
    // Before any rectangle is computed, because the check boxes take room in each item.
    EnsureCheckBoxes(window);
    dc.SelectObject(ControlFontObject(window));
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdc = dc.m_hDC;
    draw.nmcd.rc = ToRect(window.ClientRect());
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    const LRESULT whole = NotifyParent(window, NM_CUSTOMDRAW, draw);
    // The parent drew the list itself: neither items nor header follow. The paint DC still ends
    // the painting when it goes out of scope.
    if (whole & CDRF_SKIPDEFAULT)
        return;
    PaintItems(window, dc, whole);
    PaintHeader(window, dc);
    if (whole & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        NotifyParent(window, NM_CUSTOMDRAW, draw);
    }
}

// Items and columns.

void SetText(ListItem& item, int column, const CString& text)
{
    if (column < 0)
        return;
    // Setting column 3 of an item with one text grows the list to four, with empty texts for
    // columns 1 and 2.
    if (static_cast<int>(item.texts.size()) <= column)
        item.texts.resize(static_cast<size_t>(column) + 1);
    item.texts[static_cast<size_t>(column)] = text;
}

LRESULT InsertItem(Window& window, const LVITEM* request)
{
    ListViewState& state = StateOf(window);
    // A new item is made by its first column; the texts of the others are set afterwards with
    // LVM_SETITEM or LVM_SETITEMTEXT.
    if (!request || request->iSubItem != 0)
        return -1;
    EnsureCheckBoxes(window);
    ListItem item;
    if ((request->mask & LVIF_TEXT) && request->pszText)
        SetText(item, 0, request->pszText);
    if (request->mask & LVIF_IMAGE)
        item.image = request->iImage;
    if (request->mask & LVIF_PARAM)
        item.data = request->lParam;
    // Stored directly and not through SetState, so a new item's state brings no LVN_ITEMCHANGING
    // or LVN_ITEMCHANGED.
    if (request->mask & LVIF_STATE)
        item.state = request->state & request->stateMask;
    // In a list with check boxes, an item that comes without a state image gets the first one, so
    // that it has a box from the start.
    if ((state.extendedStyle & LVS_EX_CHECKBOXES) && !(item.state & LVIS_STATEIMAGEMASK))
        item.state |= INDEXTOSTATEIMAGEMASK(1);
    // An index past the end appends, so a program can pass a very large one; a negative index
    // inserts at the front.
    int index = std::clamp(request->iItem, 0, Count(window));
    if (Style(window) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool descending = (Style(window) & LVS_SORTDESCENDING) != 0;
        const CString text = item.texts.empty() ? CString() : item.texts.front();
        // A sorted list ignores the wanted index and looks for the first item that must come after
        // the new one. Between "a" and "c" a "b" gets index 1. Equal texts, case aside, keep the
        // order of insertion, and without a match the item goes to the end.
        index = static_cast<int>(std::find_if(state.items.begin(), state.items.end(), [&](const ListItem& other) {
            const int order = other.texts.empty() ? -1 : other.texts.front().CompareNoCase(text);
            return descending ? order < 0 : order > 0;
        }) - state.items.begin());
    }
    state.items.insert(state.items.begin() + index, std::move(item));
    // Keeps the anchor on the same item, now one further down.
    if (state.anchor >= index)
        ++state.anchor;
    Changed(window);
    NMLISTVIEW inserted = Change(window, index, 0, 0, 0);
    NotifyParent(window, LVN_INSERTITEM, inserted);
    return index;
}

LRESULT SetItem(Window& window, const LVITEM* request)
{
    ListViewState& state = StateOf(window);
    if (!request || !Valid(window, request->iItem))
        return FALSE;
    ListItem& item = state.items[static_cast<size_t>(request->iItem)];
    // A null text clears the cell. The text can belong to any column, while image and data belong
    // to the item and are taken with sub-item 0 only.
    if (request->mask & LVIF_TEXT)
        SetText(item, request->iSubItem, request->pszText ? CString(request->pszText) : CString());
    if (request->iSubItem == 0) {
        if (request->mask & LVIF_IMAGE)
            item.image = request->iImage;
        if (request->mask & LVIF_PARAM)
            item.data = request->lParam;
    }
    InvalidateWindow(window, true);
    // The state goes through SetState, so the parent can refuse it. The result is then FALSE
    // although text, image and data are already stored.
    if (request->mask & LVIF_STATE)
        return SetState(window, request->iItem, request->state, request->stateMask) ? TRUE : FALSE;
    return TRUE;
}

LRESULT GetItem(Window& window, LVITEM* request)
{
    ListViewState& state = StateOf(window);
    if (!request || !Valid(window, request->iItem))
        return FALSE;
    const ListItem& item = state.items[static_cast<size_t>(request->iItem)];
    if ((request->mask & LVIF_TEXT) && request->pszText && request->cchTextMax > 0) {
        const CString text = request->iSubItem < static_cast<int>(item.texts.size())
            ? item.texts[static_cast<size_t>(request->iSubItem)]
            : CString();
        // Leaves room for the terminating zero: a buffer of 10 takes 9 characters of a longer
        // text.
        const int count = std::min(text.GetLength(), request->cchTextMax - 1);
        std::copy_n(text.GetString(), count, request->pszText);
        request->pszText[count] = 0;
    }
    if (request->mask & LVIF_IMAGE)
        request->iImage = item.image;
    if (request->mask & LVIF_PARAM)
        request->lParam = item.data;
    if (request->mask & LVIF_STATE)
        request->state = item.state & request->stateMask;
    return TRUE;
}

LRESULT DeleteItem(Window& window, int index)
{
    ListViewState& state = StateOf(window);
    if (!Valid(window, index))
        return FALSE;
    NMLISTVIEW deleted = Change(window, index, 0, 0, 0);
    // Sent while the item is still in the list, so the parent can read it and release what its
    // data points to. The answer is not used. The handler may change the list, hence the second
    // check of the index.
    NotifyParent(window, LVN_DELETEITEM, deleted);
    if (!Valid(window, index))
        return FALSE;
    state.items.erase(state.items.begin() + index);
    // The anchor goes with its item, or moves up by one with the items behind the deleted one.
    if (state.anchor == index)
        state.anchor = -1;
    else if (state.anchor > index)
        --state.anchor;
    Changed(window);
    return TRUE;
}

LRESULT DeleteAllItems(Window& window)
{
    ListViewState& state = StateOf(window);
    NMLISTVIEW all = Change(window, -1, 0, 0, 0);
    // The parent that answers TRUE does without a notification for each item.
    const bool each = !NotifyParent(window, LVN_DELETEALLITEMS, all);
    if (each) {
        // All items are still there during these notifications; they are removed together
        // afterwards.
        for (int index = 0; index < Count(window); ++index) {
            NMLISTVIEW deleted = Change(window, index, 0, 0, 0);
            NotifyParent(window, LVN_DELETEITEM, deleted);
        }
    }
    state.items.clear();
    state.anchor = -1;
    // The vertical positions start over. The horizontal one stays, since the columns do.
    state.top = 0;
    state.scrollY = 0;
    Changed(window);
    return TRUE;
}

LRESULT InsertColumn(Window& window, int index, const LVCOLUMN* request)
{
    ListViewState& state = StateOf(window);
    if (!request)
        return -1;
    ListColumn column;
    if ((request->mask & LVCF_TEXT) && request->pszText)
        column.text = request->pszText;
    if (request->mask & LVCF_WIDTH)
        column.width = std::max(request->cx, 0);
    if (request->mask & LVCF_FMT)
        column.format = request->fmt;
    // An index beyond the last column appends.
    index = std::clamp(index, 0, static_cast<int>(state.columns.size()));
    state.columns.insert(state.columns.begin() + index, column);
    // The items' texts of the later columns move with them.
    for (ListItem& item : state.items) {
        // Texts a, b, c become a, empty, b, c when a column comes in at 1. A column inserted at 0
        // does not move the texts: it shows the items' first texts from then on.
        if (index > 0 && static_cast<int>(item.texts.size()) > index)
            item.texts.insert(item.texts.begin() + index, CString());
    }
    Changed(window);
    return index;
}

LRESULT SetColumnWidth(Window& window, int column, int width)
{
    ListViewState& state = StateOf(window);
    if (column < 0 || column >= static_cast<int>(state.columns.size()))
        return FALSE;
    // Both special widths measure the text of each item in this column; LVSCW_AUTOSIZE_USEHEADER
    // takes the header's text into account as well.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        int widest = width == LVSCW_AUTOSIZE_USEHEADER
            ? TextWidth(window, state.columns[static_cast<size_t>(column)].text)
            : 0;
        for (const ListItem& item : state.items) {
            if (column < static_cast<int>(item.texts.size()))
                widest = std::max(widest, TextWidth(window, item.texts[static_cast<size_t>(column)]));
        }
        // The first column also holds the images. Its widest text of 70 with small images of 16
        // and no state images gives 70 + 16 + 4 + 12 = 102.
        if (column == 0)
            widest
                += ImageListSize(state.smallImages).width() + ImageListSize(state.stateImages).width() + 2 * kIconGap;
        width = widest + kAutoSizeRoom;
    }
    state.columns[static_cast<size_t>(column)].width = std::max(width, 0);
    Changed(window);
    return TRUE;
}

LRESULT GetNextItem(Window& window, int start, UINT flags)
{
    const ListViewState& state = StateOf(window);
    // The start itself is left out, so -1 begins at the first item, and feeding each result back
    // in walks through all matches. An item must meet both conditions if both flags are set;
    // without them the next item matches.
    for (int index = start + 1; index < Count(window); ++index) {
        const UINT itemState = state.items[static_cast<size_t>(index)].state;
        if ((flags & LVNI_SELECTED) && !(itemState & LVIS_SELECTED))
            continue;
        if ((flags & LVNI_FOCUSED) && !(itemState & LVIS_FOCUSED))
            continue;
        return index;
    }
    return -1;
}

LRESULT ItemRect(Window& window, int index, RECT* rect)
{
    if (!rect || !Valid(window, index))
        return FALSE;
    const ItemParts parts = PartsOf(window, index);
    const bool fullRow = (StateOf(window).extendedStyle & LVS_EX_FULLROWSELECT) != 0;
    // On entry the rectangle's left member names the wanted part; the result then overwrites it.
    switch (rect->left) {
    case LVIR_ICON:
        *rect = ToRect(parts.icon);
        break;
    case LVIR_LABEL:
        *rect = ToRect(parts.label);
        break;
    // Icon and label together in the report without full-row selection; otherwise the whole bounds
    // of the item.
    case LVIR_SELECTBOUNDS:
        *rect = ToRect(IsReport(window) && !fullRow ? parts.icon.united(parts.label) : parts.bounds);
        break;
    default:
        *rect = ToRect(parts.bounds);
        break;
    }
    return TRUE;
}

LRESULT SortItems(Window& window, PFNLVCOMPARE compare, LPARAM data)
{
    ListViewState& state = StateOf(window);
    if (!compare)
        return FALSE;
    // The program's function gets the data of two items, not their indexes or texts. Items that
    // compare equal keep their order. State and texts travel with the item, so selection and focus
    // stay on the same items.
    std::stable_sort(state.items.begin(), state.items.end(),
        [&](const ListItem& a, const ListItem& b) { return compare(a.data, b.data, data) < 0; });
    // The index would now name some other item.
    state.anchor = -1;
    Changed(window);
    return TRUE;
}

// Mouse and keys.

void ButtonDown(Window& window, QPoint point, WPARAM keys, bool right)
{
    ListViewState& state = StateOf(window);
    TakeFocus(window);
    if (!right && IsReport(window)) {
        const int divider = DividerAt(window, point);
        if (divider >= 0) {
            state.resizedColumn = divider;
            state.resizeGrip = point.x() - state.columns[static_cast<size_t>(divider)].width;
            // With the capture the moves and the release arrive even when the pointer leaves the
            // window.
            SetCaptureWindow(window.handle);
            return;
        }
        // A press in the header ends here, with or without a sort click. The click is told at the
        // press, and no NM_CLICK follows at the release because clickPending is not set.
        if (point.y() < HeaderHeight(window)) {
            const int column = ColumnAt(window, point);
            if (column >= 0 && !(Style(window) & LVS_NOSORTHEADER)) {
                NMLISTVIEW click = Change(window, -1, 0, 0, 0);
                click.iSubItem = column;
                NotifyParent(window, LVN_COLUMNCLICK, click);
            }
            return;
        }
    }
    const Hit hit = HitTest(window, point);
    // Set before the item is known, so that a click on empty space is reported at the release too,
    // with the item -1.
    state.clickPending = true;
    state.pressedRight = right;
    state.pressedAt = point;
    state.deferredSelect = -1;
    // A row hit beyond the first column without full-row selection has an item but no LVHT_ONITEM
    // flag, so it clears the selection like empty space. Ctrl keeps the selection.
    if (hit.item < 0 || !(hit.flags & LVHT_ONITEM)) {
        if (!(keys & MK_CONTROL))
            SetStateOfAll(window, 0, LVIS_SELECTED);
        return;
    }
    ListItem& item = state.items[static_cast<size_t>(hit.item)];
    // A click on the check box changes just the box: the selection stays, and pressedItem is not
    // set, so no drag can start. The release still sends NM_CLICK.
    if (!right && hit.flags == LVHT_ONITEMSTATEICON && (state.extendedStyle & LVS_EX_CHECKBOXES)) {
        SetState(window, hit.item, NextStateImage(item.state, state.stateImages), LVIS_STATEIMAGEMASK);
        return;
    }
    state.pressedItem = hit.item;
    SetCaptureWindow(window.handle);
    const bool single = (Style(window) & LVS_SINGLESEL) != 0;
    if (right) {
        // A right click on one of several selected items keeps them all, so that a context menu
        // can act on the whole selection.
        if (!(item.state & LVIS_SELECTED))
            SelectOnly(window, hit.item, false);
    } else if ((keys & MK_SHIFT) && !single && state.anchor >= 0) {
        SelectRange(window, state.anchor, hit.item);
    } else if ((keys & MK_CONTROL) && !single) {
        // Ctrl toggles: a selected item gets LVIS_FOCUSED alone under a mask of both bits, which
        // takes its selection away, and an unselected one gets both. The item becomes the anchor
        // in both cases.
        SetState(window, hit.item, (item.state & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
            LVIS_SELECTED | LVIS_FOCUSED);
        state.anchor = hit.item;
    } else if (item.state & LVIS_SELECTED) {
        // Several selected items stay selected until the release, so that they can be dragged together.
        state.deferredSelect = hit.item;
        SetState(window, hit.item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(window, hit.item, false);
    }
}

// Forgets the pressed item and gives back the capture if this list holds it; a capture taken by
// another window in the meantime is left alone.
void EndPress(Window& window)
{
    StateOf(window).pressedItem = -1;
    if (CaptureWindow() == window.handle)
        SetCaptureWindow(nullptr);
}

void MouseMove(Window& window, QPoint point)
{
    ListViewState& state = StateOf(window);
    if (state.resizedColumn >= 0) {
        // Dragging left past the column's own left edge stops at width 0.
        state.columns[static_cast<size_t>(state.resizedColumn)].width = std::max(point.x() - state.resizeGrip, 0);
        Changed(window);
        return;
    }
    if (state.pressedItem < 0 || (point - state.pressedAt).manhattanLength() < kDragDistance)
        return;
    // Copied first, because EndPress resets pressedItem.
    const int item = state.pressedItem;
    const bool right = state.pressedRight;
    EndPress(window);
    // The release after a drag is no click, and the selection of several items must survive it, so
    // both are dropped before the parent hears of the drag.
    state.clickPending = false;
    state.deferredSelect = -1;
    NMLISTVIEW drag = Change(window, item, 0, 0, 0);
    // The point of the press, not the current one, so the parent knows where on the item the drag
    // took hold.
    drag.ptAction = POINT{state.pressedAt.x(), state.pressedAt.y()};
    NotifyParent(window, right ? LVN_BEGINRDRAG : LVN_BEGINDRAG, drag);
}

void ButtonUp(Window& window, QPoint point, WPARAM keys, bool right)
{
    ListViewState& state = StateOf(window);
    if (state.resizedColumn >= 0 && !right) {
        state.resizedColumn = -1;
        EndPress(window);
        return;
    }
    // A release counts only for the button that was pressed, and not after a drag, which has
    // cleared clickPending.
    if (!state.clickPending || state.pressedRight != right)
        return;
    state.clickPending = false;
    EndPress(window);
    // No drag came of the press on a selected item, so this was a plain click after all and the
    // item is now selected alone. The selection is settled before the parent gets the click.
    if (Valid(window, state.deferredSelect))
        SelectOnly(window, std::exchange(state.deferredSelect, -1), false);
    // The item is looked up where the button was released, which may differ slightly from where it
    // was pressed.
    const Hit hit = HitTest(window, point);
    NMITEMACTIVATE click = Activation(window, hit.item, hit.column, point, static_cast<UINT>(keys));
    NotifyParent(window, right ? NM_RCLICK : NM_CLICK, click);
    if (!right && hit.item >= 0 && (state.extendedStyle & LVS_EX_ONECLICKACTIVATE))
        NotifyParent(window, LVN_ITEMACTIVATE, click);
}

void DoubleClick(Window& window, QPoint point, WPARAM keys)
{
    const Hit hit = HitTest(window, point);
    NMITEMACTIVATE click = Activation(window, hit.item, hit.column, point, static_cast<UINT>(keys));
    NotifyParent(window, NM_DBLCLK, click);
    // Empty space gets the double click but activates nothing.
    if (hit.item >= 0 && (hit.flags & LVHT_ONITEM))
        NotifyParent(window, LVN_ITEMACTIVATE, click);
}

void KeyDown(Window& window, WPARAM key)
{
    ListViewState& state = StateOf(window);
    NMLVKEYDOWN pressed{};
    pressed.wVKey = static_cast<WORD>(key);
    // The parent is told first, for every key. Its handler may change the list, so the focus and
    // the count are read only after it.
    NotifyParent(window, LVN_KEYDOWN, pressed);
    if (state.items.empty())
        return;
    const int focused = static_cast<int>(GetNextItem(window, -1, LVNI_FOCUSED));
    // Without a focused item the movement counts from the first one.
    const int current = focused >= 0 ? focused : 0;
    const int last = Count(window) - 1;
    // A page is the full rows of the report, or the rows of whole cells times the cells in a row:
    // a height of 300 with cells of 76 and 3 to a row gives 3 * 3 = 9.
    const int page = IsReport(window)
        ? std::max(FullRows(window), 1)
        : CellsPerRow(window) * std::max(window.ClientRect().height() / CellSize(window).height(), 1);
    const int across = IsReport(window) ? 1 : CellsPerRow(window);
    int target = -1;
    switch (key) {
    case VK_UP:
        // One row up, which is one item in the report. From the first row the target turns
        // negative and the key has no effect.
        target = current - across;
        break;
    case VK_DOWN:
        // With no focused item yet, the first press lands on the first item instead of passing
        // over it.
        target = focused < 0 ? 0 : current + across;
        break;
    case VK_LEFT:
        target = IsReport(window) ? -1 : current - 1;
        break;
    case VK_RIGHT:
        target = IsReport(window) ? -1 : current + 1;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = last;
        break;
    case VK_PRIOR:
        // The paging keys stop at the first or last item, while an arrow that would leave the list
        // does nothing.
        target = std::max(current - page, 0);
        break;
    case VK_NEXT:
        target = std::min(current + page, last);
        break;
    case VK_SPACE:
        // Space toggles the focused item's check box and leaves the selection alone.
        if (focused >= 0 && (state.extendedStyle & LVS_EX_CHECKBOXES))
            SetState(window, focused,
                NextStateImage(state.items[static_cast<size_t>(focused)].state, state.stateImages),
                LVIS_STATEIMAGEMASK);
        return;
    case VK_RETURN: {
        NotifyParent(window, NM_RETURN);
        NMITEMACTIVATE activation = Activation(window, focused, 0, QPoint(), 0);
        // NM_RETURN goes out regardless; the activation needs a focused item.
        if (focused >= 0)
            NotifyParent(window, LVN_ITEMACTIVATE, activation);
        return;
    }
    default:
        return;
    }
    if (target < 0 || target > last)
        return;
    // The key message carries no modifiers, so Shift is asked from the toolkit. A single-selection
    // list ignores it and just moves.
    const bool shift = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) && !(Style(window) & LVS_SINGLESEL);
    if (shift && state.anchor >= 0)
        SelectRange(window, state.anchor, target);
    else
        SelectOnly(window, target, false);
}

void ScrollBy(Window& window, int rows)
{
    // Positive rows go towards the end. The sum may overshoot; Changed brings it back into range.
    ListViewState& state = StateOf(window);
    if (IsReport(window))
        state.top += rows;
    else
        state.scrollY += rows * CellSize(window).height();
    Changed(window);
}

void Scroll(Window& window, UINT message, WPARAM code)
{
    ListViewState& state = StateOf(window);
    // The message tells which bar was used. The line step is the text's height sideways, one row
    // in the report and half a cell among icons; a page is the visible extent in the same unit as
    // the position.
    const ScrollBarValues bar = window.scrollBars.Get()[message == WM_VSCROLL ? SB_VERT : SB_HORZ];
    const int limit = ScrollLimit(bar);
    if (message == WM_HSCROLL)
        state.scrollX = ScrolledTo(
            LOWORD(code), state.scrollX, TextHeight(window), window.ClientRect().width(), limit, bar.trackPos);
    else if (IsReport(window))
        state.top = ScrolledTo(LOWORD(code), state.top, 1, FullRows(window), limit, bar.trackPos);
    else
        state.scrollY = ScrolledTo(LOWORD(code), state.scrollY, CellSize(window).height() / 2,
            window.ClientRect().height(), limit, bar.trackPos);
    Changed(window);
}

} // namespace
} // namespace list_view

std::unique_ptr<ControlState> MakeListViewState()
{
    return std::make_unique<list_view::ListViewState>();
}

LRESULT ListViewProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace list_view;
    ListViewState& state = StateOf(window);
    // Shared handling of the item controls comes first; a message it answers does not reach the
    // switch below.
    if (const auto shared = ItemControlMessage(window, message, wParam, ColourOr(state.background, COLOR_WINDOW)))
        return *shared;
    // Has a meaning for the mouse messages alone. The parts are signed, as a captured mouse can
    // lie left of or above the window.
    const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // Most list messages carry an item or column index here. The signed cast keeps the -1 that
    // stands for all items or for a search from the start.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case LVM_INSERTITEM:
        return InsertItem(window, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_SETITEM:
        return SetItem(window, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEM:
        return GetItem(window, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEMTEXT:
    case LVM_GETITEMTEXT: {
        auto* request = reinterpret_cast<LVITEM*>(lParam);
        if (!request)
            return 0;
        // For these messages the index comes in wParam, and the caller fills in just the sub-item
        // and the text. Both members are written into the caller's structure.
        request->iItem = index;
        request->mask = LVIF_TEXT;
        if (message == LVM_SETITEMTEXT)
            return SetItem(window, request);
        GetItem(window, request);
        return request->pszText ? static_cast<LRESULT>(std::char_traits<char16_t>::length(request->pszText)) : 0;
    }
    case LVM_SETITEMSTATE: {
        const auto* request = reinterpret_cast<const LVITEM*>(lParam);
        if (!request)
            return FALSE;
        // The index -1 means every item. The answer is TRUE even if the parent refused some of the
        // changes.
        if (index == -1) {
            SetStateOfAll(window, request->state, request->stateMask);
            return TRUE;
        }
        return Valid(window, index) && SetState(window, index, request->state, request->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return Valid(window, index) ? static_cast<LRESULT>(state.items[static_cast<size_t>(index)].state & lParam) : 0;
    case LVM_GETITEMCOUNT:
        return Count(window);
    case LVM_DELETEITEM:
        return DeleteItem(window, index);
    case LVM_DELETEALLITEMS:
        return DeleteAllItems(window);
    case LVM_GETNEXTITEM:
        return GetNextItem(window, index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(state.items.begin(), state.items.end(),
            [](const ListItem& item) { return (item.state & LVIS_SELECTED) != 0; });
    case LVM_INSERTCOLUMN:
        return InsertColumn(window, index, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
        if (index < 0 || index >= static_cast<int>(state.columns.size()))
            return FALSE;
        state.columns.erase(state.columns.begin() + index);
        // The texts behind the deleted column move up by one; items too short to have a text there
        // stay as they are.
        for (ListItem& item : state.items) {
            if (index < static_cast<int>(item.texts.size()))
                item.texts.erase(item.texts.begin() + index);
        }
        Changed(window);
        return TRUE;
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        auto* column = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!column || index < 0 || index >= static_cast<int>(state.columns.size()))
            return FALSE;
        ListColumn& header = state.columns[static_cast<size_t>(index)];
        if (message == LVM_SETCOLUMN) {
            if ((column->mask & LVCF_TEXT) && column->pszText)
                header.text = column->pszText;
            if (column->mask & LVCF_WIDTH)
                header.width = std::max(column->cx, 0);
            if (column->mask & LVCF_FMT)
                header.format = column->fmt;
            Changed(window);
            return TRUE;
        }
        if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0) {
            const int count = std::min(header.text.GetLength(), column->cchTextMax - 1);
            std::copy_n(header.text.GetString(), count, column->pszText);
            column->pszText[count] = 0;
        }
        // Width and format are filled in whatever the mask asks for; the text needs its flag and a
        // buffer.
        column->cx = header.width;
        column->fmt = header.format;
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && index < static_cast<int>(state.columns.size())
            ? state.columns[static_cast<size_t>(index)].width
            : 0;
    case LVM_SETCOLUMNWIDTH:
        // The low word is taken as signed, so that the special widths survive: 0xFFFF becomes -1,
        // LVSCW_AUTOSIZE.
        return SetColumnWidth(
            window, index, static_cast<int>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)))));
    case LVM_SETIMAGELIST: {
        // Any value other than the normal and small lists means the state images. The former
        // handle goes back to the caller; nothing here deletes it.
        HIMAGELIST& slot = wParam == LVSIL_NORMAL ? state.normalImages
            : wParam == LVSIL_SMALL               ? state.smallImages
                                                  : state.stateImages;
        const HIMAGELIST old = std::exchange(slot, reinterpret_cast<HIMAGELIST>(lParam));
        Changed(window);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        // So that the caller gets the list's own check box images even if nothing has been painted
        // yet.
        EnsureCheckBoxes(window);
        return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL ? state.normalImages
                : wParam == LVSIL_SMALL                         ? state.smallImages
                                                                : state.stateImages);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = state.extendedStyle;
        // A mask of 0 stands for all bits, which replaces the style entirely. Old 0x04 with mask
        // and value 0x20 gives 0x24.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        state.extendedStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Changed(window);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return state.extendedStyle;
    case LVM_GETITEMRECT:
        return ItemRect(window, index, reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !Valid(window, index))
            return FALSE;
        // On entry top holds the column and left the wanted part; both are read before the result
        // is written over them. For column 0, LVIR_LABEL leaves out the images.
        const int column = rect->top;
        *rect = ToRect(column == 0 && rect->left == LVIR_LABEL ? PartsOf(window, index).label
                                                               : SubItemRect(window, index, column));
        return TRUE;
    }
    case LVM_GETITEMPOSITION: {
        auto* position = reinterpret_cast<POINT*>(lParam);
        if (!position || !Valid(window, index))
            return FALSE;
        const QPoint at = PartsOf(window, index).bounds.topLeft();
        *position = POINT{at.x(), at.y()};
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        const Hit hit = HitTest(window, QPoint(info->pt.x, info->pt.y));
        info->flags = hit.flags;
        // HitTest may name an item that the point is not on, so the flags decide what the caller
        // gets.
        info->iItem = hit.flags & LVHT_ONITEM ? hit.item : -1;
        info->iSubItem = hit.column;
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        EnsureVisible(window, index);
        return TRUE;
    case LVM_SCROLL:
        // The distance arrives in pixels and is cut to whole rows: 50 pixels with rows of 21
        // scroll by 2 rows, and less than a row does not scroll.
        ScrollBy(window,
            IsReport(window) ? static_cast<int>(lParam) / RowHeight(window)
                             : static_cast<int>(lParam) / std::max(CellSize(window).height(), 1));
        return TRUE;
    case LVM_GETTOPINDEX:
        if (IsReport(window))
            return state.top;
        // The first item of the topmost row of cells, even when that row is partly scrolled out: 3
        // to a row, scrollY 160 and cells of 76 give 3 * 2 = 6.
        return CellsPerRow(window) * (state.scrollY / std::max(CellSize(window).height(), 1));
    case LVM_GETCOUNTPERPAGE:
        return IsReport(window)
            ? FullRows(window)
            : CellsPerRow(window) * std::max(window.ClientRect().height() / CellSize(window).height(), 1);
    case LVM_SORTITEMS:
        return SortItems(window, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
    case LVM_SETICONSPACING: {
        // Read before the change, as the message returns the former spacing, width in the low word
        // and height in the high word.
        const QSize old = CellSize(window);
        const int cx = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        const int cy = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        // Unless both values are positive the spacing is emptied, and CellSize goes back to
        // computing it from the images.
        state.iconSpacing = cx > 0 && cy > 0 ? QSize(cx, cy) : QSize();
        Changed(window);
        return MAKELPARAM(old.width(), old.height());
    }
    case LVM_SETBKCOLOR:
        state.background = static_cast<COLORREF>(lParam);
        InvalidateWindow(window, true);
        return TRUE;
    case LVM_GETBKCOLOR:
        return ColourOr(state.background, COLOR_WINDOW);
    case LVM_SETTEXTCOLOR:
        state.textColour = static_cast<COLORREF>(lParam);
        InvalidateWindow(window, true);
        return TRUE;
    case LVM_SETTEXTBKCOLOR:
        state.textBackground = static_cast<COLORREF>(lParam);
        InvalidateWindow(window, true);
        return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        // The named items are not singled out; the whole list is repainted.
        InvalidateWindow(window, true);
        return TRUE;
    case WM_SETREDRAW:
        // Stored first, so that turning redraw on lets Changed catch up with the scroll bars and
        // the painting held back until now.
        state.redraw = wParam != 0;
        Changed(window);
        return 0;
    case WM_SETFONT:
        // The font must be in place before Changed, which measures rows and cells with it.
        DefaultProcedure(window, message, wParam, lParam);
        Changed(window);
        return 0;
    case WM_SIZE:
        UpdateScrollBars(window);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        Scroll(window, message, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        // Turning the wheel forward gives positive notches and must scroll towards the start,
        // hence the minus: one notch forward is 3 rows up.
        ScrollBy(window, -WheelNotches(state.wheelRest, wParam) * kWheelRows);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        ButtonDown(window, point, wParam, message == WM_RBUTTONDOWN);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(window, point);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ButtonUp(window, point, wParam, message == WM_RBUTTONUP);
        return 0;
    case WM_LBUTTONDBLCLK:
        DoubleClick(window, point, wParam);
        return 0;
    // Comes after the list's own release and also when another window takes the mouse; in both
    // cases a press or a column resize is over.
    case WM_CAPTURECHANGED:
        state.pressedItem = -1;
        state.resizedColumn = -1;
        return 0;
    case WM_KEYDOWN:
        KeyDown(window, wParam);
        return 0;
    case WM_DESTROY:
        // The parent gets its delete notifications for the remaining items here too, which is its
        // chance to free the data it attached to them.
        DeleteAllItems(window);
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
