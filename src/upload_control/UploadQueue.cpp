#include "UploadQueue.h"

#include "FileSystem.h"
#include "SQLite3Connection.h"
#include "StringTable.h"
#include "Sync.h"
#include "Unicode.h"
#include "UploadCatalog.h"
#include "UploadGlobals.h"
#include "UploadPageCheck.h"
#include "UploadSettings.h"
#include "WebAddress.h"
#include "WindowMessages.h"
#include "XmlRpcLog.h"
#include "xImage.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>

namespace {

constexpr UINT kNoServerString = 222;
constexpr UINT kRefusedServerString = 279;
constexpr UINT kNoCapacityString = 225;
constexpr UINT kFinishedString = 228;
constexpr int kLongestSide = 1024;
// Larger files are always re-encoded as JPEG.
constexpr std::int64_t kLargestFileSent = 0x600000;
constexpr DWORD kPauseBetweenPicturesMs = 50;
constexpr int kExtensionLength = 3;

// Turns the picture as the item asks: 1 a quarter right, 2 a half turn, 3 a quarter left.
bool TurnPicture(CxImage& picture, int rotation)
{
    switch (rotation) {
    case 1:
        return picture.IppRotateRight(kInterpolationBilinear);
    case 2:
        picture.IppRotate180(nullptr, false);
        return picture.IppRotate180(nullptr, true);
    case 3:
        return picture.IppRotateLeft(kInterpolationBilinear);
    default:
        return true;
    }
}

// The picture decoded, reduced to width × height, turned and encoded as the type; nothing on any failure.
std::optional<std::vector<BYTE>> EncodePicture(const CString& path, int width, int height, int rotation, DWORD type)
{
    CxImage picture;
    // JPEG is only the expected type: a file with another format's signature is read as that format.
    if (!picture.Load(WideToUtf8(path).c_str(), kImageTypeJpg) || !picture.IsValid())
        return std::nullopt;
    // A GIF is turned and resized in true colour too; the library's GIF writer brings it back to 256 colours.
    if (picture.GetBpp() < 24 && !picture.IncreaseBpp(24))
        return std::nullopt;
    if (!picture.IppResize(width, height, kResampleSuperSampling) || !TurnPicture(picture, rotation))
        return std::nullopt;
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(buffer, size, type))
        return std::nullopt;
    const std::unique_ptr<BYTE, void (*)(void*)> encoded(buffer, CxImage::FreeMemory);
    if (!encoded)
        return std::nullopt;
    return std::vector<BYTE>(encoded.get(), encoded.get() + size);
}

// What is sent of a picture file: its bytes with their extension, or the code of the outcome that skips it.
struct PictureBytes {
    int skipCode = 0;
    CString extension;
    std::vector<BYTE> bytes;
};

// width and height are the picture's as the catalogue or the thumbnail list measured it.
PictureBytes ReadPictureBytes(const UploadItem& item, int width, int height)
{
    if (!IsRegularFile(item.path))
        return {kOutcomeFileMissing};
    CString extension = PathExtension(item.path);
    extension.MakeLower();
    if (extension.IsEmpty())
        return {kOutcomeCannotConvert};
    const int longest = std::max(width, height);
    const bool keepSize = item.sizeOption != kSizeLimit1024 || longest <= kLongestSide;
    DWORD type = UploadImageTypeFromPath(extension);
    // The service shows these four types as they come; any other is sent as JPEG.
    bool sendFile = type == kImageTypeBmp || type == kImageTypeGif || type == kImageTypeJpg || type == kImageTypePng;
    if (!sendFile) {
        extension = u"jpg";
        type = kImageTypeJpg;
    }
    sendFile = sendFile && item.rotation <= 0;
    const std::int64_t fileSize = GetFileSize(item.path);
    if (fileSize < 0)
        return {kOutcomeCannotOpen};
    if (fileSize > kLargestFileSent) {
        extension = u"jpg";
        type = kImageTypeJpg;
        sendFile = false;
    }
    PictureBytes picture{0, extension.Left(kExtensionLength), {}};
    if (sendFile && keepSize) {
        std::string file;
        if (!ReadWholeFile(item.path, file))
            return {kOutcomeCannotOpen};
        picture.bytes.assign(file.begin(), file.end());
        return picture;
    }
    if (longest > kLongestSide) {
        width = static_cast<int>(std::int64_t{width} * kLongestSide / longest);
        height = static_cast<int>(std::int64_t{height} * kLongestSide / longest);
    }
    std::optional<std::vector<BYTE>> encoded = EncodePicture(item.path, width, height, item.rotation, type);
    if (!encoded)
        return {kOutcomeCannotConvert};
    picture.bytes = std::move(*encoded);
    return picture;
}

// Ends the clients' calls under way at once, and every later call of theirs.
void InterruptCalls(std::initializer_list<CUploadServiceClient*> clients)
{
    for (CUploadServiceClient* client : clients)
        if (client)
            client->Client().interrupt();
}

} // namespace

DWORD UploadImageTypeFromPath(const CString& extension)
{
    return ImageTypeFromExtension(extension.View());
}

CUploadQueue::CUploadQueue(HWND owner) : m_owner(owner) {}

CUploadQueue::~CUploadQueue()
{
    Stop();
}

int CUploadQueue::OpenVisit()
{
    m_stop = 0;
    m_doneCount = 0;
    m_remainingCount = 0;
    g_uploadAvailable = 0;
    m_serverRefused = false;
    {
        CUploadServiceClient servers(kBinaryRequests);
        if (servers.GetUploadServers(g_uploadServers) == kServiceOk && !g_uploadServers.empty()) {
            const UploadServerRecord& server = g_uploadServers.front();
            // The pictures and the user's authentication text go to that host: it must be the service's.
            m_serverRefused = !server.ip.empty() && !IsHostUnderDomain(server.ip, GetUploadDomain());
            if (m_serverRefused) {
                XmlRpc::XmlRpcError("Error in CUploadQueue::OpenVisit: the upload server %s is not under %s; "
                                    "nothing is uploaded.",
                    server.ip.c_str(), GetUploadDomain().c_str());
            } else {
                g_uploadServerPort = server.port;
                std::snprintf(g_uploadServerHost, sizeof g_uploadServerHost, "%s", server.ip.c_str());
                g_uploadAvailable = !server.ip.empty() && server.port > 0 ? 1 : 0;
            }
        }
    }
    CUploadServiceClient(kTextRequests).NotifyStart();
    return 1;
}

void CUploadQueue::CloseVisit()
{
    Stop();
    CUploadServiceClient(kTextRequests).NotifyStop();
}

void CUploadQueue::AddItems(std::vector<UploadItem> items, BOOL noNotice)
{
    if (!IsUploadPageTrusted())
        return;
    if (!g_uploadAvailable) {
        ShowMessage(m_serverRefused ? kRefusedServerString : kNoServerString);
        return;
    }
    m_pending.insert(m_pending.end(), items.begin(), items.end());
    m_pendingCount = static_cast<int>(m_pending.size());
    Start(FALSE);
    if (!noNotice)
        SendMessage(m_owner, WM_UPLOAD_QUEUED, 0, reinterpret_cast<LPARAM>(&items));
}

int CUploadQueue::Start(BOOL noOp)
{
    if (noOp)
        return 1;
    {
        const std::lock_guard lock(m_runLock);
        if (m_worker.IsRunning() && !m_runOver) {
            m_again = 1;
            return 1;
        }
    }
    if (m_pending.empty())
        return 1;
    // A run that is over no longer looks at the pending pictures; its thread ends right after.
    m_worker.Wait(INFINITE);
    m_runOver = false;
    m_again = 0;
    m_working = std::move(m_pending);
    m_pending.clear();
    m_pendingCount = 0;
    const int working = static_cast<int>(m_working.size());
    PostMessage(
        m_owner, WM_UPLOAD_PROGRESS, static_cast<WPARAM>(working) + static_cast<WPARAM>(m_doneCount.load()), working);
    m_worker.Start([this] { return UploadThreadProc(); });
    return 1;
}

void CUploadQueue::RequestStop(int flag)
{
    if (flag == 0)
        m_stop = 1;
}

void CUploadQueue::Stop()
{
    m_again = 0;
    m_pending.clear();
    m_pendingCount = 0;
    m_doneCount = 0;
    m_stop = 1;
    if (!m_worker.IsRunning())
        return;
    // The worker's catalogue connection and its service calls are cut off, so it ends at its next step.
    CloseThreadConnections(m_worker.GetThreadId());
    CutOffCalls(true);
    m_worker.Wait(INFINITE);
    CutOffCalls(false);
    m_stop = 0;
    PostMessage(m_owner, WM_UPLOAD_STOPPED, 0, kStopByUser);
}

double CUploadQueue::GetSpeed() const
{
    const std::lock_guard lock(m_clientLock);
    return m_currentClient ? m_currentClient->Client().uploadRate() : 0.0;
}

void CUploadQueue::PublishClients(CUploadServiceClient* capacityClient, CUploadServiceClient* uploadClient)
{
    const std::lock_guard lock(m_clientLock);
    m_capacityClient = capacityClient;
    m_currentClient = uploadClient;
    if (m_callsCutOff)
        InterruptCalls({m_capacityClient, m_currentClient});
}

void CUploadQueue::CutOffCalls(bool cutOff)
{
    const std::lock_guard lock(m_clientLock);
    m_callsCutOff = cutOff;
    if (m_callsCutOff)
        InterruptCalls({m_capacityClient, m_currentClient});
}

std::vector<UploadOutcome> CUploadQueue::Outcomes() const
{
    const std::lock_guard lock(m_outcomesLock);
    return m_outcomes;
}

void CUploadQueue::AddOutcome(const UploadItem& item, int status, int code)
{
    const std::lock_guard lock(m_outcomesLock);
    m_outcomes.push_back({item.pictureId, CString(), status, code});
}

void CUploadQueue::SetOutcomeStatus(int pictureId, int status, int code)
{
    const std::lock_guard lock(m_outcomesLock);
    for (UploadOutcome& outcome : m_outcomes)
        if (outcome.pictureId == pictureId && outcome.status == kOutcomeQueued) {
            outcome.status = status;
            outcome.code = code;
            return;
        }
}

void CUploadQueue::ShowMessage(UINT stringId) const
{
    CString text = UploadControlStringTable().Load(stringId);
    SendMessage(m_owner ? m_owner : g_activePanel, WM_UPLOAD_MESSAGE, reinterpret_cast<WPARAM>(&text), 0);
}

bool CUploadQueue::QueuePicture(
    CUploadCatalog& catalog, const UploadItem& item, std::vector<UploadRequest>& batch, std::int64_t& batchBytes)
{
    UploadRequest request;
    catalog.ReadPictureInfo(item, request);
    PictureBytes picture = ReadPictureBytes(item, request.width, request.height);
    if (picture.skipCode != 0) {
        AddOutcome(item, kOutcomeFailed, picture.skipCode);
        return true;
    }
    request.bytes = std::move(picture.bytes);
    request.extension = picture.extension;
    request.albumId = item.albumId.Left(kAlbumIdLength);
    request.category = item.category;
    request.shareMode = item.shareMode;

    batchBytes += static_cast<std::int64_t>(request.bytes.size());
    if (batchBytes > g_uploadCapacity) {
        ShowMessage(kNoCapacityString);
        PostMessage(m_owner, WM_UPLOAD_STOPPED, 0, kStopNoCapacity);
        m_remainingCount = 0;
        return false;
    }
    AddOutcome(item, kOutcomeQueued, 0);
    batch.push_back(std::move(request));
    return true;
}

DWORD CUploadQueue::UploadThreadProc()
{
    CUploadCatalog catalog;
    const int runCount = static_cast<int>(m_working.size());
    m_remainingCount = runCount;
    // One client of each kind for the run, published so that Stop can cut off whichever call is under way.
    CUploadServiceClient capacityClient(kTextRequests);
    CUploadServiceClient uploader(kBinaryRequests);
    PublishClients(&capacityClient, &uploader);
    size_t next = 0;
    bool capacityStop = false;
    bool pageLeft = false;
    while (next < m_working.size() && !m_stop && !capacityStop) {
        // The page may have gone to another site since the pictures were queued: nothing more goes for it.
        pageLeft = !IsUploadPageTrusted();
        if (pageLeft)
            break;
        int capacity = 0;
        const int asked = capacityClient.GetUploadCapacity(capacity);
        g_uploadCapacity = capacity;
        if (asked != kServiceOk) {
            PostMessage(
                m_owner, WM_UPLOAD_STOPPED, 0, asked == kServiceNoAnswer ? kStopCapacityNoAnswer : kStopCapacityFault);
            break;
        }
        if (g_uploadCapacity < 1) {
            PostMessage(m_owner, WM_UPLOAD_STOPPED, 0, kStopNoCapacity);
            break;
        }
        // A batch holds one picture, so that every picture gets a fresh capacity check and its own progress.
        std::vector<UploadRequest> batch;
        std::int64_t batchBytes = 0;
        while (batch.empty() && next < m_working.size() && !m_stop) {
            capacityStop = !QueuePicture(catalog, m_working[next++], batch, batchBytes);
            if (capacityStop)
                break;
            --m_remainingCount;
        }
        std::vector<UploadResult> successes;
        std::vector<int> failures;
        uploader.UploadBatch(batch, successes, failures);
        for (const UploadResult& result : successes) {
            SetOutcomeStatus(result.pictureId, kOutcomeUploaded, 0);
            catalog.SetUploadMark(result.pictureId);
        }
        for (const int pictureId : failures)
            SetOutcomeStatus(pictureId, kOutcomeFailed, kOutcomeNoServiceResult);
        if (!capacityStop && !m_stop) {
            const int pending = m_pendingCount;
            PostMessage(m_owner, WM_UPLOAD_PROGRESS,
                static_cast<WPARAM>(pending) + static_cast<WPARAM>(m_doneCount.load()) + static_cast<WPARAM>(runCount),
                pending + m_remainingCount);
            Sleep(kPauseBetweenPicturesMs);
        }
    }
    PublishClients(nullptr, nullptr);
    bool again = false;
    {
        // From here on Start leaves no picture to this run: it waits for this thread and starts the next.
        const std::lock_guard lock(m_runLock);
        again = m_again != 0;
        m_runOver = true;
    }
    const bool stopped = m_stop != 0 || pageLeft;
    m_stop = 0;
    if (again) {
        if (!stopped)
            m_doneCount += runCount;
        PostMessage(m_owner, WM_UPLOAD_RUN_FINISHED, 0, 0);
    } else if (!stopped) {
        m_remainingCount = 0;
        PostMessage(
            m_owner, WM_UPLOAD_PROGRESS, static_cast<WPARAM>(m_doneCount.load()) + static_cast<WPARAM>(runCount), 0);
        m_doneCount = 0;
        ShowMessage(kFinishedString);
    }
    return 0;
}
