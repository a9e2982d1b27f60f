#pragma once
// The paging state of a view of web thumbnails: 50 pictures a page, the current page's range of the list it
// pages, the owner told the page count (so that it rebuilds its page chooser), the owner's thumbnail downloader
// asked for exactly the current page, and the decoded thumbnails of that page, which the owner's drawing fills
// and reads. A plain object of its owner's user-interface thread.

#include "CString.h"
#include "WebAlbumRecords.h"
#include "WinTypes.h"

#include <map>
#include <memory>
#include <vector>

class CMltImageEntity;
class CWebPicDownloader;

// The pages that hold `count` items, `perPage` a page, rounded up without the overflow of adding first: the
// service's counts may lie near the largest int.
constexpr int PagesHolding(int count, int perPage)
{
    return count / perPage + (count % perPage != 0 ? 1 : 0);
}

class CWebThumbPager {
public:
    // Sent to the owner by every page computation of a bound pager, lParam the page count (at least 1); the
    // owner rebuilds its page chooser before the page's downloads are queued.
    static constexpr UINT kPageCountChanged = WM_USER + 550;
    static constexpr int kPageSize = 50;

    // What the pager pages; the values are the kinds the owners have always passed.
    enum class Kind { None = 0, WebPictures = 1, AlbumPictures = 2, FriendPictures = 3 };

    explicit CWebThumbPager(HWND owner);
    CWebThumbPager(const CWebThumbPager&) = delete;
    CWebThumbPager& operator=(const CWebThumbPager&) = delete;
    virtual ~CWebThumbPager();

    // Binding only stores what to page and which downloader fetches it; the owner then calls Reset or SetPage.
    // The lists and the downloader are the owner's and must outlive the binding.
    void PageWebPictures(const std::vector<WebPictureInfo>& pictures, CWebPicDownloader& downloader);
    // The album's web ids, looked up in the picture table of the user's web pictures.
    void PageAlbumPictures(const std::map<CString, WebPictureInfo>& pictureTable,
        const std::vector<CString>& albumWebIds, CWebPicDownloader& downloader);
    void PageFriendPictures(const std::vector<WebPictureInfo>& pictures, CWebPicDownloader& downloader);

    // Forgets the page's thumbnails and downloads, then shows the page. 0.
    int Reset(int page);
    // Stops the bound downloader and drops every cached thumbnail. 0.
    int ClearCache();
    // Pages count from 1; one past the last shows the last. 0.
    int SetPage(int page);
    // Computes the page again and queues its thumbnails.
    void Refresh();
    void ComputePage();

    int GetCurrentPage() const { return m_page; }
    // 0 for an empty list.
    int GetPageCount() const { return m_pageCount; }
    int First() const { return m_first; }
    int End() const { return m_end; }
    int CountOnPage() const { return m_countOnPage; }
    int ItemCount() const { return m_itemCount; }
    Kind GetKind() const { return m_kind; }

    // The service's count of the owner's list, kept here for the owner.
    int m_serviceTotal = 0;

    // The decoded thumbnails of the page, by web id.
    CMltImageEntity* CachedThumbnail(const CString& webId) const;
    CMltImageEntity& CacheThumbnail(const CString& webId, std::unique_ptr<CMltImageEntity> thumbnail);
    std::size_t CachedCount() const { return m_cache.size(); }

private:
    int PagedCount() const;

    int m_first = 0;
    int m_end = 0;
    int m_countOnPage = 0;
    int m_page = 1;
    std::map<CString, std::unique_ptr<CMltImageEntity>> m_cache;
    int m_itemCount = 0;
    HWND m_owner;
    Kind m_kind = Kind::None;
    const std::vector<WebPictureInfo>* m_pictures = nullptr; // web and friend pictures
    const std::map<CString, WebPictureInfo>* m_pictureTable = nullptr; // album pictures
    const std::vector<CString>* m_albumWebIds = nullptr; // album pictures
    CWebPicDownloader* m_downloader = nullptr;
    int m_pageCount = 1;
};
