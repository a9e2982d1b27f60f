#pragma once
// One segmentation run at a time on a thread of its own, so that the window stays responsive while a large
// picture is cut. A new run, or a cancel, stops the one under way, whose result is then dropped. A finished run
// is handed back on the user-interface thread, never once its owner is gone. Start, Cancel, IsBusy and the
// destructor belong to the user-interface thread.

#include "ForegroundSegmenter.h"

#include <functional>
#include <memory>
#include <thread>

class CSegmenterWorker {
public:
    CSegmenterWorker() = default;
    CSegmenterWorker(const CSegmenterWorker&) = delete;
    CSegmenterWorker& operator=(const CSegmenterWorker&) = delete;
    // Stops the run under way and waits for its thread.
    ~CSegmenterWorker();

    // Runs `run` on the thread with the segmenter's stop flag raised by a cancel; `finished` gets its result on
    // the user-interface thread, unless the run was stopped first. Nothing else may touch the segmenter until
    // then.
    void Start(
        CForegroundSegmenter& segmenter, std::function<CutResult()> run, std::function<void(CutResult)> finished);
    // Stops the run under way; its result never arrives. True when a run was under way (it may have ended
    // before it saw the stop).
    bool Cancel();
    // A run was started and its result has not arrived.
    bool IsBusy() const { return m_current != nullptr; }

private:
    struct Job;

    std::shared_ptr<Job> m_current;
    std::thread m_thread;
};
