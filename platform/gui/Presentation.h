#pragma once
// Watches for a top-level window to be on the screen as a person sees it: shown, exposed by the window system,
// and every one of its windows that shows some part of itself painted there at least once.

#include "WinTypes.h"

#include <functional>

namespace mlt::gui {

// Calls `presented` once, on the user-interface thread, after the pass of the window system that puts the
// window's last unpainted part on the screen; never when the window goes first. User-interface thread.
void WatchPresentation(HWND topLevel, std::function<void()> presented);

} // namespace mlt::gui
