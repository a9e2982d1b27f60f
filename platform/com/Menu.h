#pragma once
// Menus as a context-menu handler sees them: a list of items, each with a command id and a text, that the
// handler inserts into and its host reads back. No window shows them.

#include "WinTypes.h"

struct MenuHandleTag;
using HMENU = MenuHandleTag*;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// Inserts a text item before the item at position (MF_BYPOSITION; past the end, or -1, appends) or before the
// item with that command id.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItemId, const char16_t* text);
// -1 for an unknown menu.
int GetMenuItemCount(HMENU menu);
// The command id of the item at position; -1 (as UINT) when there is none.
UINT GetMenuItemID(HMENU menu, int position);
// Copies the item's text (at most maxCount - 1 units, then a zero) and returns its length; with no buffer, only the
// length. 0 when there is no such item.
int GetMenuStringW(HMENU menu, UINT item, char16_t* buffer, int maxCount, UINT flags);
