#pragma once
// What a menu handle holds: its items, and the CMenu object that draws its owner-drawn items. The table of
// menus has one lock; every operation takes it, so menus may be built on any thread.

#include "CString.h"
#include "Menu.h"
#include "WinUser.h"

#include <cstdint>
#include <optional>
#include <vector>

struct MenuTemplate;

namespace mlt::gui::impl {

struct MenuItem {
    UINT flags = 0; // MF_xxx, without MF_BYPOSITION
    UINT_PTR id = 0; // the command, or the pop-up's menu handle for MF_POPUP
    CString text;
    std::uintptr_t itemData = 0; // an owner-drawn item's data

    HMENU Popup() const { return (flags & MF_POPUP) ? reinterpret_cast<HMENU>(id) : nullptr; }
    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
};

HMENU NewMenu(bool popup);
// Destroys the menu and its pop-ups; false for a stale handle.
bool DestroyMenuTree(HMENU menu);
bool MenuExists(HMENU menu);
// A copy of the menu's items; nullopt for a stale handle.
std::optional<std::vector<MenuItem>> MenuItems(HMENU menu);
bool IsPopupMenu(HMENU menu);

// The item an operation names: by position, or by command anywhere in the menu and its pop-ups.
struct MenuItemRef {
    HMENU menu = nullptr;
    int position = -1;
};
std::optional<MenuItemRef> FindMenuItem(HMENU menu, UINT item, UINT flags);

// Adds (position -1: at the end) or replaces an item; false for a stale handle or position.
bool InsertMenuItem(HMENU menu, int position, MenuItem item);
bool ReplaceMenuItem(const MenuItemRef& ref, MenuItem item);
// Removes the item; its pop-up is destroyed when destroyPopup.
bool RemoveMenuItem(const MenuItemRef& ref, bool destroyPopup);
// Changes the flags of the item under the mask; the flags before, or nullopt.
std::optional<UINT> ChangeMenuItemFlags(const MenuItemRef& ref, UINT mask, UINT value);
std::optional<MenuItem> GetMenuItem(const MenuItemRef& ref);

// The object that draws the menu's owner-drawn items (the one attached to it).
CMenu* AttachedMenuObject(HMENU menu);
void SetAttachedMenuObject(HMENU menu, CMenu* object);
// The attached object, or one the menu keeps for callers that have none.
CMenu* MenuObject(HMENU menu);

// A menu resource's items as a new menu tree; null when the module has no such menu.
HMENU MenuFromTemplate(const MenuTemplate& menuTemplate);

// WM_MEASUREITEM and WM_DRAWITEM of owner-drawn menu items go to the item's menu object: true when one took
// the message.
bool RouteMenuOwnerDraw(UINT message, LPARAM lParam);
// While a menu's items are measured, WM_MEASUREITEM belongs to that menu.
class MenuMeasureScope {
public:
    explicit MenuMeasureScope(HMENU menu);
    ~MenuMeasureScope();
    MenuMeasureScope(const MenuMeasureScope&) = delete;
    MenuMeasureScope& operator=(const MenuMeasureScope&) = delete;

private:
    HMENU m_outer;
};

} // namespace mlt::gui::impl
