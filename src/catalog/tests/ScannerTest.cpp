/*
 * These tests run a picture scanner and a thumbnail worker against real files and a real SQLite
 * catalogue. A walk by ScanFolderNow fills the browse lists; in mode 0 it also imports the
 * pictures in batches into the database, the caches and the thumbnail job queue, while mode 1 only
 * lists. The worker takes the jobs from that queue and stores the thumbnails. The scanner, its
 * flags, the queues and the caches are globals, so a test must wait for or join its threads before
 * it checks them, and put back the settings it changed.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "CatalogLookups.h"
#include "CatalogText.h"
#include "DateText.h"
#include "FileSystem.h"
#include "PictureScanner.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "ThumbnailWorker.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

namespace {

class ScannerTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the scanner is a global that outlives a test, so the last
        // thumbnail path is then cleared to keep one test's path out of the next.
        CatalogFixture::SetUp();
        g_pictureScanner.SetLastThumbnailPath({});
    }
    // The size limits are globals. Resetting them here rather than in the test that raises them
    // also covers a test that ends early at a failed ASSERT.
    void TearDown() override
    {
        g_minPictureWidth = 0;
        g_minPictureHeight = 0;
        CatalogFixture::TearDown();
    }

    // A folder of real pictures and things the walk must pass over.
    CString MakePictureFolder()
    {
        CString folder = PathJoin(Folder(), u"holiday");
        WritePicture(PathJoin(folder, u"beach.jpg"), 320, 240);
        WritePicture(PathJoin(folder, u"DUNES.JPG"), 200, 150);
        WritePicture(PathJoin(folder, u"map.Png"), 64, 48);
        // At 16 by 16 this one falls below the limit of 20 that the first test sets, so it is
        // catalogued but gets no thumbnail there.
        WritePicture(PathJoin(folder, u"tiny.jpg"), 16, 16);
        WritePicture(PathJoin(folder, u".hidden.jpg"), 32, 32);
        WritePicture(PathJoin(folder, u"sub/inner.jpg"), 32, 32);
        mlt::test::WriteFileBytes(PathJoin(folder, u"README"), "no extension");
        mlt::test::WriteFileBytes(PathJoin(folder, u"notes.jpg.txt"), "not a picture");
        // The name alone would pass as a picture. Opening a pipe to read blocks until somebody
        // writes to it, so a walk that judged by the extension only could hang here.
        EXPECT_EQ(0, ::mkfifo(WideToUtf8(PathJoin(folder, u"pipe.jpg")).c_str(), 0600)) << "a named pipe";
        return folder;
    }

    // A folder of empty files with picture names.
    CString MakeEmptyPictures(int count)
    {
        CString folder = PathJoin(Folder(), u"imported");
        for (int i = 0; i < count; ++i) {
            CString name;
            // Three digits with leading zeros make the text order of the names their number order,
            // as 099.jpg comes before 100.jpg. The batch test relies on this when it sorts by
            // PIC_FILENAME.
            name.Format(u"%03d.jpg", i);
            mlt::test::WriteFileBytes(PathJoin(folder, name), "");
        }
        return folder;
    }

    // Does the worker's passes on the calling thread until one reports nothing more to do, so a
    // test can check the results at once without waiting for a thread.
    static void RunThumbnailWork()
    {
        CPictureCatalog catalog;
        while (CThumbnailWorker::RunOnePass(catalog)) {}
    }

    // Gives the paths in list order and adds " drive" to an entry whose height is not zero, which
    // is how the list marks a drive. The texts are copied out under the read lock, so callers
    // compare them after it is released.
    static std::vector<std::string> BrowseEntries(const PictureRecordList& entries)
    {
        CCacheReadLock lock;
        std::vector<std::string> paths;
        for (const PictureRecord& entry : entries)
            paths.push_back(WideToUtf8(entry.fileName) + (entry.height ? " drive" : ""));
        return paths;
    }

    // Follows a group's picture ids from the relation map to the cached records. An id without a
    // record is skipped, so a half-loaded cache shows up as a missing name. The names are sorted
    // because the order within a group is not what the callers check.
    std::vector<std::string> CachedFileNames(const RelationMap& groupToPictures, int groupId)
    {
        CCacheReadLock lock;
        std::vector<std::string> names;
        const auto [first, last] = groupToPictures.equal_range(groupId);
        for (auto it = first; it != last; ++it)
            if (const auto picture = g_pictureInfoCache.find(it->second); picture != g_pictureInfoCache.end())
                names.push_back(WideToUtf8(picture->second->fileName));
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // As a member of the fixture it is in place before SetUp runs and stays until after TearDown.
    const CScopedPictureExtensions m_extensions{{u".jpg", u".jpeg", u".png", u".gif", u".bmp"}};
};

// Sorted by byte value, capitals before small letters, which is what both std::sort and SQLite's
// default text order give. The hidden file, the sub-folder's picture, the pipe and the two text
// files are absent.
const std::vector<std::string> kPicturesOfFolder = {"DUNES.JPG", "beach.jpg", "map.Png", "tiny.jpg"};

// The scanner's import batches of the given sizes while it lives.
class CScopedImportBatches {
public:
    CScopedImportBatches(size_t first, size_t later) { g_pictureScanner.SetImportBatchSizes(first, later); }
    // A copy would reset the sizes at the end of its own life, perhaps while the first object
    // still needs them.
    CScopedImportBatches(const CScopedImportBatches&) = delete;
    CScopedImportBatches& operator=(const CScopedImportBatches&) = delete;
    ~CScopedImportBatches()
    {
        // Goes back to the scanner's own constants, not to the sizes found on entry, so an inner
        // scope would also end the sizes of an outer one.
        g_pictureScanner.SetImportBatchSizes(CPictureScanner::kFirstImportBatch, CPictureScanner::kImportBatch);
    }
};

// Follows the pictures all the way: a walk imports them, the worker adds thumbnails and sizes, and
// the folder, date and tag views then load them again into emptied caches.
TEST_F(ScannerTest, AFolderIsCataloguedThumbnailedAndShownByFolderDateAndTag)
{
    const CString folder = MakePictureFolder();
    // The limit lies between tiny.jpg with its 16 pixels and map.Png, whose smaller side is 48, so
    // exactly one picture fails it.
    g_minPictureWidth = 20;
    g_minPictureHeight = 20;
    EXPECT_EQ(1, g_pictureScanner.ScanFolderNow(folder, 0));
    EXPECT_EQ(0, g_scanNowRunning.load());

    // A folder is stored with one separator at its end, though the walk was given the path without
    // it.
    const std::string stored = WideToUtf8(folder) + "/";
    EXPECT_EQ(std::vector<std::string>{stored}, Rows("select F_NAME from FOLDER_INFO where F_KIND = 0"))
        << "the sub-folder is listed, not entered";
    EXPECT_EQ(kPicturesOfFolder, Rows("select PIC_FILENAME from PICTURE_INFO order by PIC_FILENAME"));
    // The files were written a moment ago, so the one date node of the import is today's.
    const CString today = FormatDateText(CTime::GetCurrentTime());
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(today)}, Rows("select F_NAME from FOLDER_INFO where F_KIND = 2"));
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(PathJoin(folder, u"sub"))}, BrowseEntries(g_browseFolderEntries));
    // An import leaves the picture list empty, while the sub-folder is still listed; in mode 1 the
    // pictures go to this list.
    EXPECT_TRUE(BrowseEntries(g_browsePictureEntries).empty());
    // All four are queued, tiny.jpg too: the size limit is applied by the thumbnail work, not by
    // the import.
    EXPECT_EQ(4, g_thumbnailJobQueue.GetCount());

    RunThumbnailWork();
    EXPECT_EQ(0, g_thumbnailJobQueue.GetCount());
    EXPECT_EQ(0, g_thumbnailUpdateQueue.GetCount());
    // Width and height come from the thumbnail work as well, so the picture it passes over keeps 0
    // for both.
    EXPECT_EQ((std::vector<std::string>{"DUNES.JPG|200|150", "beach.jpg|320|240", "map.Png|64|48", "tiny.jpg|0|0"}),
        Rows("select PIC_FILENAME, PIC_NWIDTH, PIC_NHIGTH from PICTURE_INFO order by PIC_FILENAME"))
        << "no thumbnail for a picture below the minimum size";
    // Rows joins the columns with a bar, so a row reads as offset, bar, length. Rows without a
    // thumbnail are left out because there is nothing to read for them.
    for (const std::string& row : Rows("select PIC_OFFSET, PIC_LENGTH from PICTURE_INFO where PIC_LENGTH > 0")) {
        const int offset = std::stoi(row.substr(0, row.find('|')));
        const int length = std::stoi(row.substr(row.find('|') + 1));
        const std::vector<BYTE> thumbnail = Catalog().ReadThumbnailBlob(offset, length);
        ASSERT_EQ(static_cast<size_t>(length), thumbnail.size());
        // FF D8 is the marker that begins every JPEG stream. The size check above must be an
        // ASSERT, since these lines index into the bytes.
        EXPECT_EQ(0xFF, thumbnail[0]);
        EXPECT_EQ(0xD8, thumbnail[1]) << "stored as JPEG";
    }
    ExpectCacheInvariants();
    {
        CCacheReadLock lock;
        EXPECT_EQ(4u, g_pictureInfoCache.size());
        // Lookup by at() throws for a path or id that is not cached, where operator[] would
        // quietly add an empty entry.
        const PictureRecord& beach = *g_pictureInfoCache.at(g_pictureIdByPath.at(PathJoin(folder, u"beach.jpg")));
        EXPECT_EQ(320, beach.width);
        EXPECT_GT(beach.thumbLength, 0);
    }

    // A fresh run of the program: the caches are empty until the views load them.
    const int tagged = Int("select PIC_ID from PICTURE_INFO where PIC_FILENAME = 'beach.jpg'");
    // Of the four texts, "sea sand" is read back below as the tag and "coast" as the place; the
    // second is the date the pictures already have, so the date view still finds all four
    // together.
    ASSERT_EQ(1, Catalog().UpdatePicturesProperties({tagged}, {u"sea sand", today, u"coast", u""}));
    EmptyCatalogCaches();
    CPictureCatalog views;
    // The doubled separator must lead to the same folder row as the single one that was stored.
    views.LoadFolderView(folder + u"//");
    const int folderId = Int("select F_ID from FOLDER_INFO where F_KIND = 0");
    EXPECT_EQ(kPicturesOfFolder, CachedFileNames(g_folderIdToPictureIds, folderId));
    // The caches are emptied before each view; otherwise a view could pass on what the one before
    // it had loaded.
    EmptyCatalogCaches();
    std::map<int, int> dates;
    views.LoadDateView(today.Left(4), dates);
    EXPECT_EQ(1u, dates.size());
    EXPECT_EQ(kPicturesOfFolder, CachedFileNames(g_dateIdToPictureIds, dates.begin()->first));
    EmptyCatalogCaches();
    // Kind 4 is a tag node, as 0 is a folder and 2 a date in the queries above. Only beach.jpg was
    // given the tag.
    const int tagId = Int("select F_ID from FOLDER_INFO where F_KIND = 4");
    views.LoadTagView(tagId);
    EXPECT_EQ(std::vector<std::string>{"beach.jpg"}, CachedFileNames(g_tagIdToPictureIds, tagId));
    EXPECT_EQ(CString(u"coast"), CPictureCatalog::GetCachedPlace(tagged));
    EXPECT_EQ(CString(u"sea sand"), views.GetTagText(tagId));
    ExpectCacheInvariants();
}

TEST_F(ScannerTest, ListModeListsWithoutTouchingTheCatalogue)
{
    const CString folder = MakePictureFolder();
    // The rows are compared before and after, rather than with an empty table, so the check holds
    // whatever rows a new catalogue starts with.
    const auto before = Rows("select * from FOLDER_INFO");
    EXPECT_EQ(1, g_pictureScanner.ScanFolderNow(folder + u"/", 1));
    EXPECT_EQ(before, Rows("select * from FOLDER_INFO"));
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(PathJoin(folder, u"sub"))}, BrowseEntries(g_browseFolderEntries));
    std::vector<std::string> pictures = BrowseEntries(g_browsePictureEntries);
    // A directory is read in no fixed order, so the list is sorted before it is compared.
    std::sort(pictures.begin(), pictures.end());
    std::vector<std::string> expected;
    expected.reserve(kPicturesOfFolder.size());
    // The names are already in byte order, and the same prefix on each keeps them so.
    for (const std::string& name : kPicturesOfFolder)
        expected.push_back(WideToUtf8(folder) + "/" + name);
    EXPECT_EQ(expected, pictures) << "hidden files, files without or with another extension are left out";

    // The next walk starts from empty lists.
    g_pictureScanner.ScanFolderNow(PathJoin(folder, u"sub"), 1);
    EXPECT_TRUE(BrowseEntries(g_browseFolderEntries).empty());
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(PathJoin(folder, u"sub/inner.jpg"))},
        BrowseEntries(g_browsePictureEntries));
    // A folder that does not exist is no error to the caller: the walk only leaves the lists
    // empty, and inner.jpg from the walk before is gone.
    g_pictureScanner.ScanFolderNow(PathJoin(folder, u"missing"), 1);
    EXPECT_TRUE(BrowseEntries(g_browsePictureEntries).empty());
}

TEST_F(ScannerTest, TheComputerListsItsDrives)
{
    // kComputerFolder yields drive entries in place of a directory's contents, and imports nothing
    // even in mode 0.
    g_pictureScanner.ScanFolderNow(kComputerFolder, 0);
    const std::vector<std::string> drives = BrowseEntries(g_browseFolderEntries);
    // Only the first two entries are fixed, the root and the home folder; how many more follow
    // depends on the machine. The ASSERT guards the two index accesses below.
    ASSERT_GE(drives.size(), 2u);
    EXPECT_EQ("/ drive", drives[0]);
    EXPECT_EQ(WideToUtf8(PathWithoutTrailingSeparator(GetHomeFolder())) + " drive", drives[1]);
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(0, g_scannedPictureQueue.GetCount());
}

TEST_F(ScannerTest, AStopEndsTheWalkAfterTheCurrentEntry)
{
    // Pictures and sub-folders in turn, so that the stop meets the walk among both.
    const CString folder = PathJoin(Folder(), u"many");
    // A hundred folders and a hundred pictures make 200 entries, so a stop at the 100th comes
    // half-way.
    constexpr int kEach = 100;
    for (int i = 0; i < kEach; ++i) {
        CString name;
        name.Format(u"%05d", i);
        CreateFolderTree(PathJoin(folder, name));
        mlt::test::WriteFileBytes(PathJoin(folder, name + u".jpg"), "");
    }
    const ScannedPictureRecord elsewhere = ScannedPicture(u"/elsewhere/a.jpg");
    g_pictureScanner.Start();
    // Queued after Start, because Start empties the queue. The record belongs to another folder
    // and must outlast the stopped walk.
    g_scannedPictureQueue.Append(elsewhere);
    // The stop is raised as the walk takes in an entry half-way through the folder.
    constexpr int kStopAt = kEach;
    int listed = 0;
    int foldersListed = 0;
    int batches = 0;
    // The third argument hears of each import batch, the fourth of each entry as it is listed.
    // Both run inside the walk, so the plain counters need no lock.
    g_pictureScanner.ScanFolderNow(
        folder, 0, [&batches](int) { ++batches; },
        [&](const CString& path) {
            // The folder names are digits only, so a dot in the name marks a picture.
            if (PathFileName(path).Find(u'.') < 0)
                ++foldersListed;
            // Stop is called from within the walk it stops. This works only while Stop returns
            // without waiting for the walk to end.
            if (++listed == kStopAt)
                g_pictureScanner.Stop();
        });
    EXPECT_EQ(kStopAt, listed) << "the walk went on after the stop";
    // The directory's order decides how many of the first 100 entries are folders, so the count is
    // taken as they pass instead of being assumed to be 50.
    EXPECT_EQ(foldersListed, static_cast<int>(BrowseEntries(g_browseFolderEntries).size()))
        << "what was listed before the stop stays listed";
    EXPECT_EQ(0, batches);
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO")) << "the import stops at the flag too";
    const auto queued = g_scannedPictureQueue.Snapshot();
    ASSERT_EQ(1u, queued.size()) << "the stopped walk leaves none of its folder's records queued";
    EXPECT_EQ(elsewhere.fullPath, queued[0].fullPath);

    // With the flag raised by hand and the foreign record still queued, one Start has to clear
    // both.
    g_scanStop = 1;
    g_pictureScanner.Start();
    EXPECT_EQ(0, g_scanStop.load());
    EXPECT_EQ(0, g_scannedPictureQueue.GetCount()) << "a start forgets what was queued";
}

// What the caller of a walk saw after one batch of its import.
struct BatchSeen {
    // Pictures new in this batch alone, not a running total.
    int catalogued = 0;
    // All rows of the picture table at that moment, including those of earlier batches.
    int rows = 0;
    size_t cached = 0;
    // Whether the catalogue was still write-locked during the call, as it would be with the
    // batch's transaction open.
    bool locked = false;

    // EXPECT_EQ on vectors of this type needs an equality operator.
    bool operator==(const BatchSeen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BatchSeen. Without it a failure would print the raw bytes of the struct.
void PrintTo(const BatchSeen& seen, std::ostream* out)
{
    *out << "{" << seen.catalogued << " new, " << seen.rows << " rows, " << seen.cached << " cached"
         << (seen.locked ? ", locked}" : "}");
}

TEST_F(ScannerTest, AnImportGoesInBatchesEachCommittedAndCachedBeforeTheCallerHearsOfIt)
{
    const CString folder = MakeEmptyPictures(130);
    // 130 files give a first batch of 20, two of 50 and a last one of 10.
    const CScopedImportBatches batches(20, 50);
    std::vector<BatchSeen> seen;
    // Called by the walk after each batch. The inner block gives the cache lock back before the
    // database is queried and the write lock is probed.
    const auto heard = [&](int catalogued) {
        CCatalogLockProbe probe;
        size_t cached = 0;
        {
            CCacheReadLock lock;
            cached = g_pictureInfoCache.size();
        }
        seen.push_back({catalogued, Int("select count(*) from PICTURE_INFO"), cached, probe.IsWriteLocked()});
    };
    // The row counts run 20, 70, 120, 130. That rows and cached agree at every call shows that a
    // batch is both committed and cached before it is reported.
    EXPECT_EQ(1, g_pictureScanner.ScanFolderNow(folder, 0, heard));
    EXPECT_EQ((std::vector<BatchSeen>{
                  {20, 20, 20, false}, {50, 70, 70, false}, {50, 120, 120, false}, {10, 130, 130, false}}),
        seen);

    // The folder's list holds the pictures once each, in the order of their files, as its cache does.
    const int folderId = Int("select F_ID from FOLDER_INFO where F_KIND = 0");
    std::string expectedList;
    std::vector<int> expectedIds;
    // File name order is the order expected in the list, so a picture entered twice or a batch put
    // in the wrong place changes the text compared below.
    for (const std::string& id : Rows("select PIC_ID from PICTURE_INFO order by PIC_FILENAME")) {
        expectedList += WideToUtf8(PicListItem(std::stoi(id)));
        expectedIds.push_back(std::stoi(id));
    }
    EXPECT_EQ(expectedList, Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {folderId}));
    // These ids are compared unsorted, so the order within the cache is checked too.
    EXPECT_EQ(expectedIds, CachedValues(g_folderIdToPictureIds, folderId));
    ExpectCacheInvariants();

    seen.clear();
    // The same walk again: each batch reports 0 new pictures, and the totals stay at 130.
    g_pictureScanner.ScanFolderNow(folder, 0, heard);
    EXPECT_EQ((std::vector<BatchSeen>{
                  {0, 130, 130, false}, {0, 130, 130, false}, {0, 130, 130, false}, {0, 130, 130, false}}),
        seen)
        << "a catalogued folder goes through in the same batches and adds nothing";
}

TEST_F(ScannerTest, AStopBetweenBatchesKeepsWholeBatchesAndTheNextWalkCataloguesTheRest)
{
    const CString folder = MakeEmptyPictures(130);
    const CScopedImportBatches batches(20, 50);
    int heard = 0;
    // The flag goes up while the second batch is being reported. That batch is already committed,
    // so 20 + 50 = 70 pictures stay.
    g_pictureScanner.ScanFolderNow(folder, 0, [&heard](int) {
        if (++heard == 2)
            g_viewLoadStop = 1;
    });
    // Must be lowered before the second walk below, which would otherwise stop at the flag as
    // well.
    g_viewLoadStop = 0;
    EXPECT_EQ(2, heard) << "no batch after the stop";
    EXPECT_EQ(70, Int("select count(*) from PICTURE_INFO"));
    const int folderId = Int("select F_ID from FOLDER_INFO where F_KIND = 0");
    EXPECT_EQ(70, static_cast<int>(CachedValues(g_folderIdToPictureIds, folderId).size()));
    EXPECT_EQ(0, g_scannedPictureQueue.GetCount()) << "the folder's other records are not left to another import";
    CCatalogLockProbe probe;
    EXPECT_FALSE(probe.IsWriteLocked());
    ExpectCacheInvariants();

    g_pictureScanner.ScanFolderNow(folder, 0);
    // Distinct names and rows are both 130: the 60 missing pictures were added and the first 70
    // were not entered again.
    EXPECT_EQ(130, Int("select count(distinct PIC_FILENAME) from PICTURE_INFO"));
    EXPECT_EQ(130, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(130, static_cast<int>(CachedValues(g_folderIdToPictureIds, folderId).size()));
    ExpectCacheInvariants();
}

TEST_F(ScannerTest, ImportAndListWalksTakeTurns)
{
    constexpr int kFiles = 300;
    const CString imported = MakeEmptyPictures(kFiles);
    const CString listed = MakePictureFolder();
    // Written by this thread and read by the other, hence atomic.
    std::atomic<bool> importDone{false};
    std::thread listing([&] {
        while (!importDone)
            g_pictureScanner.ScanFolderNow(listed, 1);
    });
    // Only the first round finds new files; the other two keep import walks competing with the
    // listing walks.
    for (int round = 0; round < 3; ++round)
        g_pictureScanner.ScanFolderNow(imported, 0);
    importDone = true;
    // Joined before anything is checked: the thread uses this function's locals by reference and
    // writes to the browse lists.
    listing.join();
    EXPECT_EQ(kFiles, Int("select count(*) from PICTURE_INFO")) << "no picture was left out";
    EXPECT_EQ(
        static_cast<int>(kPicturesOfFolder.size()), static_cast<int>(BrowseEntries(g_browsePictureEntries).size()));
}

TEST_F(ScannerTest, AWalkKeepsTheThumbnailJobsOfOtherFolders)
{
    const CString folder = MakePictureFolder();
    g_thumbnailJobQueue.Append({7, u"/elsewhere/a.jpg", {}, 0});
    // This job lies in the walked folder and is dropped, while 7 and 9 stay because their paths
    // are elsewhere. The ids need no rows in the catalogue, as only the paths decide.
    g_thumbnailJobQueue.Append({8, PathJoin(folder, u"beach.jpg"), {}, 0});
    g_thumbnailUpdateQueue.Append({9, u"/elsewhere/b.jpg", {}, 0});
    g_pictureScanner.ScanFolderNow(folder, 1);
    const auto jobs = g_thumbnailJobQueue.Snapshot();
    ASSERT_EQ(1u, jobs.size()) << "the walked folder's own jobs go: its walk queues them anew";
    EXPECT_EQ(7, jobs[0].pictureId);
    ASSERT_EQ(1, g_thumbnailUpdateQueue.GetCount());
    EXPECT_EQ(9, g_thumbnailUpdateQueue.Snapshot()[0].pictureId);
}

TEST_F(ScannerTest, AWalkThatThrowsLeavesNoWalkMarkedRunning)
{
    const CString folder = MakePictureFolder();
    // The first walk and the thumbnail work are needed so that the second walk finds known
    // pictures to refresh; that refresh is what reaches the failing window call.
    g_pictureScanner.ScanFolderNow(folder, 0);
    RunThumbnailWork();
    {
        // The files changed since they were catalogued: the next walk refreshes their thumbnails.
        CCacheEditor editor;
        // Any text other than the file's real time makes the picture count as changed. The
        // editor's block ends before the walk starts, so it is not held while the walk works on
        // the caches.
        for (PictureRecord& picture : g_pictureRecords)
            picture.modifyText = u"2001-1-1 0:0:0";
    }
    windows.onCall = [](const std::string& call) {
        // rfind with position 0 can match only at the beginning, so this is a test for the prefix.
        if (call.rfind("RefreshCell", 0) == 0)
            throw std::runtime_error("the window failed");
    };
    EXPECT_THROW(g_pictureScanner.ScanFolderNow(folder, 0), std::runtime_error);
    // The walk below has to meet windows that work again.
    windows.onCall = nullptr;
    EXPECT_EQ(0, g_scanNowRunning.load());
    // Had the failed walk kept its turn, this call would never get one.
    EXPECT_EQ(1, g_pictureScanner.ScanFolderNow(folder, 1)) << "the turn was given back";
    CCatalogLockProbe probe;
    EXPECT_FALSE(probe.IsWriteLocked()) << "no transaction was left open";
}

TEST_F(ScannerTest, AListingNeverWaitsForTheImportOfAnotherWalk)
{
    constexpr int kFiles = 50;
    const CString imported = MakeEmptyPictures(kFiles);
    const CString listed = MakePictureFolder();
    // Declared outside the block because the import can finish only after the holder is gone; it
    // is joined below.
    std::thread importer;
    {
        // The import waits for the catalogue while another process writes to it.
        // Held far longer than the listing needs even on a loaded machine: only a listing that waits for it
        // outlasts it.
        CCatalogLockHolder holder;
        importer = std::thread([&] { g_pictureScanner.ScanFolderNow(imported, 0); });
        // A full queue shows that the importer has finished listing and has only its import left
        // to do.
        ASSERT_TRUE(WaitUntil([] { return g_scannedPictureQueue.GetCount() == kFiles; }, mlt::test::kWaitPatience));
        // Gives the importer time to get from the filled queue to the locked catalogue, so that
        // the listing really meets an import that is waiting.
        Sleep(50);
        EXPECT_EQ(1, g_pictureScanner.ScanFolderNow(listed, 1));
        EXPECT_FALSE(holder.TimedOut()) << "the listing waited for the other walk's import";
    }
    importer.join();
    EXPECT_EQ(kFiles, Int("select count(*) from PICTURE_INFO"));
    // The import that finished after the listing has not disturbed the list, which still holds the
    // four pictures.
    EXPECT_EQ(
        static_cast<int>(kPicturesOfFolder.size()), static_cast<int>(BrowseEntries(g_browsePictureEntries).size()));
}

TEST_F(ScannerTest, StoppingTheThumbnailWorkerNeverWaitsForTheCatalogue)
{
    const CString picture = PathJoin(Folder(), u"a.jpg");
    WritePicture(picture, 320, 240);
    // Imports the one picture directly, without a walk; this queues the thumbnail job the worker
    // is to take.
    ASSERT_GT(Catalog().ImportPictureFiles(ScannedPicture(picture), FALSE, FALSE), 0);
    // Lives outside the holder's block, since its pass can end only after the catalogue is free
    // again.
    CThumbnailWorker worker;
    {
        CCatalogLockHolder holder;
        ASSERT_TRUE(worker.Start());
        // An empty queue means the worker has taken the job and will next need the locked
        // catalogue to store the result.
        ASSERT_TRUE(WaitUntil([] { return g_thumbnailJobQueue.GetCount() == 0; }, mlt::test::kWaitPatience));
        Sleep(50);
        worker.Stop();
        EXPECT_FALSE(holder.TimedOut()) << "the stop waited for the catalogue";
    }
    // The worker given up on still ends its pass once the catalogue is free.
    EXPECT_TRUE(WaitUntil([this] { return Int("select PIC_LENGTH from PICTURE_INFO") > 0; }, mlt::test::kWaitPatience));
}

TEST_F(ScannerTest, StartStopPauseAndModesSetTheirFlags)
{
    g_pictureScanner.Start();
    g_pictureScanner.Stop();
    // The flag is lowered by hand, so that it would show if the second Stop raised it again.
    g_scanStop = 0;
    g_pictureScanner.Stop();
    EXPECT_EQ(0, g_scanStop.load()) << "a stopped scanner is not stopped again";
    // Flags and a queued record left as if by earlier work; Start has to clear all three.
    g_faceSearchPaused = 1;
    g_scanBackground = 1;
    g_scannedPictureQueue.Append(ScannedPicture(u"/x/a.jpg"));
    EXPECT_EQ(1, g_pictureScanner.Start());
    EXPECT_EQ(0, g_faceSearchPaused.load());
    EXPECT_EQ(0, g_scanBackground.load());
    EXPECT_EQ(0, g_scannedPictureQueue.GetCount());
    EXPECT_EQ(1, g_pictureScanner.Pause());
    EXPECT_EQ(1, g_scanPaused.load());
    EXPECT_EQ(1, g_pictureScanner.Resume());
    EXPECT_EQ(0, g_scanPaused.load());
    // Stop raises the pause flag along with the stop flag, though the scanner had just been
    // resumed.
    g_pictureScanner.Stop();
    EXPECT_EQ(1, g_scanStop.load());
    EXPECT_EQ(1, g_scanPaused.load());
    g_pictureScanner.Start();

    // The flag is the opposite of the argument: FALSE for foreground sets background to 1.
    g_pictureScanner.SetForegroundMode(FALSE);
    EXPECT_EQ(1, g_scanBackground.load());
    g_pictureScanner.SetForegroundMode(TRUE);
    EXPECT_EQ(0, g_scanBackground.load());

    // Brings the idle work to a known off state. The result is not checked, since it depends on
    // what ran before.
    g_pictureScanner.StopIdleThread();
    // 1 says that this call turned the work on, 0 that it was on already.
    EXPECT_EQ(1, g_pictureScanner.StartIdleThread());
    EXPECT_EQ(0, g_pictureScanner.StartIdleThread());
    g_thumbnailJobQueue.Append({1, u"/x/a.jpg", {}, 0});
    EXPECT_NE(0, g_pictureScanner.StopIdleThread());
    EXPECT_EQ(1, g_thumbnailStop.load());
    EXPECT_EQ(0, g_thumbnailJobQueue.GetCount());
    g_thumbnailJobQueue.Append({1, u"/x/a.jpg", {}, 0});
    EXPECT_EQ(0, g_pictureScanner.StopIdleThread());
    EXPECT_EQ(0, g_thumbnailJobQueue.GetCount()) << "emptied even when the work was off";
    // The stop flag is global; starting again lowers it for whatever runs after this test.
    g_pictureScanner.StartIdleThread();
    EXPECT_EQ(0, g_thumbnailStop.load());
}

TEST(PictureScannerFilters, ExtensionsNamesAndTypes)
{
    const CScopedPictureExtensions pictureExtensions({u".jpg", u".png"});
    // Only the text after the last dot of the file name counts, whatever its case. A dot in a
    // folder name does not, and ".jpg" alone passes; leaving out hidden files is a separate step
    // of the walk.
    const std::pair<const char16_t*, BOOL> extensions[] = {
        {u"/a/b.jpg", TRUE},
        {u"/a/B.JPG", TRUE},
        {u"/a/b.Png", TRUE},
        {u"/a/b", FALSE},
        {u"/a/x.jpg.txt", FALSE},
        {u"/a.jpg/b", FALSE},
        {u"/a/.jpg", TRUE},
    };
    for (const auto& [path, expected] : extensions)
        EXPECT_EQ(expected, CPictureScanner::IsPictureExtension(path)) << WideToUtf8(path);

    struct NameCase {
        const char16_t* path;
        const char16_t* pattern;
        BOOL expected;
    };
    // "*.jpg" compares the ending and a pattern without a star is looked for inside the file name,
    // both ignoring case. "*side*" does not act as a wildcard and finds nothing in seaside.png.
    // The last case shows that folder names are not searched.
    const NameCase names[] = {
        {u"/a/b.txt", u"*.*", TRUE},
        {u"/a/Sea.JPG", u"*.jpg", TRUE},
        {u"/a/sea.png", u"*.jpg", FALSE},
        {u"/a/SeaSide.png", u"side", TRUE},
        {u"/a/seaside.png", u"*side*", FALSE},
        {u"/side/x.png", u"side", FALSE},
    };
    for (const NameCase& test : names)
        EXPECT_EQ(test.expected, CPictureScanner::MatchesNamePattern(test.path, test.pattern))
            << WideToUtf8(test.path) << " " << WideToUtf8(test.pattern);

    // The Chinese label means "all types" and stands for the configured extensions, here jpg and
    // png, so a gif fails it. A filter that lists its own patterns ignores that setting and lets
    // the gif through.
    const NameCase types[] = {
        {u"/a/b.JPG", u"所有类型", TRUE},
        {u"/a/b.gif", u"所有类型", FALSE},
        {u"/a/b.gif", u"GIF (*.gif;*.bmp)", TRUE},
        {u"/a/b.png", u"*.jpg;*.gif", FALSE},
    };
    for (const NameCase& test : types)
        EXPECT_EQ(test.expected, CPictureScanner::MatchesTypeFilter(test.path, test.pattern))
            << WideToUtf8(test.path) << " " << WideToUtf8(test.pattern);
}

TEST_F(ScannerTest, TheThumbnailWorkerStoresThumbnailsOnItsOwnThread)
{
    const CString folder = MakePictureFolder();
    CThumbnailWorker worker;
    // Started before the walk, so the jobs reach a worker that is already running.
    ASSERT_TRUE(worker.Start());
    g_pictureScanner.ScanFolderNow(folder, 0);
    // Four, with tiny.jpg among them, because the size limits are 0 in this test.
    EXPECT_TRUE(WaitUntil([this] { return Int("select count(*) from PICTURE_INFO where PIC_LENGTH > 0") == 4; },
        mlt::test::kWaitPatience));
    worker.Stop();
    EXPECT_EQ(0, g_thumbnailJobQueue.GetCount());
    CCacheReadLock lock;
    for (const PictureRecord& picture : g_pictureRecords)
        EXPECT_GT(picture.thumbLength, 0) << WideToUtf8(picture.fileName);
}

} // namespace

TEST_F(ScannerTest, TheThumbnailWorkersTakeThePicturesOnTheScreenFirst)
{
    g_pictureScanner.ScanFolderNow(MakePictureFolder(), 0);
    const std::vector<ThumbnailRecord> queued = g_thumbnailJobQueue.Snapshot();
    ASSERT_GE(queued.size(), 2U);
    // The last job in the queue would be done last without a preference, so finding it first
    // proves the preference.
    const int onScreen = queued.back().pictureId;
    CThumbnailWorker worker;
    worker.PreferPictures({onScreen});
    // One thread only: with several, the order of writing would not tell the order in which the
    // pictures were taken.
    ASSERT_TRUE(worker.Start(1));
    EXPECT_TRUE(WaitUntil([this] { return Int("select count(*) from PICTURE_INFO where PIC_LENGTH = 0") == 0; },
        mlt::test::kWaitPatience));
    worker.Stop();
    // The thumbnail blob file grows in the order the thumbnails were made.
    EXPECT_EQ(onScreen, Int("select PIC_ID from PICTURE_INFO order by PIC_OFFSET limit 1"));
}

// The highest nice value among the threads of this process.
int HighestThreadNice()
{
    // -20 is the lowest nice value Linux has, so the first thread read already replaces it or
    // equals it.
    int highest = -20;
    // Linux keeps a nice value for each thread, and each thread has its own directory here.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "stat");
        // The thread's name may itself hold blanks and parentheses, so the text is cut after its
        // last closing one, and two characters are skipped to reach the third field.
        const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // After the name in parentheses: the state, the third field, and so on to the nice value, the 19th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        // The empty body is meant: each turn reads the next field over the last, so after 17
        // reads, 3 to 19, field holds the nice value.
        for (int number = 3; number <= 19 && fields >> field; ++number) {}
        highest = std::max(highest, std::stoi(field));
    }
    return highest;
}

TEST_F(ScannerTest, TheWorkersKeepTheUsersPriorityUntilTheScreenTellsWhatItShows)
{
    g_pictureScanner.ScanFolderNow(MakePictureFolder(), 0);
    // A copy, because the first worker empties the queue and the same jobs are queued again for
    // the second.
    const std::vector<ThumbnailRecord> jobs = g_thumbnailJobQueue.Snapshot();
    ASSERT_FALSE(jobs.empty());
    // The checks below mean something only if the test process itself runs at normal priority.
    ASSERT_EQ(0, HighestThreadNice());
    // The first jobs of a folder just shown are its top, the page about to be painted.
    {
        CThumbnailWorker worker;
        ASSERT_TRUE(worker.Start(1));
        EXPECT_TRUE(WaitUntil([] { return g_thumbnailJobQueue.GetCount() == 0; }, mlt::test::kWaitPatience));
        // Read while the worker still exists, so that its thread is among those looked at.
        EXPECT_EQ(0, HighestThreadNice());
    }
    // Once the screen has told its pictures, a job of a picture off the screen goes on in the background.
    for (const ThumbnailRecord& job : jobs)
        g_thumbnailJobQueue.Append(job);
    CThumbnailWorker worker;
    // An empty list still counts as the screen having told what it shows: nothing, so every job is
    // off the screen.
    worker.PreferPictures({});
    ASSERT_TRUE(worker.Start(1));
    EXPECT_TRUE(WaitUntil([] { return g_thumbnailJobQueue.GetCount() == 0; }, mlt::test::kWaitPatience));
    // A higher nice value means a lower priority.
    EXPECT_GT(HighestThreadNice(), 0);
}
