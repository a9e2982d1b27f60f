#include "ThumbnailWorker.h"

#include "CatalogStopFlags.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "Sync.h"
#include "WorkQueues.h"

#include <atomic>

namespace {

// How long an idle worker sleeps before it looks at the queues again.
constexpr DWORD kIdleWait = 50;
// How long a stop waits for the pass in progress.
constexpr DWORD kThumbnailStopWait = 2000;
// The exit code of a worker given up on.
constexpr DWORD kAbandonedExitCode = 1;

} // namespace

struct CThumbnailWorker::State {
    std::atomic<bool> stop{false};
    CEvent wake;
};

CThumbnailWorker::~CThumbnailWorker()
{
    Stop();
}

bool CThumbnailWorker::Start()
{
    if (m_thread.IsRunning())
        return false;
    auto state = std::make_shared<State>();
    m_state = state;
    return m_thread.Start([state] {
        CPictureCatalog catalog;
        while (!state->stop)
            if (!RunOnePass(catalog))
                state->wake.Wait(kIdleWait);
        return DWORD{0};
    });
}

void CThumbnailWorker::Stop()
{
    if (!m_state)
        return;
    m_state->stop = true;
    m_state->wake.SetEvent();
    if (!m_thread.Wait(kThumbnailStopWait))
        m_thread.Abandon(kAbandonedExitCode);
    m_state.reset();
}

bool CThumbnailWorker::RunOnePass(CPictureCatalog& catalog)
{
    ThumbnailRecord job;
    if (g_thumbnailJobQueue.Take(job)) {
        if (job.changeFlag != 0)
            return true;
        g_thumbnailUpdateQueue.Append({job.pictureId, job.fullPath, {}, 0});
        catalog.EnableQueuedThumbnailUpdate();
        // A job for the picture whose thumbnail was made last is not forced through.
        const bool newPath = job.fullPath != g_pictureScanner.GetLastThumbnailPath();
        if (newPath)
            g_pictureScanner.SetLastThumbnailPath(job.fullPath);
        catalog.UpdateThumbnailBlob(newPath ? 1 : 0);
        return true;
    }
    // Jobs handed over while a walk ran or the thumbnail work was off are stored once they may be.
    if (g_thumbnailUpdateQueue.GetCount() == 0 || g_thumbnailStop || g_scanNowRunning)
        return false;
    catalog.EnableQueuedThumbnailUpdate();
    catalog.UpdateThumbnailBlob(0);
    return true;
}
