/*
 * Runs the background transfers, at most one worker at a time for each kind. Start fills the queue
 * under m_lock and launches a thread; RunWorker calls the kind's procedure and, on that same
 * thread, FinishWorker decides what follows: vectors lead to training and crops, training leads to
 * recognition. Starting a busy kind only sets a run-again flag, which becomes a message to the
 * owner window when the worker ends. Uploads and downloads share the series templates, which move
 * pending jobs into a run. A stop is a flag plus an interruption of the active client; where both
 * locks are needed, m_lock is taken before m_sleepMutex.
 */
#include "TransferManager.h"

#include "PictureCatalog.h"
#include "StringTable.h"
#include "TransferFaceJobs.h"
#include "TransferPictureJobs.h"
#include "TransferWindows.h"
#include "WebServiceClient.h"
#include "WindowMessages.h"
#include "WorkerThread.h"

#include <algorithm>
#include <system_error>

// These are atomic because workers and other threads use them without holding m_lock.
std::atomic<bool> g_reuploadAsked{false};
std::atomic<int> g_reuploadAnswer{0};
std::atomic<bool> g_redownloadAsked{false};
std::atomic<int> g_redownloadAnswer{0};
std::atomic<bool> g_recognitionGetAll{true};
std::atomic<int> g_recognitionEmptyPolls{0};
std::atomic<int> g_uploadCapacity{0};
std::atomic<int> g_downloadPoints{0};

namespace {

using TransferWorkerProc = DWORD (*)(CTransferManager&);

// Indexed by kind, so the order must follow the kind numbers: entry 0 is the vector upload, entry
// 6 the training vectors.
constexpr std::array<TransferWorkerProc, kTransferKindCount> kTransferWorkerProcs
    = {UploadFaceVectorsProc, UploadFaceImagesProc, TrainFacesProc, GetRecognitionProc, UploadPicturesProc,
        DownloadPicturesProc, UploadTrainingVectorsProc};

// Same index as the table above; FinishWorker posts the entry of a kind that has to run again.
constexpr std::array<UINT, kTransferKindCount> kTransferRestartMessages
    = {WM_RESTART_FACE_VECTORS, WM_RESTART_FACE_IMAGES, WM_RESTART_TRAINING, WM_RESTART_RECOGNITION, WM_RESTART_UPLOADS,
        WM_RESTART_DOWNLOADS, WM_RESTART_TRAINING_VECTORS};

bool IsTransferKind(int kind)
{
    return kind >= 0 && kind < kTransferKindCount;
}

// What tells the windows about the runs of uploads (kind 4) and downloads (kind 5).
struct SeriesTexts {
    // The first field is the message that carries the counts. Direction and cancelReason become
    // the two parameters of WM_TRANSFER_STOPPED, and finishedText is the string resource shown
    // when a series is through.
    UINT countsMessage;
    WPARAM direction;
    LPARAM cancelReason;
    UINT finishedText;
};

SeriesTexts TransferSeriesTexts(int kind)
{
    if (kind == KindUpload)
        return {WM_UPLOAD_COUNTS, 0, kUploadsCancelled, 61241};
    return {WM_DOWNLOAD_COUNTS, 1, kDownloadsCancelled, 61240};
}

} // namespace

// All stops start raised, so the face workers do nothing until StartFaceSync lowers them.
CTransferManager::CTransferManager(HWND owner) : m_owner(owner)
{
    for (auto& stop : m_stopRequested)
        stop = 1;
}

CTransferManager::~CTransferManager()
{
    // A worker's end may start another kind; once closing, none starts, and every thread is joined.
    std::vector<std::unique_ptr<CWorkerThread>> threads;
    {
        std::lock_guard lock(m_lock);
        // Done under the lock because InterruptWorker uses the registered clients, which workers
        // withdraw under the same lock.
        for (int kind = 0; kind < kTransferKindCount; ++kind)
            InterruptWorker(kind);
        m_closing = true;
        threads = std::move(m_endedThreads);
        for (auto& thread : m_threads)
            if (thread)
                threads.push_back(std::move(thread));
    }
    // Must happen outside the lock: a worker that is ending needs m_lock in RunWorker, and joining
    // it while holding the lock would never finish.
    threads.clear();
}

void CTransferManager::SetOwner(HWND owner)
{
    m_owner = owner;
}

void CTransferManager::SetMainWindow(HWND mainWindow)
{
    m_mainWindow = mainWindow;
}

int CTransferManager::StartFaceSync()
{
    g_recognitionGetAll = true;
    g_reuploadAsked = false;
    g_reuploadAnswer = 0;
    g_redownloadAsked = false;
    g_redownloadAnswer = 0;
    g_recognitionEmptyPolls = 0;
    // The stops have to be lowered before the starts below, or the new workers would see them and
    // return at once.
    for (auto& stop : m_stopRequested)
        stop = 0;
    // KindTrainingVectors is not started here; the training worker starts it when needed.
    for (const int kind : {KindFaceVectors, KindFaceImages, KindTraining, KindRecognition})
        Start(kind);
    m_uploads.doneBefore = 0;
    m_downloads.doneBefore = 0;
    m_uploads.remaining = 0;
    m_downloads.remaining = 0;
    return 1;
}

// Returns 1 in all cases, so the result does not tell whether a worker was launched. Workers call
// this too, from FinishWorker, to start the kind that follows.
int CTransferManager::Start(int kind)
{
    std::lock_guard lock(m_lock);
    ReapEndedThreads();
    if (m_closing)
        return 1;
    switch (kind) {
    case KindFaceVectors:
    case KindFaceImages:
    case KindTraining:
    case KindTrainingVectors:
        // A running worker's queue is left alone; the request is only noted, and the queue is
        // reloaded when the kind is started again.
        if (m_running[kind]) {
            m_runAgain[kind] = 1;
            return 1;
        }
        m_runAgain[kind] = 0;
        LoadFaceQueue(kind);
        // This also reaches a kind 0 worker that is already running, because it draws its batches
        // from that queue under this same lock.
        if (kind == KindTrainingVectors) {
            // Kinds 0 and 6 never send the same face twice.
            std::erase_if(m_faceVectorQueue, [this](int faceId) {
                return std::ranges::find(m_trainingFaceQueue, faceId) != m_trainingFaceQueue.end();
            });
        }
        LaunchWorker(kind);
        break;
    // The two differ in one point: KindRecognition starts the count of empty polls afresh,
    // KindRecognitionContinue keeps it. Both use the flags and the thread slot of KindRecognition.
    case KindRecognition:
    case KindRecognitionContinue:
        if (kind == KindRecognition)
            g_recognitionEmptyPolls = 0;
        if (m_running[KindRecognition]) {
            m_runAgain[KindRecognition] = 1;
            return 1;
        }
        m_runAgain[KindRecognition] = 0;
        LaunchWorker(KindRecognition);
        break;
    case KindUpload:
        StartSeriesRun(m_uploads, kind);
        break;
    case KindDownload:
        StartSeriesRun(m_downloads, kind);
        break;
    default:
        break;
    }
    return 1;
}

// The caller holds m_lock. The previous thread object of this kind may still be busy in
// FinishWorker, or even be the calling thread, so it is set aside instead of destroyed;
// ReapEndedThreads removes it once it has ended.
void CTransferManager::LaunchWorker(int kind)
{
    if (m_threads[kind])
        m_endedThreads.push_back(std::move(m_threads[kind]));
    auto thread = std::make_unique<CWorkerThread>();
    try {
        if (!thread->Start([this, kind] { return RunWorker(kind); }))
            return;
    } catch (const std::system_error&) {
        // No thread: the kind stays idle and can be started again.
        return;
    }
    // Set after the thread has started, which is sound because RunWorker needs m_lock, held by the
    // caller, to lower it. Even a worker that finishes at once cannot lower the flag before it is
    // raised.
    m_running[kind] = true;
    m_threads[kind] = std::move(thread);
}

DWORD CTransferManager::RunWorker(int kind)
{
    const DWORD result = kTransferWorkerProcs[kind](*this);
    bool runAgain = false;
    bool stopped = false;
    {
        // Lowering m_running and reading m_runAgain in one locked step means no request is lost: a
        // Start either comes before and leaves its flag to be read here, or comes after, finds the
        // kind idle and launches it.
        std::lock_guard lock(m_lock);
        m_running[kind] = false;
        m_activeClients[kind] = nullptr;
        runAgain = m_runAgain[kind] != 0;
        stopped = m_stopRequested[kind] != 0;
        // The face kinds stay stopped until the next sign-in; uploads and downloads may be queued again.
        if (kind == KindUpload || kind == KindDownload)
            m_stopRequested[kind] = 0;
    }
    // Called without the lock, since it takes the lock itself through Start and may show a window.
    FinishWorker(kind, runAgain, stopped);
    return result;
}

void CTransferManager::FinishWorker(int kind, bool runAgain, bool stopped)
{
    switch (kind) {
    // The next kinds start even when this one has to run again, so vectors already sent need not
    // wait for the second run.
    case KindFaceVectors:
        Start(KindTraining);
        Start(KindFaceImages);
        break;
    case KindUpload:
        FinishSeriesRun(m_uploads, kind, runAgain, stopped);
        return;
    case KindDownload:
        FinishSeriesRun(m_downloads, kind, runAgain, stopped);
        return;
    default:
        break;
    }
    // A kind that runs again skips its follow-up below: recognition, for example, starts only
    // after a training run that has no further request waiting.
    if (runAgain) {
        PostToOwner(kTransferRestartMessages[kind]);
        return;
    }
    if (kind == KindTraining)
        Start(KindRecognition);
    else if (kind == KindRecognition)
        TransferWindows().ShowConfirmationCount();
    else if (kind == KindTrainingVectors)
        Start(KindTraining);
}

// Replaces the queues with what the catalogue says now; Start calls it under m_lock while the kind
// is idle. m_personDeleteQueue is not loaded here: it is filled only by QueuePersonDeletion.
void CTransferManager::LoadFaceQueue(int kind)
{
    CPictureCatalog catalog;
    switch (kind) {
    case KindFaceVectors:
        m_faceVectorQueue.clear();
        catalog.GetFacesToUpload(m_faceVectorQueue);
        break;
    case KindFaceImages:
        m_faceImageQueue.clear();
        catalog.GetFacesWithoutUploadedImage(m_faceImageQueue);
        break;
    case KindTraining: {
        // The index is the action: 0 train, 1 reject, 2 confirm, 3 delete.
        std::array<std::vector<CString>, 4> byAction;
        catalog.GetPendingVectorActions(byAction);
        m_trainQueue = std::move(byAction[0]);
        m_checkOffQueue = std::move(byAction[1]);
        m_checkOnQueue = std::move(byAction[2]);
        m_deleteQueue = std::move(byAction[3]);
        break;
    }
    case KindTrainingVectors:
        m_trainingFaceQueue.clear();
        catalog.GetFacesPendingTraining(m_trainingFaceQueue);
        break;
    default:
        break;
    }
}

void CTransferManager::QueuePersonDeletion(std::int32_t personWebId)
{
    {
        // The id is queued before the start, so a new worker finds it. If training is already
        // running and past its deletions, Start asks for another run.
        std::lock_guard lock(m_lock);
        m_personDeleteQueue.push_back(personWebId);
    }
    Start(KindTraining);
}

void CTransferManager::RequestStop(int kind)
{
    if (!IsTransferKind(kind))
        return;
    {
        // The flag changes under the mutex of the sleepers. Otherwise it could rise between a
        // sleeper's check and its wait, and the notification would be missed.
        std::lock_guard sleepLock(m_sleepMutex);
        m_stopRequested[kind] = 1;
    }
    // All sleepers share one condition, so all are woken and each checks the flag of its own kind.
    m_stopRaised.notify_all();
}

bool CTransferManager::IsStopRequested(int kind) const
{
    return IsTransferKind(kind) && m_stopRequested[kind] != 0;
}

bool CTransferManager::IsRunning(int kind)
{
    std::lock_guard lock(m_lock);
    return IsTransferKind(kind) && m_running[kind];
}

// The caller must hold m_lock, so that the client cannot be withdrawn between the test and the
// call. The stop is raised first: a client registered later is then interrupted by
// SetActiveClient.
void CTransferManager::InterruptWorker(int kind)
{
    RequestStop(kind);
    if (m_activeClients[kind])
        m_activeClients[kind]->interrupt();
}

// Must not be called with m_lock held, because the worker needs it to lower m_running. It waits
// for that flag and not for the end of the thread, which may still be in FinishWorker.
void CTransferManager::WaitForWorker(int kind)
{
    WaitUntil([this, kind] { return !IsRunning(kind); }, INFINITE);
}

void CTransferManager::ReapEndedThreads()
{
    // Only threads that have ended are destroyed, so Start does not wait for a live one while it
    // holds m_lock.
    std::erase_if(m_endedThreads, [](const std::unique_ptr<CWorkerThread>& thread) { return !thread->IsRunning(); });
}

// Returns true when the whole time has passed and false when the stop was raised, including one
// raised before the call.
bool CTransferManager::SleepUnlessStopped(int kind, DWORD milliseconds)
{
    std::unique_lock sleepLock(m_sleepMutex);
    return !m_stopRaised.wait_for(
        sleepLock, std::chrono::milliseconds(milliseconds), [this, kind] { return m_stopRequested[kind] != 0; });
}

void CTransferManager::SetActiveClient(int kind, CWebServiceClient* client)
{
    std::lock_guard lock(m_lock);
    m_activeClients[kind] = client;
    // A stop raised before the client was known still ends its first call.
    if (client && m_stopRequested[kind])
        client->interrupt();
}

void CTransferManager::StopUploads()
{
    StopSeries(m_uploads, KindUpload);
}

void CTransferManager::StopDownloads()
{
    StopSeries(m_downloads, KindDownload);
}

template <typename Job>
void CTransferManager::StartSeriesRun(TransferSeries<Job>& series, int kind)
{
    // The new jobs stay in pending and are picked up by the next run.
    if (m_running[kind]) {
        m_runAgain[kind] = 1;
        return;
    }
    if (series.pending.empty())
        return;
    m_runAgain[kind] = 0;
    series.working = std::move(series.pending);
    // A vector that was moved from has no guaranteed content, so it is emptied explicitly.
    series.pending.clear();
    const int jobs = static_cast<int>(series.working.size());
    // Total and remaining pictures: with 3 done in earlier runs and 5 pending, the window gets 8
    // and 5.
    PostToMainWindow(TransferSeriesTexts(kind).countsMessage, series.doneBefore + jobs, jobs);
    LaunchWorker(kind);
}

template <typename Job>
void CTransferManager::FinishSeriesRun(TransferSeries<Job>& series, int kind, bool runAgain, bool stopped)
{
    if (runAgain) {
        // Carries this run into the total, so the counts go on instead of starting over: 3 done
        // before and a run of 5 make 8, and a next run of 2 posts 10 and 2. After a stop the
        // series begins at 0, as StopSeries has set it.
        if (!stopped)
            series.doneBefore += series.runTotal;
        PostToOwner(kTransferRestartMessages[kind]);
        return;
    }
    // No finished text after a stop; StopSeries posts its own message.
    if (stopped)
        return;
    const SeriesTexts texts = TransferSeriesTexts(kind);
    series.remaining = 0;
    PostToMainWindow(texts.countsMessage, series.doneBefore + series.runTotal, 0);
    series.doneBefore = 0;
    TransferWindows().ShowMessageBox(LoadStringResource(texts.finishedText), TransferBox::Ok, true);
}

template <typename Job>
void CTransferManager::StopSeries(TransferSeries<Job>& series, int kind)
{
    series.doneBefore = 0;
    {
        std::lock_guard lock(m_lock);
        // Both are cleared before the interruption, so that the ending worker finds no reason to
        // ask for a restart.
        m_runAgain[kind] = 0;
        series.pending.clear();
        // Without a worker there is nothing to stop: a stop raised now would only end the next run, unasked. A
        // running worker clears the stop when it ends, under this lock.
        if (!m_running[kind])
            return;
        InterruptWorker(kind);
    }
    // A downloaded picture being stored is finished first; the worker stops right after it.
    if (kind == KindUpload || !m_downloadStoring) {
        WaitForWorker(kind);
        std::lock_guard lock(m_lock);
        // Drops jobs that were queued while the lock was free during the wait.
        series.pending.clear();
    }
    const SeriesTexts texts = TransferSeriesTexts(kind);
    PostToMainWindow(WM_TRANSFER_STOPPED, texts.direction, texts.cancelReason);
}

// Only queues the jobs; the caller has to start the kind. The window gets a pointer to the
// caller's vector, which works because SendMessage returns only after the message has been
// handled. It is sent without the lock, so the handler can call back into the manager.
template <typename Job>
void CTransferManager::QueueSeriesJobs(TransferSeries<Job>& series, std::vector<Job>& jobs, bool quiet, UINT message)
{
    {
        std::lock_guard lock(m_lock);
        series.pending.insert(series.pending.end(), jobs.begin(), jobs.end());
    }
    if (!quiet)
        SendMessage(m_mainWindow, message, 0, reinterpret_cast<LPARAM>(&jobs));
}

template <typename Job>
void CTransferManager::PostSeriesCounts(TransferSeries<Job>& series, int kind)
{
    int pending = 0;
    {
        std::lock_guard lock(m_lock);
        pending = static_cast<int>(series.pending.size());
    }
    // Jobs not yet started count in both numbers: with 3 done before, 2 pending, a run of 5 and 4
    // of it remaining, the window gets 10 and 6.
    PostToMainWindow(TransferSeriesTexts(kind).countsMessage, series.doneBefore + pending + series.runTotal,
        pending + series.remaining);
}

// The template bodies are in this source file, so the versions that other source files call have
// to be instantiated here.
template void CTransferManager::PostSeriesCounts(TransferSeries<UploadJob>&, int);
template void CTransferManager::PostSeriesCounts(TransferSeries<DownloadJob>&, int);
template void CTransferManager::QueueSeriesJobs(TransferSeries<UploadJob>&, std::vector<UploadJob>&, bool, UINT);
template void CTransferManager::QueueSeriesJobs(TransferSeries<DownloadJob>&, std::vector<DownloadJob>&, bool, UINT);

void CTransferManager::StopAll()
{
    // All stops go up before the first wait, so a kind that an ending worker still starts finds
    // its stop already raised.
    for (int kind = 0; kind < kTransferKindCount; ++kind)
        RequestStop(kind);
    for (const int kind : {KindFaceVectors, KindFaceImages, KindTraining, KindRecognition, KindTrainingVectors}) {
        {
            std::lock_guard lock(m_lock);
            InterruptWorker(kind);
        }
        WaitForWorker(kind);
    }
    StopUploads();
    StopDownloads();
    // StopDownloads returns without waiting while a picture is being stored, so the wait is made
    // up for here before the queues are emptied.
    WaitForWorker(KindDownload);
    std::lock_guard lock(m_lock);
    m_faceVectorQueue.clear();
    m_faceImageQueue.clear();
    m_trainQueue.clear();
    m_checkOffQueue.clear();
    m_checkOnQueue.clear();
    m_deleteQueue.clear();
    m_personDeleteQueue.clear();
    m_trainingFaceQueue.clear();
}

double CTransferManager::GetUploadRate()
{
    // The lock keeps the worker from withdrawing its client while the rate is read. Without an
    // active client the rate is 0.
    std::lock_guard lock(m_lock);
    return m_activeClients[KindUpload] ? m_activeClients[KindUpload]->UploadRate() : 0.0;
}

double CTransferManager::GetDownloadRate()
{
    std::lock_guard lock(m_lock);
    return m_activeClients[KindDownload] ? m_activeClients[KindDownload]->DownloadRate() : 0.0;
}

// Asks the service in the calling thread with a client of its own. With 20 points and 4 downloads
// remaining, g_downloadPoints becomes 20 and the result is 16. A failed call counts as 0 points,
// so the result can be negative.
int CTransferManager::GetRemainingDownloadPoints()
{
    CWebServiceClient client(true);
    std::int32_t points = 0;
    if (client.GetScoreNumber(points) != kCallDone)
        points = 0;
    g_downloadPoints = points;
    return points - m_downloads.remaining;
}

// Hands over the records gathered since the last call and empties the list, so each record is
// delivered once. The caller gets a copy of the snapshot.
std::vector<UploadStatus> CTransferManager::TakeUploadStatus()
{
    std::lock_guard lock(m_lock);
    m_uploadStatusSnapshot = std::move(m_uploadStatusList);
    m_uploadStatusList.clear();
    return m_uploadStatusSnapshot;
}

std::vector<DownloadStatus> CTransferManager::TakeDownloadStatus()
{
    std::lock_guard lock(m_lock);
    m_downloadStatusSnapshot = std::move(m_downloadStatusList);
    m_downloadStatusList.clear();
    return m_downloadStatusSnapshot;
}

// Adds a record instead of updating one, so a picture can appear several times, in the order its
// progress was reported.
void CTransferManager::AddUploadStatus(std::int32_t pictureId, std::int32_t progress, std::int32_t code)
{
    std::lock_guard lock(m_lock);
    m_uploadStatusList.push_back({.pictureId = pictureId, .progress = progress, .code = code});
}

void CTransferManager::AddDownloadStatus(const CString& webId, std::int32_t progress, std::int32_t code)
{
    std::lock_guard lock(m_lock);
    m_downloadStatusList.push_back({.webId = webId, .progress = progress, .code = code});
}

// Posting does not wait for the window, so a worker is not held up. For the same reason the
// parameters should be plain values, not pointers to locals.
void CTransferManager::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessage(m_owner, message, wParam, lParam);
}

void CTransferManager::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessage(m_mainWindow, message, wParam, lParam);
}
