#pragma once
// The window system of a process: one per program (or test program), made on the thread that becomes the
// user-interface thread. It installs the messenger through which PostMessage and SendMessage reach windows from
// any thread, and the pump that answers other threads' sends while this thread waits.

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

    // The message loop, until PostQuitMessage; returns its exit code.
    int Run();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

void PostQuitMessage(int exitCode);
// Delivers what is waiting (posted and sent messages, paints, timers, input) and returns.
void PumpWaitingMessages();

namespace mlt::gui {

// Runs the call on the user-interface thread and waits for it; at once when already there. FALSE (and the call
// not run) when no window system runs or it went away before the call ran.
bool RunOnUiThread(const std::function<void()>& call);

// The same with a result; a default result when the call could not run.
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
