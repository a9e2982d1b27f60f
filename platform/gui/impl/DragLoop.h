#pragma once
// The loop a drag out of the program runs in: the toolkit's, which follows the pointer until the button is
// released and asks the window under it (of the program or of another) to take the data. Tests put their own in
// place, since a window system without a screen runs no drag.

#include <QtCore/qnamespace.h>

#include <functional>

class QDrag;

namespace mlt::gui::impl {

// Runs the drag with the actions its target may choose from and the one proposed to it; the action the target
// took (Qt::IgnoreAction when none took the data). The drag is the loop's from then on.
using DragLoop = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions allowed, Qt::DropAction proposed)>;

// Puts the loop in place on the user-interface thread; the one it replaces.
DragLoop ReplaceDragLoop(DragLoop loop);

} // namespace mlt::gui::impl
