#include "MountTableFollower.h"

#include "FolderChangeWatch.h"
#include "WindowSystem.h"

#include <atomic>

namespace {

// Only the wake-up ends a wait early when no mount changes; the bound keeps a lost wake-up harmless.
constexpr DWORD kWaitBound = 1000;

} // namespace

struct CMountTableFollower::State {
    CFolderChangeWatch watch;
    std::atomic<bool> stop{false};
    // Read and written on the user-interface thread only.
    bool alive = true;
    std::function<void()> onChange;
};

CMountTableFollower::CMountTableFollower(std::function<void()> onChange) : m_state(std::make_shared<State>())
{
    m_state->onChange = std::move(onChange);
    m_thread = std::thread([state = m_state] {
        while (!state->stop) {
            if (!state->watch.Wait(kWaitBound).mountsChanged || state->stop)
                continue;
            mlt::gui::PostToUiThread([state] {
                if (state->alive)
                    state->onChange();
            });
        }
    });
}

CMountTableFollower::~CMountTableFollower()
{
    m_state->alive = false;
    m_state->stop = true;
    m_state->watch.Wake();
    m_thread.join();
}
