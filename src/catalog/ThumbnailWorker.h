#pragma once
// The worker that turns the thumbnail jobs of the imports into stored thumbnails: it takes one job per pass
// from g_thumbnailJobQueue, hands it to the thumbnail update queue and has its own catalogue object store the
// thumbnail. The thumbnail panel's loader thread runs the same passes between its other work.

#include "WorkerThread.h"

#include <memory>

class CPictureCatalog;

class CThumbnailWorker {
public:
    CThumbnailWorker() = default;
    CThumbnailWorker(const CThumbnailWorker&) = delete;
    CThumbnailWorker& operator=(const CThumbnailWorker&) = delete;
    // Stops a running worker.
    ~CThumbnailWorker();

    // Starts the worker's thread; false while it runs.
    bool Start();
    // Raises the stop flag and waits a bounded time for the pass in progress to end; a worker still busy then
    // (waiting for the catalogue, say) is given up on and ends by itself after its pass.
    void Stop();

    // One pass on the calling thread's catalogue object: takes a job into the update queue (when there is one)
    // and stores one queued thumbnail. False when there was nothing to do.
    static bool RunOnePass(CPictureCatalog& catalog);

private:
    // What the thread touches; it keeps a share of it, so that a thread given up on outlives nothing it uses.
    struct State;

    std::shared_ptr<State> m_state;
    CWorkerThread m_thread;
};
