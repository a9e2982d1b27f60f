/*
 * Delete and album requests each have a worker whose run holds one pending slot: Submit fills the
 * slot or starts a new run, and the run's thread takes requests until the slot is empty. The full
 * load reads page 1 on the caller's thread, leaves the later pages to a loader and blocks until
 * the list is marked loaded. A stop raises the run's flag before it interrupts the client, and the
 * work checks that flag after each service call before it changes the list or reports.
 */
#include "WebPictureWorkers.h"

#include "SocketWait.h"
#include "WebPictureList.h"
#include "WebServiceClient.h"
#include "WebThumbPager.h"

template <typename Request>
struct CWebPictureWorkers::Run {
    CSocketInterrupt stop;
    CWebServiceClient client{true};

    // True when the run takes the request: it has not stopped and has not ended its last one.
    bool Put(Request request)
    {
        // Testing active and storing the request are one step under the lock. Otherwise Take could
        // find the slot empty and end the run in between, and the request would never be run.
        const std::lock_guard lock(mutex);
        if (!active || stop.IsRaised())
            return false;
        pending = std::move(request);
        return true;
    }
    // The next request; none ends the run.
    std::optional<Request> Take()
    {
        const std::lock_guard lock(mutex);
        std::optional<Request> next;
        if (!stop.IsRaised())
            next.swap(pending);
        // An empty take closes the run under the same lock, so the next Put is refused and Submit
        // starts a new run. If B and then C are put while A runs, C replaces B and A is followed
        // by C alone.
        active = next.has_value();
        return next;
    }

    std::mutex mutex;
    std::optional<Request> pending;
    bool active = true;
};

// The two stages run on different threads, each with its own client, so StopAll can interrupt both
// without knowing which one is in a call.
struct CWebPictureWorkers::LoaderRun {
    CSocketInterrupt stop;
    CWebServiceClient firstPageClient{true};
    CWebServiceClient loaderClient{true};
};

namespace {

// A lone faulted page is skipped, as a passing fault of the service's; this many in a row are taken for the end
// of the pictures, whatever the total says.
constexpr int kMaxFaultedPagesInARow = 3;

// Pages 2 to the last of the service's total, appended as they come. A page without pictures is past the last
// one, whatever the total says.
void LoadLaterWebPicturePages(CWebPictureList& list, CWebServiceClient& client, const CSocketInterrupt& stop, int total)
{
    constexpr int perPage = CWebPictureWorkers::kServicePageSize;
    const int pageCount = PagesHolding(total, perPage);
    int faultsInARow = 0;
    for (int page = 2; page <= pageCount && !stop.IsRaised(); ++page) {
        std::vector<WebPictureInfo> pictures;
        std::int32_t pageTotal = 0;
        const int result = client.GetWebPictures(pictures, pageTotal, page, perPage);
        if (result == kCallFailed || stop.IsRaised() || (result == kCallDone && pictures.empty()))
            return;
        if (result != kCallDone) {
            // Faults on pages 4, 5 and 6 end the load at page 6; if page 6 is read instead, the
            // count goes back to 0.
            if (++faultsInARow == kMaxFaultedPagesInARow)
                return;
            continue;
        }
        faultsInARow = 0;
        list.Append(pictures);
    }
}

void DeleteWebPicturesOnService(CWebPictureList& list, CWebServiceClient& client, const CSocketInterrupt& stop,
    const std::vector<CString>& webIds, const WebPictureWorkerEvents& events)
{
    // Web ids no longer listed give no record; if none is left the service is not called, yet
    // deleteEnded is still reported.
    const std::vector<WebPictureInfo> records = list.RecordsOf(webIds);
    if (!records.empty()) {
        std::vector<const WebPictureInfo*> sent;
        for (const WebPictureInfo& record : records)
            sent.push_back(&record);
        const int result = client.DeleteWebPictures(sent);
        if (stop.IsRaised())
            return;
        if (result == kCallDone) {
            std::vector<CString> deleted;
            for (const WebPictureInfo& record : records)
                deleted.push_back(record.webId);
            list.Remove(deleted);
        } else if (result == kCallFailed) {
            events.serviceUnreachable();
        }
    }
    events.deleteEnded();
}

void AddWebPicturesToAlbumOnService(CWebServiceClient& client, const CSocketInterrupt& stop,
    const CWebPictureWorkers::AlbumRequest& request, const WebPictureWorkerEvents& events)
{
    const int result = client.AddPicturesToAlbum(request.albumId, request.webIds);
    if (stop.IsRaised())
        return;
    if (result == kCallDone)
        events.albumsChanged();
    else if (result == kCallFailed)
        events.serviceUnreachable();
}

} // namespace

CWebPictureWorkers::CWebPictureWorkers(std::shared_ptr<CWebPictureList> list, WebPictureWorkerEvents events)
    : m_list(std::move(list)),
      m_events(std::move(events))
{}

CWebPictureWorkers::~CWebPictureWorkers()
{
    StopAll();
}

bool CWebPictureWorkers::LoadAll()
{
    std::shared_ptr<LoaderRun> run;
    {
        const std::lock_guard lock(m_loaderMutex);
        // The test and BeginLoading share the lock, so of two callers at once only one starts a
        // load.
        if (m_list->IsLoading())
            return false;
        run = std::make_shared<LoaderRun>();
        m_loaderRun = run;
        m_list->BeginLoading();
    }
    std::vector<WebPictureInfo> firstPage;
    std::int32_t total = 0;
    if (run->firstPageClient.GetWebPictures(firstPage, total, 1, kServicePageSize) != kCallDone
        || run->stop.IsRaised()) {
        m_list->EndLoading();
        return false;
    }
    m_list->Append(firstPage);
    {
        const std::lock_guard lock(m_loaderMutex);
        m_serviceTotal = total;
        // The stop is tested again under the lock StopAll takes: either it is seen here, or
        // StopAll finds the started loader and waits for it. A first page of 300 with a total of
        // 300 needs no loader.
        if (firstPage.empty() || static_cast<int>(firstPage.size()) >= total || run->stop.IsRaised()
            || !m_loaderThread.Start([list = m_list, run, total] {
                   LoadLaterWebPicturePages(*list, run->loaderClient, run->stop, total);
                   // A stopped loader leaves EndLoading to StopAll; given up and finishing late,
                   // it could otherwise end the mark of a newer load.
                   if (!run->stop.IsRaised())
                       list->EndLoading();
                   return kLoaderExitCode;
               })) {
            m_list->EndLoading();
            return true;
        }
    }
    // Waits without the lock, since StopAll needs it before it can reach the EndLoading that
    // releases this wait.
    m_list->WaitUntilLoaded();
    return true;
}

int CWebPictureWorkers::ServiceTotal() const
{
    const std::lock_guard lock(m_loaderMutex);
    return m_serviceTotal;
}

template <typename Request, typename Work>
void CWebPictureWorkers::Submit(Worker<Request>& worker, Request request, Work work)
{
    if (worker.run && worker.run->Put(request))
        return;
    // The last run has taken its last request and is on its way out.
    worker.thread.Wait(INFINITE);
    auto run = std::make_shared<Run<Request>>();
    run->pending = std::move(request);
    worker.run = run;
    worker.thread.Start([run, work = std::move(work)] {
        while (std::optional<Request> next = run->Take())
            work(*run, *next);
        return DWORD{0};
    });
}

template <typename Request>
void CWebPictureWorkers::Stop(Worker<Request>& worker, DWORD exitCode)
{
    if (!worker.run)
        return;
    worker.run->stop.Raise();
    worker.run->client.interrupt();
    if (!worker.thread.Wait(kStopWaitMilliseconds))
        worker.thread.Abandon(exitCode);
    worker.run.reset();
}

void CWebPictureWorkers::Delete(std::vector<CString> webIds)
{
    // The work captures copies and not this, as a thread given up may outlive the workers object.
    Submit(m_delete, DeleteRequest{std::move(webIds)},
        [list = m_list, events = m_events](Run<DeleteRequest>& run, const DeleteRequest& request) {
            DeleteWebPicturesOnService(*list, run.client, run.stop, request.webIds, events);
        });
}

void CWebPictureWorkers::AddToAlbum(CString albumId, std::vector<CString> webIds)
{
    Submit(m_album, AlbumRequest{std::move(albumId), std::move(webIds)},
        [events = m_events](Run<AlbumRequest>& run, const AlbumRequest& request) {
            AddWebPicturesToAlbumOnService(run.client, run.stop, request, events);
        });
}

void CWebPictureWorkers::StopAll()
{
    Stop(m_delete, kDeleteExitCode);
    {
        // Held during the wait for the loader, which is possible because the loader's thread does
        // not take this lock.
        const std::lock_guard lock(m_loaderMutex);
        if (m_loaderRun) {
            m_loaderRun->stop.Raise();
            m_loaderRun->firstPageClient.interrupt();
            m_loaderRun->loaderClient.interrupt();
            if (!m_loaderThread.Wait(kStopWaitMilliseconds))
                m_loaderThread.Abandon(kLoaderExitCode);
            m_loaderRun.reset();
        }
    }
    // A load stopped before its loader started, or given up, must not keep a look-up waiting.
    m_list->EndLoading();
    Stop(m_album, kAlbumExitCode);
}
