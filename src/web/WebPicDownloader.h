#pragma once
// Fetches the small pictures of the web views (thumbnails of web pictures, icons of friends) from the service's
// picture host into the download cache, several at once on a few workers of its own, each worker over a
// connection it keeps open to the host, and tells its owner window after each file by a posted message; the
// owner then looks the file up by its key when it paints. Files are taken from the queue in its order but may
// arrive in another. No window of its own: a plain object owned by its view. Each download keeps to the
// picture limits, and the cache names its files, so no address can name a file outside it. The worker also
// decodes each picture at the size its view draws it, within the small bounds of the web's pictures, so that
// the view's thread neither decodes nor holds a picture larger than it shows.
//
// The queue operations, Start, Stop and the look-ups belong to the owner's thread.

#include "CString.h"
#include "FriendRecords.h"
#include "UrlCache.h"
#include "UrlDownload.h"
#include "WebAlbumRecords.h"
#include "WinTypes.h"

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CSocketInterrupt;
class CxImage;

class CWebPicDownloader {
public:
    // Posted after each finished icon with wParam the friend's id, and once with wParam -1 when a run of icons
    // has ended (every worker found the queue empty), after every icon of the run.
    static constexpr UINT kFriendIconDone = WM_USER + 501;
    // Posted after each finished thumbnail, with wParam 0.
    static constexpr UINT kThumbnailDone = WM_USER + 502;
    static constexpr WPARAM kIconRunEnded = static_cast<WPARAM>(-1);
    // The downloads under way at once at most: a page of thumbnails arrives several times sooner than one at a
    // time, and the picture host sees no more connections from a view than a browser would open.
    static constexpr int kWorkerCount = 4;

    // The limits of one picture's download; tests shorten them.
    static UrlDownloadLimits PictureLimits();

    // pictureSide: the side of the square the owner draws each picture in.
    CWebPicDownloader(
        HWND owner, int pictureSide, CUrlCache cache = CUrlCache(), UrlDownloadLimits limits = PictureLimits());
    CWebPicDownloader(const CWebPicDownloader&) = delete;
    CWebPicDownloader& operator=(const CWebPicDownloader&) = delete;
    // Stops a running worker: nothing is posted to the owner after it.
    ~CWebPicDownloader();

    // The thumbnails of the pictures from index first up to, not including, index last, except those queued
    // before. Without useRange, or with an index outside the list, the range starts at the beginning (first)
    // or runs to the end (last); a range with first above last queues nothing.
    void QueueThumbnailRange(const std::vector<WebPictureInfo>& pictures, bool useRange, int first, int last);
    // The same over a list of keys of the map; keys without a record are passed over.
    void QueueItemThumbnailRange(
        const std::map<CString, WebPictureInfo>& pictures, const std::vector<CString>& keys, int first, int last);
    // Fetches the thumbnails again from the server, past the cache, except those still waiting.
    void RefreshThumbnails(const std::vector<WebPictureInfo>& pictures);
    // Every friend's icon, whether queued before or not.
    void QueueFriendIcons(const std::vector<FriendInfo>& friends);
    // Every friend's icon again from the server, except those still waiting.
    void RefreshFriendIcons(const std::vector<FriendInfo>& friends);

    // Starts workers for what is queued, up to kWorkerCount running; the queue operations do not. Returns 1.
    int Start();
    // Stops the workers, cutting the downloads under way, and forgets every queued and downloaded picture, so
    // that the next queue operations fetch everything again. Nothing is posted after it.
    void Stop();

    // The local file of a finished download: empty when the download failed; none before it finished.
    std::optional<CString> DownloadedFile(const CString& key) const;
    // The picture of a finished download reduced to fit the owner's square; null before it finished, when the
    // download failed, and when its file is damaged or declares a picture out of all proportion to its use.
    std::shared_ptr<const CxImage> DownloadedPicture(const CString& key) const;
    // Empties the local file of a finished download whose file turned out damaged (and was deleted), so that
    // it counts as failed until it is fetched again.
    void ForgetDownloadedFile(const CString& key);

    // The key and address of a web picture's thumbnail and of a friend's icon.
    static CString ThumbnailKey(const WebPictureInfo& picture) { return picture.webId; }
    static std::string ThumbnailAddress(const WebPictureInfo& picture);
    static CString FriendIconKey(const FriendInfo& friendInfo);
    static std::string FriendIconAddress(const FriendInfo& friendInfo);

private:
    struct Task {
        CString key;
        std::string url;
        UINT doneMessage = 0;
        WPARAM doneParameter = 0;
        bool bypassCache = false;
    };

    // Queues the task unless skip says so for its key; under the lock.
    enum class Skip { Nothing, Requested, Pending };
    void Queue(Task task, Skip skip);
    template <typename Pictures, typename PictureAt>
    void QueueRange(const Pictures& pictures, int count, bool useRange, int first, int last, PictureAt pictureAt);
    static Task ThumbnailTask(const WebPictureInfo& picture, bool bypassCache);
    static Task FriendIconTask(const FriendInfo& friendInfo, bool bypassCache);

    struct Worker {
        std::thread thread;
        bool ended = false; // under the lock: the worker takes no more tasks and is about to return
    };
    void Run(const CSocketInterrupt& stop, CUrlDownloadSession& session, Worker& self);
    // Takes the next task, or ends the worker when there is none or the stop is raised; under the lock.
    std::optional<Task> TakeTask(const CSocketInterrupt& stop, Worker& self, bool& iconRunEnded);
    // The picture's local file; empty when it could not be had.
    CString Fetch(const Task& task, const CSocketInterrupt& stop, CUrlDownloadSession& session) const;
    std::shared_ptr<const CxImage> Decode(const CString& file) const;

    const HWND m_owner;
    const int m_pictureSide;
    const CUrlCache m_cache;
    const UrlDownloadLimits m_limits;

    mutable std::mutex m_mutex; // over everything below but the thread and the stop
    std::map<CString, std::string> m_requestedUrls;
    std::map<CString, std::string> m_pendingUrls;
    std::map<CString, CString> m_downloadedFiles;
    std::map<CString, std::shared_ptr<const CxImage>> m_downloadedPictures;
    std::deque<Task> m_tasks;
    int m_runningWorkers = 0; // workers not yet ended
    UINT m_lastDoneMessage = 0; // of the last picture reported

    // Of the owner's thread: each worker's records, at stable places; ended ones are joined by the next Start.
    std::list<Worker> m_workers;
    std::unique_ptr<CSocketInterrupt> m_stop; // raised by Stop, replaced once the workers have ended
};
