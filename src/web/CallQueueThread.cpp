#include "CallQueueThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct CCallQueueThread::Shared {
    std::mutex mutex;
    std::condition_variable wake; // the thread: a call is queued, or the owner goes
    std::condition_variable idle; // the owner: the queue ran empty
    std::deque<std::function<void()>> calls;
    bool calling = false;
    bool ownerGone = false;

    void Serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return ownerGone || !calls.empty(); });
            if (calls.empty())
                return;
            std::function<void()> call = std::move(calls.front());
            calls.pop_front();
            calling = true;
            lock.unlock();
            call();
            // What the call holds (a secret, say) goes before the next one runs.
            call = nullptr;
            lock.lock();
            calling = false;
            idle.notify_all();
        }
    }
};

CCallQueueThread::CCallQueueThread(std::chrono::milliseconds finishWait)
    : m_finishWait(finishWait),
      m_shared(std::make_shared<Shared>())
{
    std::thread([shared = m_shared] { shared->Serve(); }).detach();
}

CCallQueueThread::~CCallQueueThread()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->ownerGone = true;
    m_shared->wake.notify_one();
    m_shared->idle.wait_for(lock, m_finishWait, [this] { return m_shared->calls.empty() && !m_shared->calling; });
}

void CCallQueueThread::Queue(std::function<void()> call)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->calls.push_back(std::move(call));
    m_shared->wake.notify_one();
}
