#pragma once
// The keyboard: the toolkit's key events become the messages of the keyboard (WM_KEYDOWN, WM_SYSKEYDOWN,
// WM_CHAR for every typed or composed character, WM_SYSCHAR, WM_KEYUP, WM_SYSKEYUP), and the state of every key
// is kept for GetKeyState. User-interface thread.

#include "WinUser.h"

class QKeyEvent;
class QObject;
class QString;

namespace mlt::gui::impl {

// The virtual key of a key event: from the key, its keypad flag and, for keys the toolkit names by what the
// layout prints on them, the key's place on the keyboard. 0 for a key without one.
UINT VirtualKeyOf(const QKeyEvent& event);

// Sends the key event's messages to the window, each through the message hook of the window and its parents
// (PreTranslateMessage), as the message loop would.
void DispatchKeyEvent(HWND window, const QKeyEvent& event);
// Text that an input method composed: a WM_CHAR for each UTF-16 unit.
void DispatchComposedText(HWND window, const QString& text);

// The characters (WM_CHAR) the key event types.
QString TypedText(const QKeyEvent& event);

// While the messages of a key event are being handled: the event and the object it came to, so that a hosted
// control's default handling can give it to the control's own widget. Null otherwise.
const QKeyEvent* CurrentKeyEvent();

// Mouse buttons and modifier keys as an input event reports them.
void NoteInputState(int mouseButtons, int modifiers);
// The program lost the keyboard: no key stays down.
void ReleaseAllKeys();

} // namespace mlt::gui::impl
