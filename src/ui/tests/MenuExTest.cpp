/*
 * Exercises owner-drawn menus in three ways: by asking a menu for its structure, by measuring
 * items directly, and by tracking a real pop-up while scripted steps send keys and capture pixels.
 * The steps are handed over before TrackPopupMenu is called, because that call does not return
 * until the menu closes. CMenuOwner stands behind the tracked menus and turns typed letters into
 * commands, while CRecordingMenu notes where each item was drawn so that the captured picture can
 * be probed there.
 */
#include "MenuEx.h"

#include "BarTestResources.h"
#include "DC.h"
#include "GuiTestSupport.h"
#include "UiTestSupport.h"
#include "VirtualKeys.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// Menu 700 of data/bars.rc: "文件(&F)" holds "复制(&C)\tCtrl+C" 57634, "粘贴(&V)\tCtrl+V" 57637 (grayed), a
// separator, the pop-up "排列图标(&I)" with "按名称(&N)" 41888 (checked) and "按大小(&Z)" 41889, and "退出(&T)" 57665;
// "视图(&V)" holds "刷新(&R)\tF5" 42413.
using mlt::test::kTestMenu;

using mlt::test::OpenMenuPopup;
using mlt::test::WhileMenuTracking;

void Key(HWND popup, UINT virtualKey)
{
    mlt::test::SendKey(popup, virtualKey);
}

// A window that tracks a context menu as the program's windows do: it answers typed characters from the menu's
// mnemonics.
class CMenuOwner : public CWnd {
public:
    BOOL CreateWindow()
    {
        return CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(20, 20, 420, 320), nullptr, 0);
    }

    // Filled from the menu by the test before tracking; while it is empty, every typed letter is
    // ignored.
    CMenuEx::MnemonicList mnemonics;
    // Command ids in order of arrival. A choice made under TPM_RETURNCMD comes back as the return
    // value and does not show up here.
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the command id; the high word only tells where it came from.
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    LRESULT OnMenuChar(UINT character, UINT, CMenu*)
    {
        for (const auto& [key, command] : mnemonics) {
            // The marks are stored in upper case, and 32 is the distance to the lower-case ASCII
            // letter: a typed "t" is 116, which is 84 for "T" plus 32.
            if (key == character || key + 32 == character) {
                // Posted, not sent, so the command is handled from the message queue after this
                // handler has answered.
                PostMessage(WM_COMMAND, command);
                // The high word tells Windows what to do with the menu: MNC_CLOSE ends the
                // tracking without choosing an item. The plain 0 below means that the character is
                // ignored.
                return MAKELONG(0, MNC_CLOSE);
            }
        }
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
ON_WM_MENUCHAR()
END_MESSAGE_MAP()

// Keeps where each item was drawn, so the test can look at its pixels.
class CRecordingMenu : public CMenuEx {
public:
    // Keyed by item id, so a redraw replaces the earlier rectangle and items sharing an id would
    // share one entry. A separator is stored under 0.
    std::map<UINT, CRect> drawnAt;

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override
    {
        drawnAt[drawItem->itemID] = drawItem->rcItem;
        CMenuEx::DrawItem(drawItem);
    }
};

// The left-most column of the rectangle holding a pixel darker than the threshold, or -1.
int FirstDarkColumn(const CWindowImage& image, const CRect& area)
{
    // Columns form the outer loop, so the first hit is the left-most one whatever its row. The
    // limit of 100 on green lies below the menu's greys (180 and 221) and the selection's blue
    // (119), so backgrounds do not count as dark.
    for (int x = area.left; x < area.right; ++x) {
        for (int y = area.top; y < area.bottom; ++y) {
            if (GetGValue(image.GetPixel(x, y)) < 100)
                return x;
        }
    }
    return -1;
}

TEST(OwnerDrawnMenu, CopiesAResourceMenuWithOwnerDrawnPopupItems)
{
    const mlt::test::CResourceScope resources(&BarTestResourceModule());
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadOwnerDrawMenu(kTestMenu));
    EXPECT_STREQ("CMenuEx", menu.GetRuntimeClass()->m_lpszClassName);
    ASSERT_EQ(2, menu.GetMenuItemCount());
    // For an item that opens a pop-up, GetMenuState puts the number of its items into the high
    // byte. The first one has 5, so only the low byte holds flags.
    EXPECT_EQ(UINT{MF_POPUP}, menu.GetMenuState(0, MF_BYPOSITION) & 0xFF) << "the top level: plain pop-ups";

    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(file->IsKindOf(RUNTIME_CLASS(CMenuEx))) << "the pop-up's items are drawn by a menu of the copy";
    ASSERT_EQ(5, file->GetMenuItemCount());
    const struct {
        int position;
        UINT id;
        UINT states;
    } items[] = {
        {0, 57634, MF_OWNERDRAW},
        {1, 57637, MF_OWNERDRAW | MF_GRAYED},
        {2, 0, MF_OWNERDRAW | MF_SEPARATOR},
        {3, 0xFFFFFFFF, MF_POPUP}, // a pop-up's state holds its item count above the low byte
        {4, 57665, MF_OWNERDRAW},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.position);
        // GetMenuItemID answers 0 for a separator and 0xFFFFFFFF, which is -1, for an item that
        // opens a pop-up.
        EXPECT_EQ(item.id, file->GetMenuItemID(item.position));
        UINT flags = file->GetMenuState(static_cast<UINT>(item.position), MF_BYPOSITION);
        // Without the mask the item count would be read as flags: any odd count sets bit 0x100,
        // which is MF_OWNERDRAW.
        if (flags & MF_POPUP)
            flags &= 0xFF;
        EXPECT_EQ(item.states, flags & (MF_OWNERDRAW | MF_GRAYED | MF_SEPARATOR | MF_POPUP | MF_CHECKED));
    }
    CMenu* arrange = file->GetSubMenu(3);
    ASSERT_NE(nullptr, arrange);
    EXPECT_TRUE(arrange->IsKindOf(RUNTIME_CLASS(CMenuEx)));
    EXPECT_EQ(
        UINT{MF_OWNERDRAW | MF_CHECKED}, arrange->GetMenuState(41888, MF_BYCOMMAND) & (MF_OWNERDRAW | MF_CHECKED));
    EXPECT_EQ(UINT{MF_OWNERDRAW}, arrange->GetMenuState(41889, MF_BYCOMMAND) & (MF_OWNERDRAW | MF_CHECKED));

    // The stale entry is there to show that GetMnemonics clears the list before filling it.
    CMenuEx::MnemonicList mnemonics{{u'x', 1}};
    menu.GetMnemonics(mnemonics);
    // The order is part of the check: a pop-up's own items come before those of the pop-ups nested
    // in it, so "T" precedes "N" and "Z" although it stands below them in the menu. The grayed
    // item 57637 is collected too.
    const CMenuEx::MnemonicList expected{
        {u'C', 57634}, {u'V', 57637}, {u'T', 57665}, {u'N', 41888}, {u'Z', 41889}, {u'R', 42413}};
    EXPECT_EQ(expected, mnemonics) << "the caller's list is replaced; a pop-up item chooses no command";

    ASSERT_TRUE(menu.LoadOwnerDrawMenu(kTestMenu)) << "loading again starts afresh";
    menu.GetMnemonics(mnemonics);
    EXPECT_EQ(expected, mnemonics);
}

TEST(OwnerDrawnMenu, ItemsWithoutAmpersandsAddNoMnemonicAndAppendedItemsAreOwnerDrawn)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendOwnerDrawItem(MF_STRING, 1201, u"幻灯片");
    // This text does carry a mark, "D", and the list below must stay empty all the same.
    menu.AppendOwnerDrawItem(MF_GRAYED, 1202, u"删除(&D)");
    CMenuEx::MnemonicList mnemonics;
    menu.GetMnemonics(mnemonics);
    EXPECT_TRUE(mnemonics.empty()) << "only a loaded resource's items are collected";
    EXPECT_EQ(UINT{MF_OWNERDRAW | MF_GRAYED}, menu.GetMenuState(1202, MF_BYCOMMAND) & (MF_OWNERDRAW | MF_GRAYED));
}

TEST(OwnerDrawnMenu, MeasuresItemsFromTheirText)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendOwnerDrawItem(MF_STRING, 1201, u"上一张(&P)");
    // The command id also tells the kind of record: -1 for an item that opens a pop-up, 0 for a
    // separator, anything else here for a plain command.
    const CMenuEx::ItemRecord item{u"上一张(&P)", 1201};
    const CMenuEx::ItemRecord popup{u"上一张(&P)", -1};
    const CMenuEx::ItemRecord separator{CString(), 0};

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CRect text(0, 0, 0, 0);
    // The width depends on the font, so it is computed and not written down as a number.
    // DT_CALCRECT only fills in the rectangle and draws nothing.
    dc.DrawText(item.text, &text, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    const struct {
        const CMenuEx::ItemRecord* record;
        int width;
        int height;
    } cases[] = {
        {&item, text.Width() + 36, 19},
        {&popup, text.Width() + 51, 19},
        {&separator, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record->commandId);
        // The record travels as a pointer in itemData, so it must stay alive during MeasureItem;
        // the width and height start at 0 and are filled in by the call.
        MEASUREITEMSTRUCT measure{
            ODT_MENU, 0, static_cast<UINT>(c.record->commandId), 0, 0, reinterpret_cast<std::uintptr_t>(c.record)};
        menu.MeasureItem(&measure);
        EXPECT_EQ(c.width, static_cast<int>(measure.itemWidth));
        EXPECT_EQ(c.height, static_cast<int>(measure.itemHeight));
    }
}

TEST(OwnerDrawnMenu, DrawsColumnSelectionSeparatorAndCheckMarks)
{
    CMenuOwner owner;
    ASSERT_TRUE(owner.CreateWindow());
    CRecordingMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendOwnerDrawItem(MF_STRING, 1201, u"上一张(&P)");
    menu.AppendOwnerDrawItem(MF_SEPARATOR, 0, u"");
    menu.AppendOwnerDrawItem(MF_CHECKED, 1202, u"自动播放(&A)");
    menu.AppendOwnerDrawItem(MF_CHECKED | MF_GRAYED, 1203, u"循环播放(&L)");
    menu.AppendOwnerDrawItem(MF_STRING, 1204, u"退出幻灯片浏览(&E)\tEsc");

    CWindowImage picture;
    // Down selects the first item, so the picture shows one selected row and four plain ones.
    // Escape then closes the menu, which makes TrackPopupMenu return 0.
    WhileMenuTracking({[](HWND popup) { Key(popup, VK_DOWN); },
        [&](HWND popup) {
            picture = CaptureWindow(popup);
            mlt::test::SaveScreenshot(popup, "owner_drawn_menu");
        },
        [](HWND popup) { Key(popup, VK_ESCAPE); }});
    EXPECT_EQ(0, menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 60, 60, &owner));
    ASSERT_FALSE(picture.IsEmpty());
    // The five ids differ, so five map entries mean that every row was drawn at least once; the
    // at() calls below depend on that.
    ASSERT_EQ(5u, menu.drawnAt.size()) << "the separator (id 0) and the four items";

    const CRect selected = menu.drawnAt.at(1201);
    // Three pixels from the left is well inside the icon column, so blue here shows that the
    // selection is not limited to the text part.
    EXPECT_EQ(RGB(39, 119, 192), picture.GetPixel(selected.left + 3, selected.top + 1)) << "the box covers the column";
    EXPECT_EQ(RGB(39, 119, 192), picture.GetPixel(selected.right - 3, selected.bottom - 2));

    const CRect enabled = menu.drawnAt.at(1202);
    EXPECT_EQ(19, enabled.Height());
    // The column takes offsets 0 to 20 and the lighter background begins at 21. The bottom row is
    // probed to stay clear of the mark and the text.
    EXPECT_EQ(RGB(180, 180, 180), picture.GetPixel(enabled.left + 20, enabled.bottom - 1)) << "the icon column";
    EXPECT_EQ(RGB(221, 221, 221), picture.GetPixel(enabled.left + 21, enabled.bottom - 1));
    EXPECT_EQ(RGB(221, 221, 221), picture.GetPixel(enabled.right - 2, enabled.top + 1));

    // The separator sits between the first and the checked item: an etched line across its middle.
    const int separatorTop = selected.bottom;
    // Exactly the separator's measured height must lie between the two items, which also proves
    // the rows are stacked without a gap.
    ASSERT_EQ(separatorTop + 4, enabled.top);
    const int middle = separatorTop + 2;
    EXPECT_EQ(RGB(180, 180, 180), picture.GetPixel(selected.left + 2, middle));
    EXPECT_EQ(RGB(221, 221, 221), picture.GetPixel(selected.left + 24, middle));
    // The line does not cross the column: offset 24 is still background and offset 26 is line. It
    // is two rows high, the darker one at the middle and the lighter one directly below.
    EXPECT_EQ(RGB(159, 182, 199), picture.GetPixel(selected.left + 26, middle));
    EXPECT_EQ(RGB(241, 241, 241), picture.GetPixel(selected.left + 26, middle + 1));
    EXPECT_EQ(RGB(241, 241, 241), picture.GetPixel(selected.right - 3, middle + 1));
    // One pixel further right than the probe before it, this is background again, which fixes
    // where the line ends.
    EXPECT_EQ(RGB(221, 221, 221), picture.GetPixel(selected.right - 2, middle + 1));

    // "√" in the column: a grayed item's mark is black and sits one pixel further left than an enabled one's.
    const CRect grayed = menu.drawnAt.at(1203);
    const int enabledMark
        = FirstDarkColumn(picture, CRect(enabled.left, enabled.top, enabled.left + 21, enabled.bottom));
    const int grayedMark = FirstDarkColumn(picture, CRect(grayed.left, grayed.top, grayed.left + 21, grayed.bottom));
    ASSERT_GE(enabledMark, 0);
    ASSERT_GE(grayedMark, 0);
    // Offsets are taken from each item's own left edge. If the enabled mark starts at offset 6,
    // for example, the grayed one must start at 5.
    EXPECT_EQ(enabledMark - enabled.left - 1, grayedMark - grayed.left);
    EXPECT_EQ(-1,
        FirstDarkColumn(picture,
            CRect(menu.drawnAt.at(1204).left, menu.drawnAt.at(1204).top, menu.drawnAt.at(1204).left + 21,
                menu.drawnAt.at(1204).bottom)))
        << "no mark on an unchecked item";
}

TEST(OwnerDrawnMenu, KeyboardChoosesItemsAndTheOwnerAnswersMnemonics)
{
    const mlt::test::CResourceScope resources(&BarTestResourceModule());
    CMenuOwner owner;
    ASSERT_TRUE(owner.CreateWindow());
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadOwnerDrawMenu(kTestMenu));
    // The whole menu's marks are collected, although only its first pop-up is tracked below.
    menu.GetMnemonics(owner.mnemonics);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, file);

    HWND outer = nullptr;
    // With nothing selected, Up goes to position 4, and the next Up to position 3. Right opens the
    // nested pop-up with its first item selected, and Return chooses that.
    WhileMenuTracking({[](HWND popup) { Key(popup, VK_UP); }, // the last item
        [&](HWND popup) {
            // Kept because later steps are handed the nested pop-up's window, and the screenshot
            // needs both.
            outer = popup;
            Key(popup, VK_UP); // the pop-up "排列图标", the separator passed over
        },
        [](HWND popup) { Key(popup, VK_RIGHT); },
        [&](HWND popup) {
            mlt::test::SaveScreenshot({outer, popup}, "owner_drawn_menu_nested");
        },
        [](HWND popup) { Key(popup, VK_RETURN); }});
    EXPECT_EQ(41888, file->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 30, 30, &owner))
        << "the nested pop-up's first item";

    WhileMenuTracking({[](HWND popup) { mlt::test::TypeText(popup, u"t"); }});
    // Tracking returns 0 because the owner closed the menu without an item being chosen; the
    // command itself is still waiting in the queue.
    EXPECT_EQ(0, file->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 30, 30, &owner));
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !owner.commands.empty(); }));
    // Exactly one entry is expected, so the earlier choice of 41888 must not have been sent to the
    // owner as a command.
    EXPECT_EQ(std::vector<UINT>{57665}, owner.commands) << "a lower-case letter finds the upper-case mark";
}

} // namespace
