/*
 * Carries the upload jobs the manager has queued to the web service, on the upload worker's
 * thread. QueueUploads lets the user choose the options and hands the jobs to the manager; a later
 * run goes through them one by one: ask the capacity, prepare the bytes, send, then put pictures
 * already on the service into their albums. Progress and failures go back through the manager as
 * status records and posted messages. The remembered re-upload answer and the last reported
 * capacity are globals that outlive a run. While a service client can be interrupted it is
 * registered with the manager, and it must be deregistered or replaced before it is destroyed.
 */
#include "TransferManager.h"
#include "TransferPictureJobs.h"
#include "TransferWindows.h"

#include "DialogResults.h"
#include "DownloadedPictures.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "GifPalette.h"
#include "ImageTypes.h"
#include "PictureCatalog.h"
#include "SignInState.h"
#include "StringTable.h"
#include "Unicode.h"
#include "WebServiceClient.h"
#include "WindowMessages.h"
#include "xImage.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// Larger files are re-encoded whatever their format.
constexpr std::uint64_t kLargestUploadFile = 0x600000;
constexpr int kLongestUploadSide = 1024;

// Outcome of preparing one picture: what goes into the pass, or why nothing does.
struct PreparedUpload {
    std::optional<UploadSendItem> item;
    // With no item and no code either, the job is passed over without a status record.
    std::int32_t code = kTransferCodeNone; // the failure to record, when nothing goes
};

// The catalogue's record of the picture as the upload sends it.
PictureUploadInfo UploadInfoOf(const WebPictureRecord& record, std::int32_t pictureId)
{
    PictureUploadInfo info;
    info.Clear();
    info.pictureId = pictureId;
    // The catalogue's web id travels as the gid; the service's own id for the picture is looked up
    // later, in Prepare.
    info.gid = record.webId;
    info.webTitle = record.title;
    info.pictureTime = record.pictureDate;
    info.place = record.place;
    info.tags = record.tagText;
    info.note = record.description;
    info.webChangeTime = record.webChangeTime;
    info.webTagTime = record.tagChangeTime;
    info.path = record.fullPath;
    info.width = record.width;
    info.height = record.height;
    return info;
}

// The picture decoded, reduced to at most 1024 pixels on its longer side and encoded as the type; empty when
// the image library cannot.
std::optional<std::vector<std::uint8_t>> ReencodePicture(const CString& path, DWORD type)
{
    const std::string file = WideToUtf8(path);
    CxImage picture(kImageTypeNone);
    picture.Startup(kImageTypeJpg, file.c_str(), 0);
    if (!picture.Load(file.c_str(), kImageTypeJpg) || !picture.IsValid())
        return std::nullopt;
    // The resize works on true colour; a GIF gets its palette back only afterwards, since the
    // format holds at most 256 colours.
    if (picture.GetBpp() < 24 && !picture.IncreaseBpp(24))
        return std::nullopt;
    const long width = static_cast<long>(picture.GetWidth());
    const long height = static_cast<long>(picture.GetHeight());
    const long longerSide = std::max(width, height);
    // Both sides are scaled by the same integer ratio: 4000 x 3000 becomes 1024 x 768, because
    // 3000 * 1024 / 4000 is 768. Smaller pictures are not enlarged.
    if (longerSide > kLongestUploadSide
        && !picture.IppResize(
            width * kLongestUploadSide / longerSide, height * kLongestUploadSide / longerSide, kResampleSuperSampling))
        return std::nullopt;
    if (type == kImageTypeGif && !ReduceToGifPalette(picture))
        return std::nullopt;
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(buffer, size, type))
        return std::nullopt;
    // The encoder allocates the buffer, so the bytes are copied out and the buffer goes back
    // through the image library's own release function.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    return bytes;
}

} // namespace

// One run of the upload worker: one picture per pass, each pass asking the service's capacity first, so that a
// picture is only sent when the account can take it.
class CUploadRun {
public:
    explicit CUploadRun(CTransferManager& manager) : m_manager(manager), m_series(manager.m_uploads) {}

    DWORD Run();

private:
    // The capacity query of a pass: why the run ends, or kTransferCodeNone.
    std::int32_t QueryCapacity();
    PreparedUpload Prepare(const UploadJob& job);
    // Reads or re-encodes the picture's bytes into the item; the failure code when it cannot.
    std::int32_t LoadPictureBytes(const UploadJob& job, PictureUploadInfo& picture);
    bool IsReuploadRefused();
    void Send(std::vector<UploadSendItem>& items);
    // Adds the pictures set aside to their albums; false on a transport failure.
    bool AddSetAsideToAlbums();
    bool StopRequested() const { return m_manager.IsStopRequested(KindUpload); }

    struct AlbumAddition {
        CString albumId;
        CString webId;
    };

    CTransferManager& m_manager;
    TransferSeries<UploadJob>& m_series;
    CPictureCatalog m_catalog;
    CWebServiceClient m_client{false};
    // Restarted at each pass, so it is compared with a capacity asked for just before.
    std::int64_t m_bytesThisPass = 0;
    std::vector<AlbumAddition> m_setAside;
    // Set by Prepare when a picture exceeds the capacity; Run then leaves its loop.
    bool m_ending = false;
};

DWORD CUploadRun::Run()
{
    const std::vector<UploadJob>& jobs = m_series.working;
    m_series.runTotal = static_cast<int>(jobs.size());
    // Set before the first pass, as the window's counts are built from it and each handled job
    // takes one off.
    m_series.remaining = m_series.runTotal;
    DWORD result = 0;
    for (const UploadJob& job : jobs) {
        if (StopRequested())
            break;
        if (const std::int32_t refusal = QueryCapacity(); refusal != kTransferCodeNone) {
            // A used-up account is an ordinary end, so the run returns 0; the main window has its
            // reason from QueryCapacity. Transport and service failures are returned as their
            // code.
            result = refusal == kUploadCapacityUsedUp ? 0 : static_cast<DWORD>(refusal);
            break;
        }
        m_bytesThisPass = 0;
        m_setAside.clear();
        std::vector<UploadSendItem> items;
        PreparedUpload prepared = Prepare(job);
        if (prepared.item)
            items.push_back(std::move(*prepared.item));
        else if (prepared.code != kTransferCodeNone)
            m_manager.AddUploadStatus(job.pictureId, kTransferFailed, prepared.code);
        // Failed and skipped pictures count as handled too. When the run is ending, Prepare has
        // already set the count to 0, and another step would make it -1.
        if (!m_ending)
            --m_series.remaining;
        Send(items);
        if (m_ending)
            break;
        if (!AddSetAsideToAlbums()) {
            result = kTransferTransportFailed;
            break;
        }
        // The counts are posted: the window draws them at its own pace, without a pause of the worker.
        if (!StopRequested())
            m_manager.PostSeriesCounts(m_series, KindUpload);
    }
    // The registered client is a member of this run and dies with it, so a later stop must not
    // find its pointer.
    m_manager.SetActiveClient(KindUpload, nullptr);
    return result;
}

std::int32_t CUploadRun::QueryCapacity()
{
    CWebServiceClient textClient(true);
    m_manager.SetActiveClient(KindUpload, &textClient);
    std::int32_t capacity = 0;
    const int called = textClient.GetUploadCapacity(capacity);
    // Puts the run's own client back before the local one goes out of scope; it then stays
    // registered for the upload itself.
    m_manager.SetActiveClient(KindUpload, &m_client);
    if (called == kCallDone)
        g_uploadCapacity = capacity;
    // The call's outcome is tested before the number: after a failed call the capacity may still
    // be the initial 0, which would otherwise read as a used-up account.
    const std::int32_t reason = called == kCallFailed ? kTransferTransportFailed
        : called == kCallFault                        ? kTransferServiceFault
        : capacity < 1                                ? kUploadCapacityUsedUp
                                                      : kTransferCodeNone;
    // A stop interrupts the query; the stop tells the windows itself.
    if (reason != kTransferCodeNone && !StopRequested())
        m_manager.PostToMainWindow(WM_TRANSFER_STOPPED, 0, reason);
    return reason;
}

PreparedUpload CUploadRun::Prepare(const UploadJob& job)
{
    // Done before the record is read, so that the details sent come from the catalogue as it
    // stands after the change.
    m_catalog.SetPicturesTag({job.pictureId}, job.tag);
    WebPictureRecord record;
    if (m_catalog.GetPictureUploadInfo(job.pictureId, record) < 0)
        return {};
    UploadSendItem item;
    item.picture = UploadInfoOf(record, job.pictureId);
    // A job that does not keep the answer forgets the earlier one, so the user is asked afresh if
    // its picture is already on the service.
    if (job.keepAnswer == 0) {
        g_reuploadAsked = false;
        g_reuploadAnswer = 0;
    }
    if (const std::optional<CString> webId = TransferWindows().FindWebPictureByGid(item.picture.gid)) {
        item.picture.webId = webId->Left(WebPictureInfo::kWebIdLength);
        if (IsReuploadRefused()) {
            // The picture is not sent again, but it can still join the wanted album under its
            // existing web id. The job is recorded with the already-on-service code either way.
            if (!job.albumId.IsEmpty())
                m_setAside.push_back({job.albumId, item.picture.webId});
            return {.code = kUploadAlreadyOnService};
        }
    }
    if (const std::int32_t failure = LoadPictureBytes(job, item.picture); failure != kTransferCodeNone)
        return {.code = failure};
    item.albumId = job.albumId.Left(UploadSendItem::kAlbumIdLength);
    item.picture.category = job.category;
    item.picture.shareMode = job.shareMode;
    m_bytesThisPass += static_cast<std::int64_t>(item.picture.data.size());
    // A picture exactly as large as the capacity still goes. One byte more ends the whole run,
    // with the later jobs of this run unsent.
    if (m_bytesThisPass > g_uploadCapacity) {
        TransferWindows().ShowMessageBox(LoadStringResource(41306), TransferBox::Ok, true);
        m_manager.PostToMainWindow(WM_TRANSFER_STOPPED, 0, kUploadCapacityUsedUp);
        m_series.remaining = 0;
        m_ending = true;
        return {};
    }
    m_manager.AddUploadStatus(job.pictureId, kTransferStarted, kTransferCodeNone);
    return {.item = std::move(item)};
}

bool CUploadRun::IsReuploadRefused()
{
    // Asked once in a series of jobs that keep the answer.
    if (!g_reuploadAsked) {
        g_reuploadAnswer = TransferWindows().ShowMessageBox(LoadStringResource(41236), TransferBox::YesNo, true);
        g_reuploadAsked = true;
    }
    // Anything but Yes, including a closed box, counts as a refusal.
    return g_reuploadAnswer != IDYES;
}

std::int32_t CUploadRun::LoadPictureBytes(const UploadJob& job, PictureUploadInfo& picture)
{
    const std::string path = WideToUtf8(picture.path);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return kUploadFileMissing;
    CString extension = PathExtension(picture.path);
    extension.MakeLower();
    if (extension.IsEmpty())
        return kUploadFileUnusable;
    // Judged by the size in the catalogue, without opening the file: with option 1, 1600 x 1200 is
    // reduced and 800 x 600 is kept.
    const bool keepSize = job.sizeOption != 1 || std::max(picture.width, picture.height) <= kLongestUploadSide;
    DWORD type = ImageTypeFromExtension(std::u16string_view(extension.GetString(), extension.GetLength()));
    bool keepFormat = true;
    if (type != kImageTypeBmp && type != kImageTypeGif && type != kImageTypeJpg && type != kImageTypePng) {
        // Extension and type change together, so that the extension sent matches the encoded
        // bytes.
        extension = u"jpg";
        type = kImageTypeJpg;
        keepFormat = false;
    }
    CPictureFileHandle file(path.c_str());
    if (!file.IsOpen())
        return kUploadFileUnreadable;
    if (file.Size() > kLargestUploadFile) {
        extension = u"jpg";
        type = kImageTypeJpg;
        keepFormat = false;
    }
    picture.extension = extension.Left(PictureUploadInfo::kExtensionLength);
    // If either flag is false the picture is re-encoded, and that path limits the longer side
    // whatever the size option says.
    if (keepFormat && keepSize) {
        // Sent as the file holds it, without decoding.
        picture.data.resize(file.Size());
        picture.dataFromEncoder = false;
        return ReadFully(file.Handle(), picture.data.data(), picture.data.size()) ? kTransferCodeNone
                                                                                  : kUploadFileUnreadable;
    }
    std::optional<std::vector<std::uint8_t>> bytes = ReencodePicture(picture.path, type);
    if (!bytes)
        return kUploadFileUnusable;
    picture.data = std::move(*bytes);
    picture.dataFromEncoder = true;
    return kTransferCodeNone;
}

void CUploadRun::Send(std::vector<UploadSendItem>& items)
{
    if (items.empty())
        return;
    std::vector<WebPictureInfo> accepted;
    std::vector<std::int32_t> refused;
    m_client.UploadPictures(items, accepted, refused);
    // Only what the service confirmed is marked uploaded.
    for (const WebPictureInfo& answer : accepted) {
        m_manager.AddUploadStatus(answer.pictureId, kTransferDone, kTransferCodeNone);
        m_catalog.SetUploadMark({answer.pictureId});
    }
    for (const std::int32_t pictureId : refused)
        m_manager.AddUploadStatus(pictureId, kTransferFailed, kUploadNotAccepted);
    if (!accepted.empty()) {
        // Tells the windows whether an album was among the targets of what was sent.
        const bool hasAlbum
            = std::ranges::any_of(items, [](const UploadSendItem& item) { return !item.albumId.IsEmpty(); });
        TransferWindows().AddUploadedPictures(accepted, hasAlbum);
    }
}

bool CUploadRun::AddSetAsideToAlbums()
{
    if (m_setAside.empty())
        return true;
    CWebServiceClient textClient(true);
    m_manager.SetActiveClient(KindUpload, &textClient);
    bool reachable = true;
    for (const AlbumAddition& addition : m_setAside) {
        const int called = textClient.AddPicturesToAlbum(addition.albumId, {addition.webId});
        if (called == kCallDone)
            m_manager.PostToOwner(WM_RELOAD_WEB_ALBUMS);
        // Only a transport failure gives up the remaining additions; after a service fault the
        // next one is still tried.
        if (called == kCallFailed) {
            reachable = false;
            break;
        }
    }
    m_manager.SetActiveClient(KindUpload, &m_client);
    return reachable;
}

DWORD UploadPicturesProc(CTransferManager& manager)
{
    return CUploadRun(manager).Run();
}

void CTransferManager::QueueUploads(std::vector<UploadJob> jobs, bool quiet)
{
    ITransferWindows& windows = TransferWindows();
    if (!g_uploadAvailable) {
        windows.ShowMessageBox(LoadStringResource(42401), TransferBox::Ok, false);
        return;
    }
    // Without choices, nothing is queued. The choices apply to all jobs of the call, except that a
    // job keeps its own tag when none was chosen.
    const std::optional<UploadChoices> choices = windows.ChooseUploadOptions(jobs, quiet);
    if (!choices)
        return;
    for (UploadJob& job : jobs) {
        job.category = choices->category;
        job.shareMode = choices->shareMode;
        job.sizeOption = choices->sizeOption;
        if (choices->tag)
            job.tag = *choices->tag;
    }
    QueueSeriesJobs(m_uploads, jobs, quiet, WM_UPLOADS_QUEUED);
}
