// The tab control ("SysTabControl32"): a row of tabs over a display area; a click or an arrow key changes the
// selected tab with the parent's consent (TCN_SELCHANGING, TCN_SELCHANGE).

#include "DC.h"
#include "impl/CommonControls.h"
#include "impl/ImageLists.h"
#include "impl/QtConvert.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

namespace mlt::gui::impl {
namespace tab_control {
namespace {

constexpr int kShortestTab = 42;
constexpr int kRaise = 2; // how far the selected tab stands above the others
constexpr int kBorder = 2; // the display area's frame, taken off by TCM_ADJUSTRECT
constexpr int kArrowWidth = 15; // each of the two scroll arrows of a row too long for the control

struct TabItem {
    CString text;
    int image = -1;
    LPARAM data = 0;
};

// Indices are -1 for none and are adjusted as tabs come and go. The image list belongs to the
// caller: the control only keeps the handle and hands it back when another replaces it.
struct TabControlState : ControlState {
    std::vector<TabItem> items;
    int selected = -1;
    int focused = -1;
    HIMAGELIST images = nullptr;
    QSize itemSize; // TCS_FIXEDWIDTH, or a height set with TCM_SETITEMSIZE
    QSize padding{6, 3};
    // The first tab shown while the row is too long for the control and its arrows scroll it.
    int firstShown = 0;
};

TabControlState& StateOf(Window& window)
{
    return window.ControlAs<TabControlState>();
}

int Count(Window& window)
{
    return static_cast<int>(StateOf(window).items.size());
}

bool Valid(Window& window, int index)
{
    return index >= 0 && index < Count(window);
}

// A height set by the program is used as it is and includes the raise. Otherwise a font 16 high
// with no taller image gives 16 + 2 × 3 + 2 = 24.
int RowHeight(Window& window)
{
    TabControlState& state = StateOf(window);
    if (state.itemSize.height() > 0)
        return state.itemSize.height();
    return std::max(ControlFont(window)->metrics.height, ImageListSize(state.images).height())
        + 2 * state.padding.height() + kRaise;
}

// With the default padding, 40 pixels of text make a tab of 40 + 12 = 52, while 20 pixels would
// make 32 and are widened to 42. A fixed width overrides both the text and that minimum.
int TabWidth(Window& window, const TabItem& item)
{
    TabControlState& state = StateOf(window);
    if ((window.style.Get() & TCS_FIXEDWIDTH) && state.itemSize.width() > 0)
        return state.itemSize.width();
    const int text = QFontMetrics(ControlFont(window)->font).horizontalAdvance(ToQString(item.text));
    const int image = item.image >= 0 ? ImageListSize(state.images).width() + state.padding.width() : 0;
    return std::max(kShortestTab, text + image + 2 * state.padding.width());
}

// Where the tabs end: the control's right edge, or the scroll arrows' left edge when the row is too long.
int TabsRight(Window& window)
{
    const int width = window.ClientRect().width();
    // Adds up all tabs, not only those from the first shown, so the arrows do not come and go
    // while the row scrolls. Four tabs of 52 end at 2 + 208 = 210; in a control 200 wide that
    // leaves 200 - 30 = 170 for tabs.
    int right = kRaise;
    for (const TabItem& item : StateOf(window).items)
        right += TabWidth(window, item);
    return right > width ? width - 2 * kArrowWidth : width;
}

bool HasArrows(Window& window)
{
    return TabsRight(window) < window.ClientRect().width();
}

// The first tab shown: 0 while every tab fits.
int FirstShown(Window& window)
{
    // The stored value may be out of date after a tab is deleted or the control widened; clamping
    // on reading spares those places from correcting it. The inner maximum keeps the bounds valid
    // when there are no tabs.
    TabControlState& state = StateOf(window);
    return HasArrows(window) ? std::clamp(state.firstShown, 0, std::max(Count(window) - 1, 0)) : 0;
}

// The tab's rectangle; the selected tab is raised and a little wider. Tabs before the first shown lie left of
// the control.
QRect TabRect(Window& window, int index)
{
    // The index must be valid; it is not checked here. Widths are measured anew at each call, so
    // changes of text, font or padding need no cache cleared.
    TabControlState& state = StateOf(window);
    const int first = FirstShown(window);
    int left = kRaise;
    // Walks from the first shown tab to the wanted one, adding widths to the right or subtracting
    // them to the left. With tabs of 52 and tab 2 shown first, tab 0 starts at 2 - 104 = -102.
    for (int i = std::min(first, index); i < std::max(first, index); ++i)
        left += (i < index ? 1 : -1) * TabWidth(window, state.items[static_cast<size_t>(i)]);
    const QRect tab(
        left, kRaise, TabWidth(window, state.items[static_cast<size_t>(index)]), RowHeight(window) - kRaise);
    return index == state.selected ? tab.adjusted(-kRaise, -kRaise, kRaise, 1) : tab;
}

QRect DisplayFrame(Window& window)
{
    const QRect client = window.ClientRect();
    return QRect(0, RowHeight(window), client.width(), std::max(client.height() - RowHeight(window), 0));
}

int HitTest(Window& window, QPoint point)
{
    const TabControlState& state = StateOf(window);
    // Keeps the arrows, and tabs scrolled out on the left, from being hit.
    if (point.x() >= TabsRight(window) || point.x() < 0)
        return -1;
    // The selected tab lies over its neighbours.
    if (Valid(window, state.selected) && TabRect(window, state.selected).contains(point))
        return state.selected;
    for (int index = 0; index < Count(window); ++index) {
        if (TabRect(window, index).contains(point))
            return index;
    }
    return -1;
}

// Scrolls the row so that the tab shows whole, as far as the arrows leave room for it.
void EnsureShown(Window& window, int index)
{
    // Callers set the selection first, so that a selected tab is measured with its raised, wider
    // outline.
    TabControlState& state = StateOf(window);
    if (!Valid(window, index) || !HasArrows(window))
        return;
    if (index < FirstShown(window))
        state.firstShown = index;
    // Moves on one tab at a time until the right edge fits. In the row of four tabs of 52 with 170
    // to fill, tab 3 ends at 209 from tab 0 and at 157 from tab 1, so one step is enough. The loop
    // ends at the tab itself at the latest, so one wider than the room shows from its left edge.
    while (FirstShown(window) < index && TabRect(window, index).right() >= TabsRight(window))
        state.firstShown = FirstShown(window) + 1;
    InvalidateWindow(window, true);
}

// The arrow under the point, -1 (back) or 1 (on), or 0.
int ArrowAt(Window& window, QPoint point)
{
    const int arrows = TabsRight(window);
    // The arrows are only as high as the row; below it the point is in the display area. In the
    // 200 wide example, 170 to 184 is back and 185 onwards is on.
    if (!HasArrows(window) || point.x() < arrows || point.y() < 0 || point.y() >= RowHeight(window))
        return 0;
    return point.x() < arrows + kArrowWidth ? -1 : 1;
}

// One tab back or on, as far as there is something to show.
void Scroll(Window& window, int step)
{
    TabControlState& state = StateOf(window);
    const int first = FirstShown(window);
    const int last = Count(window) - 1;
    // Going on stops once the last tab's right edge is in view, going back at tab 0.
    if (step < 0 && first > 0)
        state.firstShown = first - 1;
    else if (step > 0 && last >= 0 && TabRect(window, last).right() >= TabsRight(window))
        state.firstShown = first + 1;
    InvalidateWindow(window, true);
}

void PaintArrows(Window& window, CDC& dc, COLORREF face, COLORREF shadow)
{
    const int left = TabsRight(window);
    const int height = RowHeight(window) - kRaise;
    const int last = Count(window) - 1;
    // The same tests as in Scroll, so an arrow is drawn grey exactly when a click on it would move
    // nothing.
    const bool canGoOn = last >= 0 && TabRect(window, last).right() >= left;
    const bool canGoBack = FirstShown(window) > 0;
    for (const int step : {-1, 1}) {
        const QRect box(left + (step < 0 ? 0 : kArrowWidth), kRaise, kArrowWidth, height);
        dc.FillSolidRect(ToRect(box), face);
        dc.Draw3dRect(ToRect(box), shadow, shadow);
        const COLORREF ink = GetSysColor((step < 0 ? canGoBack : canGoOn) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        const QPoint centre = box.center();
        // Builds the triangle from four columns 1, 3, 5 and 7 pixels high, starting at the tip:
        // rightwards for the back arrow, leftwards for the other.
        for (int column = 0; column < 4; ++column) {
            const int x = centre.x() + (step < 0 ? column - 1 : 1 - column);
            dc.FillSolidRect(x, centre.y() - column, 1, 2 * column + 1, ink);
        }
    }
}

// Changes the selection as the user does, with the parent's consent.
void Choose(Window& window, int index)
{
    // Clicks beside the tabs and arrow keys beyond either end come here with an index out of range
    // and end at this check, before the parent hears anything.
    TabControlState& state = StateOf(window);
    if (!Valid(window, index) || index == state.selected)
        return;
    // A nonzero answer refuses the change. The old selection is still in place during this call,
    // and the new one during TCN_SELCHANGE, so a parent asking for the current tab gets the right
    // one each time.
    if (NotifyParent(window, TCN_SELCHANGING))
        return;
    state.selected = index;
    state.focused = index;
    EnsureShown(window, index);
    InvalidateWindow(window, true);
    NotifyParent(window, TCN_SELCHANGE);
}

void Paint(Window& window)
{
    TabControlState& state = StateOf(window);
    CPaintDC dc(window.object.Get());
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    const COLORREF behind = RGB(228, 228, 228);
    const QRect frame = DisplayFrame(window);
    dc.FillSolidRect(0, 0, window.ClientRect().width(), frame.top(), face);
    dc.FillSolidRect(ToRect(frame), face);
    dc.Draw3dRect(ToRect(frame), shadow, shadow);
    dc.SelectObject(ControlFontObject(window));
    dc.SetBkMode(TRANSPARENT);
    const auto images = FindImageList(state.images);
    const auto drawTab = [&](int index) {
        const TabItem& item = state.items[static_cast<size_t>(index)];
        const bool selected = index == state.selected;
        const QRect tab = TabRect(window, index);
        dc.FillSolidRect(ToRect(tab), selected ? face : behind);
        dc.FillSolidRect(tab.left(), tab.top(), tab.width(), 1, shadow);
        dc.FillSolidRect(tab.left(), tab.top(), 1, tab.height(), shadow);
        dc.FillSolidRect(tab.right(), tab.top(), 1, tab.height(), shadow);
        // The image, when there is one, takes the left of the content, and the text is centred in
        // what remains.
        QRect content = tab.adjusted(state.padding.width(), 0, -state.padding.width(), 0);
        if (images && item.image >= 0) {
            const QSize size = ImageListSize(state.images);
            DrawListImage(*images, item.image, dc,
                QPoint(content.left(), tab.top() + (tab.height() - size.height()) / 2), ILD_TRANSPARENT);
            content.setLeft(content.left() + size.width() + state.padding.width());
        }
        dc.SetTextColor(GetSysColor((window.style.Get() & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        CRect text = ToRect(content);
        dc.DrawText(item.text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        if (selected && FocusWindow() == window.handle) {
            CRect focus = ToRect(tab.adjusted(3, 3, -3, -2));
            dc.DrawFocusRect(focus);
        }
    };
    // The clip keeps tabs that run past the row's end off the arrows and the frame. It is lifted
    // again before the arrows are drawn, which lie outside it.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(0, 0, TabsRight(window), frame.top());
    // The selected tab comes last because it reaches two pixels over its neighbours on each side.
    for (int index = 0; index < Count(window); ++index) {
        if (index != state.selected)
            drawTab(index);
    }
    if (Valid(window, state.selected))
        drawTab(state.selected);
    dc.RestoreDC(saved);
    if (HasArrows(window))
        PaintArrows(window, dc, face, shadow);
}

LRESULT SetItem(Window& window, int index, const TCITEM* request, bool insert)
{
    TabControlState& state = StateOf(window);
    if (!request)
        return -1;
    // An index past the end appends and a negative one inserts at the front. The new tab starts
    // empty and then takes its fields by the same code as a change to an existing tab.
    if (insert) {
        index = std::clamp(index, 0, Count(window));
        state.items.insert(state.items.begin() + index, TabItem{});
        // The selection stays with its tab: inserting at 1 turns a selected 2 into 3. If none was
        // selected, tab 0 becomes so, without any notification.
        if (state.selected >= index)
            ++state.selected;
        if (state.selected < 0)
            state.selected = 0;
    } else if (!Valid(window, index)) {
        return FALSE;
    }
    TabItem& item = state.items[static_cast<size_t>(index)];
    if ((request->mask & TCIF_TEXT) && request->pszText)
        item.text = request->pszText;
    if (request->mask & TCIF_IMAGE)
        item.image = request->iImage;
    if (request->mask & TCIF_PARAM)
        item.data = request->lParam;
    InvalidateWindow(window, true);
    return insert ? index : TRUE;
}

LRESULT GetItem(Window& window, int index, TCITEM* request)
{
    if (!request || !Valid(window, index))
        return FALSE;
    const TabItem& item = StateOf(window).items[static_cast<size_t>(index)];
    if ((request->mask & TCIF_TEXT) && request->pszText && request->cchTextMax > 0) {
        // One place is kept for the terminating zero, so a buffer of 4 receives "Too" from
        // "Tools".
        const int count = std::min(item.text.GetLength(), request->cchTextMax - 1);
        std::copy_n(item.text.GetString(), count, request->pszText);
        request->pszText[count] = 0;
    }
    if (request->mask & TCIF_IMAGE)
        request->iImage = item.image;
    if (request->mask & TCIF_PARAM)
        request->lParam = item.data;
    return TRUE;
}

LRESULT DeleteItem(Window& window, int index)
{
    TabControlState& state = StateOf(window);
    if (!Valid(window, index))
        return FALSE;
    state.items.erase(state.items.begin() + index);
    // Deleting the selected tab leaves none selected and does not tell the parent; deleting one
    // before it moves the index down, so 3 becomes 2 when tab 1 goes.
    if (state.selected == index)
        state.selected = -1;
    else if (state.selected > index)
        --state.selected;
    state.focused = state.selected;
    InvalidateWindow(window, true);
    return TRUE;
}

// The display area for a window rectangle, or (larger) the window rectangle for a display area.
void AdjustRect(Window& window, bool larger, RECT* rect)
{
    // The two directions undo each other. With a row 24 high, the window rectangle (0, 0, 200,
    // 100) has the display area (2, 26, 198, 98).
    const int top = RowHeight(window) + kBorder;
    if (larger)
        *rect = CRect(rect->left - kBorder, rect->top - top, rect->right + kBorder, rect->bottom + kBorder);
    else
        *rect = CRect(rect->left + kBorder, rect->top + top, rect->right - kBorder, rect->bottom - kBorder);
}

} // namespace
} // namespace tab_control

std::unique_ptr<ControlState> MakeTabControlState()
{
    return std::make_unique<tab_control::TabControlState>();
}

LRESULT TabControlProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace tab_control;
    TabControlState& state = StateOf(window);
    // Signed, so that -1 stays -1 and fails the range checks. It has meaning only for the messages
    // that carry a tab index in wParam.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case TCM_INSERTITEM:
        return SetItem(window, index, reinterpret_cast<const TCITEM*>(lParam), true);
    case TCM_SETITEM:
        return SetItem(window, index, reinterpret_cast<const TCITEM*>(lParam), false);
    case TCM_GETITEM:
        return GetItem(window, index, reinterpret_cast<TCITEM*>(lParam));
    case TCM_DELETEITEM:
        return DeleteItem(window, index);
    case TCM_DELETEALLITEMS:
        state.items.clear();
        state.selected = state.focused = -1;
        InvalidateWindow(window, true);
        return TRUE;
    case TCM_GETITEMCOUNT:
        return Count(window);
    case TCM_GETCURSEL:
        return state.selected;
    case TCM_SETCURSEL: {
        // The program's choice: no notification.
        const int old = state.selected;
        // An invalid index, -1 included, changes nothing, so this message cannot clear the
        // selection.
        if (!Valid(window, index))
            return -1;
        state.selected = state.focused = index;
        EnsureShown(window, index);
        InvalidateWindow(window, true);
        return old;
    }
    case TCM_GETCURFOCUS:
        return state.focused;
    case TCM_SETCURFOCUS:
        // Unlike TCM_SETCURSEL this goes the user's way: the parent is asked first and may refuse.
        Choose(window, index);
        return 0;
    case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !Valid(window, index))
            return FALSE;
        *rect = ToRect(TabRect(window, index));
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        const int hit = HitTest(window, QPoint(info->pt.x, info->pt.y));
        info->flags = hit >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
        return hit;
    }
    case TCM_ADJUSTRECT:
        if (lParam)
            AdjustRect(window, wParam != 0, reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_SETITEMSIZE: {
        // Measured before the change, since the old size is the answer. An empty item stands in
        // for a tab, which gives 42 unless a fixed width applies.
        const QSize old(TabWidth(window, TabItem{}), RowHeight(window));
        // The width counts only with TCS_FIXEDWIDTH. A height of 0 brings back the one worked out
        // from font and images.
        state.itemSize
            = QSize(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        InvalidateWindow(window, true);
        return MAKELPARAM(old.width(), old.height());
    }
    case TCM_SETPADDING:
        state.padding = QSize(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        InvalidateWindow(window, true);
        return 0;
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_SETIMAGELIST: {
        const HIMAGELIST old = std::exchange(state.images, reinterpret_cast<HIMAGELIST>(lParam));
        InvalidateWindow(window, true);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images);
    case WM_ERASEBKGND:
        return TRUE; // the paint fills everything
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_LBUTTONDOWN: {
        const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The arrows are tried first: scrolling the row neither takes the focus nor changes the
        // selection.
        if (const int step = ArrowAt(window, point)) {
            Scroll(window, step);
            return 0;
        }
        if (!(window.style.Get() & TCS_FOCUSNEVER))
            TakeFocus(window);
        Choose(window, HitTest(window, point));
        return 0;
    }
    case WM_LBUTTONUP:
        NotifyParent(window, NM_CLICK);
        return 0;
    case WM_RBUTTONUP:
        NotifyParent(window, NM_RCLICK);
        return 0;
    case WM_KEYDOWN: {
        NMTCKEYDOWN pressed{};
        pressed.wVKey = static_cast<WORD>(wParam);
        // The parent hears of the key before any change of selection it causes.
        NotifyParent(window, TCN_KEYDOWN, pressed);
        // Left on tab 0 asks for -1 and does nothing. With no tab selected, right leads from -1 to
        // tab 0.
        if (wParam == VK_LEFT || wParam == VK_RIGHT)
            Choose(window, state.selected + (wParam == VK_LEFT ? -1 : 1));
        return 0;
    }
    // The focus rectangle on the selected tab depends on the focus, so both messages need a
    // repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateWindow(window, false);
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
