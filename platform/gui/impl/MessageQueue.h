#pragma once
// The user-interface thread's queue: tasks posted from any thread run there in order (posted messages, changes
// workers make to windows, presenting surfaces drawn by workers), and calls carried from other threads run
// there while their callers wait. The loop takes a carried call in its turn, after what its thread posted
// before; every wait of the thread takes the carried calls at once, as sent messages overtake posted ones.
// Calls that open a modal loop never run inside a bounded wait.

#include <functional>

namespace mlt::gui::impl {

// On the user-interface thread, with the toolkit's application object made.
void StartMessaging();
// The message loop has ended: carried calls that would open a modal loop fail from now on.
void EndModalCalls();
// Fails the calls still waiting and drops what is posted from now on.
void StopMessaging();
bool IsMessagingRunning();
// FALSE when the window system does not run.
bool PostTask(std::function<void()> task);
// Runs the carried calls that may run now: the pump of the user-interface thread's waits.
void RunWaitingCalls();

} // namespace mlt::gui::impl
