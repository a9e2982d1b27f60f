/*
 * Keeps a Qt widget laid over a window's client area in step with that window. Host records the
 * widget in the window's HostedState and brings it up to date once. After that HostingProcedure
 * passes on each change of size, font or enabled state, and skips the widget when the QPointer has
 * gone null.
 */
#include "impl/Hosted.h"

#include "impl/WindowWidget.h"

namespace mlt::gui::impl {

void FitToClient(const Window& window, QWidget& widget)
{
    const QMargins insets = window.Insets();
    widget.setGeometry(QRect(QPoint(insets.left(), insets.top()), window.clientSize.Get()));
}

void ApplyWindowFont(const Window& window, QWidget& widget)
{
    const std::shared_ptr<GdiData> font = window.font.Get();
    widget.setFont((font ? font : SystemFont())->font);
}

std::unique_ptr<ControlState> MakeHostedState()
{
    return std::make_unique<HostedState>();
}

void Host(Window& window, QWidget* widget)
{
    auto& state = window.ControlAs<HostedState>();
    state.hosted = widget;
    // A null widget just clears the record.
    if (!widget || !window.widget)
        return;
    widget->setParent(window.widget);
    window.widget->setFocusProxy(widget);
    FitToClient(window, *widget);
    ApplyWindowFont(window, *widget);
    widget->setEnabled(!(window.style.Get() & WS_DISABLED));
    widget->show();
}

LRESULT HostingProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* hosted = window.ControlAs<HostedState>().hosted;
    switch (message) {
    case WM_SIZE:
        if (hosted)
            FitToClient(window, *hosted);
        return 0;
    case WM_SETFONT:
        // ApplyWindowFont reads window.font, not wParam, so the default handling of the message
        // has to come first.
        DefaultProcedure(window, message, wParam, lParam);
        if (hosted)
            ApplyWindowFont(window, *hosted);
        return 0;
    case WM_ENABLE:
        if (hosted)
            hosted->setEnabled(wParam != 0);
        return 0;
    case WM_ERASEBKGND:
        return TRUE; // the hosted widget covers the client area
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
