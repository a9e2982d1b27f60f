#pragma once
// Idle processing: once the message loop has handled input or posted messages and has nothing left to do,
// every shown window and its children get WM_IDLEUPDATECMDUI, when bars bring their controls up to date from
// the commands' update handlers. Paints and timers do not count: an animation does not keep it running.

namespace mlt::gui::impl {

// Input or a posted message was handled: the next idle moment updates the commands.
void NoteActivity();
// Runs the idle update when something happened since the last one (user-interface thread).
void RunIdleIfPending();

} // namespace mlt::gui::impl
