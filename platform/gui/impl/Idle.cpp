#include "impl/Idle.h"

#include "impl/Window.h"

#include <atomic>

namespace mlt::gui::impl {
namespace {

std::atomic<bool> g_pending{true};
bool g_running = false;

void SendToShownTree(const WindowPtr& window)
{
    if (!IsVisibleNow(*window))
        return;
    Deliver(*window, WM_IDLEUPDATECMDUI, TRUE, 0);
    for (const HWND child : window->children.Get()) {
        const WindowPtr live = FindWindowPtr(child);
        if (live && live->IsChild())
            SendToShownTree(live);
    }
}

} // namespace

void NoteActivity()
{
    g_pending = true;
}

void RunIdleIfPending()
{
    if (g_running || !g_pending.exchange(false))
        return;
    g_running = true; // an update handler that runs a loop of its own does not start another pass
    for (const WindowPtr& window : TopLevelWindows())
        SendToShownTree(window);
    g_running = false;
}

} // namespace mlt::gui::impl
