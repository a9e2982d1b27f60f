/*
 * Builds, changes and shows menus over a shared store of menu data that is reached by HMENU. CMenu
 * holds one handle and registers itself as that menu's object, so a handle can be led back to it
 * through FromHandle. Edits first resolve a command or position to a MenuItemRef with
 * FindMenuItem, then act on the item it names; a failed lookup ends the edit, except for an insert
 * by position, which appends. The global functions below work on bare handles and serve the class
 * as well.
 */
#include "Menu.h"

#include "ResourceModule.h"
#include "UiThread.h"
#include "WindowSystem.h"
#include "Wnd.h"
#include "impl/MenuData.h"
#include "impl/MenuPopup.h"
#include "impl/WindowCalls.h"

using mlt::gui::impl::FindMenuItem;
using mlt::gui::impl::MenuItem;
using mlt::gui::impl::MenuItemRef;

namespace {

// Serves both as the position that means append and as the result for an item that was not found.
constexpr UINT kNoItem = 0xFFFFFFFF;

// An item of AppendMenu, InsertMenu and ModifyMenu: the pointer is the text, or an owner-drawn item's data.
MenuItem MakeItem(UINT flags, UINT_PTR id, const void* pointer)
{
    MenuItem item;
    // MF_BYPOSITION tells how to read the position argument and is no property of the item, so it
    // is not stored: 0x0408 is kept as 0x0008, a checked item.
    item.flags = flags & ~MF_BYPOSITION;
    item.id = (flags & MF_SEPARATOR) ? 0 : id;
    // Owner drawing is tested first, so the pointer of such an item is never read as text, not
    // even for a separator.
    if (flags & MF_OWNERDRAW)
        item.itemData = reinterpret_cast<std::uintptr_t>(pointer);
    else if (pointer && !(flags & MF_SEPARATOR))
        item.text = CString(static_cast<LPCTSTR>(pointer));
    return item;
}

BOOL Insert(HMENU menu, UINT position, UINT flags, UINT_PTR id, const void* pointer)
{
    int index = -1;
    if (position != kNoItem) {
        const std::optional<MenuItemRef> ref = FindMenuItem(menu, position, flags);
        // A position that finds no item appends instead: position 9 in a menu of three items adds
        // a fourth. An unknown command gives no place to insert, so that case returns FALSE.
        if (!ref)
            return (flags & MF_BYPOSITION) && mlt::gui::impl::InsertMenuItem(menu, -1, MakeItem(flags, id, pointer));
        // The new item goes before the one found, in the menu that holds it, which need not be the
        // menu passed in.
        menu = ref->menu;
        index = ref->position;
    }
    return mlt::gui::impl::InsertMenuItem(menu, index, MakeItem(flags, id, pointer));
}

BOOL Modify(HMENU menu, UINT position, UINT flags, UINT_PTR id, const void* pointer)
{
    const std::optional<MenuItemRef> ref = FindMenuItem(menu, position, flags);
    // The whole item is replaced, not merged: a check mark or greyed state is lost unless flags
    // names it again.
    return ref && mlt::gui::impl::ReplaceMenuItem(*ref, MakeItem(flags, id, pointer));
}

UINT ChangeFlags(HMENU menu, UINT item, UINT flags, UINT mask)
{
    // The flags do double duty: MF_BYPOSITION in them steers the lookup, and the state bits are
    // the new values.
    const std::optional<MenuItemRef> ref = FindMenuItem(menu, item, flags);
    if (!ref)
        return kNoItem;
    const std::optional<UINT> before = mlt::gui::impl::ChangeMenuItemFlags(*ref, mask, flags);
    // Only the bits under mask are reported: an item that was checked and greyed (0x0009) gives
    // 0x0008 to CheckMenuItem.
    return before ? (*before & mask) : kNoItem;
}

} // namespace

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::~CMenu()
{
    // A handle that must outlive this object has to be taken out with Detach first.
    DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    return mlt::gui::impl::MenuObject(menu);
}

BOOL CMenu::CreateMenu()
{
    // The global qualifier is needed: without it the name would find this member and call itself
    // without end.
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT resourceId)
{
    const HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId));
    return menu && Attach(menu);
}

BOOL CMenu::DestroyMenu()
{
    // Detaching first clears m_hMenu and the registration before the menu goes, so no link to this
    // object outlasts it. A second call finds null and returns FALSE, which lets the destructor
    // follow an explicit DestroyMenu.
    const HMENU menu = Detach();
    return menu && ::DestroyMenu(menu);
}

BOOL CMenu::Attach(HMENU menu)
{
    // An object holds one menu at a time: Detach or DestroyMenu must come before another Attach,
    // Create or Load.
    if (m_hMenu || !mlt::gui::impl::MenuExists(menu))
        return FALSE;
    m_hMenu = menu;
    mlt::gui::impl::SetAttachedMenuObject(menu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    const HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    // Another CMenu may have attached itself to the same handle since; its registration must stay,
    // so only this object's own is cleared.
    if (menu && mlt::gui::impl::AttachedMenuObject(menu) == this)
        mlt::gui::impl::SetAttachedMenuObject(menu, nullptr);
    return menu;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text)
{
    return Insert(m_hMenu, kNoItem, flags, id, text);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const void* itemData)
{
    return Insert(m_hMenu, kNoItem, flags, id, itemData);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR text)
{
    return Insert(m_hMenu, position, flags, id, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const void* itemData)
{
    return Insert(m_hMenu, position, flags, id, itemData);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR text)
{
    return Modify(m_hMenu, position, flags, id, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, const void* itemData)
{
    return Modify(m_hMenu, position, flags, id, itemData);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    const std::optional<MenuItemRef> ref = FindMenuItem(m_hMenu, position, flags);
    return ref && mlt::gui::impl::RemoveMenuItem(*ref, true);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    const std::optional<MenuItemRef> ref = FindMenuItem(m_hMenu, position, flags);
    // The false keeps the pop-up alive but gives no handle back, so fetch it with GetSubMenu
    // beforehand in order to reuse or destroy it.
    return ref && mlt::gui::impl::RemoveMenuItem(*ref, false);
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    // Both bits are in the mask, so MF_ENABLED, which is zero, clears greyed and disabled
    // together.
    return ChangeFlags(m_hMenu, item, enable, MF_GRAYED | MF_DISABLED);
}

UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    return ChangeFlags(m_hMenu, item, check, MF_CHECKED);
}

int CMenu::GetMenuItemCount() const
{
    const auto items = mlt::gui::impl::MenuItems(m_hMenu);
    // An empty menu gives 0; -1 means the menu itself was not found.
    return items ? static_cast<int>(items->size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    const std::optional<MenuItemRef> ref = FindMenuItem(m_hMenu, static_cast<UINT>(position), MF_BYPOSITION);
    const std::optional<MenuItem> item = ref ? mlt::gui::impl::GetMenuItem(*ref) : std::nullopt;
    if (!item || item->Popup())
        return kNoItem;
    return static_cast<UINT>(item->id);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    const std::optional<MenuItemRef> ref = FindMenuItem(m_hMenu, item, flags);
    const std::optional<MenuItem> found = ref ? mlt::gui::impl::GetMenuItem(*ref) : std::nullopt;
    if (!found)
        return kNoItem;
    if (const HMENU popup = found->Popup()) {
        const auto items = mlt::gui::impl::MenuItems(popup);
        // Only the low flag byte is kept, to make room for the count: a greyed pop-up (0x0011)
        // with three items gives 0x0311. MF_OWNERDRAW and the other high flags are therefore not
        // reported for pop-ups.
        return (found->flags & 0xFF) | (static_cast<UINT>(items ? items->size() : 0) << 8);
    }
    return found->flags;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    const std::optional<MenuItemRef> ref = FindMenuItem(m_hMenu, item, flags);
    const std::optional<MenuItem> found = ref ? mlt::gui::impl::GetMenuItem(*ref) : std::nullopt;
    // The text is emptied when no item is found, so a result of 0 means a missing item or one
    // without text.
    text = found ? found->text : CString();
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    const HMENU popup = ::GetSubMenu(m_hMenu, position);
    return popup ? FromHandle(popup) : nullptr;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT excluded)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, excluded);
}

// The base versions do nothing and leave the structures as received; a derived menu overrides both
// to size and paint its items.
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

HMENU CreateMenu()
{
    return mlt::gui::impl::NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return mlt::gui::impl::NewMenu(true);
}

HMENU LoadMenu(HINSTANCE module, LPCTSTR name)
{
    // Only numeric resource identifiers are accepted; a name given as a string returns null.
    if (!module || !IS_INTRESOURCE(name))
        return nullptr;
    const MenuTemplate* menu = module->FindMenu(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    return menu ? mlt::gui::impl::MenuFromTemplate(*menu) : nullptr;
}

BOOL DestroyMenu(HMENU menu)
{
    return mlt::gui::impl::DestroyMenuTree(menu) ? TRUE : FALSE;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    const std::optional<MenuItemRef> ref = FindMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    const std::optional<MenuItem> item = ref ? mlt::gui::impl::GetMenuItem(*ref) : std::nullopt;
    return item ? item->Popup() : nullptr;
}

BOOL IsMenu(HMENU menu)
{
    return mlt::gui::impl::MenuExists(menu) ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT excluded)
{
    // The lambda holds references to this call's locals, so the worker has to wait until the menu
    // closes. On the user-interface thread the inner call passes this test and reaches TrackMenu;
    // result stays FALSE if the lambda doesn't run.
    if (!IsUiThread()) {
        BOOL result = FALSE;
        mlt::gui::RunModalOnUiThread(
            [&] { result = TrackPopupMenu(menu, flags, x, y, 0, owner, excluded); }, "a pop-up menu");
        return result;
    }
    return mlt::gui::impl::TrackMenu(menu, flags, POINT{x, y}, owner);
}

namespace mlt::gui::msg {

// Turns a menu handle carried as an integer back into its CMenu object.
CMenu* MenuOf(std::uintptr_t handle)
{
    return CMenu::FromHandle(reinterpret_cast<HMENU>(handle));
}

} // namespace mlt::gui::msg
