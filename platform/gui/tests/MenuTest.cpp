/*
 * Drives pop-up menus, a menu bar and menu resources through a real modal loop and checks what
 * reaches the owner window. TrackPopupMenu does not return until the menu closes, so a test first
 * hands WhileMenuTracking a list of steps that play the user and then opens the menu. The steps
 * receive the pop-up's window, send it keys or mouse events, and have to end by choosing an item
 * or dismissing the menu. Afterwards the test compares the return value with the logs kept by the
 * owner window and the owner-drawn menu, and with images captured while the menu was open.
 */
#include "Menu.h"
#include "CmdUI.h"
#include "FrameWnd.h"
#include "GuiTestSupport.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "impl/Window.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr UINT kCopyId = 57634;
constexpr UINT kPasteId = 57637;
constexpr UINT kRefreshId = 42413;
constexpr UINT kSortByNameId = 41888;
constexpr UINT kSortBySizeId = 41889;

using mlt::test::PumpUntil;
using mlt::test::SendToolkitKey;

using mlt::test::OpenMenuPopup;
using mlt::test::WhileMenuTracking;

// Sends one key without modifiers. The text is the character the key types, which is what a
// mnemonic is matched against; arrow keys leave it empty.
void Key(HWND popup, int key, const std::u16string& text = {})
{
    SendToolkitKey(popup, key, 0, text);
}

class COwnerWnd : public CWnd {
public:
    BOOL CreateWindow()
    {
        return CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(20, 20, 320, 220), nullptr, 0);
    }

    // Command ids in order of arrival. A posted command shows up here only after the test has
    // pumped messages, and the list keeps growing until a test clears it.
    std::vector<UINT> commands;
    // One entry for each WM_INITMENUPOPUP, so its size tells how many pop-ups were opened.
    std::vector<HMENU> initialised;
    std::vector<std::pair<UINT, UINT>> menuKeys; // the owner-drawn menu's mnemonics: character, command

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word is the command id; the high word, a notification code, is dropped. The base
        // class still gets the message, so normal command routing goes on.
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    void OnInitMenuPopup(CMenu* popup, UINT, BOOL) { initialised.push_back(popup->GetSafeHmenu()); }
    // Answers a typed character that the menu could not match itself. On a match the owner posts
    // the command and returns MNC_CLOSE in the high word, which ends the menu without a choice:
    // TrackPopupMenu then yields 0 and the command arrives separately. A result of 0 leaves the
    // menu open.
    LRESULT OnMenuChar(UINT character, UINT, CMenu*)
    {
        for (const auto& [key, command] : menuKeys) {
            // Taking 32 off maps a lower-case ASCII letter to its capital: 'y' is 121, and 121 -
            // 32 = 89 is 'Y'. The table therefore holds capitals and matches either case.
            if (key == character || key == character - 32) {
                PostMessage(WM_COMMAND, command);
                return MAKELONG(0, MNC_CLOSE);
            }
        }
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_WM_INITMENUPOPUP()
ON_WM_MENUCHAR()
END_MESSAGE_MAP()

// The look of the program's context menus: grey items with a darker column, a blue selection, etched lines.
class COwnerDrawnMenu : public CMenu {
public:
    // The data behind one owner-drawn item. Its address travels through the menu as itemData and
    // comes back in MeasureItem and DrawItem, so it must stay put for as long as the menu can be
    // shown.
    struct Item {
        CString text;
        UINT id;
    };

    void AddItem(UINT id, const char16_t* text)
    {
        // Each item has its own heap block because the menu keeps the bare address; items stored
        // directly in the vector would move when it grows.
        m_items.push_back(std::make_unique<Item>(Item{text, id}));
        // An id of 0 makes the item a separator, which MeasureItem and DrawItem recognise by the
        // same zero.
        AppendMenu(MF_OWNERDRAW | (id ? 0 : MF_SEPARATOR), id, static_cast<const void*>(m_items.back().get()));
    }
    // An item that opens the pop-up menu (which this menu takes over).
    void AddPopup(HMENU popup, const char16_t* text)
    {
        // The id 1 only has to be non-zero, so that the row is measured and painted as text and
        // not as a separator. The menu itself gets the pop-up's handle in place of an id.
        m_items.push_back(std::make_unique<Item>(Item{text, 1}));
        AppendMenu(
            MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), static_cast<const void*>(m_items.back().get()));
    }

    // Item ids in the order they were measured; a separator is recorded as 0.
    std::vector<UINT> measured;
    std::vector<std::pair<UINT, UINT>> drawn; // id, state

    // Fixes the geometry that the pixel checks rely on: rows are 150 wide, 22 high for text and 6
    // for a separator. Inside a frame of 2 pixels, the second text row therefore starts at y = 2 +
    // 22 = 24.
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override
    {
        const auto* item = reinterpret_cast<const Item*>(measureItem->itemData);
        measured.push_back(item->id);
        measureItem->itemWidth = 150;
        measureItem->itemHeight = item->id ? 22 : 6;
    }
    // Paints in layers, each over the one before: the grey face, the 21-pixel column, then either
    // the etched line of a separator or the selection and text. It depends only on the item data
    // and the state flags, so a row can be redrawn alone at any time.
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override
    {
        const auto* item = reinterpret_cast<const Item*>(drawItem->itemData);
        drawn.emplace_back(item->id, drawItem->itemState);
        CDC* dc = CDC::FromHandle(drawItem->hDC);
        const CRect rect(drawItem->rcItem);
        dc->FillSolidRect(&rect, RGB(221, 221, 221));
        dc->FillSolidRect(rect.left, rect.top, 21, rect.Height(), RGB(180, 180, 180));
        // A separator ends here, before any selection or text. Its dark line at +2 and light line
        // at +3 sit in the middle of the 6-pixel row.
        if (!item->id) {
            dc->FillSolidRect(rect.left + 26, rect.top + 2, rect.Width() - 28, 1, RGB(159, 182, 199));
            dc->FillSolidRect(rect.left + 26, rect.top + 3, rect.Width() - 28, 1, RGB(241, 241, 241));
            return;
        }
        // The selection fills the whole row and so hides the darker column as well.
        if (drawItem->itemState & ODS_SELECTED)
            dc->FillSolidRect(&rect, RGB(39, 119, 192));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor((drawItem->itemState & ODS_SELECTED) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        // Tested after the selection colour, so a greyed item keeps grey text even while it is
        // selected.
        if (drawItem->itemState & ODS_GRAYED)
            dc->SetTextColor(RGB(145, 145, 145));
        // The text starts 5 pixels to the right of the 21-pixel column and runs to the row's right
        // edge.
        CRect text(rect.left + 26, rect.top, rect.right, rect.bottom);
        dc->DrawText(item->text, &text, DT_VCENTER | DT_SINGLELINE);
    }

private:
    // Owns the blocks whose addresses the menu holds as item data.
    std::vector<std::unique_ptr<Item>> m_items;
};

TEST(Menus, AMenuResourceCarriesItsItemsAndStates)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(700));
    EXPECT_EQ(2, menu.GetMenuItemCount());
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(5, file->GetMenuItemCount());
    EXPECT_EQ(kCopyId, file->GetMenuItemID(0));
    EXPECT_EQ(0u, file->GetMenuItemID(2)) << "a separator";
    EXPECT_EQ(0xFFFFFFFFu, file->GetMenuItemID(3)) << "a pop-up";
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(CString(u"文件(&F)"), text);
    // The item is not in the top-level menu: a lookup by command goes down into the pop-ups, while
    // one by position sees just the menu it is called on.
    EXPECT_TRUE(menu.GetMenuState(kPasteId, MF_BYCOMMAND) & MF_GRAYED) << "found in the pop-ups";
    EXPECT_TRUE(file->GetSubMenu(3)->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    // For a pop-up the state holds the item count above the flags: two entries give 2 << 8 = 512,
    // combined with MF_POPUP.
    EXPECT_EQ(2u << 8 | MF_POPUP, file->GetMenuState(3, MF_BYPOSITION) & ~0u) << "a pop-up's count in the high byte";

    // EnableMenuItem and CheckMenuItem return the state before the change, so MF_GRAYED here means
    // the item was grey until now. An id that is not found gives 0xFFFFFFFF, as the lookup of 4711
    // shows.
    EXPECT_EQ(UINT{MF_GRAYED}, menu.EnableMenuItem(kPasteId, MF_ENABLED));
    EXPECT_EQ(0u, menu.GetMenuState(kPasteId, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(UINT{MF_CHECKED}, menu.CheckMenuItem(kSortByNameId, MF_UNCHECKED));
    EXPECT_EQ(0xFFFFFFFFu, menu.EnableMenuItem(4711, MF_GRAYED));

    // The handle is saved now because the pop-up can no longer be reached through its parent once
    // RemoveMenu has taken it out.
    const HMENU arrange = file->GetSubMenu(3)->GetSafeHmenu();
    EXPECT_TRUE(menu.DeleteMenu(kSortBySizeId, MF_BYCOMMAND));
    EXPECT_EQ(1, file->GetSubMenu(3)->GetMenuItemCount());
    EXPECT_TRUE(file->RemoveMenu(3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(arrange)) << "RemoveMenu keeps the pop-up";
    EXPECT_TRUE(file->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 57635, u"剪切(&X)"));
    EXPECT_EQ(57635u, file->GetMenuItemID(0));
    // A removed pop-up no longer goes down with its former parent, so it has to be destroyed by
    // itself.
    EXPECT_TRUE(DestroyMenu(arrange));
    // Copied before DestroyMenu, after which the object no longer has a handle to ask about.
    const HMENU root = menu.GetSafeHmenu();
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(IsMenu(root));
}

TEST(Menus, APopupMenuDrawsItsOwnerDrawnItemsAndReturnsTheChosenCommand)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateWindow());
    COwnerDrawnMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AddItem(1201, u"上一张(&P)");
    menu.AddItem(1202, u"下一张(&N)");
    menu.AddItem(0, u"");
    menu.AddItem(1203, u"自动播放(&A)");
    menu.EnableMenuItem(1203, MF_GRAYED);
    menu.AddItem(1200, u"退出幻灯片浏览(&E)");

    CWindowImage picture;
    // The first Down selects 1201 and the second 1202. The third step takes the picture while 1202
    // is selected, and Enter then chooses it, which ends the loop.
    WhileMenuTracking({[](HWND popup) { Key(popup, Qt::Key_Down); }, [](HWND popup) { Key(popup, Qt::Key_Down); },
        [&](HWND popup) {
            picture = CaptureWindow(popup);
            mlt::test::SaveScreenshot(popup, "menu_owner_drawn");
        },
        [](HWND popup) { Key(popup, Qt::Key_Return, u"\r"); }});
    // With TPM_RETURNCMD the chosen id is the return value and no WM_COMMAND is posted, which is
    // why the owner's command list must stay empty.
    const BOOL chosen = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 60, 60, &owner);
    EXPECT_EQ(1202, chosen);
    EXPECT_EQ((std::vector<UINT>{1201, 1202, 0, 1203, 1200}), menu.measured);
    EXPECT_EQ(std::vector<HMENU>{menu.GetSafeHmenu()}, owner.initialised);
    bool drawnSelected = false;
    bool drawnGrey = false;
    // Rows are drawn again as the selection moves, so it is enough that one recorded draw of an
    // item carries the expected state.
    for (const auto& [id, state] : menu.drawn) {
        drawnSelected = drawnSelected || (id == 1202 && (state & ODS_SELECTED));
        drawnGrey = drawnGrey || (id == 1203 && (state & ODS_GRAYED));
    }
    EXPECT_TRUE(drawnSelected);
    EXPECT_TRUE(drawnGrey);
    ASSERT_FALSE(picture.IsEmpty());
    // Here y = 2 + 22 + 11 = 35: the frame, the whole first row, then half of the second. The x of
    // 100 has to fall to the right of the text, where the plain selection colour shows.
    EXPECT_EQ(RGB(39, 119, 192), picture.GetPixel(100, 2 + 22 + 11)) << "the second item, selected";
    EXPECT_EQ(RGB(180, 180, 180), picture.GetPixel(8, 2 + 11)) << "the first item's column";
    EXPECT_EQ(nullptr, OpenMenuPopup()) << "the pop-up is gone";
    EXPECT_TRUE(owner.commands.empty()) << "a returned command is not posted";
}

TEST(Menus, AnOwnerDrawnItemWithASubMenuShowsItsArrow)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateWindow());
    COwnerDrawnMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CMenu sort;
    ASSERT_TRUE(sort.CreatePopupMenu());
    sort.AppendMenu(MF_STRING, 1301, u"按名称(&N)");
    sort.AppendMenu(MF_STRING, 1302, u"按日期(&D)");
    menu.AddItem(1201, u"上一张(&P)");
    // Detach hands the pop-up over to the outer menu; otherwise both the outer menu and this
    // object would destroy the same handle.
    menu.AddPopup(sort.Detach(), u"排序方式(&S)");
    menu.AddItem(1200, u"退出幻灯片浏览(&E)");

    CWindowImage unselected;
    CWindowImage selected;
    // One picture is taken with nothing selected and one with the pop-up's row selected after two
    // Downs. Right then opens the sub-menu, and at the end one Escape closes that and another the
    // outer menu.
    WhileMenuTracking({[&](HWND popup) { unselected = CaptureWindow(popup); },
        [](HWND popup) { Key(popup, Qt::Key_Down); }, [](HWND popup) { Key(popup, Qt::Key_Down); },
        [&](HWND popup) { selected = CaptureWindow(popup); }, [](HWND popup) { Key(popup, Qt::Key_Right); },
        [&](HWND popup) {
            // The point lies at y = 2 + 44 + 11 = 57, in the third row. That row was not part of
            // the last change of selection, so its darker column must have survived the partial
            // repaint.
            EXPECT_EQ(RGB(180, 180, 180), CaptureWindow(popup).GetPixel(8, 2 + 44 + 11))
                << "a repaint of some items keeps the owner's face of the others";
            // The list starts with the owner and gains each top-level window whose class is marked
            // as a menu: the owner, the outer menu and the sub-menu make 3.
            std::vector<HWND> shown{owner};
            for (const auto& window : mlt::gui::impl::TopLevelWindows()) {
                if (window->windowClass->menu)
                    shown.push_back(window->handle);
            }
            EXPECT_EQ(3u, shown.size()) << "the sub-menu is open";
            mlt::test::SaveScreenshot(shown, "menu_owner_drawn_nested");
        },
        [](HWND popup) { Key(popup, Qt::Key_Escape, u"\x1b"); },
        [](HWND popup) { Key(popup, Qt::Key_Escape, u"\x1b"); }});
    EXPECT_EQ(0, menu.TrackPopupMenu(TPM_RETURNCMD, 40, 40, &owner));
    ASSERT_FALSE(unselected.IsEmpty());
    ASSERT_FALSE(selected.IsEmpty());
    // The items are 150 pixels wide below the frame; the arrow's tip column lies 12 to 8 pixels from the right.
    const int arrowX = 2 + 150 - 1 - 11;
    // This is y = 35, the middle of the row that opens the sub-menu. With arrowX = 140, both
    // points fall within the arrow's columns.
    const int secondRow = 2 + 22 + 11;
    EXPECT_EQ(RGB(0, 0, 0), unselected.GetPixel(arrowX, secondRow)) << "the arrow on the owner's face";
    EXPECT_EQ(RGB(221, 221, 221), unselected.GetPixel(arrowX, 2 + 11)) << "no arrow on a plain item";
    // DrawItem paints no arrow. The menu adds it after the owner's drawing, here in the system's
    // colour for selected text.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), selected.GetPixel(arrowX, secondRow)) << "over the selection";
}

TEST(Menus, TypedCharactersChooseByMnemonicOrAskTheOwner)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateWindow());
    CMenu plain;
    ASSERT_TRUE(plain.CreatePopupMenu());
    plain.AppendMenu(MF_STRING, 10, u"复制(&C)\tCtrl+C");
    plain.AppendMenu(MF_STRING, 11, u"粘贴(&V)");
    WhileMenuTracking({[](HWND popup) { Key(popup, Qt::Key_V, u"v"); }});
    // Without TPM_RETURNCMD the result only reports success. The choice is posted as WM_COMMAND,
    // so messages must be pumped before the owner has it.
    EXPECT_TRUE(plain.TrackPopupMenu(TPM_LEFTALIGN, 40, 40, &owner));
    ASSERT_TRUE(PumpUntil([&] { return !owner.commands.empty(); })) << "posted to the owner";
    EXPECT_EQ(std::vector<UINT>{11}, owner.commands);

    // Emptied so that the next wait for a command cannot be satisfied by the previous one.
    owner.commands.clear();
    COwnerDrawnMenu drawn;
    ASSERT_TRUE(drawn.CreatePopupMenu());
    // The mnemonic is in the item's private text, which the menu cannot read as a string. A typed
    // character therefore goes to the owner as WM_MENUCHAR.
    drawn.AddItem(1204, u"左转90度(&Z)");
    drawn.AddItem(1206, u"右转90度(&Y)");
    owner.menuKeys = {{'Z', 1204}, {'Y', 1206}};
    WhileMenuTracking({[](HWND popup) { Key(popup, Qt::Key_Y, u"y"); }});
    EXPECT_EQ(0, drawn.TrackPopupMenu(TPM_RETURNCMD, 40, 40, &owner)) << "WM_MENUCHAR closed the menu";
    ASSERT_TRUE(PumpUntil([&] { return !owner.commands.empty(); }));
    // This command was posted by the owner's OnMenuChar, not by the menu, whose own result was 0.
    EXPECT_EQ(std::vector<UINT>{1206}, owner.commands);

    WhileMenuTracking({[](HWND popup) { Key(popup, Qt::Key_Escape, u"\x1b"); }});
    EXPECT_EQ(0, plain.TrackPopupMenu(TPM_RETURNCMD, 40, 40, &owner));
    WhileMenuTracking({[](HWND popup) {
        mlt::test::SendMouse(popup, mlt::test::Mouse::LeftDown, {-50, -50}); // outside the menu
    }});
    EXPECT_EQ(0, plain.TrackPopupMenu(TPM_RETURNCMD, 40, 40, &owner));
    WhileMenuTracking({[](HWND popup) {
        // The point (30, 14) lies in the first row. The pointer moves there before the button goes
        // down and up, and the click returns that item's id.
        mlt::test::SendMouse(popup, mlt::test::Mouse::Move, {30, 14});
        mlt::test::SendMouse(popup, mlt::test::Mouse::LeftDown, {30, 14});
        mlt::test::SendMouse(popup, mlt::test::Mouse::LeftUp, {30, 14});
    }});
    EXPECT_EQ(10, plain.TrackPopupMenu(TPM_RETURNCMD, 40, 40, &owner)) << "a click on the first item";
}

TEST(Menus, SubmenusOpenWithTheKeyboard)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateWindow());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(700));
    // The pop-up has five entries. Up with nothing selected wraps to the last, index 4, and a
    // second Up reaches index 3, the nested pop-up. Right opens it on its first entry, sort by
    // name, and Down moves to sort by size, which Enter takes.
    WhileMenuTracking({[](HWND popup) { Key(popup, Qt::Key_Up); }, // the last item
        [](HWND popup) { Key(popup, Qt::Key_Up); }, // the pop-up "排列图标"
        [](HWND popup) { Key(popup, Qt::Key_Right); }, [](HWND popup) { Key(popup, Qt::Key_Down); },
        [](HWND popup) { Key(popup, Qt::Key_Return, u"\r"); }});
    EXPECT_EQ(static_cast<int>(kSortBySizeId), menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 30, 30, &owner));
    EXPECT_EQ(2u, owner.initialised.size()) << "WM_INITMENUPOPUP for each pop-up";
}

// A frame whose update handlers decide its items' states.
class CUpdatingFrame : public CFrameWnd {
public:
    // Read by the update handler each time a pop-up opens, so a change takes effect at the next
    // opening.
    BOOL pasteAllowed = FALSE;
    // Starts as sort by size although the resource has sort by name checked, so a correct check
    // mark can only come from the update handler.
    UINT sortMode = kSortBySizeId;

protected:
    // The command handlers are empty but needed: a frame greys menu items that have no handler,
    // and having one keeps an item enabled.
    void OnCopy() {}
    void OnPaste() {}
    void OnUpdatePaste(CCmdUI* ui) { ui->Enable(pasteAllowed); }
    // Serves both sort ids. It is called once for each item and checks just the one whose id
    // equals sortMode, which also clears the mark on the other.
    void OnUpdateSort(CCmdUI* ui) { ui->SetCheck(ui->m_nID == sortMode); }
    void OnSort() {}

    DECLARE_MESSAGE_MAP()
};

// The range entry for the sort items relies on their two ids, 41888 and 41889, being consecutive.
BEGIN_MESSAGE_MAP(CUpdatingFrame, CFrameWnd)
ON_COMMAND(kCopyId, &CUpdatingFrame::OnCopy)
ON_COMMAND(kPasteId, &CUpdatingFrame::OnPaste)
ON_UPDATE_COMMAND_UI(kPasteId, &CUpdatingFrame::OnUpdatePaste)
ON_COMMAND(kSortByNameId, &CUpdatingFrame::OnSort)
ON_COMMAND(kSortBySizeId, &CUpdatingFrame::OnSort)
ON_UPDATE_COMMAND_UI_RANGE(kSortByNameId, kSortBySizeId, &CUpdatingFrame::OnUpdateSort)
END_MESSAGE_MAP()

TEST(Menus, AFramesUpdateHandlersSetItsItemsBeforeThePopupShows)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    auto* frame = new CUpdatingFrame; // deletes itself with its window
    ASSERT_TRUE(frame->LoadFrame(700, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CMenu* file = frame->GetMenu()->GetSubMenu(0);
    const auto state = [file](UINT id) { return file->GetMenuState(id, MF_BYCOMMAND); };
    UINT paste = 0;
    UINT exit = 0;
    // The states are read inside the step because the update handlers run while the pop-up opens,
    // after TrackPopupMenu has been called.
    WhileMenuTracking({[&](HWND popup) {
        paste = state(kPasteId);
        exit = state(57665);
        // Two Ups reach the nested pop-up from the end of the list and Right opens it. Its items
        // are updated only then, so their checks are read after these keys.
        Key(popup, Qt::Key_Up);
        Key(popup, Qt::Key_Up);
        Key(popup, Qt::Key_Right); // the pop-up of the sort orders is brought up to date as it opens
        EXPECT_FALSE(state(kSortByNameId) & MF_CHECKED);
        EXPECT_TRUE(state(kSortBySizeId) & MF_CHECKED);
        Key(popup, Qt::Key_Escape, u"\x1b");
        Key(popup, Qt::Key_Escape, u"\x1b");
    }});
    file->TrackPopupMenu(TPM_RETURNCMD, 30, 30, frame);
    EXPECT_TRUE(paste & MF_GRAYED) << "its update handler disables it";
    EXPECT_TRUE(exit & MF_GRAYED) << "no handler: greyed while the frame disables such items";

    // With automatic disabling off, the frame leaves items without a handler alone. The grey that
    // the first opening put on 57665 would therefore stay, so it is enabled by hand below.
    frame->m_bAutoMenuEnable = FALSE;
    frame->pasteAllowed = TRUE;
    file->EnableMenuItem(57665, MF_ENABLED);
    WhileMenuTracking({[&](HWND popup) {
        paste = state(kPasteId);
        exit = state(57665);
        Key(popup, Qt::Key_Escape, u"\x1b");
    }});
    file->TrackPopupMenu(TPM_RETURNCMD, 30, 30, frame);
    EXPECT_FALSE(paste & MF_GRAYED);
    EXPECT_FALSE(exit & MF_GRAYED) << "left as it is";
    frame->DestroyWindow();
}

TEST(Menus, AMenuBarOpensItsPopupsByClickAndByKeyboard)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    COwnerWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 440, 340), nullptr, 0));
    CRect before;
    frame.GetClientRect(&before);
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(700));
    ASSERT_TRUE(frame.SetMenu(&bar));
    // Without this, the local object would destroy the menu at the end of the test while the
    // window still shows it.
    bar.Detach(); // the window has it now
    CRect after;
    frame.GetClientRect(&after);
    // The bar takes its 22 pixels from the client area; the window's outer size stays the same.
    EXPECT_EQ(before.Height() - 22, after.Height());
    // The screen point is (60, 80), 20 pixels in from the window's left edge and 40 below its top,
    // which has to land on the bar.
    EXPECT_EQ(HTMENU, frame.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(60, 40 + 4 + 26 + 10)));

    // Alt+V opens "视图(&V)" with its first item chosen; Enter takes it.
    ASSERT_TRUE(mlt::test::ActivateWindow(frame));
    // Registered before Alt+V is sent, because that key opens the menu and starts the loop that
    // needs the steps.
    WhileMenuTracking({[&](HWND popup) {
                           mlt::test::SaveScreenshot({frame, popup}, "frame_menu_bar");
                       },
        [](HWND popup) { Key(popup, Qt::Key_Return, u"\r"); }});
    SendToolkitKey(frame, Qt::Key_V, Qt::AltModifier, u"v");
    // A choice from the menu bar has no return value to carry it. It comes as a posted command,
    // hence the pumping.
    ASSERT_TRUE(PumpUntil([&] { return !frame.commands.empty(); }));
    EXPECT_EQ(std::vector<UINT>{kRefreshId}, frame.commands);
}

} // namespace
