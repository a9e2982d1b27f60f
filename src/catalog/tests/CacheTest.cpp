/*
 * Tests the catalogue's in-memory caches by changing them and then reading the global maps back.
 * SetUp seeds two folders, two dates and two tags; a test adds pictures or albums, calls
 * CPictureCatalog's static functions, and checks entries under a CCacheReadLock or the whole state
 * with ExpectCacheInvariants. Messages to the windows are compared as exact lists, so those of the
 * preparation are cleared first. The last test runs writers and a reader at once.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class CacheTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        // The base SetUp empties the caches, so it has to run before the seeds are added.
        CatalogFixture::SetUp();
        CCacheEditor editor;
        editor.AddFolder({10, u"/photos/", u"2007-01-01", {}, {}});
        editor.AddFolder({11, u"/other/", u"2007-01-01", {}, {}});
        editor.AddDateNode(20, u"2007-10-01");
        editor.AddDateNode(21, u"2007-10-02");
        editor.AddTagWords(30, {u"beach", u"sunset"});
        editor.AddTagWords(31, {u"beach"});
    }

    // Folder id 10 gives the path /photos/ and other ids give /other/, so (2, 11, 20, b.jpg) is
    // cached as /other/b.jpg. Pass 10 or 11: ExpectCacheInvariants rebuilds the path from the
    // folder record and compares.
    static void AddPicture(int pictureId, int folderId, int dateId, const CString& name)
    {
        PictureRecord record;
        record.pictureId = pictureId;
        record.fileName = name;
        record.folderId = folderId;
        record.dateId = dateId;
        CCacheEditor().AddPicture(record, (folderId == 10 ? u"/photos/" : u"/other/") + name);
    }

    static void AddAlbum(int albumId, const CString& name, int count)
    {
        // No member of the editor is called, but it lives until the function ends and so spans the
        // direct writes to the global caches.
        CCacheEditor editor;
        // The position that insert returns becomes the cache entry. Use an id once: emplace keeps
        // an existing entry, which would leave the second record without one.
        g_albumInfoCache.emplace(
            albumId, g_albumRecords.insert(g_albumRecords.end(), {albumId, name, {}, {}, {}, count}));
        g_albumIdByName.emplace(name, albumId);
    }
};

TEST_F(CacheTest, APairIsHeldOnceInEachDirection)
{
    AddPicture(1, 10, 20, u"a.jpg");
    EXPECT_EQ(1, CPictureCatalog::AddTagRelation(30, 1));
    EXPECT_EQ(1, CPictureCatalog::AddTagRelation(30, 1)) << "the second add still answers 1";
    EXPECT_EQ(1, CPictureCatalog::AddPersonRelation(40, 1));
    EXPECT_EQ(1, CPictureCatalog::AddDateRelation(20, 1)) << "made by the import already";
    CPictureCatalog::AddRelation(50, 1, g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    CPictureCatalog::AddRelation(50, 1, g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    EXPECT_EQ(std::vector<int>{1}, CachedValues(g_tagIdToPictureIds, 30));
    EXPECT_EQ(std::vector<int>{1}, CachedValues(g_dateIdToPictureIds, 20));
    EXPECT_EQ(std::vector<int>{1}, CachedValues(g_albumIdToPictureIds, 50));
    EXPECT_EQ(20, CPictureCatalog::FirstRelationValue(g_pictureIdToDateIds, 1));
    EXPECT_EQ(0, CPictureCatalog::FirstRelationValue(g_pictureIdToDateIds, 2));
    ExpectCacheInvariants();
}

TEST_F(CacheTest, RemovingOneCopyOrEveryCopyOfAPair)
{
    {
        // Pairs held twice can come from older code paths; the removals must cope.
        CCacheEditor editor;
        // Writing to the maps directly gets past the check for an existing pair that
        // AddDateRelation makes, and puts two copies into each of the four maps.
        for (int copy = 0; copy < 2; ++copy) {
            g_dateIdToPictureIds.Add(20, 1);
            g_pictureIdToDateIds.Add(1, 20);
            g_folderIdToPictureIds.Add(10, 1);
            g_pictureIdToFolderIds.Add(1, 10);
        }
    }
    // Takes one copy from both directions, so two become one; RemoveFolderRelation below takes
    // both copies at once.
    CPictureCatalog::RemoveDateRelation(20, 1);
    EXPECT_EQ(std::vector<int>{1}, CachedValues(g_dateIdToPictureIds, 20));
    EXPECT_EQ(std::vector<int>{20}, CachedValues(g_pictureIdToDateIds, 1));
    CPictureCatalog::RemoveFolderRelation(10, 1);
    EXPECT_TRUE(CachedValues(g_folderIdToPictureIds, 10).empty());
    EXPECT_TRUE(CachedValues(g_pictureIdToFolderIds, 1).empty());
    CPictureCatalog::RemoveDateRelation(20, 1);
    CPictureCatalog::RemoveDateRelation(20, 1);
    ExpectCacheInvariants();
}

TEST_F(CacheTest, RemovingAPictureDropsItsRecordPathFacesAndPairs)
{
    AddPicture(1, 10, 20, u"a.jpg");
    AddPicture(2, 10, 20, u"b.jpg");
    // The count is given as 2 up front because AddRelation leaves it alone; removing picture 1
    // then takes it to 1.
    AddAlbum(50, u"holiday", 2);
    CPictureCatalog::AddRelation(50, 1, g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    CPictureCatalog::AddRelation(50, 2, g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    CPictureCatalog::AddPersonRelation(40, 1);
    {
        CCacheEditor editor;
        g_facesByPicture.emplace(1, g_faceRecords.insert(g_faceRecords.end(), {7, 1, 40, 0, 0, 9, 9}));
    }
    windows.Clear();

    CPictureCatalog::RemovePictureFromCaches(1);
    ExpectCacheInvariants();
    {
        CCacheReadLock lock;
        EXPECT_FALSE(g_pictureInfoCache.contains(1));
        EXPECT_FALSE(g_pictureIdByPath.contains(u"/photos/a.jpg"));
        EXPECT_TRUE(g_pictureIdByPath.contains(u"/photos/b.jpg"));
        EXPECT_TRUE(g_faceRecords.empty());
        EXPECT_EQ(1, g_albumInfoCache.at(50)->pictureCount);
        EXPECT_TRUE(g_dateIdByName.contains(u"2007-10-01")) << "picture 2 still has the date";
    }
    // Person 40 has no cached record and is reported all the same.
    EXPECT_EQ((std::vector<std::string>{"AlbumChanged(50)", "PersonChanged(40)"}), windows.Calls());

    windows.Clear();
    CPictureCatalog::RemovePictureFromCaches(1);
    EXPECT_TRUE(windows.Calls().empty()) << "a picture not cached changes nothing";
}

TEST_F(CacheTest, TheLastPictureOfADateOrTagTakesItsNamesAlong)
{
    AddPicture(1, 10, 20, u"a.jpg");
    AddPicture(2, 10, 21, u"b.jpg");
    CPictureCatalog::AddTagRelation(30, 1);
    CPictureCatalog::AddTagRelation(31, 2);
    windows.Clear();

    // Date 20 and tag 30 lose their one picture here. Beach was held under tags 30 and 31 and
    // drops to one entry, while sunset was held under 30 alone, so sunset is the one word reported
    // as removed.
    CPictureCatalog::RemovePictureFromCaches(1);
    ExpectCacheInvariants();
    {
        CCacheReadLock lock;
        EXPECT_FALSE(g_dateNames.contains(20));
        EXPECT_FALSE(g_dateIdByName.contains(u"2007-10-01"));
        EXPECT_FALSE(g_tagWordsById.contains(30));
        EXPECT_FALSE(g_tagIdByWord.contains(u"sunset"));
        EXPECT_EQ(1u, g_tagIdByWord.count(u"beach")) << "kept under the tag that still has a picture";
    }
    EXPECT_EQ((std::vector<std::string>{"RemoveDate(2007-10-01)", "RemoveTag(sunset)"}), windows.Calls());
}

TEST_F(CacheTest, PicturesOfAnUncachedPictureStayWhenItIsRemoved)
{
    // Picture 9 gets a pair but no record, and the removal leaves even the pairs of such a picture
    // in place.
    CPictureCatalog::AddDateRelation(20, 9);
    CPictureCatalog::RemovePictureFromCaches(9);
    EXPECT_EQ(std::vector<int>{9}, CachedValues(g_dateIdToPictureIds, 20));
}

TEST_F(CacheTest, RemovingAFolderKeepsItsPictureRecords)
{
    AddPicture(1, 10, 20, u"a.jpg");
    AddPicture(2, 11, 20, u"b.jpg");
    CPictureCatalog::RemoveFolderRelations(99);
    ExpectCacheInvariants();

    CPictureCatalog::RemoveFolderFromCaches(10);
    {
        CCacheReadLock lock;
        EXPECT_FALSE(g_folderInfoCache.contains(10));
        EXPECT_FALSE(g_folderIdByPath.contains(u"/photos/"));
        EXPECT_TRUE(g_pictureInfoCache.contains(1));
        EXPECT_FALSE(g_pictureIdToFolderIds.contains(1));
        EXPECT_EQ(std::vector<int>{2}, CachedValues(g_folderIdToPictureIds, 11));
    }
    // Without its folder the picture's path cannot be rebuilt; removing it must still drop the path.
    CPictureCatalog::RemovePictureFromCaches(1);
    ExpectCacheInvariants();
}

TEST_F(CacheTest, AlbumsAndCounts)
{
    AddPicture(1, 10, 20, u"a.jpg");
    AddAlbum(50, u"holiday", 1);
    CPictureCatalog::AddRelation(50, 1, g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    windows.Clear();
    CPictureCatalog::DecrementAlbumPictureCount(77);
    CPictureCatalog::DecrementPersonPictureCount(78);
    EXPECT_EQ((std::vector<std::string>{"AlbumChanged(77)", "PersonChanged(78)"}), windows.Calls())
        << "told even without a cached record";
    CPictureCatalog::DecrementAlbumPictureCount(50);
    CPictureCatalog::DecrementAlbumPictureCount(50);
    {
        CCacheReadLock lock;
        EXPECT_EQ(0, g_albumInfoCache.at(50)->pictureCount) << "a count stops at 0";
    }

    // These rows go into the database alone, so the cached count stays 0 until the recount. Album
    // 50 has pictures 1, 1 and 2, which makes two distinct ones; the row of album 51 does not
    // count.
    Catalog().Execute(u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (1, 50), (1, 50), (2, 50), (3, 51)");
    Catalog().RecountAlbumPictures(50);
    {
        CCacheReadLock lock;
        EXPECT_EQ(2, g_albumInfoCache.at(50)->pictureCount) << "distinct pictures";
    }

    CPictureCatalog::RemoveAlbumFromCaches(50);
    ExpectCacheInvariants();
    CCacheReadLock lock;
    EXPECT_FALSE(g_albumIdByName.contains(u"holiday"));
    EXPECT_FALSE(g_pictureIdToAlbumIds.contains(1));
    EXPECT_TRUE(g_pictureInfoCache.contains(1));
}

TEST_F(CacheTest, EditsOfCachedRecords)
{
    AddPicture(1, 10, 20, u"a.jpg");
    PictureRecord source;
    source.pictureId = 1;
    source.tagId = 30;
    source.dateId = 21;
    source.place = u"Hangzhou";
    source.description = u"lake";
    // The four flags choose what is copied: the tag and the place are taken, while the date stays
    // 20 and the description stays empty.
    CPictureCatalog::UpdateCachedPicture(source, 1, 0, 1, 0);
    {
        CCacheReadLock lock;
        const PictureRecord& cached = *g_pictureInfoCache.at(1);
        EXPECT_EQ(30, cached.tagId);
        EXPECT_EQ(20, cached.dateId) << "not asked";
        EXPECT_EQ(CString(u"Hangzhou"), cached.place);
        EXPECT_EQ(CString(), cached.description);
    }

    // Both folders are given the same path, and a path can lead to one folder id, so folder 10,
    // renamed first, keeps the entry.
    CPictureCatalog::SetCachedFolderPath(10, u"/renamed/");
    CPictureCatalog::SetCachedFolderPath(11, u"/renamed/");
    {
        CCacheReadLock lock;
        EXPECT_EQ(CString(u"/renamed/"), g_folderInfoCache.at(10)->path);
        EXPECT_EQ(10, g_folderIdByPath.at(u"/renamed/")) << "an entry held for the new path is not replaced";
        EXPECT_FALSE(g_folderIdByPath.contains(u"/photos/"));
    }

    CPictureCatalog::AddIndexLetter(0, u'B');
    CPictureCatalog::AddIndexLetter(0, u'B');
    CPictureCatalog::AddIndexLetter(1, u'B');
    CCacheReadLock lock;
    EXPECT_EQ(2u, g_tagIndexLetters.count(0)) << "B and S of the fixture's words, each once";
    EXPECT_EQ(1u, g_tagIndexLetters.count(1));
}

TEST_F(CacheTest, ReadersAndWritersOnManyThreads)
{
    std::atomic<bool> run{true};
    std::vector<std::thread> writers;
    writers.reserve(3);
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                // Thread t uses the ids from 1000 * (t + 1), so no two threads add the same
                // picture or path, although threads 0 and 2 share folder 10.
                const int picture = 1000 * (t + 1) + i;
                AddPicture(picture, 10 + t % 2, 20 + i % 2, u"p" + CString(std::to_string(picture)));
                CPictureCatalog::AddTagRelation(30 + i % 2, picture);
                if (i % 3 == 0)
                    CPictureCatalog::RemovePictureFromCaches(picture);
            }
        });
    std::thread reader([&run] {
        while (run) {
            // Taken anew in each round so that the writers get their turn. While it is held, no
            // path may lead to a picture without a record; a failed ASSERT leaves the lambda and
            // ends this thread.
            CCacheReadLock lock;
            for (const auto& [key, id] : g_pictureIdByPath)
                ASSERT_TRUE(g_pictureInfoCache.contains(id)) << WideToUtf8(key);
        }
    });
    for (std::thread& writer : writers)
        writer.join();
    // Cleared after the writers are joined, so that the reader can check throughout their work;
    // its loop ends on this flag.
    run = false;
    reader.join();
    ExpectCacheInvariants();
    CCacheReadLock lock;
    // Each of the three threads adds 300 pictures and removes the 100 whose i is divisible by 3,
    // which leaves 3 * 200 = 600.
    EXPECT_EQ(600u, g_pictureRecords.size());
}

} // namespace
