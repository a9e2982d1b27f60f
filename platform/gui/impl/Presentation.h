#pragma once
// The window widgets' side of the presentation watch (Presentation.h).

namespace mlt::gui::impl {

// A window's widget has drawn itself: the watches look again once the pass that shows it has ended.
void NoteWindowPainted();

} // namespace mlt::gui::impl
