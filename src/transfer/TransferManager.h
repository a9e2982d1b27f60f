#pragma once
// Runs every long transfer between the catalogue and the web service on worker threads, one worker per job
// kind at most. Asking for a kind that runs marks it to run again; the worker, when it ends, posts the kind's
// restart message to the owner (the left panel), which starts the kind once more while the user is signed in.
//
// Workers stop cooperatively: a stop raises the kind's flag and interrupts the worker's service call, and the
// worker ends at its next check, which lies between two catalogue writes, never inside one. The stops wait for
// the worker to end; waits on the user-interface thread keep delivering what the worker asks of it meanwhile.

#include "CString.h"
#include "Sync.h"
#include "TransferJobs.h"
#include "WinTypes.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CWebServiceClient;
class CWorkerThread;

enum TransferKind : int {
    KindFaceVectors = 0,
    KindFaceImages = 1,
    KindTraining = 2,
    KindRecognition = 3,
    KindUpload = 4,
    KindDownload = 5,
    KindTrainingVectors = 6,
    // Recognition again without resetting the empty-poll counter.
    KindRecognitionContinue = 31,
};
constexpr int kTransferKindCount = 7;

// Messages to the owner: run this kind again (wParam and lParam 0).
constexpr UINT WM_RESTART_FACE_VECTORS = WM_USER + 503;
constexpr UINT WM_RESTART_FACE_IMAGES = WM_USER + 504;
// Also what the face naming dialog posts after the user's changes while signed in.
constexpr UINT WM_RESTART_TRAINING = WM_USER + 505;
constexpr UINT WM_RESTART_UPLOADS = WM_USER + 507;
constexpr UINT WM_RESTART_DOWNLOADS = WM_USER + 509;
constexpr UINT WM_RESTART_TRAINING_VECTORS = WM_USER + 510;
constexpr UINT WM_RELOAD_WEB_ALBUMS = WM_USER + 511;
constexpr UINT WM_RESTART_RECOGNITION = WM_USER + 512;
// Messages to the main window, relayed to the transfer window. Counts: wParam all jobs of the series, lParam
// those not yet handled.
constexpr UINT WM_UPLOAD_COUNTS = WM_USER + 531;
constexpr UINT WM_DOWNLOAD_COUNTS = WM_USER + 532;
// A run ended early: wParam 0 upload, 1 download; lParam the reason (kTransfer..., kUpload..., kDownload...).
constexpr UINT WM_TRANSFER_STOPPED = WM_USER + 534;
// Sent: lParam points to the queued jobs (std::vector<DownloadJob> or <UploadJob>) for the call's length.
constexpr UINT WM_DOWNLOADS_QUEUED = WM_USER + 535;
constexpr UINT WM_UPLOADS_QUEUED = WM_USER + 536;

// Shared by the workers; StartFaceSync resets the first six.
extern std::atomic<bool> g_reuploadAsked;
extern std::atomic<int> g_reuploadAnswer;
extern std::atomic<bool> g_redownloadAsked;
extern std::atomic<int> g_redownloadAnswer;
extern std::atomic<bool> g_recognitionGetAll; // the recognition worker's first call after a sign-in
extern std::atomic<int> g_recognitionEmptyPolls;
extern std::atomic<int> g_uploadCapacity; // bytes, as the service last reported
extern std::atomic<int> g_downloadPoints; // as the service last reported, counted down per download

// The runs of one direction, uploads or downloads: a run takes the pending jobs, and the runs that its
// restarts chain form a series whose counts add up in the transfer window.
template <typename Job>
struct TransferSeries {
    std::vector<Job> pending; // queued for the next run; under the manager's lock
    std::vector<Job> working; // the running run's; its worker's
    std::atomic<int> doneBefore{0}; // jobs of the earlier runs of the series
    std::atomic<int> remaining{0}; // jobs of the running run not yet handled
    int runTotal = 0; // jobs of the running run; its worker's
};

class CTransferManager {
public:
    explicit CTransferManager(HWND owner = nullptr);
    CTransferManager(const CTransferManager&) = delete;
    CTransferManager& operator=(const CTransferManager&) = delete;
    // Stops and waits for the workers still running: they use the manager to their end.
    ~CTransferManager();

    void SetOwner(HWND owner);
    // Where the counts, the early ends and the queued rows go.
    void SetMainWindow(HWND mainWindow);

    // After a sign-in: clears the remembered answers and the stops, and starts the face kinds 0, 1, 2 and 3.
    int StartFaceSync();
    // Starts the kind's worker, or marks it to run again when it runs. Always 1.
    int Start(int kind);
    // Raises the kind's stop flag; the worker sees it at its next check.
    void RequestStop(int kind);
    bool IsStopRequested(int kind) const;

    // The service is to forget the person of this web id: the training kind tells it, before its other work.
    void QueuePersonDeletion(std::int32_t personWebId);

    void QueueUploads(std::vector<UploadJob> jobs, bool quiet);
    void QueueDownloads(std::vector<DownloadJob> jobs, bool quiet);
    // End the run and drop what is queued; each posts WM_TRANSFER_STOPPED when its worker ran.
    void StopUploads();
    void StopDownloads();
    // At sign-out: every worker stops and the face queues empty. The face kinds stay stopped until the next
    // StartFaceSync.
    void StopAll();

    // Bytes per millisecond of the running upload or download, 0 when none runs.
    double GetUploadRate();
    double GetDownloadRate();
    // The service's point score less the downloads still queued in the run; 0 for the score when the service
    // cannot be asked.
    int GetRemainingDownloadPoints();

    // The progress records since the last call, oldest first.
    std::vector<UploadStatus> TakeUploadStatus();
    std::vector<DownloadStatus> TakeDownloadStatus();

    // True while the kind's worker runs.
    bool IsRunning(int kind);

private:
    friend DWORD UploadFaceVectorsProc(CTransferManager& manager);
    friend DWORD UploadFaceImagesProc(CTransferManager& manager);
    friend DWORD TrainFacesProc(CTransferManager& manager);
    friend DWORD GetRecognitionProc(CTransferManager& manager);
    friend DWORD UploadPicturesProc(CTransferManager& manager);
    friend DWORD DownloadPicturesProc(CTransferManager& manager);
    friend DWORD UploadTrainingVectorsProc(CTransferManager& manager);
    friend class CUploadRun;
    friend class CDownloadRun;

    // Starts the kind's thread; the lock is held.
    void LaunchWorker(int kind);
    // The frame around each worker procedure: the worker's end in the kind's order.
    DWORD RunWorker(int kind);
    void FinishWorker(int kind, bool runAgain, bool stopped);
    // Moves the pending jobs to a new run of the kind; the lock is held.
    template <typename Job>
    void StartSeriesRun(TransferSeries<Job>& series, int kind);
    // The end of an upload or download run: chains the next run of the series, or closes the series.
    template <typename Job>
    void FinishSeriesRun(TransferSeries<Job>& series, int kind, bool runAgain, bool stopped);
    // Ends the run of the kind and drops what is queued.
    template <typename Job>
    void StopSeries(TransferSeries<Job>& series, int kind);
    // Posts the counts of the series to the main window.
    template <typename Job>
    void PostSeriesCounts(TransferSeries<Job>& series, int kind);
    // Adds the jobs to the next run; unless quiet, the main window shows their rows (message sent).
    template <typename Job>
    void QueueSeriesJobs(TransferSeries<Job>& series, std::vector<Job>& jobs, bool quiet, UINT message);
    void LoadFaceQueue(int kind);
    // Raises the stop and interrupts the kind's service call; the lock is held.
    void InterruptWorker(int kind);
    // Waits until the kind's worker has ended; the lock is not held.
    void WaitForWorker(int kind);
    // Joins the threads of runs that have ended; the lock is held.
    void ReapEndedThreads();
    // Sleeps the time unless the kind's stop is raised meanwhile; false when it was.
    bool SleepUnlessStopped(int kind, DWORD milliseconds);
    // The worker's service client while its call may need an interrupt (null: none).
    void SetActiveClient(int kind, CWebServiceClient* client);
    void PostToOwner(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
    void AddUploadStatus(std::int32_t pictureId, std::int32_t progress, std::int32_t code);
    void AddDownloadStatus(const CString& webId, std::int32_t progress, std::int32_t code);

    std::atomic<HWND> m_owner;
    std::atomic<HWND> m_mainWindow{nullptr};
    // Guards the run flags, the threads, the queues, the status lists and the active clients.
    CCriticalSection m_lock;
    std::array<std::atomic<int>, kTransferKindCount> m_stopRequested;
    std::array<int, kTransferKindCount> m_runAgain{};
    std::array<bool, kTransferKindCount> m_running{};
    std::array<std::unique_ptr<CWorkerThread>, kTransferKindCount> m_threads;
    std::vector<std::unique_ptr<CWorkerThread>> m_endedThreads;
    std::array<CWebServiceClient*, kTransferKindCount> m_activeClients{};
    // Wakes the sleeps of the workers when a stop is raised.
    std::mutex m_sleepMutex;
    std::condition_variable m_stopRaised;
    // Set while the download worker stores a picture: its stop does not wait for the worker then.
    std::atomic<bool> m_downloadStoring{false};
    // Set by the destructor: no worker starts any more.
    bool m_closing = false;

    std::vector<int> m_faceVectorQueue;
    std::vector<int> m_faceImageQueue;
    std::vector<int> m_trainingFaceQueue;
    std::vector<CString> m_trainQueue;
    std::vector<CString> m_checkOffQueue;
    std::vector<CString> m_checkOnQueue;
    std::vector<CString> m_deleteQueue;
    std::vector<std::int32_t> m_personDeleteQueue;
    TransferSeries<UploadJob> m_uploads;
    TransferSeries<DownloadJob> m_downloads;
    std::vector<UploadStatus> m_uploadStatusList;
    std::vector<DownloadStatus> m_downloadStatusList;
    std::vector<UploadStatus> m_uploadStatusSnapshot;
    std::vector<DownloadStatus> m_downloadStatusSnapshot;
};
