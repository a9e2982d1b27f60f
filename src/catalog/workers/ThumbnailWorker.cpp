#include "ThumbnailWorker.h"

#include "CatalogStopFlags.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "Sync.h"
#include "WorkQueues.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// How long an idle worker sleeps before it looks at the queues again.
constexpr DWORD kIdleWait = 50;
// The exit code of a worker given up on.
constexpr DWORD kAbandonedExitCode = 1;
// The priority of a worker once it makes thumbnails the user does not see: below the window's, so that the
// window answers at once however many pictures wait.
constexpr int kBackgroundNice = 10;

// Hands the job to the update queue and stores its thumbnail.
void MakeThumbnail(CPictureCatalog& catalog, const ThumbnailRecord& job)
{
    if (job.changeFlag != 0)
        return;
    g_thumbnailUpdateQueue.Append({job.pictureId, job.fullPath, {}, 0});
    catalog.EnableQueuedThumbnailUpdate();
    // A job for the picture whose thumbnail was made last is not forced through.
    const bool newPath = job.fullPath != g_pictureScanner.GetLastThumbnailPath();
    if (newPath)
        g_pictureScanner.SetLastThumbnailPath(job.fullPath);
    catalog.UpdateThumbnailBlob(newPath ? 1 : 0);
}

// Jobs handed over while a walk ran or the thumbnail work was off are stored once they may be.
bool StoreHandedOver(CPictureCatalog& catalog)
{
    if (g_thumbnailUpdateQueue.GetCount() == 0 || g_thumbnailStop || g_scanNowRunning)
        return false;
    catalog.EnableQueuedThumbnailUpdate();
    catalog.UpdateThumbnailBlob(0);
    return true;
}

} // namespace

class CThumbnailWorker::CPreferredPictures {
public:
    void Set(std::vector<int> pictureIds)
    {
        std::sort(pictureIds.begin(), pictureIds.end());
        auto pictures = std::make_shared<const std::vector<int>>(std::move(pictureIds));
        std::lock_guard hold(m_lock);
        m_pictures = std::move(pictures);
    }

    // Takes a job of a picture on the screen, else the first job; `seen` tells which. Until the screen has been
    // told, the first jobs count as seen: they are the top of a folder just shown, the page about to be painted.
    bool TakeJob(ThumbnailRecord& job, bool& seen) const
    {
        const std::shared_ptr<const std::vector<int>> pictures = Pictures();
        if (pictures == nullptr) {
            seen = g_thumbnailJobQueue.Take(job);
            return seen;
        }
        seen = !pictures->empty() && g_thumbnailJobQueue.TakeFirst(job, [&pictures](const ThumbnailRecord& record) {
            return std::binary_search(pictures->begin(), pictures->end(), record.pictureId);
        });
        return seen || g_thumbnailJobQueue.Take(job);
    }

private:
    std::shared_ptr<const std::vector<int>> Pictures() const
    {
        std::lock_guard hold(m_lock);
        return m_pictures;
    }

    mutable std::mutex m_lock;
    // Sorted; replaced whole, never changed in place, so that a taker reads its share without the lock. Null
    // until the screen tells its pictures.
    std::shared_ptr<const std::vector<int>> m_pictures;
};

struct CThumbnailWorker::State {
    explicit State(std::shared_ptr<const CPreferredPictures> preferredPictures)
        : preferred(std::move(preferredPictures))
    {}

    const std::shared_ptr<const CPreferredPictures> preferred;
    std::atomic<bool> stop{false};
    // Manual reset: one stop wakes every thread.
    CEvent wake{true};

    void Run()
    {
        CPictureCatalog catalog;
        bool background = false;
        while (!stop) {
            // No thumbnail can be stored meanwhile: the jobs wait in their queue, where the preference still sees them.
            if (g_thumbnailStop || g_scanNowRunning) {
                wake.Wait(kIdleWait);
                continue;
            }
            ThumbnailRecord job;
            bool seen = false;
            if (preferred->TakeJob(job, seen)) {
                if (!seen && !background) {
                    background = true;
                    SetCurrentThreadNice(kBackgroundNice);
                }
                MakeThumbnail(catalog, job);
            } else if (!StoreHandedOver(catalog)) {
                wake.Wait(kIdleWait);
            }
        }
    }
};

CThumbnailWorker::CThumbnailWorker() : m_preferred(std::make_shared<CPreferredPictures>()) {}

CThumbnailWorker::~CThumbnailWorker()
{
    Stop();
}

int CThumbnailWorker::ProcessorThreads()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool CThumbnailWorker::Start(int threads)
{
    if (m_state)
        return false;
    auto state = std::make_shared<State>(m_preferred);
    m_state = state;
    for (int i = 0; i < threads; ++i) {
        auto thread = std::make_unique<CWorkerThread>();
        thread->Start([state] {
            state->Run();
            return DWORD{0};
        });
        m_threads.push_back(std::move(thread));
    }
    return true;
}

void CThumbnailWorker::Stop(DWORD milliseconds)
{
    if (!m_state)
        return;
    m_state->stop = true;
    m_state->wake.SetEvent();
    // One bound for all the threads together: they stop at the same time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (const auto& thread : m_threads) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!thread->Wait(static_cast<DWORD>(std::max<std::int64_t>(0, left.count()))))
            thread->Abandon(kAbandonedExitCode);
    }
    m_threads.clear();
    m_state.reset();
}

void CThumbnailWorker::PreferPictures(std::vector<int> pictureIds)
{
    m_preferred->Set(std::move(pictureIds));
}

bool CThumbnailWorker::RunOnePass(CPictureCatalog& catalog)
{
    ThumbnailRecord job;
    if (g_thumbnailJobQueue.Take(job)) {
        MakeThumbnail(catalog, job);
        return true;
    }
    return StoreHandedOver(catalog);
}
