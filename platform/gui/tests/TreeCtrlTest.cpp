/*
 * Works a small tree control with simulated input and program calls, then compares its state with
 * the notifications its parent recorded. CTreeParent logs events and drawing stages, and its
 * public fields let a test refuse a step, recolour or skip an item, or act when a label edit ends.
 * The fixture builds the same six items for each test and clears the log afterwards, so that
 * building does not count. Events pile up, so a test clears them before a phase that it compares
 * whole. Click asks the tree's own hit test where to press and so does not depend on exact pixels.
 */
#include "TreeCtrl.h"
#include "GuiTestSupport.h"
#include "ImageList.h"
#include "Unicode.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::SendKey;
using mlt::test::SendMouse;

// One notification as the parent saw it.
struct TreeEvent {
    UINT code;
    HTREEITEM item = nullptr; // the new item of selections and expansions, the item of the others
    // A TVE_ value for expansions and a TVC_ value for selections; it stays 0 for the other codes.
    UINT action = 0;
    CString text;
    // Tells a label edit that brought no text from one that brought an empty text; both leave the
    // text empty.
    bool hasText = false;
};

// Leaves out the text and hasText, so tests of label edits check those two themselves.
bool operator==(const TreeEvent& a, const TreeEvent& b)
{
    return a.code == b.code && a.item == b.item && a.action == b.action;
}

// GoogleTest calls this to show events in a failed comparison. The code is printed as a signed
// number because notification codes are negative values kept in an unsigned field.
void PrintTo(const TreeEvent& event, std::ostream* out)
{
    *out << "{" << static_cast<int>(event.code) << ", " << event.item << ", " << event.action << "}";
}

// Records the tree's notifications; refuses those it is told to, and asks for every custom-draw stage.
class CTreeParent : public CWnd {
public:
    std::vector<TreeEvent> events;
    std::vector<DWORD> stages;
    // Codes answered with TRUE, which refuses the step for notifications that ask first, such as
    // TVN_SELCHANGING. A refused code is still recorded.
    std::set<UINT> refuse;
    HTREEITEM skipDrawing = nullptr;
    HTREEITEM redText = nullptr;
    bool acceptLabels = true;
    // Runs inside the TVN_ENDLABELEDIT notification, while the tree is still ending the edit.
    std::function<void()> onEndLabelEdit;

    std::vector<TreeEvent> Of(const std::set<UINT>& codes) const { return mlt::test::OnlyCodes(events, codes); }

protected:
    // Returns TRUE for each code, so the base class never handles one. The result starts from the
    // refuse set; custom drawing may replace it, and the end of a label edit does.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        *result = refuse.count(header->code) ? TRUE : FALSE;
        switch (header->code) {
        case NM_CUSTOMDRAW: {
            auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
            stages.push_back(draw->nmcd.dwDrawStage);
            // Without this answer the tree would send neither the stages of the single items nor
            // the final one.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                *result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                const auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
                // The colour has to be set at this stage, before the item is drawn, since the tree
                // reads it back from the structure.
                if (item == redText)
                    draw->clrText = RGB(255, 0, 0);
                *result = item == skipDrawing ? CDRF_SKIPDEFAULT : CDRF_NOTIFYPOSTPAINT;
            }
            return TRUE;
        }
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
        case TVN_BEGINDRAG:
        case TVN_BEGINRDRAG: {
            const auto* change = reinterpret_cast<NMTREEVIEW*>(lParam);
            events.push_back({header->code, change->itemNew.hItem, change->action});
            return TRUE;
        }
        case TVN_DELETEITEM:
            // A deletion carries its item in itemOld, unlike the selections and expansions above.
            events.push_back({header->code, reinterpret_cast<NMTREEVIEW*>(lParam)->itemOld.hItem});
            return TRUE;
        case TVN_BEGINLABELEDIT:
        case TVN_ENDLABELEDIT: {
            const auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
            TreeEvent event{header->code, info->item.hItem};
            // A null text at the end of an edit means that it was cancelled.
            event.hasText = info->item.pszText != nullptr;
            if (event.hasText)
                event.text = info->item.pszText;
            events.push_back(event);
            // The event is stored and the result set before the callback runs, because the
            // callback may open a new edit, which enters this handler again.
            if (header->code == TVN_ENDLABELEDIT) {
                *result = acceptLabels;
                if (onEndLabelEdit)
                    onEndLabelEdit();
            }
            return TRUE;
        }
        default:
            // Only the code is kept, so an expected entry such as {NM_CLICK} has a null item and
            // the action 0.
            events.push_back({header->code});
            return TRUE;
        }
    }
};

// Two 16 × 16 images: a folder and a picture, on magenta that the list keys out.
void MakeImages(CImageList& images)
{
    // A failed assertion leaves this function only; the calling test goes on.
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap strip;
    // One strip holds both images side by side: columns 0 to 15 are the folder, 16 to 31 the
    // picture.
    strip.CreateCompatibleBitmap(&dc, 32, 16);
    CBitmap* old = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, 32, 16, RGB(255, 0, 255));
    CBrush folder(RGB(240, 196, 80));
    CPen outline(PS_SOLID, 1, RGB(160, 120, 30));
    dc.SelectObject(&folder);
    dc.SelectObject(&outline);
    dc.RoundRect(1, 3, 15, 14, 3, 3);
    CBrush picture(RGB(90, 150, 220));
    dc.SelectObject(&picture);
    dc.Rectangle(17, 2, 31, 14);
    // The stock pen and brush replace the local ones, which must not be selected in the device
    // context when they are destroyed.
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    // The strip has to be out of the device context before the image list can take it.
    dc.SelectObject(old);
    images.Add(&strip, RGB(255, 0, 255));
}

// TVS_EDITLABELS is what allows EditLabel. Check boxes are left out, because they add a part to
// each row; the tests that need them switch them on.
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT
    | TVS_EDITLABELS | TVS_SHOWSELALWAYS;

class TreeCtrlTest : public ::testing::Test {
protected:
    // Pictures holds 2006 and 2007, 2007 holds Spring and Summer, and Albums stands beside
    // Pictures. Nothing is expanded, so at first only Pictures and Albums have rows.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 220), nullptr, 0));
        ASSERT_TRUE(tree.Create(kTreeStyle, CRect(10, 10, 210, 170), &parent, 42));
        pictures = tree.InsertItem(u"Pictures");
        tree.SetItemData(pictures, 100);
        year2006 = tree.InsertItem(u"2006", pictures);
        year2007 = tree.InsertItem(u"2007", pictures);
        spring = tree.InsertItem(u"Spring", year2007);
        summer = tree.InsertItem(u"Summer", year2007);
        albums = tree.InsertItem(u"Albums");
        parent.events.clear();
    }

    // A point on the item's row where the tree's hit test says the code.
    CPoint PointWith(HTREEITEM item, UINT code)
    {
        CRect row;
        // Fails for an item below a collapsed parent, which has no row; the caller then gets (-1,
        // -1).
        if (!tree.GetItemRect(item, &row, FALSE))
            return CPoint(-1, -1);
        const int y = (row.top + row.bottom) / 2;
        // Walks along the middle of the row from the left and takes the first point whose flags
        // equal the code exactly. A row without that part ends in (-1, -1) too, which tests use to
        // show that a part is missing.
        for (int x = 0; x < row.right; ++x) {
            UINT flags = 0;
            if (tree.HitTest(CPoint(x, y), &flags) == item && flags == code)
                return CPoint(x, y);
        }
        return CPoint(-1, -1);
    }

    // If the part is not there, the assertion ends this helper before any button is pressed.
    void Click(HTREEITEM item, UINT code)
    {
        const CPoint at = PointWith(item, code);
        ASSERT_NE(-1, at.x) << "no place with the code " << code;
        SendMouse(tree, Mouse::LeftDown, at);
        SendMouse(tree, Mouse::LeftUp, at);
    }

    // Declared before the tree, so that the parent is destroyed after its child.
    CTreeParent parent;
    CTreeCtrl tree;
    HTREEITEM pictures = nullptr;
    HTREEITEM year2006 = nullptr;
    HTREEITEM year2007 = nullptr;
    HTREEITEM spring = nullptr;
    HTREEITEM summer = nullptr;
    HTREEITEM albums = nullptr;
};

TEST_F(TreeCtrlTest, ItemsKeepTheirOrderTextsAndDataAndStaleHandlesFail)
{
    EXPECT_EQ(6U, tree.GetCount());
    EXPECT_EQ(pictures, tree.GetRootItem());
    EXPECT_EQ(albums, tree.GetNextSiblingItem(pictures));
    EXPECT_EQ(year2006, tree.GetChildItem(pictures));
    EXPECT_EQ(pictures, tree.GetParentItem(year2007));
    EXPECT_EQ(nullptr, tree.GetParentItem(pictures));
    EXPECT_EQ(CString(u"Summer"), tree.GetItemText(summer));
    EXPECT_EQ(100U, tree.GetItemData(pictures));
    EXPECT_TRUE(tree.ItemHasChildren(year2007));
    EXPECT_FALSE(tree.ItemHasChildren(spring));

    // TVI_SORT looks for the place by text among the siblings, which works here because Spring and
    // Summer are already in order.
    const HTREEITEM autumn = tree.InsertItem(u"Autumn", year2007, TVI_SORT);
    EXPECT_EQ(autumn, tree.GetChildItem(year2007)) << "sorted in before Spring";
    const HTREEITEM winter = tree.InsertItem(u"Winter", year2007, TVI_SORT);
    EXPECT_EQ(summer, tree.GetPrevSiblingItem(winter));
    EXPECT_TRUE(tree.DeleteItem(year2007));
    EXPECT_EQ((std::vector<TreeEvent>{{TVN_DELETEITEM, autumn}, {TVN_DELETEITEM, spring}, {TVN_DELETEITEM, summer},
                  {TVN_DELETEITEM, winter}, {TVN_DELETEITEM, year2007}}),
        parent.Of({TVN_DELETEITEM}))
        << "in order, the children before their parent";
    // The handle's item went with 2007; reading it gives an empty text and writing it fails.
    EXPECT_EQ(CString(), tree.GetItemText(spring));
    EXPECT_FALSE(tree.SetItemText(spring, u"gone"));
    // Six items and two more, less 2007 and its four children, leave Pictures, 2006 and Albums.
    EXPECT_EQ(3U, tree.GetCount());
}

TEST_F(TreeCtrlTest, TheButtonExpandsAndCollapsesWithTheParentsConsent)
{
    CRect row;
    EXPECT_FALSE(tree.GetItemRect(year2006, &row, TRUE)) << "below a collapsed parent";
    Click(pictures, TVHT_ONITEMBUTTON);
    // The whole log is compared, which also shows that a click on the button brings no selection
    // events and that NM_CLICK comes last.
    EXPECT_EQ((std::vector<TreeEvent>{
                  {TVN_ITEMEXPANDING, pictures, TVE_EXPAND}, {TVN_ITEMEXPANDED, pictures, TVE_EXPAND}, {NM_CLICK}}),
        parent.events);
    EXPECT_TRUE(tree.GetItemState(pictures, TVIS_EXPANDED));
    EXPECT_TRUE(tree.GetItemRect(year2006, &row, TRUE));
    EXPECT_EQ(nullptr, tree.GetSelectedItem()) << "the button does not select";

    parent.events.clear();
    // TVN_ITEMEXPANDING is asked before a collapse as well, so refusing it keeps the item open.
    parent.refuse = {TVN_ITEMEXPANDING};
    Click(pictures, TVHT_ONITEMBUTTON);
    EXPECT_TRUE(tree.GetItemState(pictures, TVIS_EXPANDED)) << "refused";
    parent.refuse.clear();
    Click(pictures, TVHT_ONITEMBUTTON);
    EXPECT_FALSE(tree.GetItemState(pictures, TVIS_EXPANDED));

    // Once expanded, the item's expansions by the program are no longer told.
    parent.events.clear();
    // Pictures is collapsed at this point but has been open before, and the tree remembers that.
    // 2007 has never been open, so its expansion brings both notifications.
    EXPECT_TRUE(tree.Expand(pictures, TVE_EXPAND));
    EXPECT_TRUE(parent.Of({TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}).empty());
    EXPECT_TRUE(tree.Expand(year2007, TVE_EXPAND));
    EXPECT_EQ(2U, parent.Of({TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}).size()) << "but a first expansion is";
    EXPECT_FALSE(tree.Expand(spring, TVE_EXPAND)) << "nothing below it";
}

TEST_F(TreeCtrlTest, ClicksAndKeysSelectTellingTheParentBeforeAndAfter)
{
    Click(albums, TVHT_ONITEMLABEL);
    EXPECT_EQ((std::vector<TreeEvent>{
                  {TVN_SELCHANGING, albums, TVC_BYMOUSE}, {TVN_SELCHANGED, albums, TVC_BYMOUSE}, {NM_CLICK}}),
        parent.Of({TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
    EXPECT_EQ(albums, tree.GetSelectedItem());
    EXPECT_TRUE(tree.GetItemState(albums, TVIS_SELECTED));

    parent.refuse = {TVN_SELCHANGING};
    Click(pictures, TVHT_ONITEMLABEL);
    EXPECT_EQ(albums, tree.GetSelectedItem()) << "the parent refused";
    parent.refuse.clear();

    parent.events.clear();
    // Pictures is still collapsed, so its row is the one directly above Albums.
    SendKey(tree, VK_UP);
    EXPECT_EQ(pictures, tree.GetSelectedItem());
    EXPECT_EQ((std::vector<TreeEvent>{
                  {TVN_SELCHANGING, pictures, TVC_BYKEYBOARD}, {TVN_SELCHANGED, pictures, TVC_BYKEYBOARD}}),
        parent.Of({TVN_SELCHANGING, TVN_SELCHANGED}));
    SendKey(tree, VK_RIGHT);
    EXPECT_TRUE(tree.GetItemState(pictures, TVIS_EXPANDED)) << "right expands";
    SendKey(tree, VK_RIGHT);
    EXPECT_EQ(year2006, tree.GetSelectedItem()) << "then goes to the first child";
    // Down goes from 2006 to 2007, Right opens it, and End jumps to Albums, the last row. That
    // puts Summer directly above Albums for the next key.
    SendKey(tree, VK_DOWN);
    SendKey(tree, VK_RIGHT);
    SendKey(tree, VK_END);
    EXPECT_EQ(albums, tree.GetSelectedItem());
    SendKey(tree, VK_UP);
    EXPECT_EQ(summer, tree.GetSelectedItem()) << "through the expanded 2007";
    SendKey(tree, VK_LEFT);
    EXPECT_EQ(year2007, tree.GetSelectedItem()) << "left goes to the parent";
    SendKey(tree, VK_LEFT);
    EXPECT_FALSE(tree.GetItemState(year2007, TVIS_EXPANDED)) << "then collapses";
    EXPECT_FALSE(parent.Of({TVN_KEYDOWN}).empty());
}

TEST_F(TreeCtrlTest, CollapsingMovesAHiddenSelectionAndDeletingMovesItToASibling)
{
    tree.Expand(pictures, TVE_EXPAND);
    tree.Expand(year2007, TVE_EXPAND);
    tree.SelectItem(summer);
    // Summer loses its row although its own parent stays expanded; the selection goes to the item
    // that was collapsed.
    tree.Expand(pictures, TVE_COLLAPSE);
    EXPECT_EQ(pictures, tree.GetSelectedItem());

    tree.SelectItem(albums);
    parent.events.clear();
    // Albums has no sibling after it, so the selection falls back to the one before it. The
    // deletion is told first, and the change counts as TVC_UNKNOWN because neither mouse nor
    // keyboard caused it.
    tree.DeleteItem(albums);
    EXPECT_EQ(pictures, tree.GetSelectedItem());
    EXPECT_EQ((std::vector<TreeEvent>{{TVN_DELETEITEM, albums}, {TVN_SELCHANGING, pictures, TVC_UNKNOWN},
                  {TVN_SELCHANGED, pictures, TVC_UNKNOWN}}),
        parent.Of({TVN_DELETEITEM, TVN_SELCHANGING, TVN_SELCHANGED}));
    parent.events.clear();
    tree.DeleteAllItems();
    EXPECT_EQ(nullptr, tree.GetSelectedItem());
    EXPECT_TRUE(parent.Of({TVN_SELCHANGING, TVN_SELCHANGED}).empty()) << "emptying the tree is quiet";
    EXPECT_EQ(0U, tree.GetCount());
}

TEST_F(TreeCtrlTest, CheckBoxesChangeByClickAndBySpace)
{
    // Switched on before the item is added, so that the new item starts with an unchecked box.
    tree.ModifyStyle(0, TVS_CHECKBOXES);
    const HTREEITEM checked = tree.InsertItem(u"Checked");
    EXPECT_FALSE(tree.GetCheck(checked)) << "new items start unchecked";
    Click(checked, TVHT_ONITEMSTATEICON);
    EXPECT_TRUE(tree.GetCheck(checked));
    EXPECT_EQ(nullptr, tree.GetSelectedItem()) << "the box does not select";
    Click(checked, TVHT_ONITEMSTATEICON);
    EXPECT_FALSE(tree.GetCheck(checked));
    // The space bar acts on the selected item, and clicking the box has selected none.
    tree.SelectItem(checked);
    SendKey(tree, VK_SPACE);
    EXPECT_TRUE(tree.GetCheck(checked));
    tree.SetCheck(checked, FALSE);
    EXPECT_FALSE(tree.GetCheck(checked));
    EXPECT_EQ(3, tree.GetImageList(TVSIL_STATE)->GetImageCount()) << "none, unchecked, checked";
}

TEST_F(TreeCtrlTest, HitTestsNameEachPartOfARow)
{
    CImageList images;
    MakeImages(images);
    // Rows have an icon part only when the tree has images; the 16 pixels to the left of the label
    // then belong to it.
    tree.SetImageList(&images, TVSIL_NORMAL);
    tree.Expand(pictures, TVE_EXPAND);
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(year2006, &label, TRUE));
    const int y = (label.top + label.bottom) / 2;
    UINT flags = 0;
    EXPECT_EQ(year2006, tree.HitTest(CPoint(label.left + 2, y), &flags));
    EXPECT_EQ(TVHT_ONITEMLABEL, flags);
    tree.HitTest(CPoint(label.left - 8, y), &flags);
    EXPECT_EQ(TVHT_ONITEMICON, flags);
    tree.HitTest(CPoint(label.right + 5, y), &flags);
    EXPECT_EQ(TVHT_ONITEMRIGHT, flags);
    tree.HitTest(CPoint(2, y), &flags);
    EXPECT_EQ(TVHT_ONITEMINDENT, flags);
    EXPECT_NE(-1, PointWith(pictures, TVHT_ONITEMBUTTON).x);
    EXPECT_EQ(-1, PointWith(year2006, TVHT_ONITEMBUTTON).x) << "no button without children";
    // Only four rows are shown, Pictures, 2006, 2007 and Albums, and they end above y 150.
    EXPECT_EQ(nullptr, tree.HitTest(CPoint(5, 150), &flags));
    EXPECT_EQ(TVHT_NOWHERE, flags) << "below the last item";
    // Outside on two sides, the point gets both flags together.
    tree.HitTest(CPoint(-3, -3), &flags);
    EXPECT_EQ(TVHT_TOLEFT | TVHT_ABOVE, flags);
}

TEST_F(TreeCtrlTest, CustomDrawingComesInStagesAndMayTakeOverAnItem)
{
    // Finishes any painting still due, so that the stages recorded after the clearing come from a
    // single full repaint.
    tree.UpdateWindow();
    parent.stages.clear();
    parent.redText = pictures;
    parent.skipDrawing = albums;
    tree.Invalidate();
    tree.UpdateWindow();
    // Two rows are shown: Pictures has a stage before and one after drawing, the skipped Albums
    // only the one before, all between the two stages of the whole tree.
    EXPECT_EQ(
        (std::vector<DWORD>{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT, CDDS_ITEMPREPAINT, CDDS_POSTPAINT}),
        parent.stages)
        << "the skipped item has no post-paint stage";
    CRect label;
    tree.GetItemRect(pictures, &label, TRUE);
    const CWindowImage image = CaptureWindow(tree);
    // One pixel of the pure colour is enough, since smoothed letter edges may have mixed colours.
    bool red = false;
    for (int x = label.left; x < label.right; ++x) {
        for (int y = label.top; y < label.bottom; ++y)
            red = red || image.GetPixel(x + 1, y + 1) == RGB(255, 0, 0); // the border's pixel first
    }
    EXPECT_TRUE(red) << "the parent's text colour";
    CRect skipped;
    tree.GetItemRect(albums, &skipped, TRUE);
    // The row's middle, where letters would cross, must have kept the white background.
    for (int x = skipped.left; x < skipped.right; ++x)
        EXPECT_EQ(RGB(255, 255, 255), image.GetPixel(x + 1, (skipped.top + skipped.bottom) / 2 + 1));
}

TEST_F(TreeCtrlTest, LabelsAreEditedInPlaceAndTheParentDecides)
{
    parent.refuse = {TVN_BEGINLABELEDIT};
    EXPECT_EQ(nullptr, tree.EditLabel(albums));
    parent.refuse.clear();
    CWnd* editor = tree.EditLabel(albums);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(editor, tree.GetEditControl());
    CString text;
    editor->GetWindowText(text);
    EXPECT_EQ(CString(u"Albums"), text);
    editor->SetWindowText(u"My albums");
    // Return ends the edit and offers the text to the parent; the tree takes it over because
    // acceptLabels is true.
    SendKey(*editor, VK_RETURN);
    EXPECT_EQ(nullptr, tree.GetEditControl());
    EXPECT_EQ(CString(u"My albums"), tree.GetItemText(albums));
    const std::vector<TreeEvent> ends = parent.Of({TVN_ENDLABELEDIT});
    ASSERT_EQ(1U, ends.size());
    EXPECT_EQ(CString(u"My albums"), ends[0].text);

    parent.events.clear();
    tree.EditLabel(albums)->SetWindowText(u"Cancelled");
    SendKey(*tree.GetEditControl(), VK_ESCAPE);
    ASSERT_EQ(1U, parent.Of({TVN_ENDLABELEDIT}).size());
    EXPECT_FALSE(parent.Of({TVN_ENDLABELEDIT})[0].hasText) << "Escape ends without a text";
    EXPECT_EQ(CString(u"My albums"), tree.GetItemText(albums));

    parent.acceptLabels = false;
    tree.EditLabel(albums)->SetWindowText(u"Refused");
    // FALSE means that the edit is not cancelled, so the new text is offered and it is the
    // parent's answer that drops it.
    tree.EndEditLabelNow(FALSE);
    EXPECT_EQ(CString(u"My albums"), tree.GetItemText(albums)) << "the parent kept the old text";

    // An owner that opens the editor again from the end of an edit (to let the user correct a name) gets it.
    bool reopened = false;
    // Opens the editor again only once; otherwise the cancelling call below would bring up yet
    // another editor and the last check would fail.
    parent.onEndLabelEdit = [&] {
        if (!reopened) {
            reopened = true;
            tree.EditLabel(albums);
        }
    };
    tree.EditLabel(albums);
    tree.EndEditLabelNow(FALSE);
    // The editor opened from within the notification must survive the rest of the edit that was
    // just ending.
    EXPECT_NE(nullptr, tree.GetEditControl());
    tree.EndEditLabelNow(TRUE);
    EXPECT_EQ(nullptr, tree.GetEditControl());
}

TEST_F(TreeCtrlTest, DraggingAnItemAndOtherClicksAreTold)
{
    const CPoint at = PointWith(albums, TVHT_ONITEMLABEL);
    SendMouse(tree, Mouse::LeftDown, at);
    // Ten pixels in each direction with the button down are enough to make the press a drag.
    SendMouse(tree, Mouse::Move, CPoint(at.x + 10, at.y + 10));
    SendMouse(tree, Mouse::LeftUp, CPoint(at.x + 10, at.y + 10));
    // The filter also asks for clicks and selection changes, so the single entry proves that
    // neither came.
    EXPECT_EQ((std::vector<TreeEvent>{{TVN_BEGINDRAG, albums}}), parent.Of({TVN_BEGINDRAG, NM_CLICK, TVN_SELCHANGED}))
        << "a drag is no click";
    EXPECT_EQ(nullptr, tree.GetSelectedItem());

    parent.events.clear();
    SendMouse(tree, Mouse::RightDown, at);
    SendMouse(tree, Mouse::RightUp, at);
    SendMouse(tree, Mouse::LeftDoubleClick, PointWith(pictures, TVHT_ONITEMLABEL));
    EXPECT_EQ((std::vector<TreeEvent>{{NM_RCLICK}, {NM_DBLCLK}}), parent.Of({NM_RCLICK, NM_DBLCLK}));
    EXPECT_TRUE(tree.GetItemState(pictures, TVIS_EXPANDED)) << "a double click expands";
}

TEST_F(TreeCtrlTest, LongTreesScrollByBarWheelAndToTheSelection)
{
    // With 40 items below it the tree has 43 rows when expanded, far more than its 160 pixels can
    // show.
    const HTREEITEM many = tree.InsertItem(u"Many");
    HTREEITEM last = nullptr;
    for (int i = 0; i < 40; ++i) {
        CString name;
        name.Format(u"Item %d", i);
        last = tree.InsertItem(name, many);
    }
    tree.Expand(many, TVE_EXPAND);
    EXPECT_TRUE(tree.GetStyle() & WS_VSCROLL);
    EXPECT_EQ(pictures, tree.GetFirstVisibleItem());
    // Pictures is collapsed, so one line down puts Albums at the top, at scroll position 1.
    tree.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(albums, tree.GetFirstVisibleItem());
    EXPECT_EQ(1, tree.GetScrollPos(SB_VERT));
    // The wheel's turn is a signed value in the high word, negative towards the user. One notch
    // scrolls three lines, from 1 to 4.
    tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(4, tree.GetScrollPos(SB_VERT));
    tree.SelectItem(last);
    CRect row;
    tree.GetItemRect(last, &row, FALSE);
    CRect client;
    tree.GetClientRect(&client);
    EXPECT_LE(row.bottom, client.bottom) << "selected, the last item came into view";
    tree.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(pictures, tree.GetFirstVisibleItem());
}

// A folder deep in a narrow tree: selected, its label comes into view sideways too, where the user can see it and
// drop onto it; selected again, a shallow item brings the tree back.
TEST_F(TreeCtrlTest, ADeepSelectionScrollsItsLabelIntoViewSideways)
{
    // Each new item becomes the parent of the next, so the last one lies 16 levels below Albums.
    HTREEITEM deepest = albums;
    for (int level = 0; level < 16; ++level)
        deepest = tree.InsertItem(u"Level", deepest);
    CRect client;
    tree.GetClientRect(&client);
    // An item counts as shown only if it has a row and both ends of its label lie within the
    // client area.
    const auto labelShown = [&](HTREEITEM item) {
        CRect label;
        return tree.GetItemRect(item, &label, TRUE) && label.left >= client.left && label.right <= client.right;
    };
    ASSERT_FALSE(labelShown(deepest)) << "the tree is too shallow to show the fault";

    // None of the items above it has been expanded, so selecting it has to open them all before it
    // can scroll.
    tree.SelectItem(deepest);
    EXPECT_TRUE(labelShown(deepest));
    CRect label;
    tree.GetItemRect(deepest, &label, TRUE);
    UINT flags = 0;
    // Pointing at the label where it now appears must find the item, so hit tests have to follow
    // the sideways scrolling.
    EXPECT_EQ(deepest, tree.HitTest(label.CenterPoint(), &flags));
    EXPECT_EQ(static_cast<UINT>(TVHT_ONITEMLABEL), flags);

    tree.SelectItem(pictures);
    EXPECT_TRUE(labelShown(pictures));
}

TEST_F(TreeCtrlTest, ChildrenSortByTextOrByTheOwnersComparison)
{
    tree.SetItemData(spring, 2);
    tree.SetItemData(summer, 1);
    const HTREEITEM autumn = tree.InsertItem(u"autumn", year2007);
    tree.SetItemData(autumn, 3);
    // Comparing character codes would put the small "autumn" behind Spring and Summer.
    tree.SortChildren(year2007);
    EXPECT_EQ(autumn, tree.GetChildItem(year2007)) << "letter case does not count";
    // The comparison receives the items' data, not their handles. The data rise from Summer with 1
    // over Spring with 2 to autumn with 3, the reverse of the order by text.
    TVSORTCB byData{year2007, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0};
    tree.SortChildrenCB(&byData);
    EXPECT_EQ(summer, tree.GetChildItem(year2007));
    EXPECT_EQ(spring, tree.GetNextSiblingItem(summer));
}

TEST_F(TreeCtrlTest, AWorkersQuestionsAreSentAndAnswered)
{
    CString text;
    std::atomic<bool> answered{false};
    // The question is sent to the thread that owns the tree and waits for it, so that thread has
    // to keep handling messages; joining at once would leave both waiting for each other.
    std::thread worker([&] {
        text = tree.GetItemText(tree.GetRootItem());
        answered = true;
    });
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return answered.load(); }));
    // The text is written before the flag is set, and the join ends the worker before the text is
    // read here.
    worker.join();
    EXPECT_EQ(CString(u"Pictures"), text);
}

TEST_F(TreeCtrlTest, APictureOfATreeWithImagesAndCheckBoxes)
{
    tree.ModifyStyle(0, TVS_CHECKBOXES | TVS_FULLROWSELECT);
    CImageList images;
    MakeImages(images);
    tree.SetImageList(&images, TVSIL_NORMAL);
    // The handles kept by the fixture are stale from here on; the test uses only the new items.
    tree.DeleteAllItems();
    // The two numbers are the images for the normal and the selected state: 0 is the folder, 1 the
    // picture.
    const HTREEITEM root = tree.InsertItem(u"我的图片", 0, 0);
    for (const char16_t* name : {u"2006 春节", u"2007 夏天", u"毕业旅行"}) {
        const HTREEITEM folderItem = tree.InsertItem(name, 0, 0, root);
        tree.InsertItem(u"IMG_0001.jpg", 1, 1, folderItem);
    }
    tree.Expand(root, TVE_EXPAND);
    tree.Expand(tree.GetChildItem(root), TVE_EXPAND);
    tree.SetCheck(tree.GetChildItem(root), TRUE);
    // The selected folder is a different one from the checked and expanded first, so the picture
    // shows these states apart.
    tree.SelectItem(tree.GetNextSiblingItem(tree.GetChildItem(root)));
    tree.SetFocus();
    mlt::test::SaveScreenshot(parent, "tree");
    EXPECT_TRUE(tree.GetCheck(tree.GetChildItem(root)));
}

} // namespace
