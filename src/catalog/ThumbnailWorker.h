#pragma once
// The worker that turns the thumbnail jobs of the imports into stored thumbnails: it takes one job per pass
// from g_thumbnailJobQueue, hands it to the thumbnail update queue and has its own catalogue object store the
// thumbnail. The thumbnail panel's loader thread runs the same passes between its other work.

#include "Sync.h"
#include "WorkerThread.h"

#include <atomic>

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
    // Raises the stop flag and waits until the thread has ended; a pass in progress is finished first.
    void Stop();

    // One pass on the calling thread's catalogue object: takes a job into the update queue (when there is one)
    // and stores one queued thumbnail. False when there was nothing to do.
    static bool RunOnePass(CPictureCatalog& catalog);

private:
    DWORD Run();

    std::atomic<int> m_stop{0};
    CEvent m_wake;
    CWorkerThread m_thread;
};
