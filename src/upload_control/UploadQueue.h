#pragma once
// The upload panel's queue of pictures to send. One worker at a time takes the queued pictures one by one:
// it checks the remaining upload capacity, prepares each picture's bytes (the file itself, or a re-encoded,
// reduced or turned copy), gathers its catalogue facts, sends it with picupload, marks it uploaded in the
// program's catalogue, and reports progress to the panel with posted messages. The queue also announces the
// start and the end of the visit to the service.

#include "UploadRecords.h"
#include "UploadServiceClient.h"
#include "WorkerThread.h"

#include <atomic>
#include <mutex>
#include <vector>

// The upload server of the visit, fixed by OpenVisit before any worker starts.
extern char g_uploadServerHost[260];
extern int g_uploadServerPort;
extern std::atomic<int> g_uploadAvailable;
// Every answer of getuploadservers of the process; the first one is used.
extern std::vector<UploadServerRecord> g_uploadServers;
// The remaining upload capacity in bytes, as last asked.
extern std::atomic<int> g_uploadCapacity;

// Messages to the panel.
constexpr UINT WM_UPLOAD_RUN_FINISHED = WM_USER + 507; // 1531, posted: pictures were added meanwhile
constexpr UINT WM_UPLOAD_PROGRESS = WM_USER + 531; // 1555, posted: wParam pictures of the visit, lParam to go
constexpr UINT WM_UPLOAD_STOPPED = WM_USER + 534; // 1558, posted: lParam why (kStop... below)
constexpr UINT WM_UPLOAD_QUEUED = WM_USER + 536; // 1560, sent: lParam the added list

constexpr LPARAM kStopCapacityNoAnswer = 1000;
constexpr LPARAM kStopCapacityFault = 1002;
constexpr LPARAM kStopNoCapacity = 1300;
constexpr LPARAM kStopByUser = 1306;

// The image library's format number of a lower-case extension (exact comparison); 0 for an unknown one.
DWORD UploadImageTypeFromPath(const CString& extension);

class CUploadQueue {
public:
    explicit CUploadQueue(HWND owner);
    CUploadQueue(const CUploadQueue&) = delete;
    CUploadQueue& operator=(const CUploadQueue&) = delete;
    virtual ~CUploadQueue();

    // Asks for the upload server and announces the visit's start. Returns 1.
    int OpenVisit();
    // Stops the worker and announces the visit's end.
    void CloseVisit();
    // Queues the pictures and starts a run; without an upload server the user is told to try again and the
    // pictures are dropped. Nothing is queued for a page that is not under the service's host.
    void AddItems(std::vector<UploadItem> items, BOOL noNotice);
    // Starts a run of everything pending unless one runs (then the run's end starts the next). Returns 1.
    int Start(BOOL noOp);
    void RequestStop(int flag);
    // Ends the run: the pending pictures are dropped and the worker's call is cut off.
    void Stop();
    // The upload rate of the running worker in bytes per millisecond; 0 when none uploads.
    double GetSpeed() const;

    std::vector<UploadOutcome> Outcomes() const;
    bool IsRunning() const { return m_worker.IsRunning(); }

private:
    DWORD UploadThreadProc();
    // Handles one picture of the run into the batch; false when the capacity ran out.
    bool PreparePicture(const UploadItem& item, std::vector<UploadRequest>& batch, int& batchBytes);
    void AddOutcome(const UploadItem& item, int status, int code);
    void SetOutcomeStatus(int pictureId, int status, int code);
    void ShowMessage(UINT stringId) const;

    HWND m_owner;
    const UINT m_finishedMessage = WM_UPLOAD_RUN_FINISHED;
    std::atomic<int> m_stop{1};
    std::atomic<int> m_again{0};
    std::atomic<int> m_finished{0};
    CWorkerThread m_worker;
    std::vector<UploadItem> m_pending;
    std::vector<UploadItem> m_working;
    // The pending list's length, which the worker reads for its progress.
    std::atomic<int> m_pendingCount{0};
    mutable std::mutex m_outcomesLock;
    std::vector<UploadOutcome> m_outcomes;
    std::atomic<int> m_doneCount{0};
    std::atomic<int> m_remainingCount{0};
    // The worker's picupload client while it runs; GetSpeed and Stop reach it under the lock.
    mutable std::mutex m_clientLock;
    CUploadServiceClient* m_currentClient = nullptr;
};
