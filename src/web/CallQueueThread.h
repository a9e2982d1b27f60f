#pragma once
// Runs the calls queued to it one at a time, in order, on a thread of its own. When it goes, the calls already
// queued still run: it waits for them up to the time it was given, then leaves the thread to finish them alone
// (the thread keeps its queue alive), so that a call stuck inside a library holds up no one.

#include <chrono>
#include <functional>
#include <memory>

class CCallQueueThread {
public:
    explicit CCallQueueThread(std::chrono::milliseconds finishWait);
    CCallQueueThread(const CCallQueueThread&) = delete;
    CCallQueueThread& operator=(const CCallQueueThread&) = delete;
    ~CCallQueueThread();

    void Queue(std::function<void()> call);

private:
    struct Shared;
    const std::chrono::milliseconds m_finishWait;
    std::shared_ptr<Shared> m_shared;
};
