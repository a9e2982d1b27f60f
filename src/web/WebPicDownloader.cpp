/*
 * Turns lists of pictures and friends into tasks, each with a key, an address and a message, and
 * has up to four worker threads take them from the front of one queue. A worker asks the cache or
 * the host, decodes the file, stores file and picture under the key and only then posts to the
 * owner. Queueing starts no thread, so Start has to follow it. One mutex guards the queue, the
 * maps and the worker count; Stop joins the workers without holding it, then clears everything so
 * that the object can be used again.
 */
#include "WebPicDownloader.h"

#include "PictureLimits.h"
#include "ServiceAddress.h"
#include "SocketWait.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"
#include "WindowMessages.h"
#include "xImage.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxPictureBytes = std::size_t{8} << 20;
constexpr int kPictureSilenceMilliseconds = 20000;
// A host that sends a few bytes every 10 seconds never reaches the 20 seconds of silence; the
// total still ends its download after a minute.
constexpr int kPictureTotalMilliseconds = 60000;

std::string PictureHostAddress(const std::string& path)
{
    return ServiceScheme(g_serviceScheme) + "://" + g_servicePictureHost + path;
}

// The index a range starts or ends at: the given one when it lies in the list, else the fallback.
int RangeIndex(bool useRange, int index, int count, int fallback)
{
    // With 10 pictures, 2 to 6 stays 2 to 6, but 12 to 15 becomes 0 to 10, the whole list, because
    // each index falls back on its own. A last index equal to the count falls back to the same
    // number.
    return useRange && index >= 0 && index < count ? index : fallback;
}

} // namespace

UrlDownloadLimits CWebPicDownloader::PictureLimits()
{
    return {.silenceMilliseconds = kPictureSilenceMilliseconds,
        .maxBytes = kMaxPictureBytes,
        .totalMilliseconds = kPictureTotalMilliseconds};
}

CWebPicDownloader::CWebPicDownloader(HWND owner, int pictureSide, CUrlCache cache, UrlDownloadLimits limits)
    : m_owner(owner),
      m_pictureSide(pictureSide),
      m_cache(std::move(cache)),
      m_limits(std::move(limits)),
      m_stop(std::make_unique<CSocketInterrupt>())
{}

CWebPicDownloader::~CWebPicDownloader()
{
    Stop();
}

std::string CWebPicDownloader::ThumbnailAddress(const WebPictureInfo& picture)
{
    // The dot is added here, so the suffix comes without one: fsid 3, web id ab12 and suffix jpg
    // give /3/ab12_q.jpg.
    return PictureHostAddress(
        "/" + std::to_string(picture.fsid) + "/" + WideToUtf8(picture.webId) + "_q." + WideToUtf8(picture.suffix));
}

CString CWebPicDownloader::FriendIconKey(const FriendInfo& friendInfo)
{
    return Utf8ToCString(std::to_string(friendInfo.friendId));
}

std::string CWebPicDownloader::FriendIconAddress(const FriendInfo& friendInfo)
{
    return PictureHostAddress("/u/" + std::to_string(friendInfo.friendId));
}

CWebPicDownloader::Task CWebPicDownloader::ThumbnailTask(const WebPictureInfo& picture, bool bypassCache)
{
    return {ThumbnailKey(picture), ThumbnailAddress(picture), kThumbnailDone, 0, bypassCache};
}

CWebPicDownloader::Task CWebPicDownloader::FriendIconTask(const FriendInfo& friendInfo, bool bypassCache)
{
    // An icon and the end of a run share one message and differ only in this parameter, so a
    // friend id of -1 would read as kIconRunEnded.
    return {FriendIconKey(friendInfo), FriendIconAddress(friendInfo), kFriendIconDone,
        static_cast<WPARAM>(friendInfo.friendId), bypassCache};
}

// The caller holds m_mutex, which is not recursive, so this must not lock it. Requested skips a
// key until Stop clears it, even after a failed download; Pending skips it only until a worker
// takes the task.
void CWebPicDownloader::Queue(Task task, Skip skip)
{
    if ((skip == Skip::Requested && m_requestedUrls.contains(task.key))
        || (skip == Skip::Pending && m_pendingUrls.contains(task.key)))
        return;
    m_requestedUrls.emplace(task.key, task.url);
    m_pendingUrls.emplace(task.key, task.url);
    m_tasks.push_back(std::move(task));
}

template <typename Pictures, typename PictureAt>
void CWebPicDownloader::QueueRange(
    const Pictures& pictures, int count, bool useRange, int first, int last, PictureAt pictureAt)
{
    const int begin = RangeIndex(useRange, first, count, 0);
    const int end = RangeIndex(useRange, last, count, count);
    const std::lock_guard lock(m_mutex);
    for (int index = begin; index < end; ++index) {
        if (const WebPictureInfo* picture = pictureAt(pictures, index))
            Queue(ThumbnailTask(*picture, false), Skip::Requested);
    }
}

void CWebPicDownloader::QueueThumbnailRange(
    const std::vector<WebPictureInfo>& pictures, bool useRange, int first, int last)
{
    QueueRange(pictures, static_cast<int>(pictures.size()), useRange, first, last,
        [](const std::vector<WebPictureInfo>& list, int index) { return &list[static_cast<std::size_t>(index)]; });
}

void CWebPicDownloader::QueueItemThumbnailRange(
    const std::map<CString, WebPictureInfo>& pictures, const std::vector<CString>& keys, int first, int last)
{
    QueueRange(keys, static_cast<int>(keys.size()), true, first, last,
        [&pictures](const std::vector<CString>& list, int index) -> const WebPictureInfo* {
            const auto found = pictures.find(list[static_cast<std::size_t>(index)]);
            return found == pictures.end() ? nullptr : &found->second;
        });
}

void CWebPicDownloader::RefreshThumbnails(const std::vector<WebPictureInfo>& pictures)
{
    const std::lock_guard lock(m_mutex);
    for (const WebPictureInfo& picture : pictures)
        Queue(ThumbnailTask(picture, true), Skip::Pending);
}

void CWebPicDownloader::QueueFriendIcons(const std::vector<FriendInfo>& friends)
{
    const std::lock_guard lock(m_mutex);
    for (const FriendInfo& friendInfo : friends)
        Queue(FriendIconTask(friendInfo, false), Skip::Nothing);
}

void CWebPicDownloader::RefreshFriendIcons(const std::vector<FriendInfo>& friends)
{
    const std::lock_guard lock(m_mutex);
    for (const FriendInfo& friendInfo : friends)
        Queue(FriendIconTask(friendInfo, true), Skip::Pending);
}

int CWebPicDownloader::Start()
{
    int workersToStart = 0;
    {
        const std::lock_guard lock(m_mutex);
        // With 3 workers running and 10 tasks waiting this starts min(1, 10) = 1. All new workers
        // are counted before their threads exist; counted one by one, a quick first worker could
        // bring the count to 0 and announce the end of the run too early.
        workersToStart = std::min(kWorkerCount - m_runningWorkers, static_cast<int>(m_tasks.size()));
        m_runningWorkers += workersToStart;
    }
    // Ended workers have let go of everything and are returning.
    for (auto worker = m_workers.begin(); worker != m_workers.end();) {
        bool ended = false;
        {
            const std::lock_guard lock(m_mutex);
            ended = worker->ended;
        }
        if (ended) {
            worker->thread.join();
            worker = m_workers.erase(worker);
        } else {
            ++worker;
        }
    }
    // The proxy settings are read here: they have no lock, and the owner's thread is the one that may change them.
    const ProxySettingsCopy proxy = CopyProxySettings();
    for (int started = 0; started < workersToStart; ++started) {
        // The thread keeps a reference to its record; a list element stays where it is while
        // others are added or erased.
        Worker& worker = m_workers.emplace_back();
        worker.thread = std::thread([this, &stop = *m_stop, &worker, proxy] {
            CUrlDownloadSession session(proxy);
            Run(stop, session, worker);
        });
    }
    return 1;
}

void CWebPicDownloader::Stop()
{
    // The order matters. The raised stop makes the workers return, the join runs without the lock
    // since they need it to finish, and the interrupt is replaced only when no thread refers to
    // it. Left raised, it would end every later worker before its first task.
    m_stop->Raise();
    // The downloads under way end at once with the raised stop; the workers post nothing after it.
    for (Worker& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
    m_stop = std::make_unique<CSocketInterrupt>();
    const std::lock_guard lock(m_mutex);
    m_runningWorkers = 0;
    m_lastDoneMessage = 0;
    m_requestedUrls.clear();
    m_pendingUrls.clear();
    m_downloadedFiles.clear();
    m_downloadedPictures.clear();
    m_tasks.clear();
}

void CWebPicDownloader::ForgetDownloadedFile(const CString& key)
{
    const std::lock_guard lock(m_mutex);
    // The entry stays with an empty name, so DownloadedFile still reports a finished but failed
    // download; erasing it would say that none had finished.
    if (const auto found = m_downloadedFiles.find(key); found != m_downloadedFiles.end())
        found->second.Empty();
    m_downloadedPictures.erase(key);
}

std::optional<CString> CWebPicDownloader::DownloadedFile(const CString& key) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_downloadedFiles.find(key);
    if (found == m_downloadedFiles.end())
        return std::nullopt;
    return found->second;
}

// The caller shares ownership, so a picture being painted outlives a Stop or a newer download that
// drops it from the map.
std::shared_ptr<const CxImage> CWebPicDownloader::DownloadedPicture(const CString& key) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_downloadedPictures.find(key);
    return found == m_downloadedPictures.end() ? nullptr : found->second;
}

std::shared_ptr<const CxImage> CWebPicDownloader::Decode(const CString& file) const
{
    auto picture = std::make_shared<CxImage>();
    if (file.IsEmpty()
        || !picture->LoadFitted(WideToUtf8(file).c_str(), kImageTypeJpg, m_pictureSide, kSmallPictureBounds))
        return nullptr;
    return picture;
}

CString CWebPicDownloader::Fetch(const Task& task, const CSocketInterrupt& stop, CUrlDownloadSession& session) const
{
    if (!task.bypassCache) {
        if (const std::optional<CCachedFile> cached = m_cache.Lookup(task.url))
            return cached->Path();
    }
    const std::optional<CCachedFile> fetched = m_cache.DownloadToCacheFile(session, task.url, m_limits, &stop);
    return fetched ? fetched->Path() : CString();
}

std::optional<CWebPicDownloader::Task> CWebPicDownloader::TakeTask(
    const CSocketInterrupt& stop, Worker& self, bool& iconRunEnded)
{
    const std::lock_guard lock(m_mutex);
    // Finding the queue empty and leaving the count happen under one lock. Tasks queued before
    // that are still seen by this worker; for tasks queued after it, Start no longer counts the
    // worker and can start another.
    if (m_tasks.empty() || stop.IsRaised()) {
        self.ended = true;
        --m_runningWorkers;
        // The last worker to end tells of the end of a run of icons; every other worker posted its icons before.
        iconRunEnded = m_runningWorkers == 0 && m_lastDoneMessage == kFriendIconDone && !stop.IsRaised();
        if (iconRunEnded)
            m_lastDoneMessage = 0;
        return std::nullopt;
    }
    Task task = std::move(m_tasks.front());
    m_tasks.pop_front();
    m_pendingUrls.erase(task.key);
    return task;
}

void CWebPicDownloader::Run(const CSocketInterrupt& stop, CUrlDownloadSession& session, Worker& self)
{
    bool iconRunEnded = false;
    while (const std::optional<Task> task = TakeTask(stop, self, iconRunEnded)) {
        const CString file = Fetch(*task, stop, session);
        std::shared_ptr<const CxImage> picture = stop.IsRaised() ? nullptr : Decode(file);
        {
            const std::lock_guard lock(m_mutex);
            // A download cut short by the stop is not reported; the next TakeTask ends the worker.
            if (stop.IsRaised())
                continue;
            // A failed download is stored too, as an empty name and a null picture, so the owner
            // can tell it from one still under way.
            m_downloadedFiles[task->key] = file;
            m_downloadedPictures[task->key] = std::move(picture);
            m_lastDoneMessage = task->doneMessage;
        }
        // PostMessage does not wait for the owner's thread; a sent message would deadlock with an
        // owner waiting in Stop for this worker to return.
        PostMessage(m_owner, task->doneMessage, task->doneParameter, 0);
    }
    if (iconRunEnded)
        PostMessage(m_owner, kFriendIconDone, kIconRunEnded, 0);
}
