#pragma once
// The desktop's requests to end the program (SIGTERM when the session ends, SIGINT, SIGHUP when its terminal
// goes) turned into a call on a thread of its own, so that the program closes as if its window had been
// closed: workers stopped, settings saved. One object at a time; the signals take their default action again
// once it is gone.

#include <functional>
#include <thread>

class CTerminationSignals {
public:
    // The call may come more than once, each time a signal arrives.
    explicit CTerminationSignals(std::function<void()> onRequest);
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;
    ~CTerminationSignals();

private:
    std::function<void()> m_onRequest;
    std::thread m_thread;
};
