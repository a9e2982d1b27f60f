/*
 * Runs picture imports against a catalogue database and checks the traces they leave in the
 * tables, the in-memory caches, the thumbnail job queue and the recorded window calls. Most tests
 * fill g_scannedPictureQueue, enable the queued import and run it, while others hand one file at a
 * time to ImportPictureFiles. Failures are provoked with temporary SQLite triggers, a stop with an
 * update hook, and races with further catalogue objects or real threads. Queues, caches and stop
 * flags are globals shared by all catalogue objects, so a test must empty or reset them between
 * its steps where an earlier step would blur the result.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "CatalogText.h"
#include "DateText.h"
#include "FileSystem.h"
#include "StatusSettings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

// A worker's catalogue whose connection the test can reach, to watch or disturb the import from inside.
class CInstrumentedCatalog : public CPictureCatalog {
public:
    // Raises g_scanStop when the import adds a folder row, as it meets the first picture of a new folder.
    void StopAtNewFolder() { sqlite3_update_hook(Handle(), &CInstrumentedCatalog::OnRowChange, this); }

private:
    // SQLite calls the hook while the inserting statement runs, on the importing thread, so the
    // flag is already up when the import looks for its next picture. A hook must not modify the
    // connection that invoked it, so setting a flag is all it does.
    static void OnRowChange(void*, int operation, const char*, const char* table, sqlite3_int64)
    {
        // Date nodes live in FOLDER_INFO too, so a new date raises the flag just as a new folder
        // does.
        if (operation == SQLITE_INSERT && std::string(table) == "FOLDER_INFO")
            g_scanStop = 1;
    }
};

// Tests name literal ids, such as picture 1, folder 1 and date 2. These hold only while each test
// starts from an empty catalogue and queues its pictures in the order written.
class ImportTest : public CatalogFixture {
protected:
    void TearDown() override
    {
        // The minimum width is a global that one test raises to 41. Left raised, it would make
        // later tests refuse small pictures.
        g_minPictureWidth = 0;
        CatalogFixture::TearDown();
    }

    // Marks the cached picture as having a thumbnail, as the thumbnail loader leaves it.
    static void GiveCachedThumbnail(int pictureId)
    {
        // The editor has to outlive the three writes below, since other threads may read the same
        // cached record. The values themselves are arbitrary: what counts is that length, width
        // and height are no longer 0.
        CCacheEditor editor;
        g_pictureInfoCache.at(pictureId)->thumbLength = 10;
        g_pictureInfoCache.at(pictureId)->width = 1;
        g_pictureInfoCache.at(pictureId)->height = 1;
    }
    int AddFace(int pictureId)
    {
        Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH, PIC_CHARA_OFFSET, "
                          u"PIC_CHARA_LENGTH) values (?, 0, 10, 0, 20)",
            {pictureId});
        // The id has to be read before the next insert, which may replace it. The TRAIN_INFO row
        // then shares the id of its face.
        const int faceId = static_cast<int>(Catalog().LastInsertRowId());
        Catalog().Execute(u"insert into TRAIN_INFO (ID) values (?)", {faceId});
        return faceId;
    }

    // A real picture catalogued as picture 1, with a thumbnail and the faces; its path.
    CString ImportPictureWithFaces(int faces)
    {
        // The file has to exist on disk, because a later import with a newer modification time
        // reads it again to make a thumbnail.
        CString path = PathJoin(Folder(), u"pictures/changed.jpg");
        WritePicture(path, 320, 200);
        Queue({path});
        EXPECT_EQ(1, ImportQueued());
        // Without a length and a size the picture would still count as waiting for its first
        // thumbnail.
        GiveCachedThumbnail(1);
        for (int face = 0; face < faces; ++face)
            AddFace(1);
        return path;
    }

    // Every record gets the default modification time of ScannedPicture, so queueing a path a
    // second time presents an unchanged file. Tests that need a changed file append a record with
    // a later time themselves.
    static void Queue(const std::vector<CString>& paths, const char16_t* date = u"2007-10-01")
    {
        for (const CString& path : paths)
            g_scannedPictureQueue.Append(ScannedPicture(path, date));
    }
    // The import has to be enabled first, otherwise it returns 1 and leaves the queue alone. A
    // result of 1 also covers an import that was stopped early, and -1 means it was rolled back.
    int ImportQueued(CPictureCatalog& catalog)
    {
        catalog.EnableQueuedImport();
        return catalog.ImportScannedPictures();
    }
    int ImportQueued() { return ImportQueued(Catalog()); }
    // Gives each job as id, path and change flag, with the change text following the flag without
    // a blank. A job for a new picture has flag 0 and no text and so ends in " 0".
    std::vector<std::string> ThumbnailJobs()
    {
        std::vector<std::string> jobs;
        for (const ThumbnailRecord& job : g_thumbnailJobQueue.Snapshot())
            jobs.push_back(std::to_string(job.pictureId) + " " + WideToUtf8(job.fullPath) + " "
                + std::to_string(job.changeFlag) + WideToUtf8(job.changeText));
        return jobs;
    }
};

TEST_F(ImportTest, AFolderIsImportedAsRowsCachesAndThumbnailJobs)
{
    // The names probe the edges: an apostrophe would break SQL pasted together from text, two dots
    // show that the web title is cut at the last one, giving "it's.v2", and a name without an
    // extension gets an empty title.
    Queue({u"/photos/a.jpg", u"/photos/it's.v2.png", u"/photos/noext"});
    EXPECT_EQ(1, ImportQueued());
    EXPECT_EQ(0, g_scannedPictureQueue.GetCount());

    // Folders (kind 0) and dates (kind 2) draw their ids from one table, so the folder becomes 1
    // and the date 2. Only the folder lists its pictures; the date's list stays empty and its
    // pictures point to it through PIC_DATE_ID.
    EXPECT_EQ((std::vector<std::string>{"1|0|/photos/|1|2|3|", "2|2|2007-10-01|"}),
        Rows("select F_ID, F_KIND, F_NAME, F_PICLIST from FOLDER_INFO order by F_ID"));
    // Offset, length, width and height are 0 because the import of a new picture only queues a
    // thumbnail job and does not open the file. That is why these paths need not exist.
    EXPECT_EQ((std::vector<std::string>{"1|a.jpg|1|2|0|NULL|0|0|0|0|0|2007-10-1 8:5:3|0|NULL|NULL",
                  "2|it's.v2.png|1|2|0|NULL|0|0|0|0|0|2007-10-1 8:5:3|0|NULL|NULL",
                  "3|noext|1|2|0|NULL|0|0|0|0|0|2007-10-1 8:5:3|0|NULL|NULL"}),
        Rows("select PIC_ID, PIC_FILENAME, PIC_DIR_ID, PIC_DATE_ID, PIC_TAG_ID, PIC_PLACE, PIC_OFFSET, PIC_LENGTH, "
             "PIC_NWIDTH, PIC_NHIGTH, PIC_SEAR_FAC, PIC_MODY_TIME, BAK1, BAK2, PIC_DES from PICTURE_INFO"));
    // The web row keeps the time as a number. Converting the text here with DateTextToTime avoids
    // a fixed number in the expectation.
    const std::string time = std::to_string(DateTextToTime(u"2007-10-1 8:5:3"));
    EXPECT_EQ((std::vector<std::string>{"0|1|" + time + "|" + time + "|a", "0|2|" + time + "|" + time + "|it's.v2",
                  "0|3|" + time + "|" + time + "|"}),
        Rows("select PIC_GID, PIC_ID, PIC_MODYTIME, PIC_TAG_UPDATETIME, PIC_WEB_TITLE from WEB_PICTURE_INFO"));

    EXPECT_EQ((std::vector<std::string>{"1 /photos/a.jpg 0", "2 /photos/it's.v2.png 0", "3 /photos/noext 0"}),
        ThumbnailJobs());
    ExpectCacheInvariants();
    {
        CCacheReadLock lock;
        EXPECT_EQ(3u, g_pictureRecords.size());
        EXPECT_EQ(2, g_pictureIdByPath.at(u"/photos/it's.v2.png"));
        EXPECT_EQ(CString(u"2007-10-1 8:5:3"), g_pictureInfoCache.at(2)->modifyText);
        EXPECT_EQ(1, g_pictureInfoCache.at(2)->folderId);
        // These maps hold one entry per picture under the same key, so the count is the number of
        // pictures filed under that folder or date.
        EXPECT_EQ(3u, g_folderIdToPictureIds.count(1));
        EXPECT_EQ(3u, g_dateIdToPictureIds.count(2));
        EXPECT_EQ(2, g_dateIdByName.at(u"2007-10-01"));
    }
    // AddDate is the one call expected, as the date tree has to learn of a new date. The posts
    // that announce single files, 303 and 302, must be absent.
    EXPECT_EQ(std::vector<std::string>{"AddDate(2007-10-01)"}, windows.Calls()) << "the walk's import posts nothing";
}

TEST_F(ImportTest, KnownPicturesWriteNothing)
{
    Queue({u"/photos/a.jpg", u"/photos/b.jpg"});
    ASSERT_EQ(1, ImportQueued());
    {
        // Only picture 1 gets a thumbnail length and a size. Its offset of 0 is a valid position
        // and must not be taken for a missing thumbnail. Picture 2 keeps its zeros and is the one
        // to be queued again.
        CCacheEditor editor;
        g_pictureInfoCache.at(1)->thumbOffset = 0;
        g_pictureInfoCache.at(1)->thumbLength = 100;
        g_pictureInfoCache.at(1)->width = 640;
        g_pictureInfoCache.at(1)->height = 480;
    }
    // The first import queued a job for both pictures, and those would hide what the second import
    // adds.
    g_thumbnailJobQueue.RemoveAll();
    const auto before = Rows("select * from PICTURE_INFO");
    // Filing known pictures again would show up here as a longer list, such as "1|2|1|2|" in place
    // of "1|2|".
    const std::string list = Text("select F_PICLIST from FOLDER_INFO where F_ID = 1");

    Queue({u"/photos/a.jpg", u"/photos/b.jpg"});
    EXPECT_EQ(1, ImportQueued());
    EXPECT_EQ(before, Rows("select * from PICTURE_INFO"));
    EXPECT_EQ(list, Text("select F_PICLIST from FOLDER_INFO where F_ID = 1"));
    EXPECT_EQ(std::vector<std::string>{"2 /photos/b.jpg 0"}, ThumbnailJobs())
        << "only the picture still without thumbnail and size is queued again";
    ExpectCacheInvariants();
}

TEST_F(ImportTest, AChangedPictureGetsANewThumbnailAndLosesItsFaces)
{
    const CString changed = PathJoin(Folder(), u"pictures/changed.jpg");
    const CString fromWeb = PathJoin(Folder(), u"pictures/from web.jpg");
    WritePicture(changed, 320, 200);
    WritePicture(fromWeb, 64, 48);
    Queue({changed, fromWeb});
    ASSERT_EQ(1, ImportQueued());
    GiveCachedThumbnail(1);
    GiveCachedThumbnail(2);
    AddFace(1);
    AddFace(2);
    // The value 2 is what makes the faces of picture 2 count as coming from the web service, so
    // the refresh keeps them. Picture 1 keeps the value 0 and loses its face.
    Catalog().Execute(u"update PICTURE_INFO set PIC_SEAR_FAC = 2 where PIC_ID = 2");
    g_thumbnailJobQueue.RemoveAll();
    windows.Clear();

    // The paths are the same as before and only the modification time is later. That difference
    // alone makes the import treat the pictures as changed.
    g_scannedPictureQueue.Append(ScannedPicture(changed, u"2007-10-01", u"2008-1-2 3:4:5"));
    g_scannedPictureQueue.Append(ScannedPicture(fromWeb, u"2007-10-01", u"2008-1-2 3:4:5"));
    EXPECT_EQ(1, ImportQueued());
    EXPECT_EQ(2, Int("select count(*) from PICTURE_INFO")) << "no picture added";
    const auto rows = Rows("select PIC_OFFSET, PIC_LENGTH, PIC_NWIDTH, PIC_NHIGTH, PIC_SEAR_FAC, PIC_MODY_TIME "
                           "from PICTURE_INFO order by PIC_ID");
    ASSERT_EQ(2u, rows.size());
    // The place of the new thumbnail is chosen by the catalogue, so it is read back and then used
    // to check the row, the stored bytes and the cache against one another.
    const int offset = Int("select PIC_OFFSET from PICTURE_INFO where PIC_ID = 1");
    const int length = Int("select PIC_LENGTH from PICTURE_INFO where PIC_ID = 1");
    EXPECT_GT(length, 0);
    EXPECT_EQ(std::to_string(offset) + "|" + std::to_string(length) + "|320|200|0|2008-1-2 3:4:5", rows[0]);
    const std::vector<BYTE> thumbnail = Catalog().ReadThumbnailBlob(offset, length);
    ASSERT_GE(thumbnail.size(), 2u);
    EXPECT_EQ(0xFF, thumbnail[0]);
    EXPECT_EQ(0xD8, thumbnail[1]) << "a JPEG";
    EXPECT_EQ(std::vector<std::string>{"2"}, Rows("select PIC_ID from PIC_PER_RELATION"))
        << "the faces from the web service stay";
    EXPECT_EQ("0", Text("select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = 2"));
    // Each refreshed picture gives its own pair of calls, in queue order. No AddDate appears
    // because the date is already known.
    EXPECT_EQ((std::vector<std::string>{"RefreshCell(1,0,1)", "Invalidate()", "RefreshCell(2,0,1)", "Invalidate()"}),
        windows.Calls());
    // A refresh makes the thumbnail during the import itself, so nothing is left for the job
    // queue.
    EXPECT_TRUE(ThumbnailJobs().empty());
    CCacheReadLock lock;
    const PictureRecord& cached = *g_pictureInfoCache.at(1);
    EXPECT_EQ(offset, cached.thumbOffset);
    EXPECT_EQ(320, cached.width);
    EXPECT_EQ(CString(u"2008-1-2 3:4:5"), cached.modifyText);
}

TEST_F(ImportTest, AChangedPictureWithoutAReadableThumbnailStaysAsItWas)
{
    const CString small = PathJoin(Folder(), u"small.jpg");
    WritePicture(small, 40, 30);
    // The file vanished.jpg is never written. It is still catalogued, because a new picture is not
    // opened by the import, and only the later refresh finds it missing.
    Queue({small, PathJoin(Folder(), u"vanished.jpg")});
    ASSERT_EQ(1, ImportQueued());
    GiveCachedThumbnail(1);
    GiveCachedThumbnail(2);
    const auto before = Rows("select * from PICTURE_INFO");
    // One more than the picture's width of 40, so it falls just short of the minimum.
    g_minPictureWidth = 41;
    g_scannedPictureQueue.Append(ScannedPicture(small, u"2007-10-01", u"2008-1-2 3:4:5"));
    g_scannedPictureQueue.Append(ScannedPicture(PathJoin(Folder(), u"vanished.jpg"), u"2007-10-01", u"2008-1-2 3:4:5"));
    // A thumbnail that cannot be made is not a failed import, so the result is still 1.
    EXPECT_EQ(1, ImportQueued());
    // The comparison includes PIC_MODY_TIME. The old time stays in the row, so the difference from
    // the file is not lost.
    EXPECT_EQ(before, Rows("select * from PICTURE_INFO")) << "below the minimum size, or no file at all";
    EXPECT_EQ(0, Catalog().UpdatePictureThumbnail(PathJoin(Folder(), u"not catalogued.jpg"), u"2008-1-2 3:4:5"));
}

TEST_F(ImportTest, NothingHappensUnlessTheQueuedImportIsEnabled)
{
    Queue({u"/photos/a.jpg"});
    // Called directly, since ImportQueued would enable the import. The result is 1 although
    // nothing was done, so only the queue and the table show it.
    EXPECT_EQ(1, Catalog().ImportScannedPictures());
    EXPECT_EQ(1, g_scannedPictureQueue.GetCount());
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
}

TEST_F(ImportTest, AStopCommitsWhatWasImportedAndLeavesTheRestQueued)
{
    CInstrumentedCatalog catalog;
    Queue({u"/photos/a.jpg", u"/photos/b.jpg", u"/photos/c.jpg", u"/photos/d.jpg"});
    // The hook raises the stop while a.jpg is being imported, as its folder row is added. That
    // picture is still finished and committed, which leaves one row and three queued records.
    catalog.StopAtNewFolder();
    EXPECT_EQ(1, ImportQueued(catalog));
    EXPECT_EQ(std::vector<std::string>{"1|"}, Rows("select F_PICLIST from FOLDER_INFO where F_KIND = 0"));
    EXPECT_EQ(1, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(3, g_scannedPictureQueue.GetCount());
    EXPECT_EQ(1u, ThumbnailJobs().size());

    // The hook stays installed, but the folder and date rows now exist, so the remaining pictures
    // add none and the flag stays down.
    g_scanStop = 0;
    g_viewLoadStop = 1;
    // With this stop raised not even one record is taken, unlike the stop above, which came in the
    // middle of a picture.
    EXPECT_EQ(1, ImportQueued(catalog));
    EXPECT_EQ(3, g_scannedPictureQueue.GetCount()) << "the view-load stop stops the import too";
    g_viewLoadStop = 0;
    EXPECT_EQ(1, ImportQueued(catalog));
    EXPECT_EQ(std::vector<std::string>{"1|2|3|4|"}, Rows("select F_PICLIST from FOLDER_INFO where F_KIND = 0"));
    ExpectCacheInvariants();
}

TEST_F(ImportTest, ARolledBackImportLeavesNoIdBehind)
{
    CInstrumentedCatalog catalog;
    // A temporary trigger acts only on the connection that created it, so the import below has to
    // run on this same catalogue. It lets two web rows in and fails the third, when two pictures
    // and their folder and date have already been written.
    catalog.Execute(u"create temp trigger full_disk before insert on WEB_PICTURE_INFO "
                    u"when (select count(*) from WEB_PICTURE_INFO) >= 2 begin select raise(abort, 'disk full'); end");
    Queue({u"/new/a.jpg", u"/new/b.jpg", u"/new/c.jpg"});
    EXPECT_EQ(-1, ImportQueued(catalog));
    EXPECT_EQ(0, g_scannedPictureQueue.GetCount()) << "taken records are not queued again";
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO"));
    EXPECT_TRUE(ThumbnailJobs().empty());
    EXPECT_TRUE(windows.Calls().empty()) << "the date tree never heard of the rolled-back date";
    {
        // The block releases the read lock before the next import, which has to write to these
        // caches.
        CCacheReadLock lock;
        EXPECT_TRUE(g_pictureRecords.empty());
        EXPECT_TRUE(g_pictureIdByPath.empty());
        EXPECT_TRUE(g_folderRecords.empty());
        EXPECT_TRUE(g_dateIdByName.empty());
        EXPECT_TRUE(g_folderIdToPictureIds.empty());
    }

    // SQLite hands the same ids out again: they must now mean the new rows only.
    catalog.Execute(u"drop trigger full_disk");
    // Another folder and another date receive the freed ids 1 and 2. Anything still cached under
    // those ids from /new/ would now be mixed with the new rows.
    Queue({u"/other/x.jpg"}, u"2008-01-01");
    EXPECT_EQ(1, ImportQueued(catalog));
    EXPECT_EQ((std::vector<std::string>{"1|/other/", "2|2008-01-01"}), Rows("select F_ID, F_NAME from FOLDER_INFO"));
    EXPECT_EQ(std::vector<std::string>{"1 /other/x.jpg 0"}, ThumbnailJobs());
    ExpectCacheInvariants();
    CCacheReadLock lock;
    EXPECT_EQ(1u, g_pictureRecords.size());
    EXPECT_EQ(2, g_pictureInfoCache.at(1)->dateId);
}

TEST_F(ImportTest, RecordsOfSeveralFoldersAreEachFiledUnderTheirOwn)
{
    // The import comes back to /one/ after a picture from /two/. The list "1|3|" shows that the
    // third record extended the first folder and neither replaced its list nor landed in the
    // second.
    Queue({u"/one/a.jpg", u"/two/b.jpg", u"/one/c.jpg"});
    EXPECT_EQ(1, ImportQueued());
    EXPECT_EQ((std::vector<std::string>{"/one/|1|3|", "/two/|2|"}),
        Rows("select F_NAME, F_PICLIST from FOLDER_INFO where F_KIND = 0 order by F_NAME"));
    EXPECT_EQ((std::vector<std::string>{"a.jpg|/one/", "b.jpg|/two/", "c.jpg|/one/"}),
        Rows("select PIC_FILENAME, F_NAME from PICTURE_INFO, FOLDER_INFO where PIC_DIR_ID = F_ID order by PIC_ID"));
    ExpectCacheInvariants();
}

TEST_F(ImportTest, PathsAreKeptWhole)
{
    // Longer than any fixed-width field, with blanks, an apostrophe and letters differing only in case.
    const CString folder = u"/" + CString(u'd', 300) + u"/it's";
    // Trimming the name anywhere on its way to the row or the cache would lose the blank and make
    // the lookups below fail.
    const CString spaced = folder + u"/ leading blank.jpg";
    Queue({spaced, folder + u"/Photo.JPG", folder + u"/photo.jpg"});
    EXPECT_EQ(1, ImportQueued());
    EXPECT_EQ(3, Int("select count(*) from PICTURE_INFO")) << "file names differing in case are two pictures";
    // The folder name ends in a slash, so joining it with the file name has to give back the whole
    // path.
    EXPECT_EQ(WideToUtf8(spaced),
        Text("select F_NAME || PIC_FILENAME from PICTURE_INFO, FOLDER_INFO "
             "where PIC_DIR_ID = F_ID and PIC_ID = 1"));
    CCacheReadLock lock;
    EXPECT_EQ(1, g_pictureIdByPath.at(spaced));
    EXPECT_EQ(CString(u" leading blank.jpg"), g_pictureInfoCache.at(1)->fileName);
}

TEST_F(ImportTest, SingleFilesAreImportedAndAnnounced)
{
    const CString path = u"/search/it's.jpg";
    // The result is the new picture's id, 0 for a file already known, or -1 when the import failed
    // and was rolled back.
    const int first = Catalog().ImportPictureFiles(ScannedPicture(path), TRUE, TRUE);
    EXPECT_GT(first, 0);
    EXPECT_EQ(0, Catalog().ImportPictureFiles(ScannedPicture(path), TRUE, TRUE)) << "found in the catalogue";
    EXPECT_EQ(0, Catalog().ImportPictureFiles(ScannedPicture(path), TRUE, FALSE)) << "found in the caches";
    const int second = Catalog().ImportPictureFiles(ScannedPicture(u"/search/b.jpg"), TRUE, TRUE);
    EXPECT_GT(second, first);

    EXPECT_EQ(std::to_string(first) + "|" + std::to_string(second) + "|",
        Text("select F_PICLIST from FOLDER_INFO where F_KIND = 0"));
    // The list holds folder ids. Both pictures are in folder 1, which is entered only with the
    // first of them.
    EXPECT_EQ((std::vector<int>{1}), g_pendingViewNodeIds.Snapshot());
    EXPECT_EQ((std::vector<int>{first, second}), g_pendingViewPictureIds.Snapshot());
    // The first file causes the first three calls and the second file only the last Post(302),
    // since its folder and date are known by then. The two repeated imports in between post
    // nothing.
    EXPECT_EQ((std::vector<std::string>{"AddDate(2007-10-01)", "Post(303)", "Post(302)", "Post(302)"}), windows.Calls())
        << "the folder is announced once";
    EXPECT_EQ(2u, ThumbnailJobs().size());
    ExpectCacheInvariants();

    // Without a main window nothing is posted, but the pending lists still grow.
    SetCatalogMainWindow(nullptr);
    windows.Clear();
    // The file lies in a new folder, so the list of pending nodes grows from one entry to two.
    EXPECT_GT(Catalog().ImportPictureFiles(ScannedPicture(u"/elsewhere/c.jpg"), TRUE, FALSE), 0);
    EXPECT_TRUE(windows.Calls().empty());
    EXPECT_EQ(2, g_pendingViewNodeIds.GetCount());
}

TEST_F(ImportTest, SeveralThreadsImportingDifferentFoldersLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kFoldersPerThread = 5;
    constexpr int kPicturesPerFolder = 30;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread has its own catalogue object, but the queue is shared, so a thread may
            // import records that another one queued. For that reason the counts are checked only
            // after all threads have joined.
            CPictureCatalog catalog;
            for (int f = 0; f < kFoldersPerThread; ++f) {
                CString folder;
                folder.Format(u"/t%d/f%d/", t, f);
                for (int p = 0; p < kPicturesPerFolder; ++p) {
                    CString name;
                    name.Format(u"p%d.jpg", p);
                    // All threads use the same two dates, so they compete to create the same date
                    // rows, while each folder belongs to one thread's records.
                    g_scannedPictureQueue.Append(ScannedPicture(folder + name, p % 2 ? u"2007-01-01" : u"2007-01-02"));
                }
                catalog.EnableQueuedImport();
                EXPECT_EQ(1, catalog.ImportScannedPictures());
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    // 4 threads times 5 folders times 30 pictures makes 600.
    const int total = kThreads * kFoldersPerThread * kPicturesPerFolder;
    EXPECT_EQ(total, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(total, Int("select count(*) from WEB_PICTURE_INFO"));
    EXPECT_EQ(kThreads * kFoldersPerThread, Int("select count(*) from FOLDER_INFO where F_KIND = 0"));
    EXPECT_EQ(2, Int("select count(*) from FOLDER_INFO where F_KIND = 2")) << "one node per date";
    for (CSQLite3Cursor folder = Catalog().Query("select F_ID, F_PICLIST from FOLDER_INFO where F_KIND = 0");
         !folder.AtEnd(); folder.Step()) {
        std::vector<int> listed;
        SplitIdList(folder.FieldString(1), listed);
        // The order within a list depends on which thread committed first, so it is sorted before
        // the comparison. A duplicate would survive the sorting and still fail it.
        std::sort(listed.begin(), listed.end());
        std::vector<int> filed;
        for (const std::string& id :
            Rows("select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? order by PIC_ID", {folder.FieldInt(0)}))
            filed.push_back(std::stoi(id));
        EXPECT_EQ(size_t{kPicturesPerFolder}, filed.size());
        EXPECT_EQ(filed, listed) << "every picture in its own folder's list, once";
    }
    EXPECT_EQ(total, g_thumbnailJobQueue.GetCount());
    ExpectCacheInvariants();
    CCacheReadLock lock;
    EXPECT_EQ(size_t{total}, g_pictureRecords.size());
}

TEST_F(ImportTest, AFailedRefreshInsideAnImportIsUndoneAloneAndTellsNobody)
{
    const CString changed = ImportPictureWithFaces(2);
    const auto before = Rows("select * from PICTURE_INFO");
    // The deletion of the picture's faces fails half-way, after their ranges were recorded as free.
    Catalog().Execute(u"create temp trigger stuck_faces before delete on PIC_PER_RELATION "
                      u"begin select raise(abort, 'disk full'); end");
    g_thumbnailJobQueue.RemoveAll();
    windows.Clear();

    g_scannedPictureQueue.Append(ScannedPicture(changed, u"2007-10-01", u"2008-1-2 3:4:5"));
    // A new picture follows the failing one in the same import, to show that the work goes on
    // after the refresh has been undone.
    Queue({PathJoin(Folder(), u"pictures/new.jpg")});
    EXPECT_EQ(1, ImportQueued());
    // CALLBACK_INFO records ranges that are free for reuse. An entry left by the failed deletion
    // would let new data overwrite faces that still exist.
    EXPECT_EQ(0, Int("select count(*) from CALLBACK_INFO")) << "the live faces' ranges stay taken";
    EXPECT_EQ(2, Int("select count(*) from PIC_PER_RELATION"));
    // Only the first row is compared, because the table has gained a row for new.jpg.
    EXPECT_EQ(before[0], Rows("select * from PICTURE_INFO")[0]) << "the refresh left no trace";
    EXPECT_EQ(2, Int("select count(*) from PICTURE_INFO")) << "the rest of the folder is imported";
    // The new picture has a date that is already known, so not even AddDate is expected.
    EXPECT_TRUE(windows.Calls().empty()) << "no cell refreshed for a refresh that did not happen";
    CCacheReadLock lock;
    EXPECT_EQ(CString(u"2007-10-1 8:5:3"), g_pictureInfoCache.at(1)->modifyText);
}

TEST_F(ImportTest, OneFileIsOneRowWhicheverImportCommitsFirst)
{
    // Each time another thread's import has committed the file's row but not yet cached it.
    const auto importedElsewhere = [](const CString& path) {
        // Importing the file and then dropping it from the caches reproduces the moment between
        // another import's commit and its cache update.
        CPictureCatalog other;
        const int id = other.ImportPictureFiles(ScannedPicture(path), FALSE, FALSE);
        CPictureCatalog::RemovePictureFromCaches(id);
    };
    importedElsewhere(u"/p/single.jpg");
    // The caches know nothing of the file here, so the 0 can only come from a look into the
    // database.
    EXPECT_EQ(0, Catalog().ImportPictureFiles(ScannedPicture(u"/p/single.jpg"), FALSE, FALSE));
    importedElsewhere(u"/p/walked.jpg");
    Queue({u"/p/walked.jpg", u"/p/new.jpg"});
    EXPECT_EQ(1, ImportQueued());
    EXPECT_EQ((std::vector<std::string>{"new.jpg", "single.jpg", "walked.jpg"}),
        Rows("select PIC_FILENAME from PICTURE_INFO order by PIC_FILENAME"));
    // Ids 1 and 2 come from the other catalogue and 3 is new.jpg. A second row for walked.jpg
    // would add a fourth id.
    EXPECT_EQ("1|2|3|", Text("select F_PICLIST from FOLDER_INFO where F_KIND = 0"));
}

TEST_F(ImportTest, AFileMetTwiceByOneImportIsOneRow)
{
    // The cases share one catalogue and run in this order. The third relies on the first having
    // left a.jpg and b.jpg in /twice/, so that only c.jpg is new to it.
    const struct {
        const char* what;
        std::vector<CString> queued;
        const char16_t* folder;
        std::vector<std::string> names;
    } cases[] = {
        {"a name repeated in the listing", {u"/twice/a.jpg", u"/twice/b.jpg", u"/twice/a.jpg"}, u"/twice/",
            {"a.jpg", "b.jpg"}},
        {"one folder spelled two ways", {u"/spelled/a.jpg", u"/spelled//b.jpg", u"/spelled/b.jpg"}, u"/spelled/",
            {"a.jpg", "b.jpg"}},
        {"a name repeated in a folder that held pictures", {u"/twice/c.jpg", u"/twice/a.jpg", u"/twice/c.jpg"},
            u"/twice/", {"a.jpg", "b.jpg", "c.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Queue(c.queued);
        EXPECT_EQ(1, ImportQueued());
        EXPECT_EQ(c.names,
            Rows("select PIC_FILENAME from PICTURE_INFO, FOLDER_INFO where PIC_DIR_ID = F_ID and F_NAME = ? "
                 "order by PIC_FILENAME",
                {CString(c.folder)}));
    }
}

TEST_F(ImportTest, AFolderNewToOneBatchIsAskedAboutAgainInTheNext)
{
    Queue({u"/big/a.jpg", u"/big/b.jpg", u"/big/c.jpg"});
    Catalog().EnableQueuedImport();
    // This batch takes a.jpg alone and creates the folder. Whatever the import concluded about an
    // empty folder holds for this batch only, and if the next one relied on it, b.jpg would get a
    // second row.
    ASSERT_EQ(1, Catalog().ImportScannedBatch(1));
    // Between the two batches another thread's import commits a row that it has not cached yet.
    CPictureCatalog other;
    CPictureCatalog::RemovePictureFromCaches(other.ImportPictureFiles(ScannedPicture(u"/big/b.jpg"), FALSE, FALSE));
    EXPECT_EQ(1, Catalog().ImportScannedBatch(2)) << "only c.jpg is new";
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}),
        Rows("select PIC_FILENAME from PICTURE_INFO order by PIC_FILENAME"));
}

TEST_F(ImportTest, ConcurrentImportsOfTheSameFilesGiveOneRowEach)
{
    constexpr int kFiles = 40;
    const auto path = [](int file) {
        CString name;
        name.Format(u"/same/p%02d.jpg", file);
        return name;
    };
    std::thread walker([&] {
        CPictureCatalog catalog;
        for (int file = 0; file < kFiles; ++file)
            g_scannedPictureQueue.Append(ScannedPicture(path(file)));
        catalog.EnableQueuedImport();
        EXPECT_EQ(1, catalog.ImportScannedPictures());
    });
    std::vector<std::thread> singles;
    singles.reserve(2);
    for (int t = 0; t < 2; ++t)
        singles.emplace_back([&] {
            CPictureCatalog catalog;
            // The walker queues the files from 0 upwards while these threads start at 39 and go
            // down, so they are likely to collide on the way. Either result is fine, a new id or 0
            // for a file another import committed first; only -1 is a failure.
            for (int file = kFiles - 1; file >= 0; --file)
                EXPECT_GE(catalog.ImportPictureFiles(ScannedPicture(path(file)), FALSE, FALSE), 0);
        });
    walker.join();
    for (std::thread& thread : singles)
        thread.join();
    EXPECT_EQ(kFiles, Int("select count(*) from PICTURE_INFO"));
    // The two counts belong together: 40 rows with 40 different names leave no room for a
    // duplicate or a missing file.
    EXPECT_EQ(kFiles, Int("select count(distinct PIC_FILENAME) from PICTURE_INFO"));
    std::vector<int> listed;
    SplitIdList(Utf8ToCString(Text("select F_PICLIST from FOLDER_INFO where F_KIND = 0")), listed);
    EXPECT_EQ(size_t{kFiles}, listed.size()) << "each picture listed once";
    ExpectCacheInvariants();
}

TEST_F(ImportTest, ASingleFileIsImportedWholeOrNotAtAll)
{
    // The trigger fires when the folder's picture list is updated and lets the inserts pass. Rows
    // already inserted must therefore be taken back by the rollback.
    Catalog().Execute(u"create temp trigger full_disk before update of F_PICLIST on FOLDER_INFO "
                      u"begin select raise(abort, 'disk full'); end");
    EXPECT_EQ(-1, Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), TRUE, FALSE));
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(0, Int("select count(*) from WEB_PICTURE_INFO"));
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO"));
    EXPECT_TRUE(ThumbnailJobs().empty());
    // An id left in the pending lists would send a view looking for a picture or folder that does
    // not exist.
    EXPECT_EQ(0, g_pendingViewPictureIds.GetCount());
    EXPECT_EQ(0, g_pendingViewNodeIds.GetCount());
    EXPECT_TRUE(windows.Calls().empty());
    CCacheReadLock lock;
    EXPECT_TRUE(g_pictureRecords.empty());
    EXPECT_TRUE(g_folderRecords.empty());
    EXPECT_TRUE(g_dateIdByName.empty());
}

TEST_F(ImportTest, NoWindowIsCalledWhileTheCatalogueIsLocked)
{
    const CString changed = ImportPictureWithFaces(1);
    CCatalogLockProbe probe;
    std::vector<std::string> lockedCalls;
    // The handler runs inside each window call, so the probe sees the lock as it is at that
    // moment. A window that used the catalogue in its answer could otherwise wait for a lock that
    // its own caller holds.
    windows.onCall = [&](const std::string& call) {
        if (probe.IsWriteLocked())
            lockedCalls.push_back(call);
    };

    g_scannedPictureQueue.Append(ScannedPicture(changed, u"2007-10-01", u"2008-1-2 3:4:5"));
    // The new date forces an AddDate call as well, so the import has both a refreshed cell and a
    // new date to report.
    Queue({PathJoin(Folder(), u"pictures/new.jpg")}, u"2009-09-09");
    EXPECT_EQ(1, ImportQueued());
    EXPECT_GT(Catalog().ImportPictureFiles(ScannedPicture(u"/q/b.jpg", u"2010-10-10"), TRUE, FALSE), 0);
    EXPECT_EQ(1, Catalog().ReplacePictureThumbnail(changed, 0));
    const auto calls = windows.Calls();
    // Proof that windows were called at all, without which an empty list of locked calls would
    // mean nothing.
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Invalidate()"));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Post(302)"));
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(lockedCalls.empty()) << lockedCalls.front();
    // The handler refers to local variables of this test and has to be detached before they go out
    // of scope.
    windows.onCall = nullptr;
}

} // namespace
