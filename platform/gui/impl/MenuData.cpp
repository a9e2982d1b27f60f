/*
 * Keeps menus in one table for the whole process, keyed by made-up handles, and gives callers
 * access by handle or by menu and position. The helpers that take the table expect its mutex to be
 * held already; the functions outside the unnamed namespace lock it themselves or go through
 * others that do. A pop-up is an entry of its own, linked only by the handle in its parent's item,
 * so lookup and destruction recurse through those handles. Menu objects are destroyed and their
 * drawing methods called after the lock is released, which leaves them free to use the table
 * again.
 */
#include "impl/MenuData.h"

#include "ResourceModule.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace mlt::gui::impl {
namespace {

struct MenuData {
    std::vector<MenuItem> items;
    bool popup = false;
    CMenu* object = nullptr; // attached by its owner
    std::unique_ptr<CMenu> keptObject; // made for FromHandle when nobody attached one
};

struct MenuTable {
    // Not recursive: code that holds it must stay with the helpers taking the table, since a call
    // to NewMenu or InsertMenuItem would lock it a second time.
    std::mutex mutex;
    std::unordered_map<HMENU, MenuData> menus;
    // Far from the handles of windows and drawing objects, so that no handle names two things.
    std::uintptr_t lastHandle = 0x70000000;
};

// Never destroyed: menu objects of global windows are destroyed during static destruction.
MenuTable& MenuHandles()
{
    static MenuTable& table = *new MenuTable;
    return table;
}

// The menu being measured on this thread, set by MenuMeasureScope, because a MEASUREITEMSTRUCT
// doesn't say which menu its item belongs to.
thread_local HMENU t_measuredMenu = nullptr;

// The pointer survives insertion of other menus, as unordered_map doesn't move its elements, but
// it is good only while the lock is held and the menu stays in the table.
MenuData* Find(MenuTable& table, HMENU menu)
{
    const auto found = table.menus.find(menu);
    return found != table.menus.end() ? &found->second : nullptr;
}

// A reference is a position, not an identity: after an insertion or removal ahead of it, the same
// reference names a different item or none.
MenuItem* ItemAt(MenuTable& table, const MenuItemRef& ref)
{
    MenuData* data = Find(table, ref.menu);
    if (!data || ref.position < 0 || ref.position >= static_cast<int>(data->items.size()))
        return nullptr;
    return &data->items[static_cast<size_t>(ref.position)];
}

// Takes the menu and its pop-ups out of the table; their kept objects go with the caller, outside the lock.
void Unlink(MenuTable& table, HMENU menu, std::vector<std::unique_ptr<CMenu>>& objects)
{
    const auto found = table.menus.find(menu);
    if (found == table.menus.end())
        return;
    // Moved out before the erase, because the items are still needed to reach the pop-ups and the
    // recursion erases further entries from the same map.
    MenuData data = std::move(found->second);
    table.menus.erase(found);
    for (const MenuItem& item : data.items) {
        if (const HMENU popup = item.Popup())
            Unlink(table, popup, objects);
    }
    if (data.keptObject) {
        // Cleared first, so that the object no longer names a menu that has left the table by the
        // time it is destroyed.
        data.keptObject->m_hMenu = nullptr;
        objects.push_back(std::move(data.keptObject));
    }
}

std::optional<MenuItemRef> FindCommand(MenuTable& table, HMENU menu, UINT command)
{
    MenuData* data = Find(table, menu);
    if (!data)
        return std::nullopt;
    // This level is searched completely before any pop-up: with a first item opening a pop-up that
    // holds command 5, and a second item that is itself command 5, the second one is found.
    for (size_t i = 0; i < data->items.size(); ++i) {
        const MenuItem& item = data->items[i];
        if (!item.Popup() && !item.IsSeparator() && item.id == command)
            return MenuItemRef{menu, static_cast<int>(i)};
    }
    for (const MenuItem& item : data->items) {
        if (const HMENU popup = item.Popup()) {
            if (const std::optional<MenuItemRef> found = FindCommand(table, popup, command))
                return found;
        }
    }
    return std::nullopt;
}

// Builds one level of a menu template from the item at `next` on; the last item of a level carries the end flag.
void BuildLevel(HMENU menu, std::span<const MenuItemTemplate> items, size_t& next)
{
    while (next < items.size()) {
        const MenuItemTemplate& source = items[next++];
        MenuItem item;
        item.flags = source.flags & ~kMenuTemplateEnd;
        item.text = CString(source.text);
        if (item.flags & MF_POPUP) {
            const HMENU popup = NewMenu(true);
            BuildLevel(popup, items, next);
            item.id = reinterpret_cast<UINT_PTR>(popup);
        } else {
            item.id = source.id;
        }
        InsertMenuItem(menu, -1, std::move(item));
        // Tested on the source, as the flag was stripped from the stored item. For a pop-up item
        // it ends the level holding that item, not the pop-up's own.
        if (source.flags & kMenuTemplateEnd)
            return;
    }
}

} // namespace

HMENU NewMenu(bool popup)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    // Advanced before use, so the first handle is 0x70000004; destroyed menus don't give their
    // numbers back.
    table.lastHandle += 4;
    const auto handle = reinterpret_cast<HMENU>(table.lastHandle);
    table.menus[handle].popup = popup;
    return handle;
}

bool DestroyMenuTree(HMENU menu)
{
    // Outlives the locked block below, so the kept objects are destroyed with the mutex free.
    std::vector<std::unique_ptr<CMenu>> objects;
    {
        MenuTable& table = MenuHandles();
        std::lock_guard lock(table.mutex);
        if (!Find(table, menu))
            return false;
        Unlink(table, menu, objects);
    }
    return true;
}

bool MenuExists(HMENU menu)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    return Find(table, menu) != nullptr;
}

std::optional<std::vector<MenuItem>> MenuItems(HMENU menu)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    const MenuData* data = Find(table, menu);
    // A copy, which later changes to the menu don't affect. An empty menu gives an empty vector,
    // an unknown handle gives nullopt.
    return data ? std::optional(data->items) : std::nullopt;
}

bool IsPopupMenu(HMENU menu)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    const MenuData* data = Find(table, menu);
    return data && data->popup;
}

std::optional<MenuItemRef> FindMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    if (flags & MF_BYPOSITION) {
        const MenuData* data = Find(table, menu);
        if (!data || item >= data->items.size())
            return std::nullopt;
        return MenuItemRef{menu, static_cast<int>(item)};
    }
    return FindCommand(table, menu, item);
}

bool InsertMenuItem(HMENU menu, int position, MenuItem item)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    MenuData* data = Find(table, menu);
    // A pop-up must be in the table before an item can open it, which is why BuildLevel creates it
    // first.
    if (!data || (item.Popup() && !Find(table, item.Popup())))
        return false;
    // With three items, position 3 inserts at the end, and -1 or 4 appends, with the same result.
    if (position < 0 || position > static_cast<int>(data->items.size()))
        data->items.push_back(std::move(item));
    else
        data->items.insert(data->items.begin() + position, std::move(item));
    return true;
}

bool ReplaceMenuItem(const MenuItemRef& ref, MenuItem item)
{
    // Declared before the lock guard, so it is destroyed after the guard has released the mutex.
    std::vector<std::unique_ptr<CMenu>> objects;
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    MenuItem* target = ItemAt(table, ref);
    if (!target)
        return false;
    // An item that no longer opens its pop-up takes it with it.
    if (const HMENU old = target->Popup(); old && old != item.Popup())
        Unlink(table, old, objects);
    *target = std::move(item);
    return true;
}

bool RemoveMenuItem(const MenuItemRef& ref, bool destroyPopup)
{
    std::vector<std::unique_ptr<CMenu>> objects;
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    MenuItem* target = ItemAt(table, ref);
    if (!target)
        return false;
    // Without `destroyPopup` the pop-up stays in the table under its handle, to be used elsewhere
    // or destroyed separately.
    if (destroyPopup && target->Popup())
        Unlink(table, target->Popup(), objects);
    std::vector<MenuItem>& items = Find(table, ref.menu)->items;
    items.erase(items.begin() + ref.position);
    return true;
}

std::optional<UINT> ChangeMenuItemFlags(const MenuItemRef& ref, UINT mask, UINT value)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    MenuItem* target = ItemAt(table, ref);
    if (!target)
        return std::nullopt;
    const UINT before = target->flags;
    // Only bits in `mask` change: flags 0x9 with mask 0x3 and value 0x2 become 0xA, and 0x9 is
    // returned.
    target->flags = (before & ~mask) | (value & mask);
    return before;
}

std::optional<MenuItem> GetMenuItem(const MenuItemRef& ref)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    const MenuItem* item = ItemAt(table, ref);
    return item ? std::optional(*item) : std::nullopt;
}

CMenu* AttachedMenuObject(HMENU menu)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    const MenuData* data = Find(table, menu);
    return data ? data->object : nullptr;
}

void SetAttachedMenuObject(HMENU menu, CMenu* object)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    if (MenuData* data = Find(table, menu))
        data->object = object;
}

CMenu* MenuObject(HMENU menu)
{
    MenuTable& table = MenuHandles();
    std::lock_guard lock(table.mutex);
    MenuData* data = Find(table, menu);
    if (!data)
        return nullptr;
    // An attached object takes precedence, even when a kept one was made earlier.
    if (data->object)
        return data->object;
    if (!data->keptObject) {
        data->keptObject = std::make_unique<CMenu>();
        data->keptObject->m_hMenu = menu;
    }
    // Owned by the table: repeated calls give the same object until the menu is unlinked, so
    // callers must not delete it.
    return data->keptObject.get();
}

HMENU MenuFromTemplate(const MenuTemplate& menuTemplate)
{
    const HMENU menu = NewMenu(false);
    size_t next = 0;
    BuildLevel(menu, menuTemplate.items, next);
    return menu;
}

bool RouteMenuOwnerDraw(UINT message, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        auto* drawItem = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!drawItem || drawItem->CtlType != ODT_MENU)
            return false;
        // Only attached objects draw or measure; one made by MenuObject is not consulted. The lock
        // is already released when the object is called.
        CMenu* object = AttachedMenuObject(reinterpret_cast<HMENU>(drawItem->hwndItem));
        if (!object)
            return false;
        object->DrawItem(drawItem);
        return true;
    }
    // Anything but WM_DRAWITEM is read as a measure request, so callers must pass only these two
    // messages.
    auto* measureItem = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!measureItem || measureItem->CtlType != ODT_MENU || !t_measuredMenu)
        return false;
    CMenu* object = AttachedMenuObject(t_measuredMenu);
    if (!object)
        return false;
    object->MeasureItem(measureItem);
    return true;
}

// Scopes nest: each remembers the menu set before it and puts it back, so they must end in reverse
// order on the thread that opened them.
MenuMeasureScope::MenuMeasureScope(HMENU menu) : m_outer(t_measuredMenu)
{
    t_measuredMenu = menu;
}

MenuMeasureScope::~MenuMeasureScope()
{
    t_measuredMenu = m_outer;
}

} // namespace mlt::gui::impl
