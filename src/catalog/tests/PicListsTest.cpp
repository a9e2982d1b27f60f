/*
 * Exercises the picture lists of albums and persons, kept in F_PICLIST as ids that each end in a
 * bar, and the lookups between paths, folders and picture ids. The tests write rows directly and
 * read the list text back, which keeps the methods under test out of their own proof. Lists,
 * relation tables and cached pairs are separate stores, and several tests make them differ on
 * purpose to show which one a method reads.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"

#include <gtest/gtest.h>

namespace {

class PicListsTest : public CatalogFixture {
protected:
    // Inserts the row by SQL alone, so the caches do not learn of it. The id must be read straight
    // after the insert, because a later insert would change what LastInsertRowId returns.
    int AddNode(int kind, const char* name, const char* list)
    {
        Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (?, ?, ?)",
            {kind, std::string(name), std::string(list)});
        return static_cast<int>(Catalog().LastInsertRowId());
    }
    std::string ListOf(int node) { return Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {node}); }
};

TEST_F(PicListsTest, InsertingIntoANodeListAndRefreshingItsPairs)
{
    const int album = AddNode(1, "trip", "5|12|");
    // The cases build on one another: each starts from the list the one before it left, so their
    // order matters.
    const struct {
        const char16_t* ids;
        // The id of the picture to insert behind, not an index: 5 turns 5|12| into 5|7|9|12|. 0
        // means the front and -1 the end.
        int position;
        const char* expected;
    } inserts[] = {
        {u"7|9", 5, "5|7|9|12|"}, {u"1|", 0, "1|5|7|9|12|"}, {u"3|", -1, "1|5|7|9|12|3|"},
        {u"4|", 99, "4|1|5|7|9|12|3|"}, // a position the list lacks: the front
    };
    for (const auto& insert : inserts) {
        // The fourth argument says whether the cached pairs are refreshed, and the last is the
        // kind of the node, which picks the album or the person map.
        Catalog().InsertIntoNodePicList(album, insert.ids, insert.position, 0, 1);
        EXPECT_EQ(insert.expected, ListOf(album));
    }
    EXPECT_TRUE(CachedValues(g_albumIdToPictureIds, album).empty()) << "no refresh asked";

    // A stale pair that the list does not contain. The refresh has to replace the pairs, not add
    // to them, so 77 must be gone afterwards.
    CPictureCatalog::AddRelation(album, 77, g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    Catalog().InsertIntoNodePicList(album, u"8|", -1, 1, 1);
    EXPECT_EQ((std::vector<int>{4, 1, 5, 7, 9, 12, 3, 8}), CachedValues(g_albumIdToPictureIds, album))
        << "the cached pairs are those of the new list";
    const int empty = AddNode(3, "Ann", "");
    Catalog().InsertIntoNodePicList(empty, u"6", -1, 1, 3);
    EXPECT_EQ("6|", ListOf(empty));
    EXPECT_EQ(std::vector<int>{6}, CachedValues(g_personIdToPictureIds, empty));
    ExpectCacheInvariants();
}

TEST_F(PicListsTest, RemovingFromListsAndFindingTheNodesOfPictures)
{
    const int first = AddNode(1, "a", "1|2|3|");
    const int second = AddNode(1, "b", "2|9|");
    // A node loses only the pictures paired with it: the first loses 2 and 3, the second loses 2,
    // and its pair with 4 matches nothing in its list.
    const RelationMap pairs = {{first, 2}, {first, 3}, {second, 2}, {second, 4}};
    Catalog().RemovePicturesFromPicLists({first, second}, pairs);
    EXPECT_EQ("1|", ListOf(first));
    EXPECT_EQ("9|", ListOf(second)) << "a picture the list lacks leaves the others";

    // These rows deliberately disagree with the lists, which now hold one picture each. The count
    // of 2 for the first album can therefore only come from PIC_ABL_RELATION.
    Catalog().Execute(
        u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (1, ?), (2, ?), (1, ?)", {first, first, second});
    std::vector<int> albums;
    RelationMap found;
    Catalog().LoadAlbumIdsOfPicture(albums, found, 1);
    // The second call adds to what the first one found: picture 1 gives both albums and picture 2
    // gives the first again, which makes three pairs but two albums.
    Catalog().LoadAlbumIdsOfPicture(albums, found, 2);
    EXPECT_EQ((std::vector<int>{first, second}), albums) << "each album once";
    EXPECT_EQ(3u, found.size());
    EXPECT_EQ(2u, found.count(first));
    EXPECT_EQ(2, Catalog().CountAlbumPictures(first));
    Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (1, 8), (1, 8), (3, 8)");
    EXPECT_EQ(2, Catalog().CountPersonPictures(8)) << "distinct pictures";
}

TEST_F(PicListsTest, PathsAndIdsBothWays)
{
    const int photos = Catalog().RegisterDiskFolder(u"/photos");
    const int year = Catalog().RegisterDiskFolder(u"/photos/2007/");
    // A name of bytes that no UTF-8 text holds, 0xFF among them.
    const int latin1 = Catalog().RegisterDiskFolder(Utf8ToCString("/photos/\xFF\xE9t\xE9/"));
    // A neighbour that shares the letters of /photos but is not below it. It is registered without
    // a closing separator, yet its path is expected back with one.
    const int other = Catalog().RegisterDiskFolder(u"/photos2");
    const int odd = Catalog().RegisterDiskFolder(u"/photo_s/");
    Catalog().RegisterDiskFolder(u"/Photos/");
    // The apostrophe would end a quoted SQL literal, so this name shows that paths reach the
    // statements intact.
    const int picture = Catalog().ImportPictureFiles(ScannedPicture(u"/photos/2007/it's.jpg"), FALSE, FALSE);
    // Forces the lookups below to find their answers in the tables.
    EmptyCatalogCaches();

    std::vector<int> under;
    Catalog().GetFolderIdsUnderPath(u"/photos", under);
    EXPECT_EQ((std::vector<int>{photos, year, latin1}), under)
        << "the separator ends the prefix; letters keep their case";
    under.clear();
    // As a LIKE pattern the underscore would stand for any one character, and /photo_/ would then
    // match /photos/.
    Catalog().GetFolderIdsUnderPath(u"/photo_", under);
    EXPECT_TRUE(under.empty()) << "an underscore is no wildcard";
    Catalog().GetFolderIdsUnderPath(u"/photo_s", under);
    EXPECT_EQ(std::vector<int>{odd}, under);

    EXPECT_EQ(year, Catalog().GetFolderIdByPath(u"/photos/2007"));
    EXPECT_EQ(0, Catalog().GetFolderIdByPath(u"/nowhere/"));
    EXPECT_EQ(picture, Catalog().GetPictureIdByPath(u"/photos/2007/it's.jpg")) << "not cached: found in the catalogue";
    EXPECT_EQ(0, Catalog().GetPictureIdByPath(u"/nowhere/it's.jpg"));
    EXPECT_EQ(CString(u"/photos/2007/it's.jpg"), Catalog().GetPicturePath(picture));
    EXPECT_EQ(CString(), Catalog().GetPicturePath(999));
    EXPECT_EQ(CString(u"/photos2/"), Catalog().GetFolderPath(other));
    EXPECT_EQ(CString(u"/photos2/"), Catalog().GetFolderPathById(other));
    // Dates share the table with folders under F_KIND 2, so the lookup has to check the kind and
    // not just the id.
    EXPECT_EQ(CString(), Catalog().GetFolderPath(Int("select F_ID from FOLDER_INFO where F_KIND = 2")))
        << "a date is no folder";
    std::vector<int> pictures;
    Catalog().GetFolderPictureIds(u"/photos/2007", pictures);
    EXPECT_EQ(std::vector<int>{picture}, pictures);
    // The day is taken in UTC; around midnight the local date can be another one.
    EXPECT_EQ(CTime::GetCurrentTime().FormatGmt(u"%Y-%m-%d"), CPictureCatalog::GetTodayText());
}

TEST_F(PicListsTest, PicturesUnderAFolderWhoseFacesAreStillToBeSearched)
{
    ImportPictures(Catalog(), {u"/p/a.jpg", u"/p/b.jpg", u"/p2/c.jpg", u"/q/d.jpg"});
    {
        CCacheEditor editor;
        // Marks b.jpg, the second picture imported, in the cache alone. That it is missing from
        // the results below shows that the collection works from the cache.
        g_pictureInfoCache.at(2)->faceSearchFlag = 1;
    }
    std::map<CString, int> found;
    CPictureCatalog::CollectPicturesUnderFolder(u"/p", found);
    // Unlike GetFolderIdsUnderPath, no separator closes the prefix here, so /p also takes in
    // /p2/c.jpg.
    EXPECT_EQ((std::map<CString, int>{{u"/p/a.jpg", 1}, {u"/p2/c.jpg", 3}}), found) << "a plain prefix of the path";
    found.clear();
    // An empty prefix fits every path: four pictures less the marked one leave three.
    CPictureCatalog::CollectPicturesUnderFolder(u"", found);
    EXPECT_EQ(3u, found.size());
    found.clear();
    CPictureCatalog::CollectPicturesUnderFolder(u"/P", found);
    EXPECT_TRUE(found.empty()) << "paths compare as the file system compares them";
}

} // namespace
