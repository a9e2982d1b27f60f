// The advanced search's walk of disk folders and the search worker that runs the searches.

#include "CatalogFixture.h"
#include "DiskFileSearch.h"
#include "FileSystem.h"
#include "PictureScanner.h"
#include "SearchRun.h"
#include "SearchWorker.h"
#include "StatusSettings.h"
#include "Sync.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

namespace {

class DiskSearchTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        m_disk = PathJoin(Folder(), u"disk");
        ASSERT_TRUE(CreateFolder(m_disk));
    }

    CString Disk(const CString& relative) const { return PathJoin(m_disk, relative); }
    // Creates the missing parent folders and writes a single byte. That is enough for filters on
    // name and extension, but such a file cannot be decoded as a picture.
    void Touch(const CString& relative) const
    {
        const CString path = Disk(relative);
        ASSERT_TRUE(CreateFolderTree(PathFolder(path)));
        ASSERT_TRUE(WriteWholeFileAtomically(path, "x"));
    }
    static CString Numbered(int number)
    {
        CString path;
        path.Format(u"many/p%d.jpg", number);
        return path;
    }
    // A request that accepts every picture file by its extension.
    static SearchRequest EveryPicture()
    {
        // Sets nothing but the type filter, so a test can add its own folders or criteria to the
        // returned copy.
        SearchRequest request;
        request.typeFilter = 1;
        request.pictureTypeText = kAllPictureTypesText;
        return request;
    }
    // The file names of the catalogued pictures, sorted.
    std::vector<std::string> Catalogued() { return Rows("select PIC_FILENAME from PICTURE_INFO order by 1"); }

    CString m_disk;

private:
    // As a member it is in force before SetUp() runs and lasts until after TearDown(), so it also
    // covers a search thread that ends there.
    const CScopedPictureExtensions m_extensions{{u".jpg", u".png"}};
};

TEST_F(DiskSearchTest, CataloguesAndAnnouncesTheMatchingFilesOfTheWholeTree)
{
    Touch(u"a.jpg");
    Touch(u"notes.txt");
    Touch(u"sub/b.JPG");
    Touch(u"sub/deeper/c.png");
    Touch(u".hidden/d.jpg");
    Touch(u"sub/.e.jpg");
    // Three of the six files match: b.JPG counts in spite of its capitals, notes.txt has the wrong
    // extension, and the names beginning with a dot are passed over, be it a folder or a file.
    g_pictureScanner.SearchDiskFolder(m_disk, EveryPicture());
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.JPG", "c.png"}), Catalogued());
    EXPECT_EQ(3u, g_pendingViewPictureIds.Snapshot().size());

    // A second walk finds them catalogued already.
    g_pendingViewPictureIds.RemoveAll();
    g_pictureScanner.SearchDiskFolder(m_disk, EveryPicture());
    EXPECT_EQ(3u, Catalogued().size());
}

TEST_F(DiskSearchTest, FollowsNoLinkLoopAndStopsAtTheDepthBound)
{
    Touch(u"a/one.jpg");
    // One link leads back to the root of the walk, the other to the folder it lies in. Following
    // either would meet one.jpg again and again.
    std::filesystem::create_directory_symlink(ToFsPath(m_disk), ToFsPath(Disk(u"a/back")));
    std::filesystem::create_directory_symlink(ToFsPath(Disk(u"a")), ToFsPath(Disk(u"a/self")));
    CString deep = u"chain";
    // The chain is longer than the bound by more than one level, so the file at its end stays out
    // of reach whether or not the starting folder is counted. The file three folders down must
    // still be found.
    for (int depth = 1; depth <= CDiskFileSearch::kMaxSearchDepth + 2; ++depth)
        deep += u"/d";
    Touch(deep + u"/too_deep.jpg");
    Touch(u"chain/d/d/shallow.jpg");

    CDiskFileSearch search(EveryPicture());
    search.Walk(m_disk);
    EXPECT_EQ((std::vector<std::string>{"one.jpg", "shallow.jpg"}), Catalogued());
}

TEST_F(DiskSearchTest, EndsSoonAfterTheStopFlag)
{
    for (int i = 0; i < 50; ++i)
        Touch(Numbered(i));
    // The flag is set from within the first announcement, so the result depends on no timing: one
    // picture is catalogued and the other 49 are left.
    windows.onCall = [](const std::string& call) {
        if (call == "Post(302)")
            g_searchStop = 1;
    };
    g_pictureScanner.SearchDiskFolder(m_disk, EveryPicture());
    EXPECT_EQ(1u, Catalogued().size());
}

TEST_F(DiskSearchTest, WalksTheFoldersListedInParenthesesOnly)
{
    Touch(u"x/1.jpg");
    Touch(u"y/2.jpg");
    Touch(u"z/3.jpg");
    SearchRequest request = EveryPicture();
    // A plain path without parentheses names no folder to walk, even though the folder exists and
    // holds a match.
    request.folderText = Disk(u"x");
    g_pictureScanner.SearchDiskFolders(request);
    EXPECT_TRUE(Catalogued().empty());

    // Semicolons separate the folders between the parentheses. Folder y is not listed, so 2.jpg
    // must be missing from the result.
    request.folderText = u"Folders (" + Disk(u"x") + u";" + Disk(u"z") + u")";
    g_pictureScanner.SearchDiskFolders(request);
    EXPECT_EQ((std::vector<std::string>{"1.jpg", "3.jpg"}), Catalogued());
}

TEST_F(DiskSearchTest, ARequestOfCatalogueCriteriaOnlyWalksNothing)
{
    Touch(u"1.jpg");
    SearchRequest request = EveryPicture();
    // Both filters ask for things that only the catalogue knows. The file on disk would pass the
    // type filter, yet it must not be imported.
    request.personsFilter = 1;
    request.wordsFilter = 1;
    g_pictureScanner.SearchDiskFolder(m_disk, request);
    EXPECT_TRUE(Catalogued().empty());
}

TEST(DiskSearchFilterTest, MatchesTheDateFirstThenTheSwitchedFilters)
{
    SearchRequest request;
    request.dateFilter = 1;
    request.firstDate = u"2007-10-01";
    request.lastDate = u"2007-10-31";
    request.nameFilter = 1;
    request.fileNamePattern = u"*.JPG";
    struct Case {
        const char16_t* path;
        const char16_t* date;
        int nameSwitch;
        BOOL expected;
    };
    // Both end dates belong to the range, and an empty date fails while the date filter is on. The
    // pattern *.JPG accepts b.jpg, so case does not matter. With the name switch at 0, b.png
    // passes on its date alone.
    const Case cases[] = {
        {u"/a/b.jpg", u"2007-10-01", 1, TRUE},
        {u"/a/b.jpg", u"2007-10-31", 1, TRUE},
        {u"/a/b.jpg", u"2007-11-01", 1, FALSE},
        {u"/a/b.jpg", u"", 1, FALSE},
        {u"/a/b.png", u"2007-10-15", 1, FALSE},
        {u"/a/b.png", u"2007-10-15", 0, TRUE},
        // A switch that is neither 0 nor 1 matches nothing.
        {u"/a/b.jpg", u"2007-10-15", 2, FALSE},
    };
    for (const Case& c : cases) {
        request.nameFilter = c.nameSwitch;
        EXPECT_EQ(c.expected, g_pictureScanner.MatchesSearchRequest(c.path, c.date, request))
            << WideToUtf8(c.path) << " " << WideToUtf8(c.date) << " " << c.nameSwitch;
    }
    // A range whose first date lies after its last accepts nothing; the two are not swapped.
    EXPECT_FALSE(CPictureScanner::IsDateInRange(u"2007-10-15", u"2007-10-31", u"2007-10-01"));
}

TEST_F(DiskSearchTest, MinimumSizeReadsThePicture)
{
    WritePicture(Disk(u"small.jpg"), 40, 30);
    WritePicture(Disk(u"large.png"), 200, 150);
    Touch(u"broken.jpg");
    // The sides of 200 and 150 meet the minimums 150 and 200 exactly, so the bounds are inclusive,
    // and 151 is already too much. The broken file fails even with minimums of 0, because its size
    // cannot be read.
    EXPECT_FALSE(CPictureScanner::MeetsMinimumSize(Disk(u"small.jpg"), 100, 100));
    EXPECT_TRUE(CPictureScanner::MeetsMinimumSize(Disk(u"large.png"), 150, 200));
    EXPECT_FALSE(CPictureScanner::MeetsMinimumSize(Disk(u"large.png"), 151, 200));
    EXPECT_FALSE(CPictureScanner::MeetsMinimumSize(Disk(u"broken.jpg"), 0, 0));
}

// Blanks at both ends are dropped and each run between words shrinks to one; text of blanks alone
// becomes empty.
TEST(SearchKeywordsTest, JoinKeywordsLeavesOneBlankBetweenWords)
{
    EXPECT_EQ(CString(u"sea sun"), CPictureSearchWorker::JoinKeywords(u"   sea    sun  "));
    EXPECT_EQ(CString(), CPictureSearchWorker::JoinKeywords(u"    "));
    EXPECT_EQ(CString(u"sea"), CPictureSearchWorker::JoinKeywords(u"sea"));
}

// Runs searches on the worker's own thread and follows them through the messages posted to the
// recorded main window: 302 announces a find, 304 a finished search.
class SearchWorkerTest : public DiskSearchTest {
protected:
    // Members outlive TearDown(), so without the reset the worker would still exist while the base
    // class takes the catalogue down.
    void TearDown() override
    {
        // Its thread ends before the catalogue goes.
        worker.reset();
        DiskSearchTest::TearDown();
    }
    // The searches the main window has been told of as finished.
    long FinishedSearches()
    {
        // Counts over all recorded calls each time, so the number is a total for the test and not
        // the increase since the last wait.
        const std::vector<std::string> calls = windows.Calls();
        return std::count(calls.begin(), calls.end(), "Post(304)");
    }
    // Waits until the main window has been told of that many finished searches.
    bool WaitForFinishedSearches(long count)
    {
        return WaitUntil([&] { return FinishedSearches() >= count; }, mlt::test::kWaitPatience);
    }

    std::unique_ptr<CPictureSearchWorker> worker = std::make_unique<CPictureSearchWorker>();
};

TEST_F(SearchWorkerTest, ANewRequestStopsTheRunningSearchWhoseResultsNeverMixWithItsOwn)
{
    for (int i = 0; i < 200; ++i)
        Touch(Numbered(i));
    // Each announcement takes a while, so the walk is still running when the next request comes.
    std::atomic<int> announced{0};
    // The counter is atomic because the search thread raises it while the test thread reads it.
    // With 200 files at 2 ms each the walk needs at least 400 ms, far longer than the five
    // announcements awaited below.
    windows.onCall = [&announced](const std::string& call) {
        if (call == "Post(302)") {
            ++announced;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    SearchRequest walk = EveryPicture();
    walk.folderText = m_disk;
    worker->SetRequest({}, walk, CPictureSearchWorker::kCriteriaSearch);
    ASSERT_EQ(1, worker->Start());
    while (announced < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    worker->SetRequest(u"  p1.jpg  ", {}, CPictureSearchWorker::kKeywordSearch);
    ASSERT_EQ(1, worker->Start());
    ASSERT_TRUE(WaitForFinishedSearches(1));
    // The finished message comes from the new search, and the stopped walk may still be winding
    // down. It must have ended before the rows are counted, and before the counter that the
    // callback refers to goes out of scope.
    ASSERT_TRUE(WaitForSearchesToEnd(mlt::test::kWaitPatience));
    EXPECT_LT(Int("select count(*) from PICTURE_INFO"), 200) << "the walk ended early";
    EXPECT_EQ(1, FinishedSearches()) << "the superseded search ends without a word";
    // The keyword search sees only its own results: no description or tag holds the name.
    EXPECT_TRUE(g_pendingViewPictureIds.Snapshot().empty());
}

TEST_F(SearchWorkerTest, ANewRequestStartsAtOnceWhileTheRunningSearchWaitsForTheCatalogue)
{
    Touch(Numbered(1));
    SearchRequest walk = EveryPicture();
    walk.folderText = m_disk;
    {
        // Another connection holds the write lock: the walk's import of the file it found waits for it.
        CCatalogLockHolder holder;
        worker->SetRequest({}, walk, CPictureSearchWorker::kCriteriaSearch);
        ASSERT_EQ(1, worker->Start());
        // Gives the walk time to find the file and reach the import, where it blocks on the write
        // lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        worker->SetRequest(u"sea", {}, CPictureSearchWorker::kKeywordSearch);
        ASSERT_EQ(1, worker->Start());
        // Waits inside the holder's scope on purpose: the keyword search has to finish while the
        // lock is still held, which TimedOut() then confirms.
        EXPECT_TRUE(WaitForFinishedSearches(1));
        EXPECT_FALSE(holder.TimedOut()) << "the new search waited for the old one's import";
    }
    // Once the lock is free the old walk catalogues the file it found, and announces nothing.
    ASSERT_TRUE(WaitForSearchesToEnd(mlt::test::kWaitPatience));
    EXPECT_TRUE(g_pendingViewPictureIds.Snapshot().empty());
    EXPECT_TRUE(g_pendingViewNodeIds.Snapshot().empty());
    EXPECT_EQ(1, FinishedSearches());
}

TEST_F(SearchWorkerTest, AStartEmptiesThePendingListsAndAnUnknownModeFindsNothing)
{
    g_pendingViewPictureIds.Append(7);
    g_pendingViewNodeIds.Append(8);
    g_pendingViewNodeMap.Insert(8);
    worker->SetRequest(u"x", {}, 0);
    ASSERT_EQ(1, worker->Start());
    worker->SetRequest(u"", {}, CPictureSearchWorker::kKeywordSearch);
    ASSERT_EQ(1, worker->Start());
    // The second start may overtake the first search, so only one finished message is certain.
    ASSERT_TRUE(WaitForFinishedSearches(1));
    EXPECT_TRUE(g_pendingViewPictureIds.Snapshot().empty());
    EXPECT_TRUE(g_pendingViewNodeIds.Snapshot().empty());
    // Insert() reports whether the id was new. 8 was put in before the first start, so success
    // here shows that the map was emptied too.
    EXPECT_TRUE(g_pendingViewNodeMap.Insert(8));
}

} // namespace
