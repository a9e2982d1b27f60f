#pragma once
// Showing menus: the pop-up windows of a tracked menu (window class "#32768") and the menu bar that a top-level
// window with a menu shows in its non-client area. One menu is tracked at a time, in a modal loop of the
// user-interface thread that ends with the user's choice.

#include "TestControlItems.h"
#include "impl/Window.h"

#include <QRect>

#include <optional>
#include <vector>

class QPainter;

namespace mlt::gui::impl {

LRESULT MenuPopupProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

// TrackPopupMenu on the user-interface thread.
BOOL TrackMenu(HMENU menu, UINT flags, POINT at, HWND owner);

// The items of an open pop-up of the tracked menu as the end-to-end tests read them (separators left out, the
// item under the pointer or the keys selected); nullopt for a window that is no open pop-up.
std::optional<std::vector<TestControlItem>> MenuPopupItems(HWND popup);

// The menu bar: its height, its items' rectangles (window coordinates), its painting, and opening the pop-up
// of one of its items (by a click, or by the keyboard with its first item chosen).
std::vector<QRect> MenuBarItemRects(const Window& window);
void PaintMenuBar(QPainter& painter, const Window& window);
void TrackMenuBar(Window& window, int item, bool keyboard);
// The menu bar item whose mnemonic is the character; -1 for none.
int MenuBarItemForMnemonic(const Window& window, char16_t character);

} // namespace mlt::gui::impl
