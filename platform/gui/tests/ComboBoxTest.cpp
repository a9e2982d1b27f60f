/*
 * Checks the combo box through its public calls, toolkit key events and the notifications its
 * parent records. The tests cover sorting, searching and selection, the size of the dropped list,
 * typing in the edit, and items drawn by their owner. Notifications are cleared before a step
 * whose exact sequence is compared, so the order of the steps within a test matters.
 */
#include "ComboBox.h"
#include "GuiTestSupport.h"
#include "TestWindows.h"
#include "WindowCapture.h"
#include "Wnd.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

using mlt::test::PumpUntil;
using mlt::test::SendToolkitKey;
using mlt::test::TypeText;

// Items drawn by their owner: a swatch of the colour in the item's data.
class CColourCombo : public CComboBox {
public:
    // Item numbers in drawing order, so back() is the item drawn last.
    std::vector<UINT> drawnItems;
    int measured = 0;

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override
    {
        drawnItems.push_back(drawItem->itemID);
        CDC* dc = CDC::FromHandle(drawItem->hDC);
        CRect swatch = drawItem->rcItem;
        // Leaves a margin of 2 on each side: an item 18 high gets a swatch 14 high.
        swatch.DeflateRect(2, 2);
        dc->FillSolidRect(&swatch, static_cast<COLORREF>(drawItem->itemData));
    }
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override
    {
        ++measured;
        // The height that GetItemHeight must report back later.
        measureItem->itemHeight = 18;
    }
};

using ComboFixture = mlt::test::NotifiedWindowTest;

TEST_F(ComboFixture, ADropDownListTellsOfTheUsersChoiceOnly)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 10, 160, 210), &parent, 9));
    CRect face;
    combo.GetWindowRect(&face);
    EXPECT_LT(face.Height(), 40) << "the window is the face; the height asked for is the list's";
    // Each new item sorts before those already there, so each insertion returns 0. The final order
    // is alpha, Beta, 上下翻转, and the indexes used below depend on it.
    EXPECT_EQ(0, combo.AddString(u"上下翻转"));
    EXPECT_EQ(0, combo.AddString(u"Beta"));
    EXPECT_EQ(0, combo.AddString(u"alpha"));
    EXPECT_EQ(3, combo.GetCount());
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(CString(u"Beta"), text) << "sorted without regard to case";
    combo.SetItemData(1, 42);
    EXPECT_EQ(DWORD_PTR{42}, combo.GetItemData(1));
    // FindString accepts a beginning, so "b" finds Beta at 1; FindStringExact needs the whole
    // text, so "be" finds nothing.
    EXPECT_EQ(1, combo.FindString(-1, u"b"));
    EXPECT_EQ(CB_ERR, combo.FindStringExact(-1, u"be"));

    EXPECT_EQ(1, combo.SetCurSel(1));
    EXPECT_TRUE(parent.notifications.empty()) << "the program's choice tells nothing";
    combo.GetWindowText(text);
    EXPECT_EQ(CString(u"Beta"), text);

    combo.SetFocus();
    EXPECT_EQ(WORD{CBN_SETFOCUS}, parent.notifications.back());
    parent.notifications.clear();
    // Down moves from item 1 to item 2, and as a choice by the user it is notified, unlike
    // SetCurSel above.
    SendToolkitKey(combo, Qt::Key_Down);
    EXPECT_EQ(2, combo.GetCurSel());
    EXPECT_EQ((std::vector<WORD>{CBN_SELCHANGE}), parent.notifications);
    // The search starts after item 2, the last one, and wraps round to alpha at 0.
    TypeText(combo, u"a");
    EXPECT_EQ(0, combo.GetCurSel()) << "a typed character chooses the next item it begins";
    // There are three items, so 7 is out of range: the call fails and also clears the selection.
    EXPECT_EQ(CB_ERR, combo.SetCurSel(7));
    EXPECT_EQ(-1, combo.GetCurSel());

    parent.notifications.clear();
    combo.ShowDropDown(TRUE);
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    // Waits because the closing notifications may arrive later. The assertion also guards the
    // range below, which needs at least three elements.
    ASSERT_TRUE(PumpUntil([&] { return parent.notifications.size() >= 3; }));
    EXPECT_EQ((std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}),
        std::vector<WORD>(parent.notifications.begin(), parent.notifications.begin() + 3));
}

TEST_F(ComboFixture, TheDroppedListShowsItsItemsWhateverHeightTheBoxWasMovedToAndHasTheScrollBar)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(10, 10, 160, 160), &parent, 9));
    constexpr int kItems = 8;
    for (const char16_t* type : {u"所有类型", u"JPG", u"BMP", u"GIF", u"PNG", u"TIF", u"PCX", u"TGA"})
        combo.AddString(type);
    CRect face;
    combo.GetWindowRect(&face);
    // GetWindowRect gives screen coordinates, but a child is moved in its parent's, so the
    // rectangle is converted before MoveWindow uses it.
    parent.ScreenToClient(&face);
    CRect client;
    combo.GetClientRect(&client);
    EXPECT_EQ(face.Size(), client.Size()) << "WS_VSCROLL gives the list its bar, not the face one beside it";

    // Forms that stretch their boxes move them with the height of the face.
    combo.MoveWindow(&face);
    combo.ShowDropDown(TRUE);
    const QComboBox* box = nullptr;
    // The toolkit's combo box is reached through the list of all widgets, and the first one found
    // is kept.
    for (QWidget* widget : QApplication::allWidgets())
        box = box ? box : qobject_cast<QComboBox*>(widget);
    ASSERT_NE(nullptr, box);
    const QAbstractItemView* list = box->view();
    // The height is read only once the list is visible.
    ASSERT_TRUE(PumpUntil([&] { return list->isVisible(); }));
    // With a row hint of 16, for example, the list must be at least 8 * 16 = 128 high.
    EXPECT_GE(list->height(), kItems * list->sizeHintForRow(0)) << "every item shows, not one row";
    combo.ShowDropDown(FALSE);
}

TEST_F(ComboFixture, ADropDownsEditTellsOfTyping)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 160, 110), &parent, 9));
    combo.AddString(u"c:/pictures");
    combo.SetFocus();
    // Drops what taking the focus notified, so that only the typing is compared.
    parent.notifications.clear();
    TypeText(combo, u"ab");
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(CString(u"ab"), text);
    // Each character gives an update and then a change, so two characters give two pairs.
    EXPECT_EQ(
        (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}), parent.notifications);
    // Start in the low word, end in the high word: (2, 2) is an empty selection behind the two
    // typed characters.
    EXPECT_EQ(MAKELONG(2, 2), static_cast<LONG>(combo.GetEditSel()));
    combo.SetEditSel(0, 1);
    EXPECT_EQ(MAKELONG(0, 1), static_cast<LONG>(combo.GetEditSel()));
    // Cleared again to show that SetCurSel replaces the edit's text without notifying.
    parent.notifications.clear();
    combo.SetCurSel(0);
    combo.GetWindowText(text);
    EXPECT_EQ(CString(u"c:/pictures"), text);
    EXPECT_TRUE(parent.notifications.empty());
}

TEST_F(ComboFixture, OwnerDrawnItemsAreMeasuredAndDrawnByTheComboBoxObject)
{
    CColourCombo combo;
    ASSERT_TRUE(combo.Create(
        WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 10, 160, 110), &parent, 9));
    // The colour travels in the pointer argument as a plain number and is not the address of a
    // text.
    combo.AddString(reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(RGB(200, 40, 40))));
    combo.AddString(reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(RGB(40, 160, 60))));
    EXPECT_EQ(DWORD_PTR{RGB(40, 160, 60)}, combo.GetItemData(1)) << "without CBS_HASSTRINGS an item is its data";
    combo.SetCurSel(1);
    // Capturing makes the combo box paint, which is what calls DrawItem.
    const CWindowImage picture = CaptureWindow(combo);
    EXPECT_FALSE(combo.drawnItems.empty());
    EXPECT_EQ(1u, combo.drawnItems.back()) << "the face shows the chosen item";
    EXPECT_EQ(18, combo.GetItemHeight(0));
    // With CBS_OWNERDRAWFIXED one measurement serves all items, though two were added.
    EXPECT_EQ(1, combo.measured);
    // Counts pixels of the exact swatch colour along the middle row of the picture. More than 20
    // of a box 150 wide is enough, which leaves room for the margin and the drop button.
    int swatchPixels = 0;
    for (int x = 0; x < picture.Width(); ++x)
        swatchPixels += picture.GetPixel(x, picture.Height() / 2) == RGB(40, 160, 60) ? 1 : 0;
    EXPECT_GT(swatchPixels, 20);
}

} // namespace
