#pragma once
// The window system of a process: one per program (or test program), made on the thread that becomes the
// user-interface thread. It installs the messenger through which PostMessage and SendMessage reach windows from
// any thread, and the pump that delivers what other threads wait for while this thread waits. The rules of
// workers and windows are in this library's README.

#include "WinTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class CWindowSystem {
public:
    CWindowSystem(int& argc, char** argv);
    CWindowSystem(const CWindowSystem&) = delete;
    CWindowSystem& operator=(const CWindowSystem&) = delete;
    // Destroys the windows left, and fails the calls other threads still wait for.
    ~CWindowSystem();

    // The message loop, until PostQuitMessage; returns its exit code. Once it has ended, modal loops that
    // workers ask for fail at once: nobody would see them.
    int Run();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

void PostQuitMessage(int exitCode);
// Delivers what is waiting (posted and sent messages, paints, timers, input) and returns.
void PumpWaitingMessages();

namespace mlt::gui {

// Whether a window system runs in the process: a component library that a host without one loaded shows no
// windows.
bool IsWindowSystemRunning();

// Delivers what other threads wait for on this thread (sent messages, carried calls) and nothing else: the part
// of a wait's pump that a host which pumps its own events while a component waits must add.
void DeliverWaitingCalls();

// Runs the call on the user-interface thread and waits for it; at once when already there. Every wait of that
// thread runs it, so it cannot deadlock with one. FALSE (and the call not run) when no window system runs or
// it went away before the call ran.
bool RunOnUiThread(const std::function<void()>& call);

// The same for a call that opens a modal loop (a dialog, a message box): it runs from the user-interface
// thread's loop or a wait without time limit, never inside a bounded wait, and fails once the loop has ended.
// A worker that holds a critical section is refused (a paint inside the loop could wait for that lock, and
// nothing would end the loop): FALSE at once, and a line on the error output naming what was asked for.
bool RunModalOnUiThread(const std::function<void()>& call, const char* what);

// Queues the task for the user-interface thread, in order with posted messages, and returns at once. FALSE
// when no window system runs.
bool PostToUiThread(std::function<void()> task);

// RunOnUiThread with a result; a default result when the call could not run.
template <typename F>
auto CallOnUiThread(F&& call) -> std::invoke_result_t<F&>
{
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
        RunOnUiThread(call);
    } else {
        std::optional<Result> result;
        RunOnUiThread([&] { result.emplace(call()); });
        return result ? std::move(*result) : Result{};
    }
}

} // namespace mlt::gui
