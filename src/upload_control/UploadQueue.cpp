#include "UploadQueue.h"

#include "FileSystem.h"
#include "SQLite3Connection.h"
#include "StringTable.h"
#include "Sync.h"
#include "Unicode.h"
#include "UploadCatalog.h"
#include "UploadGlobals.h"
#include "UploadPageCheck.h"
#include "WindowMessages.h"
#include "xImage.h"

#include <algorithm>
#include <cstdio>
#include <optional>

char g_uploadServerHost[260] = {};
int g_uploadServerPort = 0;
std::atomic<int> g_uploadAvailable{0};
std::vector<UploadServerRecord> g_uploadServers;
std::atomic<int> g_uploadCapacity{0};

namespace {

constexpr UINT kNoServerString = 222;
constexpr UINT kNoCapacityString = 225;
constexpr UINT kFinishedString = 228;
constexpr int kLongestSide = 1024;
// Larger files are always re-encoded as JPEG.
constexpr std::int64_t kLargestFileSent = 0x600000;
constexpr DWORD kPauseBetweenPicturesMs = 50;
constexpr int kResizeMethod = 8;
constexpr int kTurnInterpolation = 2;
constexpr int kAlbumIdLength = 20;

constexpr DWORD kTypeBmp = 1;
constexpr DWORD kTypeGif = 2;
constexpr DWORD kTypeJpeg = 3;
constexpr DWORD kTypePng = 4;

// Turns the picture as the item asks: 1 a quarter right, 2 a half turn, 3 a quarter left.
bool TurnPicture(CxImage& picture, int rotation)
{
    switch (rotation) {
    case 1:
        return picture.IppRotateRight(kTurnInterpolation);
    case 2:
        picture.IppRotate180(nullptr, false);
        return picture.IppRotate180(nullptr, true);
    case 3:
        return picture.IppRotateLeft(kTurnInterpolation);
    default:
        return true;
    }
}

// The picture decoded, reduced to width × height, turned and encoded as the type; nothing on any failure.
std::optional<std::vector<BYTE>> EncodePicture(const CString& path, int width, int height, int rotation, DWORD type)
{
    CxImage picture;
    // JPEG is only the expected type: a file with another format's signature is read as that format.
    if (!picture.Load(WideToUtf8(path).c_str(), kTypeJpeg) || !picture.IsValid())
        return std::nullopt;
    if (picture.GetBpp() < 24 && !picture.IncreaseBpp(24))
        return std::nullopt;
    if (!picture.IppResize(width, height, kResizeMethod) || !TurnPicture(picture, rotation))
        return std::nullopt;
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(buffer, size, type) || !buffer)
        return std::nullopt;
    std::vector<BYTE> bytes(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    return bytes;
}

} // namespace

DWORD UploadImageTypeFromPath(const CString& extension)
{
    static constexpr struct {
        const char16_t* extension;
        DWORD type;
    } kTypes[] = {{u"bmp", 1}, {u"gif", 2}, {u"jpg", 3}, {u"jpeg", 3}, {u"png", 4}, {u"ico", 5}, {u"tif", 6},
        {u"tiff", 6}, {u"tga", 7}, {u"pcx", 8}, {u"wbmp", 9}, {u"wmf", 10}, {u"emf", 10}, {u"jp2", 11}, {u"j2k", 11},
        {u"jpc", 12}, {u"j2c", 12}, {u"pgx", 13}, {u"pnm", 14}, {u"pgm", 14}, {u"ppm", 14}, {u"ras", 15}};
    for (const auto& entry : kTypes)
        if (extension.View() == entry.extension)
            return entry.type;
    return 0;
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
    {
        CUploadServiceClient servers(kBinaryRequests);
        if (servers.GetUploadServers(g_uploadServers) == kServiceOk && !g_uploadServers.empty()) {
            const UploadServerRecord& server = g_uploadServers.front();
            g_uploadServerPort = server.port;
            std::snprintf(g_uploadServerHost, sizeof g_uploadServerHost, "%s", server.ip.c_str());
            g_uploadAvailable = !server.ip.empty() && server.port > 0 ? 1 : 0;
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
        ShowMessage(kNoServerString);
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
    if (m_worker.IsRunning()) {
        m_again = 1;
        return 1;
    }
    if (m_pending.empty())
        return 1;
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
    // The worker's catalogue connection and its service call are cut off, so it ends at its next step.
    CloseThreadConnections(m_worker.GetThreadId());
    {
        const std::lock_guard lock(m_clientLock);
        if (m_currentClient)
            m_currentClient->Client().interrupt();
    }
    m_worker.Wait(INFINITE);
    m_stop = 0;
    PostMessage(m_owner, WM_UPLOAD_STOPPED, 0, kStopByUser);
}

double CUploadQueue::GetSpeed() const
{
    const std::lock_guard lock(m_clientLock);
    return m_currentClient ? m_currentClient->Client().uploadRate() : 0.0;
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

bool CUploadQueue::PreparePicture(const UploadItem& item, std::vector<UploadRequest>& batch, int& batchBytes)
{
    UploadRequest request;
    request.category = 0;
    request.shareMode = kSharePublic;
    {
        CUploadCatalog catalog;
        catalog.ReadPictureInfo(item, request);
    }
    if (!IsRegularFile(item.path)) {
        AddOutcome(item, kOutcomeFailed, kOutcomeFileMissing);
        return true;
    }
    CString extension = PathExtension(item.path);
    extension.MakeLower();
    if (extension.IsEmpty()) {
        AddOutcome(item, kOutcomeFailed, kOutcomeCannotConvert);
        return true;
    }
    const int longest = std::max(request.width, request.height);
    const bool keepSize = !(item.sizeOption == kSizeLimit1024 && longest > kLongestSide);
    DWORD type = UploadImageTypeFromPath(extension);
    bool keepBytes = type == kTypeBmp || type == kTypeGif || type == kTypeJpeg || type == kTypePng;
    if (!keepBytes) {
        extension = u"jpg";
        type = kTypeJpeg;
    }
    keepBytes = keepBytes && item.rotation <= 0;
    const std::int64_t fileSize = GetFileSize(item.path);
    if (fileSize < 0) {
        AddOutcome(item, kOutcomeFailed, kOutcomeCannotOpen);
        return true;
    }
    if (fileSize > kLargestFileSent) {
        extension = u"jpg";
        type = kTypeJpeg;
        keepBytes = false;
    }
    std::string fileBytes;
    if (keepBytes && keepSize) {
        if (!ReadWholeFile(item.path, fileBytes)) {
            AddOutcome(item, kOutcomeFailed, kOutcomeCannotOpen);
            return true;
        }
        request.bytes.assign(fileBytes.begin(), fileBytes.end());
    } else {
        int width = request.width;
        int height = request.height;
        if (longest > kLongestSide) {
            width = width * kLongestSide / longest;
            height = height * kLongestSide / longest;
        }
        std::optional<std::vector<BYTE>> encoded = EncodePicture(item.path, width, height, item.rotation, type);
        if (!encoded) {
            AddOutcome(item, kOutcomeFailed, kOutcomeCannotConvert);
            return true;
        }
        request.bytes = std::move(*encoded);
    }
    request.extension = extension.Left(3);
    request.albumId = item.albumId.Left(kAlbumIdLength);
    request.category = item.category;
    request.shareMode = item.shareMode;

    batchBytes += static_cast<int>(std::min<size_t>(request.bytes.size(), INT32_MAX / 2));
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
    m_finished = 0;
    const int runCount = static_cast<int>(m_working.size());
    m_remainingCount = runCount;
    CUploadServiceClient uploader(kBinaryRequests);
    {
        const std::lock_guard lock(m_clientLock);
        m_currentClient = &uploader;
    }
    size_t next = 0;
    bool capacityStop = false;
    while (next < m_working.size() && !m_stop && !capacityStop) {
        int capacity = 0;
        const int asked = CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity);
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
        int batchBytes = 0;
        while (batch.empty() && next < m_working.size() && !m_stop) {
            capacityStop = !PreparePicture(m_working[next++], batch, batchBytes);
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
    {
        const std::lock_guard lock(m_clientLock);
        m_currentClient = nullptr;
    }
    const bool again = m_again != 0;
    const bool stopped = m_stop != 0;
    m_finished = 1;
    m_stop = 0;
    if (again) {
        if (!stopped)
            m_doneCount += runCount;
        PostMessage(m_owner, m_finishedMessage, 0, 0);
    } else if (!stopped) {
        m_remainingCount = 0;
        PostMessage(
            m_owner, WM_UPLOAD_PROGRESS, static_cast<WPARAM>(m_doneCount.load()) + static_cast<WPARAM>(runCount), 0);
        m_doneCount = 0;
        ShowMessage(kFinishedString);
    }
    return 0;
}
