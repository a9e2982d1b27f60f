/*
 * Looks the window up and changes it within the call on the user-interface thread; from another
 * thread it only checks that the window exists and queues the same lookup and change.
 */
#include "impl/WindowCalls.h"

#include "UiThread.h"
#include "impl/MessageQueue.h"

namespace mlt::gui::impl {

BOOL Change(HWND handle, std::function<void(Window&)> change)
{
    if (IsUiThread()) {
        const WindowPtr live = FindWindowPtr(handle);
        if (!live)
            return FALSE;
        change(*live);
        return TRUE;
    }
    if (!WindowExists(handle))
        return FALSE;
    // The task keeps the handle, not the window, and looks it up when it runs, since the window
    // may be destroyed in between.
    const bool posted = PostTask([handle, change = std::move(change)] {
        if (const WindowPtr live = FindWindowPtr(handle))
            change(*live);
    });
    return posted ? TRUE : FALSE;
}

} // namespace mlt::gui::impl
