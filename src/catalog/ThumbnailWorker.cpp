#include "ThumbnailWorker.h"

#include "CatalogStopFlags.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "WorkQueues.h"

namespace {

// How long an idle worker sleeps before it looks at the queues again.
constexpr DWORD kIdleWait = 50;

} // namespace

CThumbnailWorker::~CThumbnailWorker()
{
    Stop();
}

bool CThumbnailWorker::Start()
{
    m_stop = 0;
    return m_thread.Start([this] { return Run(); });
}

void CThumbnailWorker::Stop()
{
    m_stop = 1;
    m_wake.SetEvent();
    m_thread.Wait(INFINITE);
}

DWORD CThumbnailWorker::Run()
{
    CPictureCatalog catalog;
    while (!m_stop)
        if (!RunOnePass(catalog))
            m_wake.Wait(kIdleWait);
    return 0;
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
