#include "SegmenterWorker.h"

#include "WindowSystem.h"

#include <atomic>
#include <utility>

// What the thread and the hand-back share: the hand-back may run after the worker has moved on to another run.
struct CSegmenterWorker::Job {
    std::atomic<bool> stop{false};
    std::function<CutResult()> run;
    std::function<void(CutResult)> finished;
};

CSegmenterWorker::~CSegmenterWorker()
{
    Cancel();
}

void CSegmenterWorker::Start(
    CForegroundSegmenter& segmenter, std::function<CutResult()> run, std::function<void(CutResult)> finished)
{
    Cancel();
    auto job = std::make_shared<Job>();
    job->run = std::move(run);
    job->finished = std::move(finished);
    m_current = job;
    m_thread = std::thread([this, job, &segmenter] {
        segmenter.SetStopFlag(&job->stop);
        const CutResult result = job->run();
        segmenter.SetStopFlag(nullptr);
        // What the run holds (a region of many megapixels, say) goes here, off the user-interface thread.
        job->run = nullptr;
        if (result == CutResult::Stopped)
            return;
        // A cancel between here and the hand-back still wins: the hand-back looks at the flag again.
        mlt::gui::PostToUiThread([this, job, result] {
            if (job->stop.load())
                return;
            m_current.reset();
            const std::function<void(CutResult)> finished = std::move(job->finished);
            finished(result);
        });
    });
}

bool CSegmenterWorker::Cancel()
{
    const bool busy = IsBusy();
    if (m_current)
        m_current->stop = true;
    m_current.reset();
    // The engine looks at the flag every few milliseconds: the thread ends soon.
    if (m_thread.joinable())
        m_thread.join();
    return busy;
}
