#pragma once
// A Qt widget hosted in a window of the layer, over its client area: the tree's label editor and the date
// picker, which take typed input. The widget follows the window's size, font and enabled state, and takes the
// focus for it.

#include "impl/Window.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace mlt::gui::impl {

struct HostedState : ControlState {
    QPointer<QWidget> hosted;
};

// The state of the plain hosting class "MltHostedWidget", whose widget the window's owner makes.
std::unique_ptr<ControlState> MakeHostedState();

// Puts the widget over the window's client area (the window's widget owns it).
void Host(Window& window, QWidget* widget);
// Lays the widget over the window's client area.
void FitToClient(const Window& window, QWidget& widget);
// The window's font (the system's when it has none) on the widget.
void ApplyWindowFont(const Window& window, QWidget& widget);
// What a hosting window does by default: sizes, fonts, enabling and focus reach the hosted widget.
LRESULT HostingProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace mlt::gui::impl
