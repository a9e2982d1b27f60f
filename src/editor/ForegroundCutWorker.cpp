#include "ForegroundCutWorker.h"

#include "WindowSystem.h"

#include <atomic>
#include <utility>

// What the thread and the hand-back share: the hand-back may run after the worker has moved on to another cut.
struct CForegroundCutWorker::Job {
    std::atomic<bool> stop{false};
    std::unique_ptr<CForegroundObject> object;
    CxImage region;
    RECT rect{};
    Finished finished;
};

CForegroundCutWorker::~CForegroundCutWorker()
{
    Cancel();
}

void CForegroundCutWorker::Start(
    std::unique_ptr<CForegroundObject> object, CxImage region, RECT rect, Finished finished)
{
    Cancel();
    auto job = std::make_shared<Job>();
    job->object = std::move(object);
    job->region = std::move(region);
    job->rect = rect;
    job->finished = std::move(finished);
    m_current = job;
    m_thread = std::thread([this, job] {
        job->object->Source().SetStopFlag(&job->stop);
        const CutResult result = job->object->CutOut(job->region, job->rect);
        job->object->Source().SetStopFlag(nullptr);
        job->region.Destroy();
        if (result == CutResult::Stopped)
            return;
        // A cancel between here and the hand-back still wins: the hand-back looks at the flag again.
        mlt::gui::PostToUiThread([this, job, result] {
            if (job->stop.load())
                return;
            m_current.reset();
            Finished finished = std::move(job->finished);
            finished(std::move(job->object), result);
        });
    });
}

void CForegroundCutWorker::Cancel()
{
    if (m_current)
        m_current->stop = true;
    m_current.reset();
    // The engine looks at the flag every few milliseconds: the thread ends soon.
    if (m_thread.joinable())
        m_thread.join();
}
