#pragma once
// The workers of the web pictures page: the load of the whole list after sign-in (its first service page on the
// caller's thread, the others on a loader), the deletion of pictures on the service and their addition to a web
// album. Each run has a service client of its own and ends soon after its stop, which interrupts the running
// call; a stop waits 100 ms and then gives the run up. The list changes only once the service has answered.
//
// A delete or album request made while one runs is kept (replacing any other kept one) and run next.

#include "CString.h"
#include "WorkerThread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CSocketInterrupt;
class CWebPictureList;
class CWebServiceClient;

// What the workers report, called on their threads, also after their owner stopped them: they may only post.
struct WebPictureWorkerEvents {
    std::function<void()> serviceUnreachable; // a delete or an album addition got no answer
    std::function<void()> albumsChanged; // the service added pictures to an album
    std::function<void()> deleteEnded; // after each delete request, whatever its result
};

class CWebPictureWorkers {
public:
    // Pictures per service page: six pages of thumbnails.
    static constexpr int kServicePageSize = 300;
    static constexpr DWORD kDeleteExitCode = 16;
    static constexpr DWORD kLoaderExitCode = 17;
    static constexpr DWORD kAlbumExitCode = 64;
    static constexpr DWORD kStopWaitMilliseconds = 100;

    CWebPictureWorkers(std::shared_ptr<CWebPictureList> list, WebPictureWorkerEvents events);
    CWebPictureWorkers(const CWebPictureWorkers&) = delete;
    CWebPictureWorkers& operator=(const CWebPictureWorkers&) = delete;
    ~CWebPictureWorkers();

    // Reads the list from the service into the (empty) list and returns once it is complete, or at once while
    // another load runs. A failed first page leaves the list empty; a later page that gets no answer, or a few
    // faulted pages in a row, end the load with what was read; a lone fault skips its page. True when the first
    // page was read.
    bool LoadAll();
    // The service's count of the user's pictures, from the last first page read.
    int ServiceTotal() const;

    void Delete(std::vector<CString> webIds);
    void AddToAlbum(CString albumId, std::vector<CString> webIds);

    // Stops every worker; a waiting load returns.
    void StopAll();

    struct DeleteRequest {
        std::vector<CString> webIds;
    };
    struct AlbumRequest {
        CString albumId;
        std::vector<CString> webIds;
    };
    // One run of a worker, shared with its thread.
    template <typename Request>
    struct Run;

private:
    template <typename Request>
    struct Worker {
        CWorkerThread thread;
        std::shared_ptr<Run<Request>> run;
    };
    struct LoaderRun;

    template <typename Request, typename Work>
    void Submit(Worker<Request>& worker, Request request, Work work);
    template <typename Request>
    static void Stop(Worker<Request>& worker, DWORD exitCode);

    const std::shared_ptr<CWebPictureList> m_list;
    const WebPictureWorkerEvents m_events;
    mutable std::mutex m_loaderMutex; // the loader's run: the load starts on the login thread, stops on another
    std::shared_ptr<LoaderRun> m_loaderRun;
    CWorkerThread m_loaderThread;
    int m_serviceTotal = 0;
    Worker<DeleteRequest> m_delete;
    Worker<AlbumRequest> m_album;
};
