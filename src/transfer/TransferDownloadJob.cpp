#include "TransferManager.h"
#include "TransferPictureJobs.h"
#include "TransferWindows.h"

#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "DialogResults.h"
#include "DownloadedPictures.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "StringTable.h"
#include "WebServiceClient.h"
#include "WindowMessages.h"

#include <algorithm>
#include <cerrno>

namespace {

// ApplyDropToNode: the node is an album.
constexpr int kAlbumNodeKind = 1;

// What the catalogue stores of a downloaded picture. A friend's picture (one that costs a point) is saved anew
// with the download mark.
DownloadImport ImportOf(DownloadedPicture&& picture)
{
    DownloadImport import;
    import.decode = picture.jobFlag;
    import.bytes = std::move(picture.bytes);
    WebPictureRecord& record = import.record;
    record.webId = picture.gid;
    record.extension = picture.extension;
    record.title = picture.webTitle;
    record.pictureDate = picture.pictureTime;
    record.place = picture.place;
    record.tagText = picture.tags;
    record.description = picture.note;
    record.webChangeTime = picture.webChangeTime;
    record.tagChangeTime = picture.webTagTime;
    record.fileName = picture.webId;
    for (const DownloadedFace& face : picture.faces)
        import.faces.push_back({face.xpos, face.ypos, face.xpos2, face.ypos2, face.personId, face.vid});
    return import;
}

constexpr UINT kNotStoredHeading = 30520;
constexpr UINT kNoPictureText = 30524;
constexpr UINT kNoFreeNameText = 30525;
constexpr UINT kCatalogueRefusedText = 30526;
constexpr UINT kMoreNotStoredText = 30528;
// The pictures a message names one by one; the rest it counts.
constexpr std::size_t kNamedFailures = 10;

// Why the picture was not stored, in the user's words: a cause of the picture's own, or why its file could not be
// written.
CString FailureCause(const DownloadStoreFailure& failure)
{
    if (failure.step == DownloadStoreFailure::Step::Catalogue)
        return LoadStringResource(kCatalogueRefusedText);
    switch (failure.error) {
    case EILSEQ:
        return LoadStringResource(kNoPictureText);
    case EEXIST:
        return LoadStringResource(kNoFreeNameText);
    default:
        return FileErrorCause(failure.error);
    }
}

// One message for the pictures of a run that were not stored: each one's file and cause.
CString NotStoredMessage(const std::vector<DownloadStoreFailure>& failures)
{
    CString text = LoadStringResource(kNotStoredHeading);
    for (std::size_t i = 0; i < std::min(failures.size(), kNamedFailures); ++i)
        text += u"\n" + failures[i].path + u"：" + FailureCause(failures[i]);
    if (failures.size() > kNamedFailures) {
        CString more;
        more.Format(LoadStringResource(kMoreNotStoredText), static_cast<int>(failures.size() - kNamedFailures));
        text += u"\n" + more;
    }
    return text;
}

// The folder of the catalogued picture as the file system compares it; empty when the picture is not cached.
CString CachedPictureFolderKey(int pictureId)
{
    CString path;
    {
        CCacheReadLock lock;
        path = CachedPicturePathOf(pictureId);
    }
    if (path.IsEmpty())
        return {};
    return PicturePathKey(PathWithoutTrailingSeparator(PathFolder(path)));
}

} // namespace

// One run of the download worker: each job's picture is fetched and stored in the catalogue, a friend's only
// while the account has points for it.
class CDownloadRun {
public:
    explicit CDownloadRun(CTransferManager& manager) : m_manager(manager), m_series(manager.m_downloads) {}

    DWORD Run();

private:
    enum class Step { Next, EndRun, TransportFailed };

    Step Download(const DownloadJob& job);
    // The point check before a friend's picture; false ends the run.
    bool HasPointsLeft();
    // True when the picture lies in the target folder already and the user does not want it again.
    bool IsRedownloadRefused(const DownloadJob& job);
    void Store(const DownloadJob& job, DownloadedPicture&& picture);
    bool StopRequested() const { return m_manager.IsStopRequested(KindDownload); }

    CTransferManager& m_manager;
    TransferSeries<DownloadJob>& m_series;
    CPictureCatalog m_catalog;
    CWebServiceClient m_client{true};
    // The pictures of the run that were downloaded but could not be stored.
    std::vector<DownloadStoreFailure> m_notStored;
};

DWORD CDownloadRun::Run()
{
    m_manager.SetActiveClient(KindDownload, &m_client);
    const std::vector<DownloadJob>& jobs = m_series.working;
    m_series.runTotal = static_cast<int>(jobs.size());
    m_series.remaining = m_series.runTotal;
    DWORD result = 0;
    for (const DownloadJob& job : jobs) {
        if (StopRequested())
            break;
        const Step step = Download(job);
        if (step == Step::TransportFailed)
            result = kTransferTransportFailed;
        if (step != Step::Next)
            break;
    }
    m_manager.SetActiveClient(KindDownload, nullptr);
    // Whoever stopped the run is not kept waiting on a message; the transfer window shows the failed rows.
    if (!m_notStored.empty() && !StopRequested())
        TransferWindows().ShowMessageBox(NotStoredMessage(m_notStored), TransferBox::Ok, true);
    return result;
}

CDownloadRun::Step CDownloadRun::Download(const DownloadJob& job)
{
    if (job.costsPoints && !HasPointsLeft())
        return Step::EndRun;
    if (job.keepAnswer == 0) {
        g_redownloadAsked = false;
        g_redownloadAnswer = 0;
    }
    if (IsRedownloadRefused(job)) {
        --m_series.remaining;
        m_manager.AddDownloadStatus(job.webId, kTransferFailed, kDownloadPictureCode);
        return Step::Next;
    }
    m_manager.AddDownloadStatus(job.webId, kTransferStarted, kTransferCodeNone);
    DownloadedPicture picture;
    picture.jobFlag = job.costsPoints;
    const int called = m_client.DownloadPicture(job.webId, picture);
    if (called == kCallFailed)
        return Step::TransportFailed;
    if (called == kCallFault) {
        m_manager.AddDownloadStatus(job.webId, kTransferFailed, kTransferServiceFault);
        --m_series.remaining;
        return Step::Next;
    }
    Store(job, std::move(picture));
    if (!StopRequested())
        m_manager.PostSeriesCounts(m_series, KindDownload);
    return Step::Next;
}

bool CDownloadRun::HasPointsLeft()
{
    std::int32_t points = 0;
    const int called = m_client.GetScoreNumber(points);
    if (called != kCallDone) {
        // A stop interrupts the query; the stop tells the windows itself.
        if (!StopRequested())
            m_manager.PostToMainWindow(
                WM_TRANSFER_STOPPED, 1, called == kCallFailed ? kTransferTransportFailed : kTransferServiceFault);
        return false;
    }
    g_downloadPoints = points;
    if (points >= 1)
        return true;
    m_manager.PostToMainWindow(WM_TRANSFER_STOPPED, 1, kDownloadPointsUsedUp);
    TransferWindows().ShowMessageBox(LoadStringResource(42264), TransferBox::Ok, true);
    return false;
}

bool CDownloadRun::IsRedownloadRefused(const DownloadJob& job)
{
    const std::optional<std::int32_t> gid = TransferWindows().FindWebPictureByWebId(job.webId);
    if (!gid)
        return false;
    const int pictureId = m_catalog.FindPictureByWebId(*gid);
    if (pictureId <= 0)
        return false;
    const CString folder = CachedPictureFolderKey(pictureId);
    if (folder.IsEmpty() || folder != PicturePathKey(PathWithoutTrailingSeparator(job.targetFolder)))
        return false;
    // Asked once in a series of jobs that keep the answer.
    if (!g_redownloadAsked) {
        g_redownloadAnswer = TransferWindows().ShowMessageBox(LoadStringResource(41237), TransferBox::YesNo, true);
        g_redownloadAsked = true;
    }
    return g_redownloadAnswer != IDYES;
}

void CDownloadRun::Store(const DownloadJob& job, DownloadedPicture&& picture)
{
    // A stop meanwhile lets the picture land whole: the worker stops right after it.
    m_manager.m_downloadStoring = true;
    --m_series.remaining;
    --g_downloadPoints;
    int pictureId = 0;
    DownloadStoreFailure failure;
    if (m_catalog.ImportDownloadedPicture(job.targetFolder, ImportOf(std::move(picture)), pictureId, &failure) >= 0) {
        if (job.addToAlbum == 1) {
            m_catalog.ApplyDropToNode({DropItem{.id = pictureId}}, job.albumName, -1, kAlbumNodeKind);
            TransferWindows().DownloadedIntoAlbum(pictureId, job.albumName);
        }
        m_manager.AddDownloadStatus(job.webId, kTransferDone, kDownloadPictureCode);
    } else {
        m_manager.AddDownloadStatus(job.webId, kTransferFailed, kDownloadNotStored);
        m_notStored.push_back(std::move(failure));
    }
    m_manager.m_downloadStoring = false;
}

DWORD DownloadPicturesProc(CTransferManager& manager)
{
    return CDownloadRun(manager).Run();
}

void CTransferManager::QueueDownloads(std::vector<DownloadJob> jobs, bool quiet)
{
    if (jobs.empty())
        return;
    ITransferWindows& windows = TransferWindows();
    if (jobs.front().costsPoints) {
        const int points = GetRemainingDownloadPoints();
        if (points <= 0) {
            windows.ReleaseMouseCapture();
            windows.ShowMessageBox(LoadStringResource(42264), TransferBox::Ok, false);
            return;
        }
        if (points < static_cast<int>(jobs.size())) {
            windows.ReleaseMouseCapture();
            CString question;
            question.Format(LoadStringResource(42265), static_cast<int>(jobs.size()), points);
            if (windows.ShowMessageBox(question, TransferBox::YesNo, false) != IDYES)
                return;
        }
    }
    QueueSeriesJobs(m_downloads, jobs, quiet, WM_DOWNLOADS_QUEUED);
}
