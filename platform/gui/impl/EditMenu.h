#pragma once
// The context menu of the controls that take typed text (an edit, an editable combo box): the desktop edit's
// items, in the program's language, each enabled as the text allows. The chosen item is a message for the
// control, so that its owner hears of it as of the same command from anywhere else (and filters a paste).

#include "WinTypes.h"
#include "impl/TextEditing.h"

#include <QPoint>

#include <optional>

namespace mlt::gui::impl {

// A message a control sends itself.
struct TextCommand {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Shows the menu at the point (on the screen) for the control's window and waits for the user: the chosen
// item's message (EM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, or selectAll), nullopt when none was chosen.
std::optional<TextCommand> TrackEditMenu(HWND window, const TextEditing& editing, QPoint at, TextCommand selectAll);

} // namespace mlt::gui::impl
