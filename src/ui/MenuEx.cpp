/*
 * Copies a menu resource into a live menu whose pop-up items are owner-drawn, then measures and
 * paints those items. LoadOwnerDrawMenu walks the top level, and InsertPopupCopy and CopyPopup
 * call each other down the submenus, adding all mnemonics to the one list of the menu being
 * loaded. Each owner-drawn item carries a pointer to an ItemRecord as its item data, which
 * MeasureItem and DrawItem read back. The records belong to the CMenuEx that holds the item, and
 * child menus belong to their parent, so these objects must live as long as the menu is in use.
 */
#include "MenuEx.h"

#include "DC.h"
#include "Gdi.h"
#include "StringTable.h"

namespace {

constexpr UINT kCheckMarkText = 61264;
constexpr COLORREF kIconColumn = RGB(180, 180, 180);
constexpr COLORREF kSelectionBox = RGB(39, 119, 192);
constexpr COLORREF kGrayedText = RGB(145, 145, 145);
constexpr COLORREF kEtchDark = RGB(159, 182, 199);
constexpr COLORREF kEtchLight = RGB(241, 241, 241);
constexpr int kPopupArrowRoom = 15;
// The room the desktop's menus add to every owner-drawn item for a check mark; without it the text, which is
// drawn from further right than the width counts, loses its last characters.
constexpr int kCheckMarkRoom = 15;
constexpr UINT kPopupItemId = 0xFFFFFFFF;
// The state bits CopyPopup takes over from a source command; the owner-draw flag is added
// separately.
constexpr UINT kKeptStates = MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_MENUBREAK | MF_MENUBARBREAK;

CString ItemText(const CMenu& menu, UINT position)
{
    CString text;
    menu.GetMenuString(position, text, MF_BYPOSITION);
    return text;
}

bool IsSeparator(const CMenu& menu, UINT position)
{
    return IsSeparatorState(menu.GetMenuState(position, MF_BYPOSITION));
}

} // namespace

IMPLEMENT_DYNAMIC(CMenuEx, CMenu)

CMenuEx::~CMenuEx()
{
    // The whole tree goes at once; the child objects then let go of handles that no longer exist.
    DestroyMenu();
}

BOOL CMenuEx::LoadOwnerDrawMenu(UINT menuResourceId)
{
    // The old menu goes before its records are cleared, because its items still point at them.
    DestroyMenu();
    m_childMenus.clear();
    m_itemRecords.clear();
    m_mnemonics.clear();
    CreateMenu();
    CMenu source;
    source.LoadMenu(menuResourceId);
    const int count = source.GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<UINT>(i);
        const CString text = ItemText(source, position);
        if (IsSeparator(source, position)) {
            AppendMenu(MF_SEPARATOR);
        } else if (const CMenu* sourcePopup = source.GetSubMenu(i)) {
            // Only the contents of the pop-up become owner-drawn; its title on the bar stays a
            // plain string, as do commands placed directly on the bar, whose mnemonics are not
            // collected.
            InsertPopupCopy(position, text, *sourcePopup, m_mnemonics);
        } else {
            AppendMenu(MF_STRING, source.GetMenuItemID(i), text);
        }
    }
    return TRUE;
}

CString CMenuEx::GetTestControlItemText(std::uintptr_t itemData) const
{
    const auto* record = reinterpret_cast<const ItemRecord*>(itemData);
    return record ? record->text : CString();
}

// The id also serves as the record's kind, so an item added with id 0 is measured and drawn as a
// separator whatever its text. No mnemonic is added to the list for items appended here.
void CMenuEx::AppendOwnerDrawItem(UINT flags, UINT id, LPCTSTR text)
{
    AppendMenu(flags | MF_OWNERDRAW, id, static_cast<const void*>(KeepRecord(text, static_cast<int>(id))));
}

const CMenuEx::ItemRecord* CMenuEx::KeepRecord(const CString& text, int commandId)
{
    // Each record is allocated on its own, so the pointers held by menu items stay valid when the
    // vector grows.
    m_itemRecords.push_back(std::make_unique<ItemRecord>(ItemRecord{text, commandId}));
    return m_itemRecords.back().get();
}

HMENU CMenuEx::InsertPopupCopy(UINT position, const CString& text, const CMenu& source, MnemonicList& mnemonics)
{
    const HMENU popup = ::CreatePopupMenu();
    InsertMenu(position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
    // Adds only this pop-up's own commands; CopyPopup below reaches the nested pop-ups through
    // this method, so each level is collected once and a parent's entries come before those of its
    // submenus.
    CollectMnemonics(source, mnemonics);
    auto child = std::make_unique<CMenuEx>();
    child->Attach(popup);
    child->CopyPopup(source, mnemonics);
    m_childMenus.push_back(std::move(child));
    return popup;
}

// Each branch adds exactly one item, so position in the copy matches position in the source, and
// the ModifyMenu calls hit the item just added.
void CMenuEx::CopyPopup(const CMenu& source, MnemonicList& mnemonics)
{
    const int count = source.GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<UINT>(i);
        const CString text = ItemText(source, position);
        if (IsSeparator(source, position)) {
            AppendMenu(MF_SEPARATOR);
            ModifyMenu(position, MF_BYPOSITION | MF_OWNERDRAW | MF_SEPARATOR, 0,
                static_cast<const void*>(KeepRecord(CString(), 0)));
        } else if (const CMenu* sourcePopup = source.GetSubMenu(i)) {
            const HMENU popup = InsertPopupCopy(position, text, *sourcePopup, mnemonics);
            // The same handle is passed again so that the item keeps its submenu while it turns
            // owner-drawn. The record's -1 makes MeasureItem leave room for the arrow.
            ModifyMenu(position, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(popup),
                static_cast<const void*>(KeepRecord(text, -1)));
        } else {
            const UINT id = source.GetMenuItemID(i);
            const UINT states = source.GetMenuState(position, MF_BYPOSITION) & kKeptStates;
            AppendMenu(states | MF_OWNERDRAW, id, static_cast<const void*>(KeepRecord(text, static_cast<int>(id))));
        }
    }
}

void CMenuEx::CollectMnemonics(const CMenu& source, MnemonicList& mnemonics)
{
    const int count = source.GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        // A pop-up item's id (-1) is no command: posting it would close the menu for nothing.
        const UINT id = source.GetMenuItemID(i);
        if (id == 0 || id == kPopupItemId)
            continue;
        const CString text = ItemText(source, static_cast<UINT>(i));
        const int ampersand = text.Find(u'&');
        // "&Open" has its mark at 0 and stores 'O' (0x4F) with the id, in the case the text uses;
        // a mark at the very end has no character after it and is skipped.
        if (ampersand >= 0 && ampersand + 1 < text.GetLength())
            mnemonics.emplace_back(static_cast<UINT>(text[ampersand + 1]) & 0xFF, id);
    }
}

void CMenuEx::MeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    const auto* record = reinterpret_cast<const ItemRecord*>(measureItem->itemData);
    if (!record || record->commandId == 0) {
        measureItem->itemHeight = static_cast<UINT>(m_separatorHeight);
        return;
    }
    // A fresh DC carries the default font, the one the menu's pop-up draws its items with.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CRect text(0, 0, 0, 0);
    dc.DrawText(record->text, &text, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // A text 60 pixels wide gives 60 + 16 + 5 + 15 = 96, or 111 for a pop-up item. DrawItem starts
    // the text at 26, so it ends at 86, inside the item.
    int width = text.Width() + m_iconWidth + 5 + kCheckMarkRoom;
    if (record->commandId == -1)
        width += kPopupArrowRoom;
    measureItem->itemWidth = static_cast<UINT>(width);
    measureItem->itemHeight = static_cast<UINT>(m_iconHeight + 4);
}

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    const auto* record = reinterpret_cast<const ItemRecord*>(drawItem->itemData);
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    if (!record || !dc)
        return;
    const CRect item(drawItem->rcItem);
    const UINT state = drawItem->itemState;
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool grayed = (state & ODS_GRAYED) != 0;

    dc->SetTextColor(selected ? m_selectedText : m_text);
    dc->FillSolidRect(&item, m_background);
    // The column is painted over the background and before the selection box, which then covers it
    // on a selected row.
    dc->FillSolidRect(item.left, item.top, m_iconWidth + 5, item.Height(), kIconColumn);
    dc->SetBkMode(TRANSPARENT);
    if (record->commandId == 0) {
        const int middle = item.top + item.Height() / 2;
        // Two pixels high, so the rectangle shrinks to a dark line above a light one. In an item 4
        // high they fall on rows 2 and 3.
        dc->Draw3dRect(CRect(item.left + m_iconWidth + 10, middle, item.right - 2, middle + 2), kEtchDark, kEtchLight);
    } else {
        if (selected) {
            CPen pen(PS_SOLID, 1, kSelectionBox);
            CBrush brush(kSelectionBox);
            CPen* oldPen = dc->SelectObject(&pen);
            CBrush* oldBrush = dc->SelectObject(&brush);
            dc->Rectangle(&item);
            // Both are selected out before pen and brush are destroyed at the end of the block,
            // since GDI objects must not be deleted while in use by a DC.
            dc->SelectObject(oldBrush);
            dc->SelectObject(oldPen);
        }
        CRect text(item.left + m_iconWidth + 10, item.top, item.right, item.bottom);
        // Comes after the selection colour was set, so a grayed item keeps its gray text even when
        // selected.
        if (grayed)
            dc->SetTextColor(kGrayedText);
        else
            text.top += 3;
        dc->DrawText(record->text, &text, DT_VCENTER | DT_EXPANDTABS);
        // Drawn last because DrawCheckMark changes the DC's text colour.
        if (state & ODS_CHECKED)
            DrawCheckMark(*dc, item, grayed);
    }
    dc->SetBkMode(OPAQUE);
}

void CMenuEx::DrawCheckMark(CDC& dc, const CRect& item, bool grayed) const
{
    // The box is 20 by 19 pixels and lies within the icon column. An enabled item's mark gets it
    // shrunk by 2 on each side, to 16 by 15; a grayed one only loses a pixel at the left and top.
    CRect box(item.left, item.top, item.left + m_iconWidth + 4, item.top + m_iconHeight + 4);
    if (grayed) {
        box.left += 1;
        box.top += 1;
        dc.SetTextColor(RGB(0, 0, 0));
    } else {
        box.DeflateRect(2, 2);
        dc.SetTextColor(m_text);
    }
    dc.DrawText(LoadStringResource(kCheckMarkText), &box, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
}
