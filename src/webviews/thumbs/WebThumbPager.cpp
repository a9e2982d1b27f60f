/*
 * Turns the bound list and a page number into a half-open range of indices, reports the page count
 * to the owner window and has the downloader fetch that range. Reset empties the cache and goes on
 * to SetPage, which runs Refresh and through it ComputePage; SetPage alone keeps the cached
 * thumbnails. The kind set at binding decides which list pointers are read, so paging has no
 * effect before a binding.
 */
#include "WebThumbPager.h"

#include "MltImageEntity.h"
#include "WebPicDownloader.h"
#include "WindowMessages.h"

#include <algorithm>

CWebThumbPager::CWebThumbPager(HWND owner) : m_owner(owner) {}

CWebThumbPager::~CWebThumbPager() = default;

void CWebThumbPager::PageWebPictures(const std::vector<WebPictureInfo>& pictures, CWebPicDownloader& downloader)
{
    m_kind = Kind::WebPictures;
    m_pictures = &pictures;
    m_downloader = &downloader;
}

void CWebThumbPager::PageAlbumPictures(const std::map<CString, WebPictureInfo>& pictureTable,
    const std::vector<CString>& albumWebIds, CWebPicDownloader& downloader)
{
    m_kind = Kind::AlbumPictures;
    m_pictureTable = &pictureTable;
    m_albumWebIds = &albumWebIds;
    m_downloader = &downloader;
}

void CWebThumbPager::PageFriendPictures(const std::vector<WebPictureInfo>& pictures, CWebPicDownloader& downloader)
{
    m_kind = Kind::FriendPictures;
    m_pictures = &pictures;
    m_downloader = &downloader;
}

int CWebThumbPager::Reset(int page)
{
    ClearCache();
    return SetPage(page);
}

// Until ComputePage runs again the page counts as empty, while its range and the page count keep
// their old values. Without a binding the downloader pointer is still null, hence the test of the
// kind.
int CWebThumbPager::ClearCache()
{
    m_countOnPage = 0;
    if (m_kind != Kind::None)
        m_downloader->Stop();
    m_cache.clear();
    return 0;
}

int CWebThumbPager::SetPage(int page)
{
    m_page = page;
    Refresh();
    return 0;
}

void CWebThumbPager::Refresh()
{
    ComputePage();
    switch (m_kind) {
    case Kind::WebPictures:
    case Kind::FriendPictures:
        m_downloader->QueueThumbnailRange(*m_pictures, true, m_first, m_end);
        m_downloader->Start();
        break;
    case Kind::AlbumPictures:
        m_downloader->QueueItemThumbnailRange(*m_pictureTable, *m_albumWebIds, m_first, m_end);
        m_downloader->Start();
        break;
    case Kind::None:
        break;
    }
}

int CWebThumbPager::PagedCount() const
{
    switch (m_kind) {
    case Kind::WebPictures:
    case Kind::FriendPictures:
        return static_cast<int>(m_pictures->size());
    case Kind::AlbumPictures:
        return static_cast<int>(m_albumWebIds->size());
    case Kind::None:
        break;
    }
    return 0;
}

void CWebThumbPager::ComputePage()
{
    const int count = PagedCount();
    m_itemCount = count;
    m_pageCount = PagesHolding(count, kPageSize);
    const int lastPage = std::max(m_pageCount, 1);
    // A page below 1 is the caller's mistake; it still yields a range inside the list.
    m_page = std::clamp(m_page, 1, lastPage);
    // The last page takes what is left: 120 items give remainder 20 and the range 100 to 120; 100
    // items give remainder 0, read as a full page, 50 to 100. An empty list stays on page 1 with
    // the range 0 to 0.
    if (m_page == lastPage) {
        const int remainder = count % kPageSize;
        m_countOnPage = remainder == 0 && count != 0 ? kPageSize : remainder;
        m_end = count;
        m_first = count - m_countOnPage;
    } else {
        m_countOnPage = kPageSize;
        m_first = kPageSize * (m_page - 1);
        m_end = kPageSize * m_page;
    }
    if (m_kind != Kind::None)
        SendMessage(m_owner, kPageCountChanged, 0, lastPage);
}

CMltImageEntity* CWebThumbPager::CachedThumbnail(const CString& webId) const
{
    const auto found = m_cache.find(webId);
    return found == m_cache.end() ? nullptr : found->second.get();
}

CMltImageEntity& CWebThumbPager::CacheThumbnail(const CString& webId, std::unique_ptr<CMltImageEntity> thumbnail)
{
    // Caching an id again destroys its earlier thumbnail, so pointers to that one become invalid.
    std::unique_ptr<CMltImageEntity>& slot = m_cache[webId];
    slot = std::move(thumbnail);
    return *slot;
}
