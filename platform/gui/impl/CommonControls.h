#pragma once
// The common controls the window layer draws itself, as window classes: their procedures and the state each
// window of them keeps.

#include "impl/Window.h"

#include <deque>

namespace mlt::gui::impl {

// Adds "ScrollBar", "SysTreeView32", "SysListView32", "SysTabControl32", "msctls_trackbar32",
// "msctls_progress32", "SysDateTimePick32" and the tree's label editor to the class table.
void AddCommonControlClasses(std::deque<WindowClass>& classes);

LRESULT ScrollBarProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeScrollBarState();

} // namespace mlt::gui::impl
