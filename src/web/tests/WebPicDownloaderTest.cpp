// The web picture downloader against the service double: thumbnails and friend icons into the cache, several at
// once over kept connections, a message to the owner after each, what is fetched again and what is not, failures
// beside other downloads, and a stop while several run.

#include "WebPicDownloader.h"
#include "EncodedPicture.h"
#include "RecordingMessenger.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WebServiceTestSupport.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <set>

using namespace mlt::test;

namespace {

// Queues thumbnails and friend icons on a downloader that talks to a local HTTP double, then
// judges it by three things: the messages recorded for the owner window, the file or picture it
// returns for a key, and the requests the double received. Downloads run on worker threads, so a
// test queues, calls Start and waits for a number of posted messages before it looks at results.
// That number counts from the start of the test, so a second round waits for the first round's
// messages plus its own. The cache folder outlives each single downloader, which lets a new one
// find what an earlier one fetched.
const HWND kOwnerView = reinterpret_cast<HWND>(0x1526);
// A thumbnail message has 0 after the colon and so does not say which picture ended; the tests
// count these messages and look up the pictures by key.
const std::string kThumbnailDone = std::to_string(CWebPicDownloader::kThumbnailDone) + ":0";

// An icon message names its friend after the colon, and the id -1 marks the end of a run of icons.
std::string FriendIconDone(long long friendId)
{
    return std::to_string(CWebPicDownloader::kFriendIconDone) + ":" + std::to_string(friendId);
}

// The defaults lead to the path "/7/<web id>_q.jpg", which ServeThumbnail and ThumbnailPaths spell
// out by hand, so a change of the default fsid or suffix must be made there too.
WebPictureInfo WebPicture(const std::string& webId, std::int32_t fsid = 7, const char16_t* suffix = u"jpg")
{
    WebPictureInfo picture;
    picture.webId = Utf8ToCString(webId);
    picture.fsid = fsid;
    picture.suffix = suffix;
    return picture;
}

std::vector<WebPictureInfo> WebPictures(const std::vector<std::string>& webIds)
{
    std::vector<WebPictureInfo> pictures;
    for (const std::string& webId : webIds)
        pictures.push_back(WebPicture(webId));
    return pictures;
}

// "<prefix>0", "<prefix>1", ...
std::vector<std::string> NumberedIds(const std::string& prefix, int count)
{
    std::vector<std::string> webIds;
    for (int index = 0; index < count; ++index)
        webIds.push_back(prefix + std::to_string(index));
    return webIds;
}

// Workers finish in no fixed order, so lists are compared sorted. Unlike a set, a sorted list
// keeps duplicates, and a path fetched twice still makes the comparison fail.
std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> ThumbnailPaths(const std::vector<std::string>& webIds)
{
    std::vector<std::string> paths;
    for (const std::string& webId : webIds)
        paths.push_back("/7/" + webId + "_q.jpg");
    return paths;
}

// The id is enough here: friend 12 has the icon path "/u/12" and the key "12".
FriendInfo Friend(std::int32_t friendId)
{
    FriendInfo friendInfo;
    friendInfo.friendId = friendId;
    return friendInfo;
}

class WebPicDownloaderTest : public WebServiceTest {
protected:
    // Lies well above the bodies of about 4000 bytes and the 20000 byte one, so only the picture
    // made one byte too long fails for its size.
    static constexpr std::size_t kMaxBytes = 50000;
    static constexpr int kPictureSide = 40;

    // Addresses are built from this global host, so it must name the double's port before anything
    // is queued. The base class has already created the double when this body runs.
    WebPicDownloaderTest() { g_servicePictureHost = "127.0.0.1:" + std::to_string(m_double.Port()); }

    // Only the size limit is lowered; the time limits stay those the downloader itself uses.
    static UrlDownloadLimits Limits()
    {
        UrlDownloadLimits limits = CWebPicDownloader::PictureLimits();
        limits.maxBytes = kMaxBytes;
        return limits;
    }
    // Built on first use, so a test can still change m_limits before its first call. After
    // m_downloader.reset() the next call builds one that remembers no earlier picture but shares
    // the same cache folder.
    CWebPicDownloader& Downloader()
    {
        if (!m_downloader)
            m_downloader
                = std::make_unique<CWebPicDownloader>(kOwnerView, kPictureSide, CUrlCache(m_cache.Path()), m_limits);
        return *m_downloader;
    }
    // The thumbnail's body: its web id, repeated to a few kilobytes.
    static std::string Body(const std::string& webId) { return std::string(4000, '.') + webId; }
    void ServeThumbnail(const std::string& webId) { m_double.ServeFile("/7/" + webId + "_q.jpg", 200, Body(webId)); }
    // Tells three states apart: "(none)" while the key is unknown or its download has not ended,
    // "(failed)" when it ended with an empty file name, and otherwise the bytes of the file.
    std::string Downloaded(const std::string& key)
    {
        const std::optional<CString> file = Downloader().DownloadedFile(Utf8ToCString(key));
        if (!file)
            return "(none)";
        return file->IsEmpty() ? "(failed)" : ReadFileBytes(*file);
    }
    // The keys that reached the owner, by queuing a last thumbnail behind the others and waiting for it.
    std::set<std::string> KeysDownloadedBeforeTheLast(const std::vector<std::string>& candidates, std::size_t expected)
    {
        // Read before the last picture is queued, so the wait below counts only from here. With
        // nothing posted yet and two keys expected, it waits for three messages, the third being
        // for "last" itself.
        const std::size_t posted = m_windows.Posted().size();
        Downloader().RefreshThumbnails(WebPictures({"last"}));
        Downloader().Start();
        m_windows.WaitForPosted(posted + expected + 1);
        // No test serves "last", so it ends as "(failed)", which is enough to show that its turn
        // came. A message too many from an unexpected key could end the wait early, and this check
        // can then notice it.
        EXPECT_NE("(none)", Downloaded("last"));
        std::set<std::string> keys;
        for (const std::string& key : candidates) {
            // A failed download counts as well, since the question is which keys were queued and
            // not which were served.
            if (Downloaded(key) != "(none)")
                keys.insert(key);
        }
        return keys;
    }

    CRecordingMessenger m_windows;
    CTempFolder m_cache;
    UrlDownloadLimits m_limits = Limits(); // of the downloader made next
    // Declared last and so destroyed first, while the messenger and the cache folder it was given
    // still exist.
    std::unique_ptr<CWebPicDownloader> m_downloader;
};

TEST_F(WebPicDownloaderTest, ThumbnailsArriveOnceEachOverKeptConnections)
{
    // Three pictures for each worker, so the limit on connections checked below can hold only if
    // connections are used again.
    const std::vector<std::string> webIds = NumberedIds("p", 3 * CWebPicDownloader::kWorkerCount);
    for (const std::string& webId : webIds)
        ServeThumbnail(webId);
    const std::vector<WebPictureInfo> pictures = WebPictures(webIds);
    Downloader().QueueThumbnailRange(pictures, false, 0, 0);
    // The second queuing comes before any worker runs, so it meets pictures that are still
    // waiting; one message and one request for each picture are expected all the same. With the
    // range switched off, the two zeros have no effect.
    Downloader().QueueThumbnailRange(pictures, false, 0, 0);
    EXPECT_EQ("(none)", Downloaded("p0")) << "queuing does not start the workers";
    EXPECT_EQ(1, Downloader().Start());
    EXPECT_EQ(std::vector<std::string>(webIds.size(), kThumbnailDone), m_windows.WaitForPosted(webIds.size()));
    for (const std::string& webId : webIds)
        EXPECT_EQ(Body(webId), Downloaded(webId)) << webId;
    EXPECT_EQ(Sorted(ThumbnailPaths(webIds)), Sorted(m_double.FileRequests()));
    // Each worker asks over one connection, kept open between its pictures.
    std::set<int> connections;
    for (const CServiceRequest& request : m_double.Requests())
        connections.insert(request.connection);
    EXPECT_LE(connections.size(), static_cast<std::size_t>(CWebPicDownloader::kWorkerCount));

    // Queued again: neither fetched nor reported again.
    Downloader().QueueThumbnailRange(pictures, false, 0, 0);
    // Called only for its wait: by the time "last" has been reported, pictures queued again ahead
    // of it would have shown up in the two counts below.
    KeysDownloadedBeforeTheLast({}, 0);
    EXPECT_EQ(webIds.size() + 1, m_windows.Posted().size());
    EXPECT_EQ(webIds.size() + 1, m_double.FileRequests().size()) << "only the last one";
}

TEST_F(WebPicDownloaderTest, TheCacheServesUnlessARefreshAsksTheServer)
{
    ServeThumbnail("a1");
    Downloader().QueueThumbnailRange(WebPictures({"a1"}), false, 0, 0);
    Downloader().Start();
    m_windows.WaitForPosted(1);

    // Another view's downloader finds the copy in the cache.
    CWebPicDownloader other(kOwnerView, kPictureSide, CUrlCache(m_cache.Path()), Limits());
    other.QueueThumbnailRange(WebPictures({"a1"}), false, 0, 0);
    other.Start();
    // Both downloaders post to the same recorder, so this is one message from each. A picture
    // found in the cache is reported just like a fetched one.
    m_windows.WaitForPosted(2);
    EXPECT_EQ(Body("a1"), ReadFileBytes(other.DownloadedFile(u"a1").value_or(CString())));
    // Still the first downloader's request alone: the second one asked the server for nothing.
    EXPECT_EQ(1u, m_double.FileRequests().size());

    // The cache still holds the old body, so the new one can reach the downloader only if the
    // refresh passes the cache by.
    m_double.ServeFile("/7/a1_q.jpg", 200, "changed");
    Downloader().RefreshThumbnails(WebPictures({"a1"}));
    Downloader().Start();
    m_windows.WaitForPosted(3);
    EXPECT_EQ("changed", Downloaded("a1"));
    EXPECT_EQ(2u, m_double.FileRequests().size());
}

TEST_F(WebPicDownloaderTest, ARefreshPassesOverPicturesStillWaiting)
{
    // Every worker takes a picture that arrives slowly, so that the last one still waits when the refresh comes.
    std::vector<std::string> webIds = NumberedIds("slow", CWebPicDownloader::kWorkerCount);
    for (const std::string& webId : webIds)
        m_double.ServeFile("/7/" + webId + "_q.jpg", 200, "123", "", 1);
    ServeThumbnail("a1");
    // One picture more than there are workers, placed at the end so that it is the one left
    // waiting.
    webIds.push_back("a1");
    Downloader().QueueThumbnailRange(WebPictures(webIds), false, 0, 0);
    Downloader().Start();
    Downloader().RefreshThumbnails(WebPictures({"a1"}));
    // Had the refresh queued "a1" a second time, there would be one message more than expected
    // here and its path twice in the requests below.
    EXPECT_EQ(std::set<std::string>(webIds.begin(), webIds.end()), KeysDownloadedBeforeTheLast(webIds, webIds.size()));
    webIds.push_back("last");
    EXPECT_EQ(Sorted(ThumbnailPaths(webIds)), Sorted(m_double.FileRequests()));
}

TEST_F(WebPicDownloaderTest, QueueRanges)
{
    // Positions count from zero, first is included and last is not: 1 to 3 over a, b, c, d queues
    // b and c.
    struct Case {
        bool useRange;
        int first;
        int last;
        std::set<std::string> queued;
    };
    // A negative first starts at the beginning, so -1 to 1 queues only a. A last at or before
    // first queues nothing, and without the range both numbers are ignored.
    const Case cases[] = {
        {true, 1, 3, {"b", "c"}},
        {true, 2, 2, {}},
        {true, 9, 2, {"a", "b"}}, // a first beyond the list starts at the beginning
        {true, 1, 9, {"b", "c", "d"}}, // a last beyond the list runs to the end
        {true, -1, 1, {"a"}},
        {true, 3, 1, {}},
        {false, 2, 3, {"a", "b", "c", "d"}},
    };
    const std::vector<WebPictureInfo> pictures = WebPictures({"a", "b", "c", "d"});
    for (const Case& c : cases) {
        // A fresh downloader for each case, because one that already knows a picture would not
        // queue it again and the case would seem to queue too little.
        m_downloader.reset();
        Downloader().QueueThumbnailRange(pictures, c.useRange, c.first, c.last);
        EXPECT_EQ(c.queued, KeysDownloadedBeforeTheLast({"a", "b", "c", "d"}, c.queued.size()))
            << c.useRange << " " << c.first << " " << c.last;
        m_downloader.reset();
        if (!c.useRange)
            continue;
        // The same rule over the keys of a map, whose missing records are passed over.
        std::map<CString, WebPictureInfo> byKey;
        for (const WebPictureInfo& picture : pictures)
            byKey.emplace(picture.webId, picture);
        // The key list below still names c. Positions count in that list and not in the map, so 1
        // to 3 yields b alone; counted over the records present, it would yield b and d.
        byKey.erase(u"c");
        Downloader().QueueItemThumbnailRange(byKey, {u"a", u"b", u"c", u"d"}, c.first, c.last);
        std::set<std::string> expected = c.queued;
        expected.erase("c");
        EXPECT_EQ(expected, KeysDownloadedBeforeTheLast({"a", "b", "c", "d"}, expected.size()))
            << "keys " << c.first << " " << c.last;
    }
}

TEST_F(WebPicDownloaderTest, FriendIconsThenTheEndOfTheRun)
{
    m_double.ServeFile("/u/12", 200, "icon 12");
    m_double.ServeFile("/u/40", 200, "icon 40");
    Downloader().QueueFriendIcons({Friend(12), Friend(40)});
    Downloader().Start();
    // Two icons give three messages: one for each friend in either order, then the end of the run.
    const std::vector<std::string> posted = m_windows.WaitForPosted(3);
    EXPECT_EQ(Sorted({FriendIconDone(12), FriendIconDone(40)}), Sorted({posted.at(0), posted.at(1)}));
    EXPECT_EQ(FriendIconDone(-1), posted.at(2)) << "after every icon";
    EXPECT_EQ("icon 40", Downloaded("40"));

    // Icons are queued again without a test, and a refresh takes them from the server.
    m_double.ServeFile("/u/12", 200, "new icon 12");
    // The server now has a new body for friend 12, but plain queuing is answered from the cache,
    // so the old body must come back. Only the refresh of friend 40 reaches the server.
    Downloader().QueueFriendIcons({Friend(12)});
    Downloader().RefreshFriendIcons({Friend(40)});
    Downloader().Start();
    // Three messages of the first run and three of the second: friends 12 and 40 and the end mark.
    m_windows.WaitForPosted(6);
    EXPECT_EQ("icon 12", Downloaded("12")) << "from the cache";
    // One request for friend 12 and two for friend 40.
    EXPECT_EQ(3u, m_double.FileRequests().size());
    EXPECT_EQ(FriendIconDone(-1), m_windows.Posted().back());
}

TEST_F(WebPicDownloaderTest, FailedDownloadsAreReportedWithoutAFileAndHoldNoOtherBack)
{
    // One worker waits for ever on the first picture while the others fail or arrive.
    m_double.StallFile("/7/stalled_q.jpg");
    // One byte over the limit, the smallest body that must be refused.
    m_double.ServeFile("/7/big_q.jpg", 200, std::string(kMaxBytes + 1, 'x'));
    m_double.CutFile("/7/cut_q.jpg", std::string(20000, 'y'), 5000);
    ServeThumbnail("good");
    ServeThumbnail("good2");
    // The stalled picture stands first, so it already occupies a worker while the other five pass
    // through the rest.
    Downloader().QueueThumbnailRange(WebPictures({"stalled", "missing", "big", "cut", "good", "good2"}), false, 0, 0);
    Downloader().Start();
    // Six pictures are queued and five are reported. A failure posts the same message as a
    // success, so the owner learns of it only by asking for the file.
    EXPECT_EQ(std::vector<std::string>(5, kThumbnailDone), m_windows.WaitForPosted(5));
    for (const char* webId : {"missing", "big", "cut"})
        EXPECT_EQ("(failed)", Downloaded(webId)) << webId;
    EXPECT_EQ(Body("good"), Downloaded("good"));
    EXPECT_EQ(Body("good2"), Downloaded("good2"));
    EXPECT_EQ("(none)", Downloaded("stalled"));
    for (const char* webId : {"big", "cut"}) {
        // The cache is looked up by address and not by web id. A new CUrlCache on the same folder
        // sees what is stored there, whatever the downloader remembers.
        const std::string address = CWebPicDownloader::ThumbnailAddress(WebPicture(webId));
        EXPECT_FALSE(CUrlCache(m_cache.Path()).Lookup(address)) << webId << " never lands in the cache";
    }
}

TEST_F(WebPicDownloaderTest, StopCutsEveryDownloadUnderWayAndForgetsEverything)
{
    // Without a limit on the whole download, a held download ends only by the stop (or the release).
    m_limits.totalMilliseconds = 0;
    ServeThumbnail("a1");
    Downloader().QueueThumbnailRange(WebPictures({"a1"}), false, 0, 0);
    Downloader().Start();
    ASSERT_EQ(std::vector<std::string>{kThumbnailDone}, m_windows.WaitForPosted(1));

    // One more held picture than there are workers: every worker is in a download, and one picture waits.
    const std::vector<std::string> held = NumberedIds("held", CWebPicDownloader::kWorkerCount + 1);
    for (const std::string& webId : held)
        ServeThumbnail(webId);
    for (const std::string& path : ThumbnailPaths(held))
        m_double.Hold(path);
    const auto heldRequests = [&] { return m_double.Held(ThumbnailPaths(held)); };
    Downloader().QueueThumbnailRange(WebPictures(held), false, 0, 0);
    Downloader().Start();
    // The stop is meaningful only once every worker is in a request. The count cannot go higher,
    // because the one remaining picture finds no free worker.
    ASSERT_TRUE(WaitUntil([&] { return heldRequests().waiting == CWebPicDownloader::kWorkerCount; }, kWaitPatience));
    // Runs on its own thread so that a stop that hangs can be noticed. The future of std::async
    // waits in its destructor, which is why a hanging stop needs the release below before the test
    // can leave.
    auto stop = std::async(std::launch::async, [this] { Downloader().Stop(); });
    const bool stopped = mlt::test::EndsWithinPatience(stop);
    if (!stopped) {
        for (const std::string& path : ThumbnailPaths(held))
            m_double.Release(path); // else the test would wait for the downloads on its way out
    }
    ASSERT_TRUE(stopped) << "the stop waits for downloads it did not cut";
    EXPECT_TRUE(WaitUntil([&] { return heldRequests().hungUp == CWebPicDownloader::kWorkerCount; }, kWaitPatience))
        << "every download under way was cut";
    EXPECT_EQ("(none)", Downloaded("a1")) << "forgotten";
    // Only the message for "a1" from before the stop: downloads that are cut report nothing to the
    // owner.
    EXPECT_EQ(1u, m_windows.Posted().size());
    // One request for "a1" and one for each worker; the picture still waiting was never asked for.
    EXPECT_EQ(1u + CWebPicDownloader::kWorkerCount, m_double.FileRequests().size())
        << "no more downloads at once than workers";

    // Everything is fetched again (a1 from the cache) after a stop.
    for (const std::string& path : ThumbnailPaths(held))
        m_double.Release(path);
    std::vector<std::string> webIds = held;
    webIds.push_back("a1");
    Downloader().QueueThumbnailRange(WebPictures(webIds), false, 0, 0);
    Downloader().Start();
    // The one message from before the stop, then one for each held picture and one for "a1".
    m_windows.WaitForPosted(1 + webIds.size());
    for (const std::string& webId : webIds)
        EXPECT_EQ(Body(webId), Downloaded(webId)) << webId;
}

TEST_F(WebPicDownloaderTest, PicturesArriveDecodedAtTheDrawnSizeAndBombsAreRefused)
{
    m_double.ServeFile("/7/photo_q.jpg", 200, Encoded(CxImage(400, 200, 24), kImageTypeJpg));
    // A GIF of a few dozen bytes whose logical screen is 10000 × 10000.
    std::string bomb = Encoded(CxImage(1, 1, 24), kImageTypeGif);
    // In a GIF the width and height of the logical screen follow the six byte signature, low byte
    // first, so 10 27 stands for 0x2710, which is 10000. The image data stays that of a single
    // pixel.
    bomb.replace(6, 4, "\x10\x27\x10\x27", 4);
    m_double.ServeFile("/7/bomb_q.jpg", 200, bomb);
    ServeThumbnail("text");
    Downloader().QueueThumbnailRange(WebPictures({"photo", "bomb", "text"}), false, 0, 0);
    Downloader().Start();
    m_windows.WaitForPosted(3);

    const std::shared_ptr<const CxImage> photo = Downloader().DownloadedPicture(u"photo");
    ASSERT_TRUE(photo);
    // The picture is scaled to fit a square of kPictureSide and keeps its proportions: 400 by 200
    // becomes 40 by 20.
    EXPECT_EQ(40u, photo->GetWidth());
    EXPECT_EQ(20u, photo->GetHeight());
    for (const char16_t* refused : {u"bomb", u"text"}) {
        EXPECT_FALSE(Downloader().DownloadedPicture(refused));
        // The download itself succeeded, so the file is there; only the decoding was refused.
        EXPECT_FALSE(Downloader().DownloadedFile(refused).value_or(CString()).IsEmpty());
    }
}

TEST_F(WebPicDownloaderTest, AddressesOnThePictureHost)
{
    EXPECT_EQ("http://" + g_servicePictureHost + "/31/abc_q.png",
        CWebPicDownloader::ThumbnailAddress(WebPicture("abc", 31, u"png")));
    EXPECT_EQ("http://" + g_servicePictureHost + "/u/77", CWebPicDownloader::FriendIconAddress(Friend(77)));
    g_serviceScheme = "https";
    EXPECT_EQ("https://" + g_servicePictureHost + "/u/77", CWebPicDownloader::FriendIconAddress(Friend(77)));
    // The scheme is a global that outlives this test, so it goes back to http for the tests that
    // run after it.
    g_serviceScheme = "http";
}

} // namespace
