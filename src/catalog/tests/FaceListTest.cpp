// The face list of the face views and the face counts.

#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "FaceTestData.h"

#include <gtest/gtest.h>

namespace {

// Tests store faces with PictureWithFaces, change their rows directly where a special state is
// needed, load the shared face list and compare it through Listed. That list and its map are
// global, so they are read under their lock.
class FaceListTest : public CatalogFixture {
protected:
    // A picture with faces of the given persons (0 unnamed); returns the face ids in order.
    std::vector<int> PictureWithFaces(const char16_t* path, std::vector<int> persons)
    {
        const int picture = Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE);
        std::vector<TestFace> faces;
        for (size_t i = 0; i < persons.size(); ++i)
            faces.push_back(MakeTestFace(static_cast<int>(i) + 1));
        EXPECT_EQ(1, Catalog().StoreFaces(picture, ToStore(faces)));
        std::vector<int> ids;
        // The ids are given by the database, so they are read back in ascending order to pair each
        // face with the person at the same position.
        for (CSQLite3Cursor row
             = Catalog().Query("select ID from PIC_PER_RELATION where PIC_ID = ? order by ID", {picture});
             !row.AtEnd(); row.Step())
            ids.push_back(row.FieldInt(0));
        // Writes the person straight into the face's row. No naming code runs, so only this column
        // changes and the face list does not learn of it until the next load.
        for (size_t i = 0; i < ids.size(); ++i)
            Catalog().Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {persons[i], ids[i]});
        return ids;
    }

    // Asks the face's own row, so it still answers after the picture's row has been deleted.
    int PictureOf(int faceId) { return Int("select PIC_ID from PIC_PER_RELATION where ID = ?", {faceId}); }

    // The face ids of the list in order, after checking that the map indexes exactly its records.
    static std::vector<int> Listed()
    {
        CFaceListReadLock lock;
        std::vector<int> ids;
        for (const FaceListRecord& record : g_faceList) {
            ids.push_back(record.faceId);
            // The entry must lead to this very record, not to an equal copy; a map left over from
            // an earlier load would fail here.
            const auto entry = g_faceListCache.find(record.faceId);
            EXPECT_TRUE(entry != g_faceListCache.end() && &*entry->second == &record) << record.faceId;
        }
        // Equal sizes rule out entries for faces that are no longer listed, which the loop over
        // the list cannot notice.
        EXPECT_EQ(g_faceList.size(), g_faceListCache.size());
        return ids;
    }

    static int ListedPerson(int faceId)
    {
        // Throws for a face that is not listed, so a face dropped by mistake fails the test as
        // well.
        CFaceListReadLock lock;
        return g_faceListCache.at(faceId)->personId;
    }
};

TEST_F(FaceListTest, NamingListsUnnamedFacesInterleavedThenNamedOnesByPerson)
{
    PersonRecord one{0, u"One", {}, 0};
    PersonRecord three{0, u"Three", {}, 0};
    // Adding a person fills in the record's id, which the faces below refer to.
    Catalog().AddPerson(one);
    Catalog().AddPerson(three);
    const std::vector<int> first = PictureWithFaces(u"/p/a.jpg", {0, three.personId, 0, 0});
    const std::vector<int> second = PictureWithFaces(u"/p/b.jpg", {one.personId, 0, 0});
    // Unnamed in query order: A B C D E.
    const int a = first[0], b = first[2], c = first[3], d = second[1], e = second[2];

    Catalog().LoadFaceList(0);
    // The unnamed faces come first, every second one of A B C D E and then those skipped: A C E, B
    // D. The named ones follow by person, so the face of One precedes that of Three although its
    // picture was catalogued later.
    EXPECT_EQ((std::vector<int>{a, c, e, b, d, second[0], first[1]}), Listed());
    {
        // The lock lasts only for this block, because loading the list again below has to change
        // what it protects.
        CFaceListReadLock lock;
        const FaceListRecord& record = *g_faceListCache.at(second[0]);
        EXPECT_EQ(PictureOf(second[0]), record.pictureId);
        EXPECT_EQ(one.personId, record.personId);
        EXPECT_EQ(Int("select PIC_FACE_OFFSET from PIC_PER_RELATION where ID = ?", {second[0]}), record.cropOffset);
        EXPECT_EQ(501, record.cropLength);
    }
    Catalog().LoadFaceList(0);
    EXPECT_EQ(7u, Listed().size()) << "a second load replaces the first";
    CPictureCatalog::ClearFaceList();
    EXPECT_TRUE(Listed().empty());
}

TEST_F(FaceListTest, OneOrNoUnnamedFace)
{
    PersonRecord ann{0, u"Ann", {}, 0};
    Catalog().AddPerson(ann);
    const std::vector<int> faces = PictureWithFaces(u"/p/a.jpg", {ann.personId, 0});
    Catalog().LoadFaceList(0);
    // The unnamed face comes first although its id is the higher one; with a single face there is
    // nothing to interleave.
    EXPECT_EQ((std::vector<int>{faces[1], faces[0]}), Listed());
    // There is no condition, so both faces become Ann's and the unnamed part of the list is empty.
    Catalog().Execute(u"update PIC_PER_RELATION set PER_ID = ?", {ann.personId});
    Catalog().LoadFaceList(0);
    EXPECT_EQ(faces, Listed());
}

TEST_F(FaceListTest, FacesMarkedDeletedOrWithoutTrainingRowAreNotListed)
{
    const std::vector<int> faces = PictureWithFaces(u"/p/a.jpg", {0, 0, 0});
    // Both faces keep their rows in PIC_PER_RELATION, so the list has to consult TRAIN_INFO: one
    // face is ruled out by its mark, the other by having no row there.
    Catalog().Execute(u"update TRAIN_INFO set V_ACT = 4 where ID = ?", {faces[0]});
    Catalog().Execute(u"delete from TRAIN_INFO where ID = ?", {faces[1]});
    Catalog().LoadFaceList(0);
    EXPECT_EQ((std::vector<int>{faces[2]}), Listed());
}

TEST_F(FaceListTest, TheLastSearchOnlyListsTheFacesOfItsCataloguedPictures)
{
    PersonRecord ann{0, u"Ann", {}, 0};
    Catalog().AddPerson(ann);
    const std::vector<int> first = PictureWithFaces(u"/p/a.jpg", {0, ann.personId});
    const std::vector<int> second = PictureWithFaces(u"/p/b.jpg", {0});
    const std::vector<int> third = PictureWithFaces(u"/p/c.jpg", {0});
    // The third picture is no longer catalogued, but its face row is still there.
    Catalog().Execute(u"delete from PICTURE_INFO where PIC_ID = ?", {PictureOf(third[0])});

    // The third picture is among the results of the search but no longer in the catalogue, so its
    // face must not be listed.
    g_faceSearchPictureIds = {PictureOf(first[0]), PictureOf(third[0])};
    Catalog().LoadFaceList(1);
    EXPECT_EQ((std::vector<int>{first[0], first[1]}), Listed());
    Catalog().LoadFaceList(0);
    // All four faces are back, including the one whose picture has no row: whether a picture is
    // catalogued matters only under the restriction.
    EXPECT_EQ(4u, Listed().size()) << "without the restriction";

    // An empty result restricts the list to nothing; it does not lift the restriction.
    g_faceSearchPictureIds.clear();
    Catalog().LoadFaceList(1);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(FaceListTest, ConfirmingListsTheRecognisedFacesByPersonWhateverTheRestriction)
{
    PersonRecord one{0, u"One", {}, 0};
    PersonRecord two{0, u"Two", {}, 0};
    Catalog().AddPerson(one);
    Catalog().AddPerson(two);
    const std::vector<int> faces = PictureWithFaces(u"/p/a.jpg", {two.personId, one.personId, 0, one.personId});
    // The third face is recognised but has no person, and the fourth has a person but is not
    // recognised. Both are left out below, so a face needs both to be confirmed.
    Catalog().Execute(u"update TRAIN_INFO set V_STATUS = 5 where ID in (?, ?, ?)", {faces[0], faces[1], faces[2]});

    g_faceNamingMode = kFaceConfirmingMode;
    // With these settings the naming mode would list nothing, so the result shows that confirming
    // ignores the restriction.
    g_faceSearchPictureIds.clear();
    Catalog().LoadFaceList(1);
    EXPECT_EQ((std::vector<int>{faces[1], faces[0]}), Listed());
}

TEST_F(FaceListTest, TheCountsLeaveOutDeletedFaces)
{
    struct Counts {
        int faces, recognised, toTrain, unnamed;
        bool operator==(const Counts&) const = default;
    };
    const auto counts = [this] {
        return Counts{Catalog().CountFaces(), Catalog().CountRecognizedFaces(), Catalog().CountFacesToTrain(),
            Catalog().CountUnnamedFaces()};
    };
    EXPECT_TRUE(counts() == (Counts{0, 0, 0, 0}));

    PersonRecord ann{0, u"Ann", {}, 0};
    Catalog().AddPerson(ann);
    const std::vector<int> faces = PictureWithFaces(u"/p/a.jpg", {0, ann.personId, ann.personId, 0, 0});
    // Recognised; recognised but deleted; trained; trained but deleted; marked for training.
    const char16_t* const states[]
        = {u"V_STATUS = 5", u"V_STATUS = 5, V_ACT = 4", u"V_STATUS = 1", u"V_STATUS = 1, V_ACT = 4", u"V_ACT = 1"};
    for (size_t i = 0; i < faces.size(); ++i)
        Catalog().Execute(CString(u"update TRAIN_INFO set ") + states[i] + u" where ID = ?", {faces[i]});
    // The total takes in all five faces. Of the two recognised ones the second is marked deleted,
    // which leaves 1. Unnamed are the first, fourth and fifth.
    EXPECT_TRUE(counts() == (Counts{5, 1, 2, 3}));

    Catalog().CloseAll();
    // With the database closed the counts give -1, which callers can tell from the 0 of an empty
    // catalogue.
    EXPECT_TRUE(counts() == (Counts{-1, -1, -1, -1}));
}

TEST_F(FaceListTest, APersonRecordIsCopiedFromTheCachesByName)
{
    PersonRecord ann{0, u"Ann", u"a friend", 0};
    Catalog().AddPerson(ann);
    // Starts with values no search would give, so the empty and the unknown name can be seen to
    // leave the record alone.
    PersonRecord found{-1, u"untouched", {}, 7};
    CPictureCatalog::GetPersonRecord(u"", found);
    CPictureCatalog::GetPersonRecord(u"Bob", found);
    EXPECT_EQ(-1, found.personId);
    CPictureCatalog::GetPersonRecord(u"Ann", found);
    EXPECT_EQ(ann.personId, found.personId);
    EXPECT_EQ(u"a friend", found.description);
}

// The list is loaded once and never again, so each later result shows what the editing calls
// themselves did to it.
TEST_F(FaceListTest, RemovingNamingAndConfirmingKeepTheListInStep)
{
    PersonRecord ann{0, u"Ann", {}, 0};
    Catalog().AddPerson(ann);
    const std::vector<int> faces = PictureWithFaces(u"/p/a.jpg", {0, ann.personId, ann.personId, 0});
    Catalog().LoadFaceList(0);
    ASSERT_EQ(4u, Listed().size());

    ASSERT_EQ(1, Catalog().DeleteFaces({{faces[0], PictureOf(faces[0]), 0}}));
    // The remaining unnamed face keeps its place before the two of Ann.
    EXPECT_EQ((std::vector<int>{faces[3], faces[1], faces[2]}), Listed());

    ASSERT_EQ(1, Catalog().DeletePerson(ann));
    // The faces outlive their person: they stay in the list and only lose the name.
    EXPECT_EQ(0, ListedPerson(faces[1]));
    EXPECT_EQ(0, ListedPerson(faces[2]));

    Catalog().Execute(u"update TRAIN_INFO set V_STATUS = 5 where ID = ?", {faces[1]});
    // The second id belongs to a face already deleted and no longer listed; it must be passed over
    // without disturbing the removal of the first.
    Catalog().MarkFacesTrained({faces[1], faces[0]});
    EXPECT_EQ((std::vector<int>{faces[3], faces[2]}), Listed());
}

} // namespace
