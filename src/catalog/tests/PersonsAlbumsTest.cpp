/*
 * Exercises the catalogue's persons and albums, which share the table FOLDER_INFO and differ by
 * F_KIND, 3 for a person and 1 for an album. The tests change them through Catalog() and then
 * compare the rows, the global caches and the calls recorded in windows, since one change has to
 * reach them together. Where a test writes rows by plain SQL, it also has to bring the caches into
 * step, by a load or by hand, before it checks them.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"

#include <gtest/gtest.h>

namespace {

class PersonsAlbumsTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        ImportPictures(Catalog(),
            {u"/p/a.jpg", u"/p/b.jpg", u"/p/c.jpg", u"/p/d.jpg", u"/p/e.jpg", u"/p/f.jpg", u"/p/g.jpg", u"/p/h.jpg"});
        // Drops whatever the import recorded, so that comparisons with the whole of
        // windows.Calls() see only what the test itself caused.
        windows.Clear();
    }
};

TEST_F(PersonsAlbumsTest, PersonsAreAddedOncePerExactName)
{
    PersonRecord ann{0, u"Ann O'Neil", u"neighbour", 0};
    EXPECT_EQ(1, Catalog().AddPerson(ann));
    EXPECT_GT(ann.personId, 0);
    PersonRecord again{0, u"Ann O'Neil", {}, 0};
    // 2 means the name is already taken: no row is added and the record keeps its id of 0, whereas
    // a successful addition returns 1 and writes the new id into the record.
    EXPECT_EQ(2, Catalog().AddPerson(again));
    EXPECT_EQ(0, again.personId);
    PersonRecord other{0, u"ann o'neil", {}, 0};
    EXPECT_EQ(1, Catalog().AddPerson(other)) << "another case is another person";
    EXPECT_EQ((std::vector<std::string>{"Ann O'Neil|neighbour|", "ann o'neil||"}),
        Rows("select F_NAME, F_DES, F_PICLIST from FOLDER_INFO where F_KIND = 3 order by F_ID"));
    EXPECT_EQ(2, CPictureCatalog::PersonNameExists(ann));
    EXPECT_EQ(0, CPictureCatalog::PersonNameExists({0, u"Bob", {}, 0}));
    EXPECT_EQ((std::vector<std::string>{"PersonAdded(Ann O'Neil)", "PersonAdded(ann o'neil)"}), windows.Calls());

    ann.description = u"friend";
    EXPECT_EQ(1, Catalog().UpdatePersonDescription(ann));
    EXPECT_EQ("friend", Text("select F_DES from FOLDER_INFO where F_ID = ?", {ann.personId}));
    // Three rows but two pictures: picture 1 is related twice, so the count loaded below must be 2
    // and not 3.
    Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (1, ?), (1, ?), (2, ?)",
        {ann.personId, ann.personId, ann.personId});
    // Without this the checks below could be met by what AddPerson and UpdatePersonDescription had
    // cached; now LoadPersons has to rebuild it from the tables.
    EmptyCatalogCaches();
    Catalog().LoadPersons();
    CCacheReadLock lock;
    ASSERT_EQ(2u, g_personRecords.size());
    EXPECT_EQ(CString(u"Ann O'Neil"), g_personRecords.front().name) << "by name";
    EXPECT_EQ(CString(u"friend"), g_personInfoCache.at(ann.personId)->description);
    EXPECT_EQ(2, g_personInfoCache.at(ann.personId)->pictureCount) << "distinct pictures";
    EXPECT_EQ(CString(u"Ann O'Neil"), g_personNameById.at(ann.personId));
}

TEST_F(PersonsAlbumsTest, ADeletedPersonLeavesItsFacesUnnamedAndTheServiceHearsOnlyWhenLoggedIn)
{
    PersonRecord ann{0, u"Ann", {}, 0};
    ASSERT_EQ(1, Catalog().AddPerson(ann));
    // With an F_GID in place, the empty call record after the deletion comes from being logged out
    // and not from a person without one.
    Catalog().Execute(u"update FOLDER_INFO set F_GID = 4711 where F_ID = ?", {ann.personId});
    Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (1, ?), (2, 0)", {ann.personId});
    // The SQL above bypasses the caches, so the relation and the face are entered by hand. The
    // smallest ID is that of the row just inserted for picture 1.
    CPictureCatalog::AddPersonRelation(ann.personId, 1);
    CCacheEditor().AddFace({Int("select min(ID) from PIC_PER_RELATION"), 1, ann.personId});
    windows.Clear();

    EXPECT_EQ(1, Catalog().DeletePerson(ann));
    // The relation of picture 1 stays as a row; only its PER_ID falls back to 0, the value the
    // face in picture 2 had from the start.
    EXPECT_EQ((std::vector<std::string>{"1|0", "2|0"}), Rows("select PIC_ID, PER_ID from PIC_PER_RELATION"));
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO where F_KIND = 3"));
    EXPECT_TRUE(windows.Calls().empty()) << "logged out: no request";
    {
        CCacheReadLock lock;
        EXPECT_TRUE(g_personRecords.empty());
        EXPECT_TRUE(g_personIdByName.empty());
        EXPECT_TRUE(g_pictureIdToPersonIds.empty());
        EXPECT_EQ(0, g_faceRecords.front().personId);
    }
    ExpectCacheInvariants();

    windows.loggedIn = true;
    PersonRecord known{0, u"Bob", {}, 0};
    PersonRecord local{0, u"Cid", {}, 0};
    ASSERT_EQ(1, Catalog().AddPerson(known));
    ASSERT_EQ(1, Catalog().AddPerson(local));
    // Set by SQL after AddPerson filled the record, so the 4711 in the recorded call has to be
    // read from the catalogue and not from known. Cid gets no F_GID.
    Catalog().Execute(u"update FOLDER_INFO set F_GID = 4711 where F_ID = ?", {known.personId});
    windows.Clear();
    EXPECT_EQ(1, Catalog().DeletePerson(known));
    EXPECT_EQ(1, Catalog().DeletePerson(local));
    EXPECT_EQ(std::vector<std::string>{"DeleteFaceName(4711)"}, windows.Calls())
        << "a person the service never knew is not sent";
}

TEST_F(PersonsAlbumsTest, AlbumsAreCreatedWithoutPlaceAndChangedLater)
{
    AlbumRecord trip{0, u"Trip", u"2007-10-01", u"Rome", u"with Ann", 0};
    EXPECT_EQ(1, Catalog().CreateAlbum(trip));
    AlbumRecord again = trip;
    EXPECT_EQ(2, Catalog().CreateAlbum(again));
    // In SQLite a null operand makes the whole concatenation null, hence the ifnull around the
    // place. The empty field shows that the Rome given at creation was not stored.
    EXPECT_EQ("Trip|2007-10-01||with Ann",
        Text("select F_NAME || '|' || F_CREATE_TIME || '|' || ifnull(F_PLACE, '') || '|' || F_DES "
             "from FOLDER_INFO where F_KIND = 1"));
    {
        CCacheReadLock lock;
        EXPECT_EQ(CString(), g_albumInfoCache.at(trip.albumId)->place) << "the cache holds what the row holds";
    }
    // Spelt differently from the Rome given at creation, so the value read back can only come from
    // this update.
    trip.place = u"Roma";
    EXPECT_EQ(1, Catalog().UpdateAlbumProperties(trip));
    EXPECT_EQ("Roma", Text("select F_PLACE from FOLDER_INFO where F_ID = ?", {trip.albumId}));
    // Neither the refused second creation nor the change of properties adds a call.
    EXPECT_EQ(std::vector<std::string>{"AlbumAdded(Trip)"}, windows.Calls());
    CCacheReadLock lock;
    EXPECT_EQ(CString(u"Roma"), g_albumInfoCache.at(trip.albumId)->place);
}

TEST_F(PersonsAlbumsTest, PicturesLeaveAnAlbumAndAlbumsGoWithTheirRelations)
{
    AlbumRecord trip{0, u"Trip", {}, {}, {}, 0};
    ASSERT_EQ(1, Catalog().CreateAlbum(trip));
    // Membership is held twice, in the text of F_PICLIST and in the rows of PIC_ABL_RELATION; both
    // are filled here and then loaded, so that the removal starts from caches that know three
    // pictures.
    Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = '3|5|8|' where F_ID = ?", {trip.albumId});
    Catalog().Execute(u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (3, ?), (5, ?), (8, ?)",
        {trip.albumId, trip.albumId, trip.albumId});
    Catalog().LoadAlbums();
    Catalog().LoadAlbumView(trip.albumId);
    windows.Clear();

    // Picture 8 is named twice on purpose: subtracting the ids as passed would take the count from
    // 3 to 0 instead of 1.
    EXPECT_EQ(1, Catalog().RemovePicturesFromAlbum({5, 8, 8}, trip.albumId));
    EXPECT_EQ("3|", Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {trip.albumId}));
    EXPECT_EQ(std::vector<std::string>{"3"}, Rows("select PIC_ID from PIC_ABL_RELATION"));
    EXPECT_TRUE(CachedValues(g_pictureIdToAlbumIds, 5).empty());
    {
        CCacheReadLock lock;
        EXPECT_EQ(1, g_albumInfoCache.at(trip.albumId)->pictureCount) << "from 3 down by two, however named";
    }
    const auto calls = windows.Calls();
    // Only the two ends of the record are compared. On an empty record at(0) throws, which also
    // keeps back() from being reached.
    EXPECT_EQ("RefreshPicture(5)", calls.at(0));
    EXPECT_EQ("AlbumChanged(" + std::to_string(trip.albumId) + ")", calls.back());

    // The answer is 1 even though nothing is deleted, so the return value cannot tell the cases
    // apart and the row count has to.
    EXPECT_EQ(1, Catalog().DeleteAlbum({0, u"Not cached", {}, {}, {}, 0}));
    EXPECT_EQ(1, Int("select count(*) from FOLDER_INFO where F_KIND = 1")) << "a name not cached deletes nothing";
    // Picture 3 is still in the album here, so its relation row and its cached pair have to go
    // along with the album.
    EXPECT_EQ(1, Catalog().DeleteAlbum(trip));
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO where F_KIND = 1"));
    EXPECT_EQ(0, Int("select count(*) from PIC_ABL_RELATION"));
    EXPECT_TRUE(CachedValues(g_pictureIdToAlbumIds, 3).empty());
    ExpectCacheInvariants();
}

} // namespace
