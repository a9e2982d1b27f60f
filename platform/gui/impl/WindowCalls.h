#pragma once
// How a window operation reaches its window from any thread. Every operation of the layer is one of three:
// a query, answered from what the window publishes without waiting; a change, made at once on the
// user-interface thread and posted there from a worker; or a call carried there and waited for
// (mlt::gui::RunOnUiThread), for the few whose result a worker needs fresh.

#include "impl/Window.h"

#include <functional>

namespace mlt::gui::impl {

// Answers on any thread from the window's published values; whenGone for a window that does not exist.
template <typename Result, typename Read>
Result Query(HWND handle, Result whenGone, Read&& read)
{
    const WindowPtr live = FindWindowPtr(handle);
    return live ? read(*live) : whenGone;
}

// Makes the change at once on the user-interface thread; from a worker posts it there, behind what was posted
// before, and does not wait (it is dropped when the window is gone by then). FALSE when the window does not
// exist now.
BOOL Change(HWND handle, std::function<void(Window&)> change);

} // namespace mlt::gui::impl
