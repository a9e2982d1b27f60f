/*
 * Keeps one process-wide display pointer that threads swap and read atomically.
 */
#include "WebMessageDisplay.h"

#include <atomic>

namespace {

// Not owned: replacing a display here does not delete it.
std::atomic<IWebMessageDisplay*> g_display{nullptr};

} // namespace

IWebMessageDisplay* SetWebMessageDisplay(IWebMessageDisplay* display)
{
    return g_display.exchange(display);
}

IWebMessageDisplay* GetWebMessageDisplay()
{
    return g_display.load();
}
