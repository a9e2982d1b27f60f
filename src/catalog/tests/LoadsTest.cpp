/*
 * Runs the view loads of the catalogue against real files and rows, and checks both what they
 * leave in the database and what they put in the global caches. A test usually catalogues
 * pictures, empties the caches, changes the disk or the rows directly, and then loads a folder,
 * album, tag, date, person or search view. Changes made by plain SQL do not reach the caches,
 * which is how a test sets up a row, a stored list and a cache that disagree. Direct reads of the
 * global maps are made under CCacheReadLock and direct writes under CCacheEditor. The flags
 * g_viewLoadStop and g_searchStop are shared too, and have to be 0 for a load to run to its end.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "CatalogLookups.h"
#include "CatalogStopFlags.h"
#include "FileSystem.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class LoadsTest : public CatalogFixture {
protected:
    // Catalogues the paths (creating the files that should exist), then forgets the caches, as a new run would.
    void Catalogue(const std::vector<CString>& paths, const char16_t* date = u"2006-05-17")
    {
        for (const CString& path : paths) {
            // Compares the beginning of the path with the fixture's folder. A path outside it is
            // catalogued without a file being made, so a test can name a picture on a volume that
            // does not exist here.
            if (path.Left(Folder().GetLength()) == Folder())
                mlt::test::WriteFileBytes(path, "");
            // The order in the queue decides the ids: in a fresh catalogue the first path becomes
            // picture 1, the second picture 2. Tests that write lists such as '1|2|' by hand
            // depend on it.
            g_scannedPictureQueue.Append(ScannedPicture(path, date));
        }
        Catalog().EnableQueuedImport();
        // ASSERT_EQ returns from the enclosing function, so this helper has to stay void.
        ASSERT_EQ(1, Catalog().ImportScannedPictures());
        Forget();
    }
    static void Forget()
    {
        // The import itself may fill caches. Emptying them makes sure that whatever a test finds
        // afterwards was put there by the load under test.
        EmptyCatalogCaches();
        g_thumbnailJobQueue.RemoveAll();
    }
    CString InFolder(const char16_t* name) const { return PathJoin(Folder(), name); }
    // Looks the picture up by file name alone, whatever its folder, so the names within one test
    // have to be unique.
    int IdOf(const char* fileName)
    {
        return Int("select PIC_ID from PICTURE_INFO where PIC_FILENAME = ?", {std::string(fileName)});
    }
    // Writes the face's row straight into the table with person 0, so no cache knows it until a
    // load reads it. The returned row id is the faceId a load has to cache; x1 serves to tell the
    // faces of one picture apart.
    int AddFace(int pictureId, int x1)
    {
        Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID, PIC_PER_POSX1, PIC_PER_POSY1, PIC_PER_POSX2, "
                          u"PIC_PER_POSY2) values (?, 0, ?, 1, 2, 3)",
            {pictureId, x1});
        return static_cast<int>(Catalog().LastInsertRowId());
    }
    static bool IsCached(int pictureId)
    {
        CCacheReadLock lock;
        return g_pictureInfoCache.contains(pictureId);
    }
    // A picture can have several entries in this map, one for each face, so a count above 1 is
    // normal.
    static size_t FaceCount(int pictureId)
    {
        CCacheReadLock lock;
        return g_facesByPicture.count(pictureId);
    }
};

TEST_F(LoadsTest, AFolderViewCachesItsPicturesAndRepairsItsList)
{
    Catalogue({InFolder(u"f/a.jpg"), InFolder(u"f/gone.jpg"), InFolder(u"f/moved.jpg"), InFolder(u"g/other.jpg")});
    const int moved = IdOf("moved.jpg");
    const int gone = IdOf("gone.jpg");
    DeleteFile(InFolder(u"f/gone.jpg"));
    // The picture moved on disk and in its row, but the old folder's list still names it.
    MoveFile(InFolder(u"f/moved.jpg"), InFolder(u"g/moved.jpg"));
    // Changes PIC_DIR_ID and nothing else. The list of g does not name the picture either, so it
    // is still uncached after both folders were loaded.
    Catalog().Execute(u"update PICTURE_INFO set PIC_DIR_ID = (select F_ID from FOLDER_INFO where F_NAME like '%/g/') "
                      u"where PIC_ID = ?",
        {moved});
    const int faceOfA = AddFace(IdOf("a.jpg"), 7);
    Catalog().LoadFolderView(InFolder(u"g"));

    // The doubled slash has to lead to the same folder row, whose stored name ends in a single
    // one.
    Catalog().LoadFolderView(InFolder(u"f//"));
    const int folderId = Int("select F_ID from FOLDER_INFO where F_NAME like '%/f/'");
    EXPECT_EQ(std::vector<int>{IdOf("a.jpg")}, CachedValues(g_folderIdToPictureIds, folderId));
    EXPECT_TRUE(IsCached(IdOf("a.jpg")));
    EXPECT_FALSE(IsCached(moved));
    EXPECT_EQ(std::to_string(IdOf("a.jpg")) + "|", Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {folderId}))
        << "the moved and the vanished picture leave the list";
    // The two strays are treated differently: the picture whose file is gone loses its row, while
    // the moved one loses only its place in this folder's list, because its row is still right.
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO where PIC_ID = ?", {gone}));
    EXPECT_EQ(1, Int("select count(*) from PICTURE_INFO where PIC_ID = ?", {moved}));
    EXPECT_EQ(1u, FaceCount(IdOf("a.jpg")));
    {
        CCacheReadLock lock;
        EXPECT_EQ(faceOfA, g_facesByPicture.find(IdOf("a.jpg"))->second->faceId);
        EXPECT_EQ(CString(u"2006-05-17"), g_dateNames.at(g_pictureInfoCache.at(IdOf("a.jpg"))->dateId));
    }
    ExpectCacheInvariants();

    // Loaded once, a folder is not read again.
    Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = '' where F_ID = ?", {folderId});
    Catalog().LoadFolderView(InFolder(u"f"));
    EXPECT_EQ(std::vector<int>{IdOf("a.jpg")}, CachedValues(g_folderIdToPictureIds, folderId));
}

TEST_F(LoadsTest, APictureOnAVolumeThatIsNotMountedStaysCatalogued)
{
    const CString absent = u"/media/mlt-no-such-volume/DCIM/a.jpg";
    Catalogue({absent, InFolder(u"b.jpg")});
    // Kind 1 is an album. Its list names picture 1, the absent one, and picture 2, whose file
    // exists.
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'album', '1|2|')");
    const int album = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().LoadAlbumView(album);
    EXPECT_EQ(1, Int("select count(*) from PICTURE_INFO where PIC_FILENAME = 'a.jpg'"));
    EXPECT_FALSE(IsCached(1)) << "not shown while its volume is away";
    EXPECT_TRUE(IsCached(2));
}

// A file system mounted where the system's table does not say, its pictures catalogued in this very run, and
// taken away before anything looked at them again.
TEST_F(LoadsTest, PicturesOfAVolumeMountedThisRunStayCataloguedWhileItIsAway)
{
    const CString volume = InFolder(u"volume");
    ASSERT_TRUE(CreateFolder(volume));
    if (!MountSmallFileSystem(volume, 1024 * 1024))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    CMountGuard mount(volume);
    // Has to come after the mount, so that trip/a.jpg is written into the mounted file system and
    // disappears with it.
    Catalogue({PathJoin(volume, u"trip/a.jpg")});
    ASSERT_EQ(1, Catalog().SetPicturesTag({IdOf("a.jpg")}, u"sea"));
    // With flags 0 the call fails while a file there is still open, so it also shows that the
    // import and the tagging keep none open. Afterwards the folder volume still exists but is
    // empty, and a plain existence check would take the picture for deleted.
    ASSERT_EQ(0, ::umount2(WideToUtf8(volume).c_str(), 0));

    Catalog().LoadFolderView(PathJoin(volume, u"trip"));
    EXPECT_EQ(1, Int("select count(*) from PICTURE_INFO where PIC_FILENAME = 'a.jpg'"));
    // There is one picture row, so the second query needs no condition. The picture has to keep
    // its tag as well as its row.
    EXPECT_EQ(Int("select F_ID from FOLDER_INFO where F_KIND = 4"), Int("select PIC_TAG_ID from PICTURE_INFO"));
    EXPECT_EQ(1, Int("select count(*) from FOLDER_INFO where F_KIND = 0"));
}

TEST_F(LoadsTest, AnAlbumViewCachesTheDatesTagsAndFoldersOfItsPicturesAlone)
{
    // Two calls, because one call gives all its pictures the same date. Each picture thus gets its
    // own date, folder and tag, and whatever of b.jpg turns up in the caches was loaded
    // needlessly.
    Catalogue({InFolder(u"x/a.jpg")}, u"2001-01-01");
    Catalogue({InFolder(u"y/b.jpg")}, u"2002-02-02");
    Catalog().SetPicturesTag({IdOf("a.jpg")}, u"sea");
    Catalog().SetPicturesTag({IdOf("b.jpg")}, u"sky");
    const int folderOfA = Int("select PIC_DIR_ID from PICTURE_INFO where PIC_FILENAME = 'a.jpg'");
    const int folderOfB = Int("select PIC_DIR_ID from PICTURE_INFO where PIC_FILENAME = 'b.jpg'");
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'album', ?)",
        {std::to_string(IdOf("a.jpg")) + "|"});
    const int album = static_cast<int>(Catalog().LastInsertRowId());
    // Forgets once more, since the tagging above ran after the last Forget and could have left
    // tags or pictures in the caches.
    Forget();

    Catalog().LoadAlbumView(album);
    EXPECT_TRUE(IsCached(IdOf("a.jpg")));
    EXPECT_FALSE(IsCached(IdOf("b.jpg")));
    CCacheReadLock lock;
    EXPECT_TRUE(g_dateIdByName.contains(u"2001-01-01"));
    EXPECT_FALSE(g_dateIdByName.contains(u"2002-02-02"));
    EXPECT_TRUE(g_tagIdByWord.contains(u"sea"));
    EXPECT_FALSE(g_tagIdByWord.contains(u"sky"));
    EXPECT_TRUE(g_folderInfoCache.contains(folderOfA));
    EXPECT_FALSE(g_folderInfoCache.contains(folderOfB));
}

TEST_F(LoadsTest, PicturesTheFileSystemCannotShowStayCatalogued)
{
    // Beside a picture that is there and one that is gone: one behind a symbolic link that loops (an error, as a
    // stale network mount gives) and one in a folder without access.
    mlt::test::WriteFileBytes(InFolder(u"here/a.jpg"), "");
    mlt::test::WriteFileBytes(InFolder(u"locked/c.jpg"), "");
    // The link points to itself, so resolving a path through it ends in an error other than "not
    // found". Only a definite "not found" may cost a picture its row.
    ASSERT_EQ(0, ::symlink("loop", WideToUtf8(InFolder(u"loop")).c_str()));
    for (const char16_t* name : {u"here/a.jpg", u"here/gone.jpg", u"loop/b.jpg", u"locked/c.jpg"})
        g_scannedPictureQueue.Append(ScannedPicture(InFolder(name)));
    Catalog().EnableQueuedImport();
    ASSERT_EQ(1, Catalog().ImportScannedPictures());
    Forget();
    // The ids follow the queue: 1 is here/a.jpg, 2 is here/gone.jpg, for which no file was ever
    // made, 3 lies behind the loop and 4 in the locked folder.
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'all', '1|2|3|4|')");
    const int album = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) select PIC_ID, ? from PICTURE_INFO", {album});
    ::chmod(WideToUtf8(InFolder(u"locked")).c_str(), 0);

    // A process run by root would enter the locked folder whatever its mode, hence the helper. The
    // lambda makes its own catalogue object and takes the album id by value, so it uses nothing of
    // the fixture.
    mlt::test::RunWithPermissionsEnforced([album] { CPictureCatalog().LoadAlbumView(album); });
    ::chmod(WideToUtf8(InFolder(u"locked")).c_str(), 0700);
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}),
        Rows("select PIC_FILENAME from PICTURE_INFO order by PIC_ID"));
    // Just id 2 leaves the list: 1|2|3|4| becomes 1|3|4|. Pictures 3 and 4 keep row and place but
    // are not cached, as the checks below show.
    EXPECT_EQ("1|3|4|", Text("select F_PICLIST from FOLDER_INFO where F_KIND = 1"));
    EXPECT_TRUE(IsCached(1));
    EXPECT_FALSE(IsCached(3));
    EXPECT_FALSE(IsCached(4));
}

TEST_F(LoadsTest, RepairingAFolderListKeepsTheIdsAddedMeanwhile)
{
    Catalogue({InFolder(u"f/a.jpg"), InFolder(u"f/moved.jpg"), InFolder(u"g/other.jpg")});
    const int folderId = Int("select F_ID from FOLDER_INFO where F_NAME like '%/f/'");
    MoveFile(InFolder(u"f/moved.jpg"), InFolder(u"g/moved.jpg"));
    Catalog().Execute(u"update PICTURE_INFO set PIC_DIR_ID = (select F_ID from FOLDER_INFO where F_NAME like '%/g/') "
                      u"where PIC_FILENAME = 'moved.jpg'");
    Catalog().LoadFolderView(InFolder(u"g"));
    // Another thread adds a picture to the folder while the view loads the folder's pictures.
    mlt::test::WriteFileBytes(InFolder(u"f/added.jpg"), "");
    const int added = Catalog().ImportPictureFiles(ScannedPicture(InFolder(u"f/added.jpg")), FALSE, FALSE);
    ASSERT_GT(added, 0);

    // Called directly with ids 1 and 2, the state of the folder before the new picture came, to
    // stand for a view that read its list earlier. Picture 2 now belongs to g, so this load finds
    // it to be a stray.
    Catalog().LoadPictureRecords(u"select PIC_ID, PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,PIC_TAG_ID,PIC_PLACE,PIC_OFFSET,"
                                 u"PIC_LENGTH,PIC_DES,PIC_NWIDTH,PIC_NHIGTH,PIC_SEAR_FAC,PIC_MODY_TIME,BAK1 from "
                                 u"PICTURE_INFO where PIC_ID in (1, 2) order by PIC_ID",
        {}, folderId, CPictureCatalog::kNoStopCheck);
    // The repair has to take the stray out of the list as it is stored now. If the new picture has
    // id 4, 1|2|4| becomes 1|4|; writing back the ids the load knew would give 1| and lose the new
    // picture.
    EXPECT_EQ("1|" + std::to_string(added) + "|", Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {folderId}))
        << "only the stray id leaves the list";
}

TEST_F(LoadsTest, AVanishedPictureLeavesEveryNodeAndItsIdMeansNothingAfterwards)
{
    Catalogue({InFolder(u"a.jpg"), InFolder(u"b.jpg")});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'trip', '1|2|')");
    const int album = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (1, ?), (2, ?)", {album, album});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (3, 'Ann', '2|')");
    const int person = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (2, ?)", {person});
    {
        CCacheEditor editor;
        // The index maps hold the iterator that insert returns, so the record goes into its
        // container first. The last value is the picture count: 2 for the album here, 1 for the
        // person below.
        g_albumInfoCache.emplace(album, g_albumRecords.insert(g_albumRecords.end(), {album, u"trip", {}, {}, {}, 2}));
        g_personInfoCache.emplace(person, g_personRecords.insert(g_personRecords.end(), {person, u"Ann", {}, 1}));
    }
    CPictureCatalog::AddPersonRelation(person, 2);
    DeleteFile(InFolder(u"b.jpg"));

    Catalog().LoadAlbumView(album);
    // Loading the album view alone has to clear the vanished picture from the person's relations
    // as well. The counts follow: the album goes from 2 to 1 and the person from 1 to 0.
    EXPECT_EQ(std::vector<int>{1}, CachedValues(g_albumIdToPictureIds, album));
    EXPECT_TRUE(CachedValues(g_pictureIdToPersonIds, 2).empty());
    {
        CCacheReadLock lock;
        EXPECT_EQ(1, g_albumInfoCache.at(album)->pictureCount);
        EXPECT_EQ(0, g_personInfoCache.at(person)->pictureCount);
    }
    // SQLite gives the next picture the freed id: it lies in no album and shows no person.
    mlt::test::WriteFileBytes(InFolder(u"c.jpg"), "");
    // With picture 1 the highest id left, the next row gets 2 again. A relation left behind for
    // the old picture 2 would now be taken for one of c.jpg.
    ASSERT_EQ(2, Catalog().ImportPictureFiles(ScannedPicture(InFolder(u"c.jpg")), FALSE, FALSE));
    EXPECT_TRUE(CachedValues(g_pictureIdToAlbumIds, 2).empty());
    EXPECT_TRUE(CachedValues(g_pictureIdToPersonIds, 2).empty());
    ExpectCacheInvariants();
}

TEST_F(LoadsTest, AFolderViewLoadsEveryPictureThoughAnotherViewCachedSome)
{
    Catalogue({InFolder(u"f/tagged.jpg"), InFolder(u"f/plain.jpg")});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (4, 'sea')");
    Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID = 1", {Catalog().LastInsertRowId()});
    // Caches picture 1 but not picture 2, which has no tag. The folder load must therefore not
    // take one cached picture as a sign that the whole folder has been read.
    Catalog().LoadTagView(Int("select F_ID from FOLDER_INFO where F_KIND = 4"));
    ASSERT_TRUE(IsCached(1));
    Catalog().LoadFolderView(InFolder(u"f"));
    EXPECT_TRUE(IsCached(2));
    const int folderId = Int("select F_ID from FOLDER_INFO where F_KIND = 0");
    EXPECT_EQ((std::vector<int>{1, 2}), CachedValues(g_folderIdToPictureIds, folderId));
    ExpectCacheInvariants();
}

TEST_F(LoadsTest, AlbumViewsLoadOnce)
{
    Catalogue({InFolder(u"x/a.jpg"), InFolder(u"y/b.jpg")});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'trip', '1|2|')");
    const int album = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().LoadAlbumView(album);
    Catalog().LoadAlbumView(album);
    // A repeated load must add neither relations nor records. The expected counts are two folders,
    // x and y, two pictures, and one date, since Catalogue gave both pictures its default date.
    EXPECT_EQ((std::vector<int>{1, 2}), CachedValues(g_albumIdToPictureIds, album));
    CCacheReadLock lock;
    EXPECT_EQ(2u, g_folderRecords.size());
    EXPECT_EQ(2u, g_pictureRecords.size());
    EXPECT_EQ(1u, g_dateNames.size());
}

TEST_F(LoadsTest, AnAlbumOrPersonLoadStoppedOnItsWayCachesNothingFurtherAndTheNextLoadCachesAll)
{
    Catalogue({InFolder(u"x/a.jpg"), InFolder(u"y/b.jpg")});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'trip', '1|2|')");
    const int album = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (3, 'Ann', '1|2|')");
    const int person = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (1, ?), (2, ?)", {person, person});
    // Each load makes its own CPictureCatalog, because it runs on a second thread first and on the
    // test's thread afterwards.
    const std::pair<const char*, std::function<void()>> loads[] = {
        {"album", [album] { CPictureCatalog().LoadAlbumView(album); }},
        {"person", [person] { CPictureCatalog().LoadPersonView(person); }},
    };
    for (const auto& [kind, load] : loads) {
        SCOPED_TRACE(kind);
        Forget();
        // Declared outside the block so that it can be joined after the editor is released.
        // Joining while the editor is held would deadlock: the loader waits for the caches and the
        // test for the loader.
        std::thread loader;
        {
            // The load reaches its first change of the caches and waits there while the user chooses again.
            const CCacheEditor held;
            loader = std::thread(load);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Set while the editor is still held, so a load waiting for the caches finds the flag
            // as soon as it gets them.
            g_viewLoadStop = 1;
        }
        loader.join();
        g_viewLoadStop = 0;
        {
            CCacheReadLock lock;
            EXPECT_TRUE(g_dateNames.empty());
            EXPECT_TRUE(g_folderRecords.empty());
            EXPECT_TRUE(g_pictureRecords.empty());
        }
        // The stopped load must not have marked the node as loaded, or this one would do nothing
        // and the counts below would stay 0.
        load();
        CCacheReadLock lock;
        EXPECT_EQ(2u, g_folderRecords.size());
        EXPECT_EQ(2u, g_pictureRecords.size());
    }
}

TEST_F(LoadsTest, PictureListsGivePairsUpToTheLastBar)
{
    // A number counts once a bar closes it: "12|34" gives 12 alone. A bar with nothing before it
    // gives the id 0, so "|" counts as one entry.
    const std::tuple<const char16_t*, std::vector<int>, int> lists[] = {
        {u"12|345|", {12, 345}, 2},
        {u"12|34", {12}, 1},
        {u"", {}, 0},
        {u"|", {0}, 1},
    };
    for (const auto& [list, pictures, count] : lists) {
        RelationMap groupToPictures;
        RelationMap pictureToGroups;
        // Starts at a value no list gives, so a call that leaves the count unset fails the check.
        int read = -1;
        CPictureCatalog::AddPicListRelations(9, list, groupToPictures, read, pictureToGroups);
        EXPECT_EQ(count, read) << WideToUtf8(list);
        std::vector<int> values;
        // The vectors are compared element by element, so the pictures of the group have to come
        // out in the order of the list.
        for (const auto& [group, picture] : groupToPictures)
            values.push_back(picture);
        EXPECT_EQ(pictures, values) << WideToUtf8(list);
        EXPECT_EQ(pictures.size(), pictureToGroups.size());
    }
}

TEST_F(LoadsTest, DateViewsLoadEveryDayOfThePrefix)
{
    Catalogue({InFolder(u"a.jpg")}, u"2006-05-17");
    Catalogue({InFolder(u"b.jpg")}, u"2006-11-02");
    Catalogue({InFolder(u"c.jpg")}, u"2007-01-01");
    // Read as a LIKE pattern, the first four characters, 20%6, would match 2006. The date would
    // then come in with the year although it does not begin with it.
    Catalogue({InFolder(u"d.jpg")}, u"20%6-01-01");
    std::map<int, int> dates;
    g_searchStop = 1;
    Catalog().LoadDateView(u"2006", dates);
    EXPECT_TRUE(dates.empty()) << "a stopped search loads no date";
    g_searchStop = 0;
    Catalog().LoadDateView(u"2006", dates);
    // The second load of the same year must not double anything: there are still two dates and two
    // pictures, those of May and November 2006.
    Catalog().LoadDateView(u"2006", dates);
    EXPECT_EQ(2u, dates.size());
    for (const auto& [dateId, value] : dates)
        EXPECT_EQ(0, value);
    CCacheReadLock lock;
    EXPECT_EQ(2u, g_dateNames.size());
    EXPECT_EQ(2u, g_pictureRecords.size());
    EXPECT_FALSE(g_dateIdByName.contains(u"20%6-01-01")) << "the prefix is no pattern";
}

TEST_F(LoadsTest, TagViewsAndTagWords)
{
    Catalogue({InFolder(u"a.jpg"), InFolder(u"b.jpg")});
    // Two tag nodes that differ in their quotes: without them the text is two words, with them it
    // is one phrase. Both show the same text, as the quotes are not part of what is displayed.
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (4, 'beach sunset')");
    const int words = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (4, '\"beach sunset\"')");
    const int phrase = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID = 1", {words});
    Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID = 2", {phrase});
    windows.Clear();

    Catalog().LoadTagView(words);
    EXPECT_EQ(std::vector<int>{1}, CachedValues(g_tagIdToPictureIds, words));
    Catalog().LoadFolderView(Folder());
    EXPECT_EQ(CString(u"beach sunset"), GetPictureTagsText(words));
    EXPECT_EQ(CString(u"beach sunset"), GetPictureTagsText(phrase));
    CCacheReadLock lock;
    EXPECT_EQ(2u, g_tagWordsById.count(words));
    EXPECT_EQ(1u, g_tagWordsById.count(phrase));
    // The two entries under B are "beach" from the first node and the whole phrase from the
    // second; "sunset" begins with another letter.
    EXPECT_EQ(2u, g_tagWordsByLetter.count(u"B"));
    EXPECT_TRUE(windows.Calls().empty()) << "loads tell no tree";
}

TEST_F(LoadsTest, TheFilesOfANodeAndTheTagOfAText)
{
    Catalogue({InFolder(u"a.jpg"), InFolder(u"b.jpg"), InFolder(u"c.jpg")});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (4, 'beach sunset')");
    const int tag = static_cast<int>(Catalog().LastInsertRowId());
    const int a = IdOf("a.jpg");
    const int c = IdOf("c.jpg");
    Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID in (?, ?)", {tag, a, c});
    Catalog().LoadFolderView(Folder()); // reads the tag words
    Catalog().LoadTagView(tag);

    EXPECT_EQ(tag, FindTagNodeByText(u"beach sunset"));
    EXPECT_EQ(0, FindTagNodeByText(u"beach")) << "one word of several is not the node";
    EXPECT_EQ(0, FindTagNodeByText(u""));
    EXPECT_EQ(
        (std::vector<CString>{InFolder(u"a.jpg"), InFolder(u"c.jpg")}), GetNodePicturePaths(g_tagIdToPictureIds, tag));

    // The album's own order, and a picture the caches do not hold left out.
    const int album = 40;
    // Album 40 exists in the relation maps alone, without a row or a record. Picture 77 is not
    // cached and has to be skipped, and c comes before a to show that the result is not sorted by
    // id.
    for (const int picture : {c, 77, a})
        CPictureCatalog::AddRelation(album, picture, g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    EXPECT_EQ((std::vector<CString>{InFolder(u"c.jpg"), InFolder(u"a.jpg")}),
        GetNodePicturePaths(g_albumIdToPictureIds, album));
    // The same number looked up in the persons' map finds nothing: a node's id counts only in the
    // map of its own kind.
    EXPECT_TRUE(GetNodePicturePaths(g_personIdToPictureIds, album).empty());
}

TEST_F(LoadsTest, EveryFaceOfANewPictureIsCached)
{
    Catalogue({InFolder(u"a.jpg"), InFolder(u"b.jpg"), InFolder(u"gone.jpg")});
    AddFace(1, 10);
    AddFace(1, 20);
    DeleteFile(InFolder(u"gone.jpg"));
    Catalog().LoadFolderView(Folder());
    Forget();
    Catalog().LoadFolderView(Folder());
    EXPECT_EQ(2u, FaceCount(1));
    Forget();
    {
        CPictureCatalog catalog;
        catalog.LoadFolderView(u"/nowhere");
    }
    // The query has no condition, so the folders are cached before the pictures that lie in them
    // are loaded by id.
    Catalog().LoadFolderRecords(u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE from FOLDER_INFO", {}, 0);
    // Picture 3 has no row any more, since the first folder load found its file gone. An id
    // without a row is passed over.
    Catalog().LoadPicturesWithFaces({1, 2, 3});
    EXPECT_EQ(2u, FaceCount(1));
    EXPECT_TRUE(IsCached(2));
    EXPECT_FALSE(IsCached(3));
    ExpectCacheInvariants();
}

TEST_F(LoadsTest, SearchResultsAreFilteredAndAnnouncedOnce)
{
    Catalogue({InFolder(u"s/Sea.JPG"), InFolder(u"s/sea.png"), InFolder(u"s/land.jpg"), InFolder(u"s/gone.jpg")});
    DeleteFile(InFolder(u"s/gone.jpg"));
    AddFace(1, 10);
    AddFace(1, 20);
    Catalog().LoadFolderRecords(u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE from FOLDER_INFO", {}, 0);
    // Picture 3, land.jpg, is known before the search, so the first search meets both a cached
    // picture and new ones.
    Catalog().LoadPicturesWithFaces({3});
    windows.Clear();

    SearchRequest request;
    request.nameFilter = 1;
    request.fileNamePattern = u"sea";
    request.pictureTypeText = u"*.jpg;*.gif";
    // Both filters have to match, and both ignore case: Sea.JPG passes, sea.png fails by type,
    // land.jpg fails by name, and gone.jpg has no file.
    Catalog().LoadSearchResults({1, 2, 3, 4}, request, {}, FALSE, TRUE);
    EXPECT_EQ(std::vector<int>{1}, g_pendingViewPictureIds.Snapshot());
    EXPECT_EQ(std::vector<int>{1}, g_pendingViewNodeIds.Snapshot());
    EXPECT_EQ((std::vector<std::string>{"FoldersChanged()", "PicturesChanged()"}), windows.Calls());
    EXPECT_TRUE(IsCached(2)) << "cached though filtered out";
    EXPECT_EQ(2u, FaceCount(1));
    EXPECT_EQ(1, Int("select count(*) from PICTURE_INFO where PIC_ID = 4")) << "a search removes nothing";

    request.nameFilter = 0;
    Catalog().LoadSearchResults({}, request, {1}, TRUE, TRUE);
    // The pending list grows from search to search: the first 1 is from the search above, 1 and 3
    // are new. With the name filter off land.jpg passes, while sea.png still fails by type.
    EXPECT_EQ((std::vector<int>{1, 1, 3}), g_pendingViewPictureIds.Snapshot()) << "known pictures are announced";

    // Emptied first, as the ids of earlier searches would otherwise hide whether the stopped one
    // added any.
    g_pendingViewPictureIds.RemoveAll();
    g_searchStop = 1;
    Catalog().LoadSearchResults({}, request, {}, TRUE, TRUE);
    EXPECT_TRUE(g_pendingViewPictureIds.Snapshot().empty());
}

} // namespace
