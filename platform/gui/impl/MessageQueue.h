#pragma once
// The user-interface thread's queue: tasks posted from any thread run there in order (posted messages,
// presenting surfaces drawn by workers), and calls from other threads run there while their caller waits.

#include <functional>

namespace mlt::gui::impl {

// On the user-interface thread, with the toolkit's application object made.
void StartMessaging();
// Fails the calls still waiting and drops what is posted from now on.
void StopMessaging();
bool IsMessagingRunning();
// FALSE when the window system does not run.
bool PostTask(std::function<void()> task);
// Runs the calls other threads wait for; the pump of waits on the user-interface thread.
void RunWaitingCalls();

} // namespace mlt::gui::impl
