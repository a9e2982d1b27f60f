// The tree control ("SysTreeView32"): items in rows below their expanded parents, with lines, expand buttons,
// state images (check boxes) and images; selection, expansion, label editing, dragging, custom drawing,
// scrolling and the keyboard, each told to the parent as the tree's notifications.

#include "DC.h"
#include "ImageList.h"
#include "impl/CommonControls.h"
#include "impl/DcAccess.h"
#include "impl/ImageLists.h"
#include "impl/LabelEdit.h"
#include "impl/QtConvert.h"
#include "impl/TreeModel.h"
#include "impl/WindowWidget.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

namespace mlt::gui::impl {
namespace tree_view {
namespace {

// Sizes and distances in this group are in pixels. TVM_SETINDENT replaces the indentation at run
// time, so code that places items reads state.indent rather than this constant.
constexpr int kDefaultIndent = 19;
constexpr int kImageGap = 3; // between the image and the label
constexpr int kLabelPadding = 2; // on either side of the text
constexpr int kButtonSize = 9;
// Horizontal and vertical movement are added together: a press that moves 2 right and 2 down has
// travelled 4 and starts a drag.
constexpr int kDragDistance = 4;
constexpr int kWheelRows = 3;
// The wait leaves time for a double click to arrive and cancel the pending edit.
constexpr int kEditDelayMs = 500;
// The click on the selected item's label starts its editing once no double click has come.
constexpr UINT_PTR kEditTimer = 0x7E01;
constexpr UINT kF2 = VK_F1 + 1;

// Items are remembered by handle, not by pointer, because the parent may delete items while it
// handles a notification. Looking the handle up again then gives null instead of a dangling
// pointer.
struct TreeViewState : ItemControlState {
    TreeModel model;
    // Select keeps this handle and the TVIS_SELECTED bit of the item in step: the bit is cleared
    // on the old item and set on the new one. Null means nothing is selected.
    HTREEITEM caret = nullptr;
    HTREEITEM dropTarget = nullptr;
    // An index into the model's shown items, not a pixel offset. UpdateScrollBars and SetTop clamp
    // it so that the last page stays filled when there are enough rows.
    int top = 0; // the first shown row
    int scrollX = 0;
    int itemHeight = 0; // 0: from the font and the images
    int indent = kDefaultIndent;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    CImageList checkBoxes; // the state images of TVS_CHECKBOXES
    CFont bold;
    // Starting at 1 matters: label keys are twice this number, plus 1 for bold, so the first ones
    // are 2 and 3. They cannot match the key 0 that an unmeasured width or an unmade unshaped font
    // starts with.
    unsigned fontGeneration = 1; // counts the fonts set, for the measured label widths
    // The plain and bold label fonts without shaping, for the scroll range, and the font key each was made for.
    std::array<std::pair<QFont, unsigned>, 2> unshapedFonts;
    // CLR_NONE means that no colour was set; drawing then falls back to the system's window
    // colours, so a change of those is picked up at the next paint.
    COLORREF background = CLR_NONE;
    COLORREF textColour = CLR_NONE;
    // Non-null exactly while a label is being edited. FinishEdit clears it before it does anything
    // else, and EditedItem tests it before it uses the item handle below.
    HWND editor = nullptr;
    HTREEITEM edited = nullptr;
    // The item waiting for the edit timer. Null also means that no timer has to be stopped.
    HTREEITEM editPending = nullptr;
    HTREEITEM pressed = nullptr; // the item a button went down on
};

TreeViewState& StateOf(Window& window)
{
    return window.ControlAs<TreeViewState>();
}

DWORD Style(const Window& window)
{
    return window.style.Get();
}

// The style alone is not enough: without lines or buttons there is nothing to draw beside the top
// level, so no column is reserved for it. With an indentation of 19, top-level items start at 19
// when this holds and at 0 otherwise.
bool LinesAtRoot(const Window& window)
{
    const DWORD style = Style(window);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// Windows of TVS_CHECKBOXES have their own state images: none, unchecked, checked.
void EnsureCheckBoxes(Window& window)
{
    TreeViewState& state = StateOf(window);
    // A state image list that is already set stays in use, whether the owner supplied it or an
    // earlier call made it. This makes the function cheap enough to call before each use of the
    // list.
    if (!(Style(window) & TVS_CHECKBOXES) || state.stateImages)
        return;
    MakeCheckBoxImages(state.checkBoxes);
    // The handle refers to the list held in the same state object, so it stays usable as long as
    // the control's state does.
    state.stateImages = state.checkBoxes;
}

int ItemHeight(Window& window)
{
    TreeViewState& state = StateOf(window);
    // A height set through TVM_SETITEMHEIGHT has already been adjusted there and is used as it is,
    // even if the images are taller.
    if (state.itemHeight > 0)
        return state.itemHeight;
    // The check box images count towards the height, so they have to exist before it is computed.
    EnsureCheckBoxes(window);
    int height = ControlFont(window)->metrics.height + 4;
    height = std::max({height, ImageListSize(state.images).height(), ImageListSize(state.stateImages).height()});
    // Rows get an even height unless the style says otherwise: a font 17 high gives 17 + 4 = 21,
    // which becomes 22.
    if (!(Style(window) & TVS_NONEVENHEIGHT))
        height += height % 2;
    // FullRows, HitTest and Paint divide by this value, so it must not be 0.
    return std::max(height, 1);
}

// Counts rows that fit completely: a client area 100 high with rows of 22 gives 4, and the cut
// fifth row is left out. The result is 0 when not even one row fits, so callers that need a page
// of at least one row raise it themselves.
int FullRows(Window& window)
{
    return std::max(window.ClientRect().height() / ItemHeight(window), 0);
}

// Where the parts of an item lie in the client area.
struct ItemGeometry {
    QRect row;
    int buttonCentre = 0; // x of the button and of the item's line
    QRect stateImage;
    QRect image;
    QRect label;
};

// Which of the tree's fonts draws a label, and the key its measured widths are kept under.
struct LabelFace {
    bool bold = false;
    unsigned key = 0;
};

// A bold item counts as bold once the bold font exists, and Paint is what creates that. Until then
// it is measured with the regular font under the regular key. When the font appears the key
// changes, for example from 2 to 3, and the width is measured again.
LabelFace FaceOf(const TreeViewState& state, const TreeNode& node)
{
    const bool bold = (node.state & TVIS_BOLD) && state.bold.GetSafeHandle();
    return {bold, state.fontGeneration * 2 + (bold ? 1 : 0)};
}

const QFont& FontOf(Window& window, LabelFace face)
{
    return face.bold ? StateOf(window).bold.Data()->font : ControlFont(window)->font;
}

// Keeps the width until the key changes. The text is not part of the key, so whoever changes the
// text has to reset the stored width, as SetText does.
int Measure(MeasuredWidth& measured, unsigned key, const CString& text, const QFont& font)
{
    if (measured.width < 0 || measured.font != key) {
        measured.width = QFontMetrics(font).horizontalAdvance(ToQString(text));
        measured.font = key;
    }
    return measured.width;
}

// The label's width as it is drawn.
int TextWidth(Window& window, TreeNode& node)
{
    const LabelFace face = FaceOf(StateOf(window), node);
    return Measure(node.labelWidth, face.key, node.text, FontOf(window, face));
}

// The label's width as the scroll range counts it. The range asks for every shown label each time the tree
// changes, and shaping each of them (kerning, ligatures) would cost more than the rest of filling a long tree: it
// is measured unshaped, which moves a label's end by a pixel or two; scripts that cannot be read unshaped are
// shaped still.
int RangeWidth(Window& window, TreeNode& node)
{
    TreeViewState& state = StateOf(window);
    const LabelFace face = FaceOf(state, node);
    // One slot for the regular and one for the bold font. The references write straight into the
    // state, so the copied font is reused for the other labels until a new font changes the key.
    auto& [unshaped, key] = state.unshapedFonts[face.bold ? 1 : 0];
    if (key != face.key) {
        unshaped = FontOf(window, face);
        unshaped.setStyleStrategy(QFont::PreferNoShaping);
        key = face.key;
    }
    // Stored apart from the drawn width although both use the same key: the two measurements can
    // differ by a pixel or two, and sharing one field would let whichever came first decide for
    // both.
    return Measure(node.rangeWidth, face.key, node.text, unshaped);
}

// Text of an existing item has to be changed through here. The cached widths are checked against
// the font key alone, so a direct assignment would leave the old text's width in use.
void SetText(TreeNode& node, const CString& text)
{
    node.text = text;
    node.labelWidth = {};
    node.rangeWidth = {};
}

// Where the item's state image (or image, or label) begins.
int IndentOf(Window& window, const TreeNode& node)
{
    const TreeViewState& state = StateOf(window);
    // The result is in client coordinates and becomes negative once the item's start is scrolled
    // out to the left. At level 2 with lines at the root, an indentation of 19 and a scroll of 10,
    // it is 3 * 19 - 10 = 47.
    return (node.level + (LinesAtRoot(window) ? 1 : 0)) * state.indent - state.scrollX;
}

// How far the label lies right of the indentation: the state image, the image and the gap after it.
int LabelInset(const TreeViewState& state)
{
    // These sums have to agree with the placing in GeometryOf, or the scroll range would end
    // before or after the real labels. With state images and images 16 wide each, the inset is 16
    // + 16 + 3 = 35.
    const auto widthOf = [](HIMAGELIST list) {
        const QSize size = ImageListSize(list);
        return size.isEmpty() ? 0 : size.width();
    };
    const int image = widthOf(state.images);
    return widthOf(state.stateImages) + image + (image > 0 ? kImageGap : 0);
}

ItemGeometry GeometryOf(Window& window, TreeNode& node, int row)
{
    TreeViewState& state = StateOf(window);
    const int height = ItemHeight(window);
    ItemGeometry geometry;
    // The row spans the client area whatever the horizontal scroll position is; the parts inside
    // it move with the scrolling. Rows above the first shown one get a negative top.
    geometry.row = QRect(0, (row - state.top) * height, window.ClientRect().width(), height);
    int x = IndentOf(window, node);
    // The button sits in the middle of the indentation column just left of the item's images: if
    // those start at 38 and the indentation is 19, the centre is at 38 - 9 = 29.
    geometry.buttonCentre = x - state.indent / 2;
    // Places one image box at the current x and moves x past it, so the order of the calls is the
    // order on screen. A missing or empty list gives an empty box and takes no room. An image 16
    // high in a row of 22 starts 3 below the row's top.
    const auto place = [&](HIMAGELIST list) {
        const QSize size = ImageListSize(list);
        if (size.isEmpty())
            return QRect();
        const QRect box(x, geometry.row.top() + (height - size.height()) / 2, size.width(), size.height());
        x += size.width();
        return box;
    };
    geometry.stateImage = place(state.stateImages);
    geometry.image = place(state.images);
    if (!geometry.image.isEmpty())
        x += kImageGap;
    // The label box is as high as the row and has the padding on both sides of the drawn text
    // width, so a text 60 wide gives a box 64 wide.
    geometry.label = QRect(x, geometry.row.top(), TextWidth(window, node) + 2 * kLabelPadding, height);
    return geometry;
}

bool HasChildren(Window& window, TreeNode& node)
{
    if (!node.hasChildren)
        return !node.children.empty();
    if (*node.hasChildren != I_CHILDRENCALLBACK)
        return *node.hasChildren != 0;
    // The owner is asked anew at each call and the answer is not kept, so its handler runs during
    // painting, hit testing and expanding. The count starts at 0, so an owner that does not answer
    // gives an item without a button.
    NMTVDISPINFO info{};
    info.item.mask = TVIF_CHILDREN;
    info.item.hItem = node.handle;
    info.item.lParam = node.data;
    NotifyParent(window, TVN_GETDISPINFO, info);
    return info.item.cChildren != 0;
}

bool ShowsButton(Window& window, TreeNode& node)
{
    // HasChildren comes last because it may send a notification to the parent; items that cannot
    // show a button anyway are settled by the style and the level first.
    return (Style(window) & TVS_HASBUTTONS) && (node.level > 0 || LinesAtRoot(window)) && HasChildren(window, node);
}

// A null node gives a cleared item with a null handle, which is how the notifications say that
// there is no old or no new item. The text is not filled in; the label editing code adds it
// together with its mask bit.
void FillItem(TVITEM& item, const TreeNode* node)
{
    item = TVITEM{};
    if (!node)
        return;
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = node->handle;
    item.state = node->state;
    item.stateMask = 0xFFFF;
    item.iImage = node->image;
    item.iSelectedImage = node->selectedImage;
    item.lParam = node->data;
}

// Contents changed: the bars follow and the tree is drawn again, unless drawing is off.
void Changed(Window& window);

void UpdateScrollBars(Window& window)
{
    TreeViewState& state = StateOf(window);
    // Setting a bar can change the client size, and WM_SIZE leads back here. The flag ends such a
    // nested call at once. While drawing is off the work is skipped, and turning it on again
    // catches up through Changed.
    if (state.updatingBars || !state.redraw)
        return;
    state.updatingBars = true;
    const DWORD style = Style(window);
    const std::vector<TreeNode*>& shown = state.model.Shown();
    const int rows = static_cast<int>(shown.size());
    state.top = std::clamp(state.top, 0, std::max(0, rows - FullRows(window)));
    // The maximum is the last row's index, since a scroll range includes both ends. With 10 rows
    // and 4 full ones the range is 0 to 9 with a page of 4, so the furthest position is 9 - 4 + 1
    // = 6.
    SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(rows - 1, 0),
        static_cast<UINT>(FullRows(window)), state.top, 0};
    // An empty range leaves nothing to scroll, though the first row is still kept in bounds above.
    if (style & TVS_NOSCROLL)
        vertical.nMax = 0;
    SetWindowScrollInfo(window, SB_VERT, vertical, true);
    // The end of the widest label, unscrolled.
    int widest = state.scrollX;
    if (!(style & (TVS_NOHSCROLL | TVS_NOSCROLL)) && !shown.empty()) {
        // A label ends past its level's indentation and its width by what all labels share.
        int widestOwnPart = 0;
        // The model's shown items are enough here, because items below collapsed parents do not
        // widen the range. A label 60 wide at level 2 with an indentation of 19 counts as 98.
        for (TreeNode* node : shown)
            widestOwnPart = std::max(widestOwnPart, node->level * state.indent + RangeWidth(window, *node));
        const int rootIndent = LinesAtRoot(window) ? state.indent : 0;
        // Adds what the labels have in common once, after the loop. The 98 from a level 2 label,
        // with 19 for the root column, 19 for an image and its gap and 4 for padding, makes 140.
        widest = widestOwnPart + rootIndent + LabelInset(state) + 2 * kLabelPadding;
    }
    // Read after the vertical bar has been set, so a width changed by that bar is the one used for
    // the horizontal range.
    const int width = window.ClientRect().width();
    // A shrinking tree or a growing window pulls the position back: with labels ending at 140 and
    // a width of 100, it can be at most 40.
    state.scrollX = std::clamp(state.scrollX, 0, std::max(0, widest - width));
    const SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(widest - 1, 0),
        static_cast<UINT>(std::max(width, 0)), state.scrollX, 0};
    SetWindowScrollInfo(window, SB_HORZ, horizontal, true);
    state.updatingBars = false;
}

void Changed(Window& window)
{
    // Nothing is lost by returning here: WM_SETREDRAW calls this function again after it has set
    // the flag, so a long run of inserts costs one update at the end.
    if (!StateOf(window).redraw)
        return;
    UpdateScrollBars(window);
    InvalidateWindow(window, true);
}

void SetTop(Window& window, int top)
{
    TreeViewState& state = StateOf(window);
    const int rows = static_cast<int>(state.model.Shown().size());
    // With 100 rows and 10 full ones the first row can be 0 to 90. Callers may therefore pass any
    // target, such as a wheel movement past either end.
    const int clamped = std::clamp(top, 0, std::max(0, rows - FullRows(window)));
    if (clamped == state.top)
        return;
    state.top = clamped;
    Changed(window);
}

void SetScrollX(Window& window, int x)
{
    TreeViewState& state = StateOf(window);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    // The limit comes from the range that UpdateScrollBars last stored, so contents changed since
    // then count after the next update. With a maximum of 139 and a page of 100, the limit is 139
    // + 1 - 100 = 40.
    ReadScrollInfo(window.scrollBars.Get()[SB_HORZ], info);
    const int clamped = std::clamp(x, 0, std::max(0, info.nMax + 1 - static_cast<int>(info.nPage)));
    if (clamped == state.scrollX)
        return;
    state.scrollX = clamped;
    Changed(window);
}

bool ExpandNode(Window& window, TreeNode& node, UINT code, bool byUser);

// Shows the item: its parents expanded, its row scrolled into the client area, and sideways its images and label
// from their left end, as much of them as the width holds: a deep item is otherwise out of sight to the right.
void EnsureVisible(Window& window, TreeNode& node)
{
    TreeViewState& state = StateOf(window);
    // The walk stops before the invisible root, the one node without a parent, which needs no
    // expanding. The parent window can refuse an expansion; the item then has no row and the
    // function gives up below.
    for (TreeNode* parent = node.parent; parent && parent->parent; parent = parent->parent) {
        if (!(parent->state & TVIS_EXPANDED))
            ExpandNode(window, *parent, TVE_EXPAND, false);
    }
    const int row = state.model.RowOf(node);
    if (row < 0)
        return;
    // At least one row is assumed even if none fits, so that scrolling down puts the item itself
    // at the top. With 5 full rows, row 12 below the area makes row 8 the first one, showing 8 to
    // 12.
    const int full = std::max(FullRows(window), 1);
    if (row < state.top)
        SetTop(window, row);
    else if (row >= state.top + full)
        SetTop(window, row - full + 1);
    // Measured from the state image or image rather than from the button, so the column with the
    // lines may stay out of sight.
    const int left = IndentOf(window, node);
    const int end = GeometryOf(window, node, row).label.right() + 1;
    const int width = window.ClientRect().width();
    // An item cut on the left is moved until it starts at 0. One cut on the right moves by its
    // overflow, but no further than its own start: with a start of 57, an end of 260 and a width
    // of 200 it moves 57, not 60.
    if (left < 0)
        SetScrollX(window, state.scrollX + left);
    else if (end > width)
        SetScrollX(window, state.scrollX + std::min(left, end - width));
}

// Moves the selection; the parent may refuse it (TVN_SELCHANGING). FALSE when refused.
bool Select(Window& window, TreeNode* node, UINT action)
{
    TreeViewState& state = StateOf(window);
    TreeNode* old = state.model.Find(state.caret);
    if (old == &state.model.Root())
        old = nullptr;
    if (node == &state.model.Root())
        node = nullptr;
    // Selecting the current item again sends no notifications and counts as success; it just
    // scrolls the item into view.
    if (old == node) {
        if (node)
            EnsureVisible(window, *node);
        return true;
    }
    NMTREEVIEW change{};
    change.action = action;
    FillItem(change.itemOld, old);
    FillItem(change.itemNew, node);
    // A nonzero answer refuses the change, and nothing has been altered up to this point.
    if (NotifyParent(window, TVN_SELCHANGING, change))
        return false;
    // The parent may have changed the tree meanwhile.
    old = state.model.Find(state.caret);
    if (old && old != &state.model.Root())
        old->state &= ~TVIS_SELECTED;
    if (node && !state.model.Find(node->handle))
        node = nullptr;
    state.caret = node ? node->handle : nullptr;
    if (node) {
        node->state |= TVIS_SELECTED;
        EnsureVisible(window, *node);
    }
    InvalidateWindow(window, false);
    // Filled a second time because the state bits have changed since the first notification, and
    // the old item may have been deleted in between.
    FillItem(change.itemOld, old && old != &state.model.Root() ? old : nullptr);
    FillItem(change.itemNew, node);
    NotifyParent(window, TVN_SELCHANGED, change);
    return true;
}

// Expands, collapses or toggles an item and returns false when nothing was done: the item is the
// root, is already in that state, has nothing to expand, was deleted meanwhile, or the parent
// refused. Collapses are told to the parent whoever asks for them, while a repeated expansion by a
// message is silent.
bool ExpandNode(Window& window, TreeNode& node, UINT code, bool byUser)
{
    TreeViewState& state = StateOf(window);
    if (&node == &state.model.Root())
        return false;
    const bool expanded = (node.state & TVIS_EXPANDED) != 0;
    // TVE_COLLAPSE is 1, TVE_EXPAND is 2 and TVE_TOGGLE is 3, so the mask keeps the action and
    // drops extra flags such as TVE_COLLAPSERESET, which is tested on the full code later.
    UINT action = code & TVE_TOGGLE;
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // HasChildren also says yes for an item whose owner claims children that are not inserted yet.
    // Such an item must pass, because owners often fill it in when TVN_ITEMEXPANDING arrives.
    if (action == TVE_EXPAND && (expanded || !HasChildren(window, node)))
        return false;
    // With the reset flag a collapsed item still has work to do: its children are to be removed.
    if (action == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET))
        return false;
    // Once an item has been expanded, only the user's expansions are told again.
    const bool notify = byUser || !(node.state & TVIS_EXPANDEDONCE) || action == TVE_COLLAPSE;
    NMTREEVIEW change{};
    change.action = action;
    FillItem(change.itemNew, &node);
    // Kept because the notification below may delete the item, after which the reference must not
    // be used.
    const HTREEITEM handle = node.handle;
    if (notify && NotifyParent(window, TVN_ITEMEXPANDING, change))
        return false;
    TreeNode* live = state.model.Find(handle);
    if (!live)
        return false;
    if (action == TVE_EXPAND) {
        live->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        live->state &= ~TVIS_EXPANDED;
        // The reset also forgets that the item was ever expanded, so its next expansion is told to
        // the parent again, even one asked for by a message, and the children can be inserted
        // afresh.
        if (code & TVE_COLLAPSERESET) {
            live->state &= ~TVIS_EXPANDEDONCE;
            state.model.RemoveChildren(*live, [](TreeNode&) {});
        }
        // A selection that the collapse hides moves to the collapsed item.
        for (TreeNode* at = state.model.Find(state.caret); at && at != &state.model.Root(); at = at->parent) {
            // Climbing from the selected item, this matches on the child of the collapsed item
            // that leads to the selection, however deep the selection lies. The selected item
            // being the collapsed one itself does not match and stays as it is.
            if (at->parent == live) {
                Select(window, live, TVC_UNKNOWN);
                break;
            }
        }
    }
    // The model keeps its list of shown rows until told otherwise, so this has to come before
    // Changed, which computes the scroll range from that list.
    state.model.ShownChanged();
    Changed(window);
    if (notify) {
        // Looked up once more, since moving the selection above can also run the parent's code. If
        // the item is gone, the notification carries an empty item.
        FillItem(change.itemNew, state.model.Find(handle));
        NotifyParent(window, TVN_ITEMEXPANDED, change);
    }
    return true;
}

void DeleteNode(Window& window, TreeNode& node)
{
    TreeViewState& state = StateOf(window);
    TreeNode* root = &state.model.Root();
    // A deleted selection moves to the item beside it, or to its parent; deleting everything leaves none.
    TreeNode* successor = nullptr;
    bool caretGoes = false;
    // Climbs from the selected item to the top to find out whether the selection is the deleted
    // item or lies somewhere below it. This has to happen before the removal, while the parent
    // links still exist.
    for (TreeNode* at = state.model.Find(state.caret); at && at != root; at = at->parent)
        caretGoes = caretGoes || at == &node;
    // The order of choice is the next sibling, the previous one, then the parent. When the last
    // item of the top level goes there is no successor, as the invisible root cannot be selected.
    if (caretGoes && &node != root) {
        successor = TreeModel::NextSibling(node);
        if (!successor)
            successor = TreeModel::PreviousSibling(node);
        if (!successor && node.parent != root)
            successor = node.parent;
    }
    // Runs for each item before the model frees it, so the parent still gets its data in
    // TVN_DELETEITEM and can release what belongs to it. The handles are cleared first, so the
    // parent's handler does not find the dying item selected.
    const auto removing = [&](TreeNode& gone) {
        if (state.caret == gone.handle)
            state.caret = nullptr;
        if (state.dropTarget == gone.handle)
            state.dropTarget = nullptr;
        NMTREEVIEW deleted{};
        FillItem(deleted.itemOld, &gone);
        NotifyParent(window, TVN_DELETEITEM, deleted);
    };
    state.model.Remove(node, removing);
    if (successor)
        Select(window, successor, TVC_UNKNOWN);
    Changed(window);
}

// Answers the relations of TVM_GETNEXTITEM in two groups: the first switch needs no starting item,
// the second does. An unknown relation, or a missing start for the second group, gives null.
TreeNode* Navigate(Window& window, UINT code, TreeNode* from)
{
    TreeViewState& state = StateOf(window);
    TreeModel& model = state.model;
    const std::vector<TreeNode*>& shown = model.Shown();
    // Turns a row outside the list into null, so the callers below can ask for the row before the
    // first or after the last without checking.
    const auto shownAt = [&](int row) {
        return row >= 0 && row < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(row)] : nullptr;
    };
    switch (code) {
    case TVGN_ROOT:
        return model.Root().children.empty() ? nullptr : model.Root().children.front();
    case TVGN_CARET:
        return model.Find(state.caret);
    case TVGN_DROPHILITE:
        return model.Find(state.dropTarget);
    case TVGN_FIRSTVISIBLE:
        return shownAt(state.top);
    // The last row that scrolling can reach, not the last one inside the client area.
    case TVGN_LASTVISIBLE:
        return shown.empty() ? nullptr : shown.back();
    default:
        break;
    }
    if (!from)
        return nullptr;
    switch (code) {
    case TVGN_NEXT:
        return TreeModel::NextSibling(*from);
    case TVGN_PREVIOUS:
        return TreeModel::PreviousSibling(*from);
    case TVGN_PARENT:
        // A top-level item has the invisible root as its parent in the model, but for callers it
        // has none.
        return from->parent && from->parent != &model.Root() ? from->parent : nullptr;
    case TVGN_CHILD:
        return from->children.empty() ? nullptr : from->children.front();
    case TVGN_NEXTVISIBLE: {
        const int row = model.RowOf(*from);
        return row < 0 ? nullptr : shownAt(row + 1);
    }
    case TVGN_PREVIOUSVISIBLE: {
        const int row = model.RowOf(*from);
        return row < 0 ? nullptr : shownAt(row - 1);
    }
    default:
        return nullptr;
    }
}

std::pair<TreeNode*, UINT> HitTest(Window& window, QPoint point)
{
    const QRect client = window.ClientRect();
    // The directions combine: a point left of and above the client area gets both flags. A point
    // inside leaves this 0 and goes on to the rows.
    UINT outside = 0;
    if (point.x() < 0)
        outside |= TVHT_TOLEFT;
    if (point.x() >= client.width())
        outside |= TVHT_TORIGHT;
    if (point.y() < 0)
        outside |= TVHT_ABOVE;
    if (point.y() >= client.height())
        outside |= TVHT_BELOW;
    if (outside)
        return {nullptr, outside};
    TreeViewState& state = StateOf(window);
    // With row 3 at the top and rows 18 high, a point at y = 50 lies in row 3 + 2 = 5.
    const int row = state.top + point.y() / ItemHeight(window);
    const std::vector<TreeNode*>& shown = state.model.Shown();
    if (row >= static_cast<int>(shown.size()))
        return {nullptr, TVHT_NOWHERE};
    TreeNode* node = shown[static_cast<size_t>(row)];
    const ItemGeometry geometry = GeometryOf(window, *node, row);
    const int x = point.x();
    if (geometry.stateImage.contains(point))
        return {node, TVHT_ONITEMSTATEICON};
    if (geometry.image.contains(point))
        return {node, TVHT_ONITEMICON};
    // The row is already known and the label is as high as the row, so x alone decides from here
    // on. The images were tested with their full boxes before, because they can be lower than the
    // row.
    if (x >= geometry.label.left() && x <= geometry.label.right())
        return {node, TVHT_ONITEMLABEL};
    if (x > geometry.label.right())
        return {node, TVHT_ONITEMRIGHT};
    // The whole indentation column reacts, not just the drawn box: with an indentation of 19, up
    // to 9 pixels on either side of the centre. ShowsButton is asked last since it may notify the
    // parent.
    if (std::abs(x - geometry.buttonCentre) <= StateOf(window).indent / 2 && ShowsButton(window, *node))
        return {node, TVHT_ONITEMBUTTON};
    return {node, TVHT_ONITEMINDENT};
}

// The state image index of an item (0: none).
UINT StateIndex(const TreeNode& node)
{
    // The index lies in bits 12 to 15 of the state: 0x2000 gives 2, the checked box in the tree's
    // own images.
    return (node.state & TVIS_STATEIMAGEMASK) >> 12;
}

// Changes the state image alone: the selection stays where it is and no notification is sent from
// here.
void ToggleCheck(Window& window, TreeNode& node)
{
    node.state = NextStateImage(node.state, StateOf(window).stateImages);
    InvalidateWindow(window, false);
}

// Label editing.

HTREEITEM EditedItem(Window& window)
{
    return StateOf(window).editor ? StateOf(window).edited : nullptr;
}

// Ends an edit: takes the editor's text, lets the parent decide and removes the editor. It takes
// the tree's window handle and looks it up, because the editor's callback holds nothing else and
// may come when the tree is gone.
void FinishEdit(HWND tree, bool accepted)
{
    const WindowPtr window = FindWindowPtr(tree);
    if (!window)
        return;
    TreeViewState& state = StateOf(*window);
    // Both fields are cleared before any other window code runs. If the notification, or the loss
    // of focus while the editor is destroyed, leads back here, the second call finds no editor and
    // returns.
    const HWND editor = std::exchange(state.editor, nullptr);
    const HTREEITEM item = std::exchange(state.edited, nullptr);
    if (!editor)
        return;
    const WindowPtr editorWindow = FindWindowPtr(editor);
    CString text = editorWindow ? editorWindow->text.Get() : CString();
    // Has to be read before the editor is destroyed, as it cannot have the focus afterwards.
    const bool focused = FocusWindow() == editor;
    TreeNode* node = state.model.Find(item);
    NMTVDISPINFO end{};
    FillItem(end.item, node);
    end.item.mask |= TVIF_TEXT;
    end.item.hItem = item;
    // A writable copy, since the notification passes a non-const pointer and the parent may change
    // the text in place. A cancelled edit passes null instead, which is how the parent tells the
    // two apart.
    std::u16string buffer = text.Str();
    end.item.pszText = accepted ? buffer.data() : nullptr;
    end.item.cchTextMax = static_cast<int>(buffer.size()) + 1;
    const LRESULT keep = NotifyParent(*window, TVN_ENDLABELEDIT, end);
    node = state.model.Find(item);
    // The new text is stored when the edit was accepted, the parent answered nonzero, the item
    // still exists and the parent left a text in place. The text is taken from the notification,
    // so the parent's changes to it count.
    if (accepted && keep && node && end.item.pszText) {
        SetText(*node, CString(end.item.pszText));
        Changed(*window);
    }
    if (editorWindow)
        DestroyWindowNow(*editorWindow);
    // The tree takes the focus back, unless the editor lost it to another window or a new editor took it.
    if (focused && !state.editor && window->widget)
        window->widget->setFocus(Qt::OtherFocusReason);
    InvalidateWindow(*window, false);
}

HWND EditLabel(Window& window, TreeNode* node)
{
    TreeViewState& state = StateOf(window);
    if (!node || node == &state.model.Root())
        return nullptr;
    // There is one editor per tree, so an edit still open is accepted before the next one begins.
    if (state.editor)
        FinishEdit(window.handle, true);
    if (!Select(window, node, TVC_UNKNOWN))
        return nullptr;
    node = state.model.Find(node->handle);
    if (!node)
        return nullptr;
    EnsureVisible(window, *node);
    NMTVDISPINFO begin{};
    FillItem(begin.item, node);
    begin.item.mask |= TVIF_TEXT;
    std::u16string buffer = node->text.Str();
    begin.item.pszText = buffer.data();
    begin.item.cchTextMax = static_cast<int>(buffer.size()) + 1;
    const HTREEITEM handle = node->handle;
    // A nonzero answer forbids the editing. The second test covers a handler that has itself
    // opened an editor in this tree.
    if (NotifyParent(window, TVN_BEGINLABELEDIT, begin) || state.editor)
        return nullptr;
    node = state.model.Find(handle);
    if (!node)
        return nullptr;
    const QRect label = GeometryOf(window, *node, state.model.RowOf(*node)).label;
    // Leaves 24 more than the label for typing, but at least 48 and no further than the right
    // edge. A label 60 wide gives 84. The upper bound is itself raised to 48, because clamp needs
    // it not to lie below the lower one.
    const int width = std::clamp(label.width() + 24, 48, std::max(48, window.ClientRect().width() - label.left()));
    const QRect box(label.left() - 1, label.top(), width, label.height());
    const HTREEITEM edited = handle;
    const HWND tree = window.handle;
    // The callback captures the tree's window handle and not the window reference, so FinishEdit
    // can check that the tree still exists.
    state.editor = OpenLabelEditor(tree, box, node->text, HandleOf(ControlFont(window).get()),
        [tree](bool accepted) { FinishEdit(tree, accepted); });
    state.edited = state.editor ? edited : nullptr;
    return state.editor;
}

// Painting.

void DrawDots(QPainter& painter, QPoint from, QPoint to)
{
    QPen dots(QColor(128, 128, 128), 1);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    // Moves both ends to the middle of their pixels, so a line one pixel wide covers one pixel
    // column or row instead of straddling two.
    painter.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
}

void DrawLines(Window& window, CDC& dc, TreeNode& node, const ItemGeometry& geometry)
{
    TreeViewState& state = StateOf(window);
    const bool rootLines = LinesAtRoot(window);
    // Top-level items have no column for lines unless lines at the root are on.
    if (!(Style(window) & TVS_HASLINES) || (node.level == 0 && !rootLines))
        return;
    const QRect row = geometry.row;
    const int middle = row.top() + row.height() / 2;
    // The same position GeometryOf computes for an item's own button, but for any level, so an
    // ancestor's line continues exactly below its button. Level 1 with lines at the root, an
    // indentation of 19 and no scroll gives 2 * 19 - 9 = 29.
    const auto centreOf
        = [&](int level) { return (level + (rootLines ? 1 : 0)) * state.indent - state.indent / 2 - state.scrollX; };
    DcAccess::Draw(dc, row, [&](QPainter& painter) {
        const int x = geometry.buttonCentre;
        DrawDots(painter, QPoint(x, middle), QPoint(x + state.indent / 2, middle));
        // The upper half of the vertical line leads to the previous sibling or the parent. The
        // first item of the top level has neither, so its line starts in the middle of the row; a
        // last sibling's line ends there.
        const bool above = TreeModel::PreviousSibling(node) || node.level > 0;
        const bool below = TreeModel::NextSibling(node) != nullptr;
        DrawDots(painter, QPoint(x, above ? row.top() : middle), QPoint(x, below ? row.bottom() : middle));
        // An ancestor with a later sibling needs its line carried through this row, or there would
        // be a gap between the two. Level 0 takes part only with lines at the root.
        for (const TreeNode* ancestor = node.parent; ancestor && ancestor->level >= (rootLines ? 0 : 1);
             ancestor = ancestor->parent) {
            if (TreeModel::NextSibling(*ancestor))
                DrawDots(painter, QPoint(centreOf(ancestor->level), row.top()),
                    QPoint(centreOf(ancestor->level), row.bottom()));
        }
    });
}

void DrawButton(Window& window, CDC& dc, TreeNode& node, const ItemGeometry& geometry)
{
    if (!ShowsButton(window, node))
        return;
    const int middle = geometry.row.top() + geometry.row.height() / 2;
    // The box lies around the crossing of the item's lines: a centre at 29 puts the 9 pixels at 25
    // to 33.
    const QRect box(geometry.buttonCentre - kButtonSize / 2, middle - kButtonSize / 2, kButtonSize, kButtonSize);
    const bool expanded = (node.state & TVIS_EXPANDED) != 0;
    DcAccess::Draw(dc, box, [&](QPainter& painter) {
        // Covers the dotted lines, which DrawItem has drawn before, so they end at the box.
        painter.fillRect(box, ToQColor(GetSysColor(COLOR_WINDOW)));
        painter.setPen(QColor(145, 145, 145));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        const QColor mark(0, 0, 0);
        // The horizontal bar is 9 - 4 = 5 long, with 2 free on each side. A collapsed item gets
        // the vertical bar too, turning the minus into a plus.
        painter.fillRect(QRect(box.left() + 2, middle, kButtonSize - 4, 1), mark);
        if (!expanded)
            painter.fillRect(QRect(geometry.buttonCentre, box.top() + 2, 1, kButtonSize - 4), mark);
    });
}

struct ItemColours {
    COLORREF text;
    COLORREF background;
};

ItemColours DefaultColours(Window& window, const TreeNode& node)
{
    TreeViewState& state = StateOf(window);
    const COLORREF text = ColourOr(state.textColour, COLOR_WINDOWTEXT);
    const COLORREF background = ColourOr(state.background, COLOR_WINDOW);
    const bool focused = FocusWindow() == window.handle;
    const bool dropTarget = state.dropTarget == node.handle || (node.state & TVIS_DROPHILITED);
    // While a drop target set by TVGN_DROPHILITE exists, the selected item is drawn as unselected,
    // so a drag shows a single highlighted row from these two handles.
    const bool selected = (node.state & TVIS_SELECTED) && !state.dropTarget;
    if (dropTarget || (selected && focused))
        return {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
    // Without the focus, a selection stays visible in grey if the style asks for it; otherwise it
    // is drawn like the other items.
    if (selected && (Style(window) & TVS_SHOWSELALWAYS))
        return {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_3DFACE)};
    return {text, background};
}

// The state reported to custom drawing, which follows the item and not its colours: a selected
// item counts as selected even when the tree lacks the focus and draws it plain. DrawItem uses the
// focus bit for the focus frame.
UINT ItemDrawState(Window& window, const TreeNode& node)
{
    UINT drawState = 0;
    if (node.state & TVIS_SELECTED)
        drawState |= CDIS_SELECTED;
    if (StateOf(window).caret == node.handle && FocusWindow() == window.handle)
        drawState |= CDIS_FOCUS;
    return drawState;
}

void DrawItem(
    Window& window, CDC& dc, TreeNode& node, const ItemGeometry& geometry, const ItemColours& colours, CFont* font)
{
    TreeViewState& state = StateOf(window);
    DrawLines(window, dc, node, geometry);
    DrawButton(window, dc, node, geometry);
    // Index 0 means no state image, so the first image of the list is not drawn; its room is kept
    // all the same.
    if (const auto list = FindImageList(state.stateImages); list && StateIndex(node))
        DrawListImage(*list, static_cast<int>(StateIndex(node)), dc, geometry.stateImage.topLeft(), ILD_TRANSPARENT);
    if (const auto list = FindImageList(state.images)) {
        const int image = (node.state & TVIS_SELECTED) ? node.selectedImage : node.image;
        DrawListImage(*list, image, dc, geometry.image.topLeft(), ILD_TRANSPARENT);
    }
    // The editor lies over the label, so neither text nor highlight is drawn behind it. Lines,
    // button and images come before this test and stay visible.
    if (EditedItem(window) == node.handle)
        return;
    const bool fullRow = (Style(window) & TVS_FULLROWSELECT) != 0;
    const COLORREF background = ColourOr(state.background, COLOR_WINDOW);
    QRect label = geometry.label;
    // The label's box is filled only when its colour differs from the tree's background, which
    // covers highlights as well as a colour the parent set in custom drawing. With full row
    // selection the fill runs from the label to the right edge, leaving the images out.
    if (colours.background != background) {
        const QRect fill = fullRow
            ? QRect(label.left(), label.top(), geometry.row.right() - label.left() + 1, label.height())
            : label;
        dc.FillSolidRect(ToRect(fill), colours.background);
    }
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colours.text);
    CRect text = ToRect(label.adjusted(kLabelPadding, 0, 0, 0));
    dc.DrawText(node.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (ItemDrawState(window, node) & CDIS_FOCUS) {
        const QRect focus = fullRow
            ? QRect(label.left(), label.top(), geometry.row.right() - label.left() + 1, label.height())
            : label;
        CRect frame = ToRect(focus);
        dc.DrawFocusRect(frame);
    }
}

void Paint(Window& window)
{
    TreeViewState& state = StateOf(window);
    CPaintDC dc(window.object.Get());
    const QRect client = window.ClientRect();
    // The row height and the geometry depend on the state images, so they have to exist before
    // anything is measured.
    EnsureCheckBoxes(window);
    // Made at the first painting and again after WM_SETFONT has deleted it. From here on bold
    // labels are also measured as bold.
    if (!state.bold.GetSafeHandle())
        MakeBold(window, state.bold);
    CFont* regular = ControlFontObject(window);
    dc.SelectObject(regular);
    NMTVCUSTOMDRAW draw{};
    draw.nmcd.hdc = dc.m_hDC;
    draw.nmcd.rc = ToRect(client);
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    const LRESULT whole = NotifyParent(window, NM_CUSTOMDRAW, draw);
    // The parent has painted the whole tree itself, so no item is drawn and no further stage is
    // announced.
    if (whole & CDRF_SKIPDEFAULT)
        return;
    // A copy of the list, because a notification during the loop may make the model rebuild its
    // own. The copy holds plain pointers, so the items have to stay alive until the painting ends.
    const std::vector<TreeNode*> shown = state.model.Shown();
    const int height = ItemHeight(window);
    // The two extra rows make up for the division, which drops the row cut off at the bottom: 100
    // / 22 is 4, while parts of 5 rows can be seen.
    const int last = std::min(static_cast<int>(shown.size()), state.top + client.height() / height + 2);
    for (int row = state.top; row < last; ++row) {
        TreeNode& node = *shown[static_cast<size_t>(row)];
        const ItemGeometry geometry = GeometryOf(window, node, row);
        ItemColours colours = DefaultColours(window, node);
        CFont* font = (node.state & TVIS_BOLD) ? &state.bold : regular;
        dc.SelectObject(font);
        LRESULT item = CDRF_DODEFAULT;
        if (whole & CDRF_NOTIFYITEMDRAW) {
            // Cleared for each item so that colours or a result from the previous row do not carry
            // over.
            draw = NMTVCUSTOMDRAW{};
            draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.nmcd.hdc = dc.m_hDC;
            draw.nmcd.rc = ToRect(geometry.row);
            draw.nmcd.dwItemSpec = reinterpret_cast<UINT_PTR>(node.handle);
            draw.nmcd.uItemState = ItemDrawState(window, node);
            draw.nmcd.lItemlParam = node.data;
            draw.clrText = colours.text;
            draw.clrTextBk = colours.background;
            draw.iLevel = node.level;
            item = NotifyParent(window, NM_CUSTOMDRAW, draw);
            // The parent changes colours by writing into the structure, so they are read back
            // whether or not it reported anything in its answer.
            colours = {draw.clrText, draw.clrTextBk};
            if (item & CDRF_NEWFONT)
                font = dc.GetCurrentFont();
        }
        if (!(item & CDRF_SKIPDEFAULT))
            DrawItem(window, dc, node, geometry, colours, font);
        // Sends the same structure as before the drawing with just the stage changed, so the
        // parent sees the item's rectangle, data and state again.
        if (item & CDRF_NOTIFYPOSTPAINT) {
            draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            NotifyParent(window, NM_CUSTOMDRAW, draw);
        }
    }
    if (whole & CDRF_NOTIFYPOSTPAINT) {
        draw = NMTVCUSTOMDRAW{};
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        draw.nmcd.hdc = dc.m_hDC;
        draw.nmcd.rc = ToRect(client);
        NotifyParent(window, NM_CUSTOMDRAW, draw);
    }
}

// Mouse and keys.

void CancelEditTimer(Window& window)
{
    TreeViewState& state = StateOf(window);
    if (!state.editPending)
        return;
    // Cleared together with stopping the timer, so a timer message already on its way finds no
    // item to edit.
    state.editPending = nullptr;
    if (CWnd* object = window.object.Get())
        object->KillTimer(kEditTimer);
}

void ButtonDown(Window& window, QPoint point, bool right)
{
    TreeViewState& state = StateOf(window);
    TakeFocus(window);
    // A new press ends both ways of editing: the one still waiting is dropped and the one open is
    // accepted with its text.
    CancelEditTimer(window);
    if (state.editor)
        FinishEdit(window.handle, true);
    // Set before the hit test, so a press on empty ground also ends in NM_CLICK or NM_RCLICK when
    // the button is released.
    state.clickPending = true;
    state.pressedRight = right;
    const auto [node, where] = HitTest(window, point);
    if (!node)
        return;
    // Buttons and check boxes act on the press, not on the release. They do not set the pressed
    // item, so no drag can start from them and the release does not select.
    if (!right && where == TVHT_ONITEMBUTTON) {
        ExpandNode(window, *node, TVE_TOGGLE, true);
        return;
    }
    if (!right && where == TVHT_ONITEMSTATEICON && (Style(window) & TVS_CHECKBOXES)) {
        ToggleCheck(window, *node);
        return;
    }
    // TVHT_ONITEM covers the image, the label and the state image. With full row selection the
    // space beside them counts too.
    const bool onItem = (where & TVHT_ONITEM) || (Style(window) & TVS_FULLROWSELECT);
    if (!onItem)
        return;
    // Remembers the item for the release, which selects it, and for a drag. The capture brings the
    // release here even when the mouse has left the tree.
    state.pressed = node->handle;
    state.pressedAt = point;
    state.pressedRight = right;
    SetCaptureWindow(window.handle);
}

void EndPress(Window& window)
{
    TreeViewState& state = StateOf(window);
    // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows has nothing
    // left to undo.
    state.pressed = nullptr;
    if (CaptureWindow() == window.handle)
        SetCaptureWindow(nullptr);
}

void MouseMove(Window& window, QPoint point)
{
    TreeViewState& state = StateOf(window);
    // Without a pressed item that still exists, moving the mouse does nothing.
    TreeNode* node = state.model.Find(state.pressed);
    if (!node)
        return;
    if ((point - state.pressedAt).manhattanLength() < kDragDistance || (Style(window) & TVS_DISABLEDRAGDROP))
        return;
    const bool right = state.pressedRight;
    const QPoint at = state.pressedAt;
    EndPress(window);
    // The press has become a drag, so the release must not select the item or report a click.
    state.clickPending = false;
    NMTREEVIEW drag{};
    FillItem(drag.itemNew, node);
    // The place of the press, not the current one, so the parent sees the point where the item was
    // taken.
    drag.ptDrag = POINT{at.x(), at.y()};
    NotifyParent(window, right ? TVN_BEGINRDRAG : TVN_BEGINDRAG, drag);
}

void ButtonUp(Window& window, QPoint point, bool right)
{
    TreeViewState& state = StateOf(window);
    // Copied before EndPress clears it.
    const HTREEITEM pressed = state.pressed;
    // Ignores a release whose press was not seen here, was made with the other button, or turned
    // into a drag. The release after a double click ends here too, because a double click does not
    // set the flag.
    if (!state.clickPending || state.pressedRight != right)
        return;
    state.clickPending = false;
    EndPress(window);
    // A right click is reported without selecting the item; the parent can do that itself.
    if (right) {
        NotifyParent(window, NM_RCLICK);
        return;
    }
    TreeNode* node = state.model.Find(pressed);
    if (node) {
        // Read before Select, after which the answer would be yes in either case. It separates the
        // click that selects from a later one that starts editing.
        const bool wasSelected = state.caret == node->handle;
        const auto [hit, where] = HitTest(window, point);
        Select(window, node, TVC_BYMOUSE);
        // Four things have to come together: the item was selected before this click, the release
        // is over the item that was pressed, it is on the label, and the style allows editing.
        if (wasSelected && hit == node && where == TVHT_ONITEMLABEL && (Style(window) & TVS_EDITLABELS)) {
            state.editPending = node->handle;
            if (CWnd* object = window.object.Get())
                object->SetTimer(kEditTimer, kEditDelayMs);
        }
    }
    // Sent after the selection has moved, so a handler that asks for the selected item gets the
    // clicked one.
    NotifyParent(window, NM_CLICK);
}

void DoubleClick(Window& window, QPoint point, bool right)
{
    CancelEditTimer(window);
    if (right) {
        NotifyParent(window, NM_RDBLCLK);
        return;
    }
    const auto [node, where] = HitTest(window, point);
    // The second press of a quick pair arrives as a double click and not as a press, so it has to
    // toggle as well; otherwise fast clicks on a button would count half.
    if (node && where == TVHT_ONITEMBUTTON) {
        ExpandNode(window, *node, TVE_TOGGLE, true);
        return;
    }
    // The handle outlives the notification, in which the parent may delete the item. A nonzero
    // answer tells that the parent has dealt with the double click, and the item is then not
    // expanded.
    const HTREEITEM handle = node ? node->handle : nullptr;
    if (NotifyParent(window, NM_DBLCLK) || !handle)
        return;
    if (TreeNode* live = StateOf(window).model.Find(handle); live && (where & TVHT_ONITEM))
        ExpandNode(window, *live, TVE_TOGGLE, true);
}

void KeyDown(Window& window, WPARAM key)
{
    TreeViewState& state = StateOf(window);
    NMTVKEYDOWN pressed{};
    pressed.wVKey = static_cast<WORD>(key);
    // Told before the key is acted on. The selected item is looked up afterwards, so a handler
    // that moves or deletes the selection is respected.
    NotifyParent(window, TVN_KEYDOWN, pressed);
    TreeNode* caret = state.model.Find(state.caret);
    if (caret == &state.model.Root())
        caret = nullptr;
    const std::vector<TreeNode*>& shown = state.model.Shown();
    if (shown.empty())
        return;
    // Without a selection the row is -1, so Down goes to row 0.
    const int row = caret ? state.model.RowOf(*caret) : -1;
    const int full = std::max(FullRows(window), 1);
    const auto selectRow = [&](int target) {
        // Going past either end stops at the first or last row; the list is not empty here, so the
        // bounds are in order.
        target = std::clamp(target, 0, static_cast<int>(shown.size()) - 1);
        Select(window, shown[static_cast<size_t>(target)], TVC_BYKEYBOARD);
    };
    switch (key) {
    case VK_UP:
        selectRow(row < 0 ? 0 : row - 1);
        break;
    case VK_DOWN:
        selectRow(row + 1);
        break;
    case VK_HOME:
        selectRow(0);
        break;
    case VK_END:
        selectRow(static_cast<int>(shown.size()) - 1);
        break;
    case VK_PRIOR:
        // Moves by one row less than a page, so one row of the old page stays in view: from row 20
        // with 10 full rows, page up goes to 11 and page down to 29.
        selectRow(row - full + 1);
        break;
    case VK_NEXT:
        selectRow(row + full - 1);
        break;
    // Left works in two steps: an expanded item is collapsed first, and the next press goes to its
    // parent. On a collapsed top-level item it does nothing.
    case VK_LEFT:
        if (caret && (caret->state & TVIS_EXPANDED))
            ExpandNode(window, *caret, TVE_COLLAPSE, true);
        else if (caret && caret->parent != &state.model.Root())
            Select(window, caret->parent, TVC_BYKEYBOARD);
        break;
    // The counterpart of Left: expands first, then moves to the first child. On an item with
    // nothing to expand, ExpandNode returns without a change.
    case VK_RIGHT:
        if (caret && !(caret->state & TVIS_EXPANDED))
            ExpandNode(window, *caret, TVE_EXPAND, true);
        else if (caret && !caret->children.empty())
            Select(window, caret->children.front(), TVC_BYKEYBOARD);
        break;
    // Goes to the parent without collapsing anything, unlike Left.
    case VK_BACK:
        if (caret && caret->parent != &state.model.Root())
            Select(window, caret->parent, TVC_BYKEYBOARD);
        break;
    case VK_SPACE:
        if (caret && (Style(window) & TVS_CHECKBOXES))
            ToggleCheck(window, *caret);
        break;
    case kF2:
        if (caret && (Style(window) & TVS_EDITLABELS))
            EditLabel(window, caret);
        break;
    case VK_RETURN:
        NotifyParent(window, NM_RETURN);
        break;
    default:
        break;
    }
}

// A typed character selects the next shown item whose text starts with it.
void TypeAhead(Window& window, WPARAM character)
{
    TreeViewState& state = StateOf(window);
    // Control characters such as Enter, Escape and Backspace also arrive as typed characters and
    // must not start a search.
    if (character < 0x20)
        return;
    const std::vector<TreeNode*>& shown = state.model.Shown();
    TreeNode* caret = state.model.Find(state.caret);
    const int from = caret && caret != &state.model.Root() ? state.model.RowOf(*caret) : -1;
    const CString typed(std::u16string(1, static_cast<char16_t>(character)));
    for (size_t step = 1; step <= shown.size(); ++step) {
        // The search begins after the selected row, wraps around and tries that row last: from row
        // 2 of 5 it visits 3, 4, 0, 1, 2. Repeating a letter thus walks through the matches. With
        // no rows the loop does not run, so nothing is divided by 0.
        TreeNode* node = shown[(static_cast<size_t>(from + 1) + step - 1) % shown.size()];
        if (node->text.Left(1).CompareNoCase(typed) == 0) {
            Select(window, node, TVC_BYKEYBOARD);
            return;
        }
    }
}

void Wheel(Window& window, WPARAM wParam)
{
    TreeViewState& state = StateOf(window);
    // A positive count scrolls up, hence the subtraction: from row 10 a count of 1 leads to row 7.
    // The rest kept in the state is handed over each time, and SetTop limits the result.
    SetTop(window, state.top - WheelNotches(state.wheelRest, wParam) * kWheelRows);
}

// Messages.

LRESULT GetItem(Window& window, TVITEM* item)
{
    TreeNode* node = item ? StateOf(window).model.Find(item->hItem) : nullptr;
    if (!node || node == &StateOf(window).model.Root())
        return FALSE;
    // Copies at most one character less than the buffer holds, to leave room for the terminating
    // zero: with room for 5, "Folder" becomes "Fold".
    if (item->mask & TVIF_TEXT && item->pszText && item->cchTextMax > 0) {
        const int count = std::min(node->text.GetLength(), item->cchTextMax - 1);
        std::copy_n(node->text.GetString(), count, item->pszText);
        item->pszText[count] = 0;
    }
    if (item->mask & TVIF_IMAGE)
        item->iImage = node->image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = node->selectedImage;
    // Returns just the bits asked for; a state mask of 0 gives 0.
    if (item->mask & TVIF_STATE)
        item->state = node->state & item->stateMask;
    if (item->mask & TVIF_PARAM)
        item->lParam = node->data;
    // For an item that leaves the answer to its owner, the value I_CHILDRENCALLBACK itself is
    // returned. The owner is not asked here, unlike in HasChildren.
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = node->hasChildren ? *node->hasChildren : (node->children.empty() ? 0 : 1);
    return TRUE;
}

LRESULT SetItem(Window& window, const TVITEM* item)
{
    TreeViewState& state = StateOf(window);
    TreeNode* node = item ? state.model.Find(item->hItem) : nullptr;
    if (!node || node == &state.model.Root())
        return FALSE;
    // A null text empties the label. Going through SetText drops the cached widths, so the scroll
    // range below is computed with the new text.
    if (item->mask & TVIF_TEXT)
        SetText(*node, item->pszText ? CString(item->pszText) : CString());
    if (item->mask & TVIF_IMAGE)
        node->image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = item->iSelectedImage;
    if (item->mask & TVIF_PARAM)
        node->data = item->lParam;
    if (item->mask & TVIF_CHILDREN)
        node->hasChildren = item->cChildren;
    if (item->mask & TVIF_STATE) {
        // Selection and expansion go their own ways, with their notifications.
        const UINT mask = item->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
        // Bits outside the mask keep their value: with a mask of TVIS_BOLD, a new state of 0
        // removes bold and leaves a check box alone.
        node->state = (node->state & ~mask) | (item->state & mask);
        // Setting the bit selects the item; clearing it through this message has no effect.
        if ((item->stateMask & TVIS_SELECTED) && (item->state & TVIS_SELECTED))
            Select(window, node, TVC_UNKNOWN);
        if (item->stateMask & TVIS_EXPANDED) {
            // The bit is written directly and not through ExpandNode, so the parent cannot refuse
            // it and is not told. The list of shown rows has to be marked as outdated here for the
            // same reason.
            node->state = (node->state & ~TVIS_EXPANDED) | (item->state & TVIS_EXPANDED);
            state.model.ShownChanged();
        }
    }
    Changed(window);
    return TRUE;
}

LRESULT InsertItem(Window& window, const TVINSERTSTRUCT* insert)
{
    TreeViewState& state = StateOf(window);
    // A null parent means the top level, the same as TVI_ROOT. A handle of a deleted item makes
    // the insertion fail.
    TreeNode* parent = insert ? state.model.Find(insert->hParent ? insert->hParent : TVI_ROOT) : nullptr;
    if (!parent)
        return 0;
    TVITEM item = insert->item;
    // In a tree with check boxes a new item starts with state image 1, the unchecked box, unless
    // the caller chose a state image. The caller's other state bits are kept as far as its mask
    // covers them.
    if ((Style(window) & TVS_CHECKBOXES) && !((item.mask & TVIF_STATE) && (item.stateMask & TVIS_STATEIMAGEMASK))) {
        item.mask |= TVIF_STATE;
        item.state = (item.state & item.stateMask) | INDEXTOSTATEIMAGEMASK(1);
        item.stateMask |= TVIS_STATEIMAGEMASK;
    }
    // Tells whether the new item adds a row. Filling a collapsed parent does not, so thousands of
    // such inserts pass without the scroll range being measured again.
    const bool rowsChange = state.model.ShowsChildren(*parent);
    TreeNode* node = state.model.Insert(*parent, insert->hInsertAfter, item);
    if (!node)
        return 0;
    // Hidden rows leave the scroll bars as they are; the parent may only gain its button.
    if (rowsChange)
        Changed(window);
    else if (state.redraw)
        InvalidateWindow(window, true);
    return reinterpret_cast<LRESULT>(node->handle);
}

LRESULT ItemRect(Window& window, WPARAM textOnly, RECT* rect)
{
    TreeViewState& state = StateOf(window);
    // The caller passes the item's handle in the first bytes of the rectangle that receives the
    // answer, so it has to be read before anything is written there.
    TreeNode* node = rect ? state.model.Find(*reinterpret_cast<HTREEITEM*>(rect)) : nullptr;
    const int row = node && node != &state.model.Root() ? state.model.RowOf(*node) : -1;
    // Items below a collapsed parent have no rectangle. Rows that are merely scrolled away do, and
    // theirs lies outside the client area.
    if (row < 0)
        return FALSE;
    const ItemGeometry geometry = GeometryOf(window, *node, row);
    *rect = ToRect(textOnly ? geometry.label : geometry.row);
    return TRUE;
}

LRESULT SelectItem(Window& window, WPARAM code, HTREEITEM handle)
{
    TreeViewState& state = StateOf(window);
    TreeNode* node = state.model.Find(handle);
    // A null handle is a valid request, clearing the selection or the drop target, whereas a
    // handle of a deleted item is an error.
    if (handle && !node)
        return FALSE;
    // The relation is in the low byte; flags that callers add above it are ignored.
    switch (code & 0xFF) {
    case TVGN_CARET:
        return Select(window, node, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVGN_DROPHILITE:
        state.dropTarget = node && node != &state.model.Root() ? node->handle : nullptr;
        InvalidateWindow(window, false);
        return TRUE;
    case TVGN_FIRSTVISIBLE:
        if (!node)
            return FALSE;
        // Expands the parents first, because the row is known only once the item is shown. The
        // item ends at the top unless too few rows follow it to fill the page.
        EnsureVisible(window, *node);
        SetTop(window, state.model.RowOf(*node));
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT SetImageList(Window& window, WPARAM which, HIMAGELIST list)
{
    TreeViewState& state = StateOf(window);
    // Any kind other than TVSIL_STATE addresses the normal images. The old list is returned and
    // not destroyed, so it remains the caller's concern.
    HIMAGELIST& slot = which == TVSIL_STATE ? state.stateImages : state.images;
    const HIMAGELIST old = std::exchange(slot, list);
    Changed(window);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT SortChildren(Window& window, HTREEITEM handle, bool recurse, const TVSORTCB* callback)
{
    TreeViewState& state = StateOf(window);
    TreeNode* parent = state.model.Find(handle ? handle : TVI_ROOT);
    if (!parent)
        return FALSE;
    if (callback) {
        // The caller's function sees the data values of two items and not the items themselves,
        // together with the value it passed in the request.
        state.model.Sort(*parent, recurse, [callback](const TreeNode& a, const TreeNode& b) {
            return callback->lpfnCompare(a.data, b.data, callback->lParam);
        });
    } else {
        // Without a function the order is by text, ignoring case.
        state.model.Sort(
            *parent, recurse, [](const TreeNode& a, const TreeNode& b) { return a.text.CompareNoCase(b.text); });
    }
    Changed(window);
    return TRUE;
}

} // namespace
} // namespace tree_view

// The state's type is hidden in an unnamed namespace, so other files create it here and hold it by
// its base type.
std::unique_ptr<ControlState> MakeTreeViewState()
{
    return std::make_unique<tree_view::TreeViewState>();
}

LRESULT TreeViewProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace tree_view;
    TreeViewState& state = StateOf(window);
    // Messages that the item controls have in common are tried first; one that is answered there
    // does not reach the switch.
    if (const auto shared = ItemControlMessage(window, message, wParam, ColourOr(state.background, COLOR_WINDOW)))
        return *shared;
    // Meaningful for the mouse messages alone; in others the same value carries a handle or a
    // pointer and the point is not used.
    const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const auto handleOf = [](LPARAM value) { return reinterpret_cast<HTREEITEM>(value); };
    switch (message) {
    case TVM_INSERTITEM:
        return InsertItem(window, reinterpret_cast<const TVINSERTSTRUCT*>(lParam));
    case TVM_DELETEITEM: {
        // No handle means the root, which deletes the whole contents.
        TreeNode* node = state.model.Find(lParam ? handleOf(lParam) : TVI_ROOT);
        if (!node)
            return FALSE;
        // An open edit is cancelled before any deletion, even of another item, so the editor does
        // not stay over a row that moves or goes away.
        if (EditedItem(window))
            FinishEdit(window.handle, false);
        DeleteNode(window, *node);
        return TRUE;
    }
    case TVM_EXPAND: {
        TreeNode* node = state.model.Find(handleOf(lParam));
        return node && ExpandNode(window, *node, static_cast<UINT>(wParam), false) ? TRUE : FALSE;
    }
    case TVM_GETITEMRECT:
        return ItemRect(window, wParam, reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(state.model.Count());
    case TVM_GETINDENT:
        return state.indent;
    case TVM_SETINDENT:
        // An indentation below 1 is raised to 1, so each level stays to the right of its parent.
        state.indent = std::max(static_cast<int>(wParam), 1);
        Changed(window);
        return 0;
    case TVM_GETIMAGELIST:
        // The check box images may not have been made yet if nothing was painted or measured, and
        // the caller should still get them.
        EnsureCheckBoxes(window);
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? state.stateImages : state.images);
    case TVM_SETIMAGELIST:
        return SetImageList(window, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETNEXTITEM: {
        TreeNode* from = state.model.Find(handleOf(lParam));
        TreeNode* next = Navigate(window, static_cast<UINT>(wParam), from == &state.model.Root() ? nullptr : from);
        // Asking for the child without an item means the first top-level item, which Navigate
        // gives for TVGN_ROOT.
        if (static_cast<UINT>(wParam) == TVGN_CHILD && lParam == 0)
            next = Navigate(window, TVGN_ROOT, nullptr);
        return reinterpret_cast<LRESULT>(next && next != &state.model.Root() ? next->handle : nullptr);
    }
    case TVM_SELECTITEM:
        return SelectItem(window, wParam, handleOf(lParam));
    case TVM_GETITEM:
        return GetItem(window, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM:
        return SetItem(window, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_GETITEMSTATE: {
        TreeNode* node = state.model.Find(handleOf(wParam));
        return node ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_EDITLABEL:
        return reinterpret_cast<LRESULT>(EditLabel(window, state.model.Find(handleOf(lParam))));
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(state.editor);
    case TVM_ENDEDITLABELNOW:
        if (!state.editor)
            return FALSE;
        // A nonzero parameter cancels the edit, zero accepts the text.
        FinishEdit(window.handle, wParam == 0);
        return TRUE;
    case TVM_GETVISIBLECOUNT:
        return FullRows(window);
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        const auto [node, where] = HitTest(window, QPoint(info->pt.x, info->pt.y));
        info->flags = where;
        info->hItem = node ? node->handle : nullptr;
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN:
        return SortChildren(window, handleOf(lParam), wParam != 0, nullptr);
    case TVM_SORTCHILDRENCB: {
        const auto* callback = reinterpret_cast<const TVSORTCB*>(lParam);
        return callback && callback->lpfnCompare ? SortChildren(window, callback->hParent, wParam != 0, callback)
                                                 : FALSE;
    }
    case TVM_ENSUREVISIBLE: {
        TreeNode* node = state.model.Find(handleOf(lParam));
        if (!node || node == &state.model.Root())
            return FALSE;
        EnsureVisible(window, *node);
        return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
        // Taken before the change, since the message returns the previous height, including one
        // worked out from the font.
        const int old = ItemHeight(window);
        // Read as a signed value so that the usual -1 arrives as -1 and not as 65535; anything
        // below 1 goes back to the automatic height.
        const int height = static_cast<short>(LOWORD(wParam));
        state.itemHeight = height < 1 ? 0 : height;
        // A set height is rounded down to even, while the automatic one is rounded up: 21 becomes
        // 20. A height of 1 would become 0, which means automatic, so 2 is the least.
        if (state.itemHeight && !(Style(window) & TVS_NONEVENHEIGHT))
            state.itemHeight = std::max(2, state.itemHeight - state.itemHeight % 2);
        Changed(window);
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return ItemHeight(window);
    case TVM_SETBKCOLOR:
        InvalidateWindow(window, true);
        return static_cast<LRESULT>(std::exchange(state.background, static_cast<COLORREF>(lParam)));
    case TVM_GETBKCOLOR:
        return static_cast<LRESULT>(state.background);
    case TVM_SETTEXTCOLOR:
        InvalidateWindow(window, false);
        return static_cast<LRESULT>(std::exchange(state.textColour, static_cast<COLORREF>(lParam)));
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(state.textColour);
    case WM_SETREDRAW:
        state.redraw = wParam != 0;
        // Does nothing when drawing was just turned off; when it is turned on, the bars and the
        // picture catch up with the changes made meanwhile.
        Changed(window);
        return 0;
    case WM_SETFONT:
        // The default handling comes first so that the new font is in place before anything is
        // measured with it.
        DefaultProcedure(window, message, wParam, lParam);
        state.bold.DeleteObject();
        // Makes the cached label widths and the unshaped fonts outdated in one step, without
        // visiting the items.
        ++state.fontGeneration;
        Changed(window);
        return 0;
    case WM_SIZE:
        UpdateScrollBars(window);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_VSCROLL:
        // Scrolls in rows: one for a line, the full rows for a page.
        SetTop(window,
            ScrolledTo(LOWORD(wParam), state.top, 1, FullRows(window),
                static_cast<int>(state.model.Shown().size()) - FullRows(window),
                window.scrollBars.Get()[SB_VERT].trackPos));
        return 0;
    case WM_HSCROLL:
        // Scrolls in pixels, with one level's indentation as a line and the client width as a
        // page.
        SetScrollX(window,
            ScrolledTo(LOWORD(wParam), state.scrollX, state.indent, window.ClientRect().width(),
                ScrollLimit(window.scrollBars.Get()[SB_HORZ]), window.scrollBars.Get()[SB_HORZ].trackPos));
        return 0;
    case WM_MOUSEWHEEL:
        Wheel(window, wParam);
        return TRUE;
    case WM_LBUTTONDOWN:
        ButtonDown(window, point, false);
        return 0;
    case WM_RBUTTONDOWN:
        ButtonDown(window, point, true);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(window, point);
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(window, point, false);
        return 0;
    case WM_RBUTTONUP:
        ButtonUp(window, point, true);
        return 0;
    case WM_LBUTTONDBLCLK:
        DoubleClick(window, point, false);
        return 0;
    case WM_RBUTTONDBLCLK:
        DoubleClick(window, point, true);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the mouse, so later moves must not start a drag of the item.
        state.pressed = nullptr;
        return 0;
    case WM_TIMER:
        if (wParam == kEditTimer) {
            // Copied first, because cancelling clears it. The timer would keep firing if it were
            // not stopped, and one click is to open one editor.
            const HTREEITEM pending = state.editPending;
            CancelEditTimer(window);
            // In the meantime the selection may have moved or an editor may have been opened; the
            // delayed edit is then dropped.
            if (pending && pending == state.caret && !state.editor)
                EditLabel(window, state.model.Find(pending));
        }
        return 0;
    case WM_KEYDOWN:
        KeyDown(window, wParam);
        return 0;
    case WM_CHAR:
        TypeAhead(window, wParam);
        return 0;
    case WM_DESTROY:
        // The edit is cancelled while its item still exists, so the parent receives the end of the
        // edit before the item's deletion.
        if (state.editor)
            FinishEdit(window.handle, false);
        // Reports the remaining items one by one, as DeleteNode does, so the parent can free the
        // data it attached to them. Neither a new selection nor a redraw is needed any more.
        state.model.Remove(state.model.Root(), [&](TreeNode& gone) {
            NMTREEVIEW deleted{};
            FillItem(deleted.itemOld, &gone);
            NotifyParent(window, TVN_DELETEITEM, deleted);
        });
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
