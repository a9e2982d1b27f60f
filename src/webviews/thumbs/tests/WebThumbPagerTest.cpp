// The pager over lists of every size: the page's range, the page count told to the owner, and the downloads of
// exactly the current page, fetched from the service double.

#include "WebThumbPager.h"
#include "MltImageEntity.h"
#include "ServiceDoubleTest.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WebPicDownloader.h"
#include "WebServiceEndpoints.h"
#include "WebThumbGrid.h"
#include "WindowMessages.h"

#include <condition_variable>
#include <mutex>

using namespace mlt::test;

namespace {

// A made-up handle with no window behind it: the messenger below answers for it, and page counts
// sent to a different handle are not recorded.
const HWND kPagerOwner = reinterpret_cast<HWND>(0x1574);

// Records the page counts the pager sends and counts the thumbnails the downloader posts.
class CPagerOwnerMessenger : public IWindowMessenger {
public:
    // Installs itself for its lifetime and puts the previous messenger back on destruction. A copy
    // would restore that messenger a second time, so copying is ruled out.
    CPagerOwnerMessenger() : m_previous(SetWindowMessenger(this)) {}
    CPagerOwnerMessenger(const CPagerOwnerMessenger&) = delete;
    CPagerOwnerMessenger& operator=(const CPagerOwnerMessenger&) = delete;
    ~CPagerOwnerMessenger() override { SetWindowMessenger(m_previous); }

    BOOL Post(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == CWebPicDownloader::kThumbnailDone) {
            // The poster and the waiting test may run on different threads, so the count changes
            // under the mutex before the waiter is woken.
            const std::lock_guard lock(m_mutex);
            ++m_thumbnailsDone;
            m_changed.notify_all();
        }
        return TRUE;
    }
    LRESULT Send(HWND window, UINT message, WPARAM, LPARAM lParam) override
    {
        // The new page count travels in lParam. Counts are kept in order of arrival, so a test can
        // notice a repeated message as well as a wrong value.
        if (window == kPagerOwner && message == CWebThumbPager::kPageCountChanged)
            m_pageCounts.push_back(static_cast<int>(lParam));
        return 0;
    }
    BOOL Exists(HWND) override { return TRUE; }

    // Empties the list as it reads it, so the next call returns just the counts sent since this
    // one.
    std::vector<int> TakePageCounts() { return std::exchange(m_pageCounts, {}); }
    // True once the total since the last ForgetThumbnails reaches the count, false when the
    // patience runs out. Posts that came before the call are included, so a fast download is not
    // missed.
    bool WaitForThumbnails(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(
            lock, std::chrono::milliseconds(mlt::test::kWaitPatience), [&] { return m_thumbnailsDone >= count; });
    }
    // The total is cumulative: after the 50 thumbnails of a first page, a wait for 20 would
    // succeed at once without this.
    void ForgetThumbnails()
    {
        const std::lock_guard lock(m_mutex);
        m_thumbnailsDone = 0;
    }

private:
    IWindowMessenger* m_previous;
    std::vector<int> m_pageCounts;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_thumbnailsDone = 0;
};

std::string PictureWebId(int index)
{
    return "w" + std::to_string(index);
}

// The fsid and the web id have to agree with the paths the fixture serves: picture 3 is expected
// at /7/w3_q.jpg.
std::vector<WebPictureInfo> WebPictures(int count)
{
    std::vector<WebPictureInfo> pictures(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        pictures[static_cast<std::size_t>(i)].webId = Utf8ToCString(PictureWebId(i));
        pictures[static_cast<std::size_t>(i)].fsid = 7;
        pictures[static_cast<std::size_t>(i)].suffix = u"jpg";
    }
    return pictures;
}

class WebThumbPagerTest : public ServiceDoubleTest {
protected:
    // The double belongs to the base fixture, so it is already constructed and has its port when
    // this runs.
    WebThumbPagerTest() { g_servicePictureHost = "127.0.0.1:" + std::to_string(m_double.Port()); }

    void ServeThumbnails(int count)
    {
        for (int i = 0; i < count; ++i)
            m_double.ServeFile("/7/" + PictureWebId(i) + "_q.jpg", 200, "thumbnail " + PictureWebId(i));
    }
    // The range is half open, as the pager's First and End are: 100 and 120 give the 20 paths of
    // pictures 100 to 119.
    std::vector<std::string> ThumbnailPaths(int first, int end) const
    {
        std::vector<std::string> paths;
        for (int i = first; i < end; ++i)
            paths.push_back("/7/" + PictureWebId(i) + "_q.jpg");
        return paths;
    }
    // Downloads may reach the double in varying order, so both sides are compared sorted. The
    // order is that of text, not of numbers: w10_q comes before w1_q.
    std::vector<std::string> SortedFileRequests()
    {
        std::vector<std::string> requests = m_double.FileRequests();
        std::sort(requests.begin(), requests.end());
        return requests;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> paths)
    {
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // The order of these members matters: they are destroyed in reverse, so the pager goes before
    // the downloader it was bound to, and the messenger and the cache folder outlast both.
    CPagerOwnerMessenger m_messenger;
    CTempFolder m_cacheFolder;
    CWebPicDownloader m_downloader{kPagerOwner, CWebThumbGrid::kSquareSize, CUrlCache(m_cacheFolder.Path())};
    CWebThumbPager m_pager{kPagerOwner};
};

TEST_F(WebThumbPagerTest, EachPageCoversItsRangeAndTellsTheOwnerThePageCount)
{
    struct Case {
        int items;
        int page;
        int shownPage, first, end, countOnPage, pageCount, toldPageCount;
    };
    // Nothing listens there: the pages need no thumbnail, and no download of a page the next case drops can reach
    // the double after this test.
    g_servicePictureHost = "127.0.0.1:1";
    // A page holds 50 items, so 51 items make two pages and the second covers 50 to 51. An empty
    // list has no pages, yet the current page is 1 and the owner is told 1.
    const Case cases[] = {
        {0, 1, 1, 0, 0, 0, 0, 1}, {50, 1, 1, 0, 50, 50, 1, 1}, {51, 2, 2, 50, 51, 1, 2, 2},
        {120, 1, 1, 0, 50, 50, 3, 3}, {120, 3, 3, 100, 120, 20, 3, 3},
        {120, 5, 3, 100, 120, 20, 3, 3}, // past the last page
        {120, 0, 1, 0, 50, 50, 3, 3}, // before the first page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, page " + std::to_string(c.page));
        const std::vector<WebPictureInfo> pictures = WebPictures(c.items);
        m_pager.PageWebPictures(pictures, m_downloader);
        m_pager.Reset(c.page);
        EXPECT_EQ(c.shownPage, m_pager.GetCurrentPage());
        EXPECT_EQ(c.first, m_pager.First());
        EXPECT_EQ(c.end, m_pager.End());
        EXPECT_EQ(c.countOnPage, m_pager.CountOnPage());
        EXPECT_EQ(c.pageCount, m_pager.GetPageCount());
        EXPECT_EQ(c.items, m_pager.ItemCount());
        // Compares the whole list, so binding the pictures and resetting the page must together
        // send exactly one message.
        EXPECT_EQ(std::vector<int>{c.toldPageCount}, m_messenger.TakePageCounts());
        m_pager.ClearCache();
    }
}

TEST_F(WebThumbPagerTest, AnUnboundPagerComputesButTellsAndFetchesNothing)
{
    // No list has been bound yet, so the requested page 2 falls back to 1 and the owner hears
    // nothing.
    m_pager.SetPage(2);
    EXPECT_EQ(1, m_pager.GetCurrentPage());
    EXPECT_EQ(0, m_pager.CountOnPage());
    EXPECT_EQ(CWebThumbPager::Kind::None, m_pager.GetKind());
    EXPECT_TRUE(m_messenger.TakePageCounts().empty());
    EXPECT_EQ(0, m_pager.ClearCache());
}

TEST_F(WebThumbPagerTest, OnlyTheCurrentPagesThumbnailsAreFetched)
{
    ServeThumbnails(120);
    const std::vector<WebPictureInfo> pictures = WebPictures(120);
    m_pager.PageFriendPictures(pictures, m_downloader);
    // Page 3 of 120 pictures is the short last page, 100 to 119. The whole request list is
    // compared, so a single fetch from another page fails the test.
    m_pager.SetPage(3);
    ASSERT_TRUE(m_messenger.WaitForThumbnails(20));
    EXPECT_EQ(Sorted(ThumbnailPaths(100, 120)), SortedFileRequests());
}

TEST_F(WebThumbPagerTest, AnAlbumPagesItsWebIdsThroughThePictureTable)
{
    ServeThumbnails(60);
    // The table is sorted by web id text, where the last ten would be w54 to w59 and w6 to w9.
    // Expecting w0 to w9 therefore proves that the album's own order decides the page.
    std::map<CString, WebPictureInfo> pictureTable;
    for (const WebPictureInfo& picture : WebPictures(60))
        pictureTable.emplace(picture.webId, picture);
    // The album holds pictures 59 down to 0: its second page is pictures 9 down to 0.
    std::vector<CString> albumWebIds;
    for (int i = 59; i >= 0; --i)
        albumWebIds.push_back(Utf8ToCString(PictureWebId(i)));
    m_pager.PageAlbumPictures(pictureTable, albumWebIds, m_downloader);
    m_pager.SetPage(2);
    EXPECT_EQ(10, m_pager.CountOnPage());
    EXPECT_EQ(std::vector<int>{2}, m_messenger.TakePageCounts());
    ASSERT_TRUE(m_messenger.WaitForThumbnails(10));
    EXPECT_EQ(Sorted(ThumbnailPaths(0, 10)), SortedFileRequests());
}

TEST_F(WebThumbPagerTest, ResetDropsThePageAndItsDownloadsBeforeFetchingTheNewPage)
{
    ServeThumbnails(120);
    const std::vector<WebPictureInfo> pictures = WebPictures(120);
    m_pager.PageWebPictures(pictures, m_downloader);
    m_pager.SetPage(1);
    ASSERT_TRUE(m_messenger.WaitForThumbnails(50));
    const CString firstWebId = pictures.front().webId;
    // Without this check the later expectation that the file is gone would also hold if it had
    // never been downloaded.
    ASSERT_TRUE(m_downloader.DownloadedFile(firstWebId).has_value());
    m_pager.CacheThumbnail(firstWebId, std::make_unique<CMltImageEntity>(FALSE));
    m_messenger.ForgetThumbnails();

    m_pager.Reset(3);
    EXPECT_EQ(0u, m_pager.CachedCount());
    EXPECT_EQ(nullptr, m_pager.CachedThumbnail(firstWebId));
    // A stop after the queuing would have dropped the new page's downloads with the old.
    ASSERT_TRUE(m_messenger.WaitForThumbnails(20));
    EXPECT_FALSE(m_downloader.DownloadedFile(firstWebId).has_value());
    EXPECT_TRUE(m_downloader.DownloadedFile(pictures[119].webId).has_value());
}

} // namespace
