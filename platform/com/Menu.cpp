/*
 * Keeps menus as lists of items in a process-wide handle table. Insertion and the queries work on
 * a list inside the table's callback and set an answer that starts out as the failure value, so an
 * unknown menu needs no branch of its own.
 */
#include "Menu.h"

#include "CString.h"
#include "HandleTable.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct MenuItem {
    UINT id = 0;
    CString text;
};

using MenuItems = std::vector<MenuItem>;

mlt::core::CHandleTable<HMENU, MenuItems>& Menus()
{
    static mlt::core::CHandleTable<HMENU, MenuItems> table;
    return table;
}

// Turns an item reference into an index. A position must lie below the item count; a command id
// selects the first item that carries it, so later duplicates are reached by position alone.
std::optional<size_t> ItemIndex(const MenuItems& items, UINT item, UINT flags)
{
    // MF_BYCOMMAND is zero and cannot be tested for; a missing MF_BYPOSITION is what means a
    // command id.
    if (flags & MF_BYPOSITION)
        return item < items.size() ? std::optional<size_t>(item) : std::nullopt;
    const auto found
        = std::find_if(items.begin(), items.end(), [&](const MenuItem& entry) { return entry.id == item; });
    return found == items.end() ? std::nullopt : std::optional<size_t>(found - items.begin());
}

} // namespace

HMENU CreatePopupMenu()
{
    return Menus().Add(MenuItems());
}

BOOL DestroyMenu(HMENU menu)
{
    return Menus().Remove(menu);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItemId, const char16_t* text)
{
    BOOL inserted = FALSE;
    Menus().With(menu, [&](MenuItems& items) {
        size_t index = items.size();
        if (flags & MF_BYPOSITION) {
            // As a UINT, -1 is the largest position, so the clamp makes it an append: in a list of
            // three items, 7 and -1 both give index 3.
            index = std::min<size_t>(position, items.size());
        } else if (const auto found = ItemIndex(items, position, MF_BYCOMMAND)) {
            index = *found;
        } else {
            // An unknown command id inserts nothing and leaves the answer FALSE.
            return;
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index),
            MenuItem{static_cast<UINT>(newItemId), text ? CString(text) : CString()});
        inserted = TRUE;
    });
    return inserted;
}

int GetMenuItemCount(HMENU menu)
{
    int count = -1;
    Menus().With(menu, [&](const MenuItems& items) { count = static_cast<int>(items.size()); });
    return count;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    UINT id = static_cast<UINT>(-1);
    Menus().With(menu, [&](const MenuItems& items) {
        if (position >= 0 && static_cast<size_t>(position) < items.size())
            id = items[static_cast<size_t>(position)].id;
    });
    return id;
}

int GetMenuStringW(HMENU menu, UINT item, char16_t* buffer, int maxCount, UINT flags)
{
    int copied = 0;
    Menus().With(menu, [&](const MenuItems& items) {
        const auto index = ItemIndex(items, item, flags);
        if (!index)
            return;
        const CString& text = items[*index].text;
        if (!buffer) {
            copied = text.GetLength();
            return;
        }
        if (maxCount <= 0)
            return;
        // One unit is kept for the terminator: with maxCount 5, a text of 10 units is cut to 4,
        // and 4 is returned.
        copied = std::min(text.GetLength(), maxCount - 1);
        std::copy_n(text.GetString(), copied, buffer);
        buffer[copied] = 0;
    });
    return copied;
}
