#include "Presentation.h"
#include "impl/Presentation.h"

#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <utility>
#include <vector>

namespace mlt::gui::impl {
namespace {

struct Watch {
    HWND topLevel;
    std::function<void()> presented;
};

// The user-interface thread's own.
std::vector<Watch> g_watches;
bool g_lookQueued = false;

// Every window of the top-level window whose widget shows some part of itself has painted; windows hidden, or
// covered whole by others, paint nothing until they show.
bool IsPresented(const WindowWidget& topLevel)
{
    const QWindow* shown = topLevel.windowHandle();
    if (!topLevel.isVisible() || !shown || !shown->isExposed() || !topLevel.HasPainted())
        return false;
    for (const QWidget* child : topLevel.findChildren<QWidget*>()) {
        const auto* window = dynamic_cast<const WindowWidget*>(child);
        // The windows it owns are top-level windows of their own.
        if (!window || window->window() != &topLevel)
            continue;
        if (window->isVisible() && !window->visibleRegion().isEmpty() && !window->HasPainted())
            return false;
    }
    return true;
}

void LookAtWatches()
{
    g_lookQueued = false;
    std::vector<std::function<void()>> due;
    std::erase_if(g_watches, [&due](Watch& watch) {
        const WindowPtr window = FindWindowPtr(watch.topLevel);
        if (window && window->widget && !IsPresented(*window->widget))
            return false;
        if (window && window->widget)
            due.push_back(std::move(watch.presented));
        return true;
    });
    for (const std::function<void()>& presented : due)
        presented();
}

// Posted, so that it runs once the window system's pass (the paint of every window that waits, then the
// flush to the screen) has ended.
void QueueLook()
{
    if (g_lookQueued || g_watches.empty())
        return;
    g_lookQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), LookAtWatches);
}

} // namespace

void NoteWindowPainted()
{
    QueueLook();
}

} // namespace mlt::gui::impl

namespace mlt::gui {

void WatchPresentation(HWND topLevel, std::function<void()> presented)
{
    impl::g_watches.push_back({topLevel, std::move(presented)});
    impl::QueueLook();
}

} // namespace mlt::gui
