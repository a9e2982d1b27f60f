#pragma once
// The workers that turn the thumbnail jobs of the imports into stored thumbnails: a thread for each processor,
// each taking one job per pass from g_thumbnailJobQueue, handing it to the thumbnail update queue and having its
// own catalogue object make and store the thumbnail. The pictures on the user's screen go first, at the user's
// priority; a thread that takes any other job goes on in the background, below the window's priority. Until the
// screen first tells its pictures, the first jobs (the top of a folder just shown) count as on it.

#include "WorkerThread.h"

#include <memory>
#include <vector>

class CPictureCatalog;

class CThumbnailWorker {
public:
    CThumbnailWorker();
    CThumbnailWorker(const CThumbnailWorker&) = delete;
    CThumbnailWorker& operator=(const CThumbnailWorker&) = delete;
    // Stops running workers.
    ~CThumbnailWorker();

    // Starts the threads, one for each processor unless told how many; false while they run.
    bool Start(int threads = ProcessorThreads());
    bool IsRunning() const { return m_state != nullptr; }
    // Raises the stop flag and waits at most the given time for the passes in progress to end; a thread still
    // busy then (waiting for the catalogue or a stalled mount, say) is given up on and ends by itself after its
    // pass.
    static constexpr DWORD kStopWait = 2000;
    void Stop(DWORD milliseconds = kStopWait);
    // The pictures the user sees now: their jobs are taken before any other. Any thread may tell them, running
    // or not.
    void PreferPictures(std::vector<int> pictureIds);

    // One pass on the calling thread's catalogue object: takes a job into the update queue (when there is one)
    // and stores one queued thumbnail. False when there was nothing to do.
    static bool RunOnePass(CPictureCatalog& catalog);
    static int ProcessorThreads();

private:
    // What the threads touch; each keeps a share of it, so that a thread given up on outlives nothing it uses.
    struct State;
    class CPreferredPictures;

    const std::shared_ptr<CPreferredPictures> m_preferred;
    std::shared_ptr<State> m_state;
    std::vector<std::unique_ptr<CWorkerThread>> m_threads;
};
