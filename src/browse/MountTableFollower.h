#pragma once
// Follows the system's mount table on a thread of its own: after each change (a stick plugged in, a card taken
// out) the call runs on the user-interface thread. The desktop's stand-in for the device-change message.

#include <functional>
#include <memory>
#include <thread>

class CMountTableFollower {
public:
    // Made and destroyed on the user-interface thread; the call never runs once the object is gone.
    explicit CMountTableFollower(std::function<void()> onChange);
    CMountTableFollower(const CMountTableFollower&) = delete;
    CMountTableFollower& operator=(const CMountTableFollower&) = delete;
    ~CMountTableFollower();

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
