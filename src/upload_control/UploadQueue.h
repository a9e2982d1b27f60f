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
#include <cstdint>
#include <mutex>
#include <vector>

class CUploadCatalog;

// Messages to the panel.
constexpr UINT WM_UPLOAD_RUN_FINISHED = WM_USER + 507; // 1531, posted: pictures were added meanwhile
constexpr UINT WM_UPLOAD_PROGRESS = WM_USER + 531; // 1555, posted: wParam pictures of the visit, lParam to go
constexpr UINT WM_UPLOAD_STOPPED = WM_USER + 534; // 1558, posted: lParam why (kStop... below)
constexpr UINT WM_UPLOAD_QUEUED = WM_USER + 536; // 1560, sent: lParam the added list

constexpr LPARAM kStopCapacityNoAnswer = 1000;
constexpr LPARAM kStopCapacityFault = 1002;
constexpr LPARAM kStopNoCapacity = 1300;
constexpr LPARAM kStopByUser = 1306;

// The image library's type of a lower-case extension (exact comparison); 0 for an unknown one.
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
    // Lets the worker end after the picture it is sending.
    void RequestStop(int flag);
    // Ends the run: the pending pictures are dropped and the worker's calls are cut off.
    void Stop();
    // The upload rate of the running worker in bytes per millisecond; 0 when none uploads.
    double GetSpeed() const;

    std::vector<UploadOutcome> Outcomes() const;
    bool IsRunning() const { return m_worker.IsRunning(); }

private:
    DWORD UploadThreadProc();
    // Adds the picture's request to the batch, or its outcome when it is skipped; false when the capacity ran
    // out.
    bool QueuePicture(
        CUploadCatalog& catalog, const UploadItem& item, std::vector<UploadRequest>& batch, std::int64_t& batchBytes);
    void AddOutcome(const UploadItem& item, int status, int code);
    void SetOutcomeStatus(int pictureId, int status, int code);
    void ShowMessage(UINT stringId) const;
    // The worker's clients, published for GetSpeed and Stop while it runs (null: none). Clients published
    // while the calls are cut off are cut off at once.
    void PublishClients(CUploadServiceClient* capacityClient, CUploadServiceClient* uploadClient);
    void CutOffCalls(bool cutOff);

    HWND m_owner;
    // The service named an upload server outside its domain when the visit opened.
    bool m_serverRefused = false;
    std::atomic<int> m_stop{1};
    std::atomic<int> m_again{0};
    CWorkerThread m_worker;
    // Under m_runLock: whether the worker has taken its last look at the again flag.
    std::mutex m_runLock;
    bool m_runOver = false;
    std::vector<UploadItem> m_pending;
    std::vector<UploadItem> m_working;
    // The pending list's length, which the worker reads for its progress.
    std::atomic<int> m_pendingCount{0};
    mutable std::mutex m_outcomesLock;
    std::vector<UploadOutcome> m_outcomes;
    std::atomic<int> m_doneCount{0};
    std::atomic<int> m_remainingCount{0};
    mutable std::mutex m_clientLock;
    // Under m_clientLock: the worker's picupload client (whose rate GetSpeed reads), its capacity client, and
    // whether Stop has cut their calls off.
    CUploadServiceClient* m_currentClient = nullptr;
    CUploadServiceClient* m_capacityClient = nullptr;
    bool m_callsCutOff = false;
};
