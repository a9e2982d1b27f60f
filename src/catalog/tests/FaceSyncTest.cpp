// What the web service's face jobs list from the catalogue and write back into it.

#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "ConfigSettings.h"
#include "DownloadedPictures.h"
#include "FaceTestData.h"
#include "ProfileFile.h"

#include <gtest/gtest.h>

namespace {

// Checks both directions of the exchange with the web service on one picture with four stored
// faces: which rows the catalogue lists for the service, and what it changes when answers are
// written back. A face's state is its TRAIN_INFO row, which the tests set through SetTraining()
// and read through Training() as one text. FailUpdates() plants a trigger that breaks a write-back
// half-way, to show that nothing of it remains. Web ids also depend on a global and a profile
// file, which a derived fixture looks after.
class FaceSyncTest : public CatalogFixture {
protected:
    // One picture of 2000 x 1000 pixels with four faces; the face ids in order.
    void SetUp() override
    {
        CatalogFixture::SetUp();
        m_picture = Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), FALSE, FALSE);
        // Set in the cache alone; the upload records express the face boxes relative to this size.
        g_pictureInfoCache.at(m_picture)->width = 2000;
        g_pictureInfoCache.at(m_picture)->height = 1000;
        ASSERT_EQ(1,
            Catalog().StoreFaces(
                m_picture, ToStore({MakeTestFace(1), MakeTestFace(2), MakeTestFace(3), MakeTestFace(4)})));
        // Ordered by ID, so that m_faces[i] is the face made by MakeTestFace(i + 1); the blob
        // comparisons rely on this.
        for (CSQLite3Cursor row = Catalog().Query("select ID from TRAIN_INFO order by ID"); !row.AtEnd(); row.Step())
            m_faces.push_back(row.FieldInt(0));
    }

    // The assignments become part of the SQL text, so they must be valid SQL with their own
    // quotes. Columns not named keep their values, which lets a test build a state in steps.
    void SetTraining(int face, const char16_t* assignments)
    {
        Catalog().Execute(CString(u"update TRAIN_INFO set ") + assignments + u" where ID = ?", {face});
    }

    // Gives vector id, V_FUP, V_ACT and V_STATUS. A face without a vector reads "NULL 0 0 0": the
    // column holds the word NULL as text, since a real SQL null would make the whole concatenation
    // null.
    std::string Training(int face)
    {
        return Text(
            "select V_ID || ' ' || V_FUP || ' ' || V_ACT || ' ' || V_STATUS from TRAIN_INFO where ID = ?", {face});
    }

    // Makes the updates of the table that meet the condition fail, as a full disk would in the middle of a
    // write-back.
    void FailUpdates(const char16_t* table, const CString& condition)
    {
        // The trigger has a fixed name, so an earlier one must go before the next can be created.
        Catalog().Execute(u"drop trigger if exists fail_update");
        // The condition can refer to the row's new values as new.COLUMN. The abort undoes only the
        // failing statement; updates made earlier in the same transaction stay until it is rolled
        // back, which is what the tests look for.
        Catalog().Execute(CString(u"create trigger fail_update before update on ") + table + u" when " + condition
            + u" begin select raise(abort, 'disk full'); end");
    }

    int m_picture = 0;
    std::vector<int> m_faces;
};

TEST_F(FaceSyncTest, ListingsTakeTheFacesInTheirState)
{
    // Face 0: marked for training, no vector; 1: no vector; 2: vector, crop not sent, confirm pending; 3: deleted
    // without vector.
    SetTraining(m_faces[0], u"V_ACT = 1");
    SetTraining(m_faces[2], u"V_ID = 'v2', V_ACT = 3");
    SetTraining(m_faces[3], u"V_ACT = 4");

    std::vector<int> ids{99};
    // Face 2 is left out because it has a vector, face 3 because it is marked deleted.
    EXPECT_EQ(0, Catalog().GetFacesToUpload(ids));
    EXPECT_EQ((std::vector<int>{99, m_faces[0], m_faces[1]}), ids) << "appended, those marked for training first";
    ids.clear();
    EXPECT_EQ(0, Catalog().GetFacesPendingTraining(ids));
    EXPECT_EQ((std::vector<int>{m_faces[0]}), ids);
    // The listing above takes face 0 without a vector, but this check wants one: it turns true
    // below once the face has 'v0'.
    EXPECT_FALSE(Catalog().CountFacesPendingTraining());
    ids.clear();
    EXPECT_EQ(0, Catalog().GetFacesWithoutUploadedImage(ids));
    EXPECT_EQ((std::vector<int>{m_faces[2]}), ids);

    // V_ACT is still 1 from above. The four faces now have vectors and the actions 1 to 4, and a
    // vector with action n is expected in actions[n - 1].
    SetTraining(m_faces[0], u"V_ID = 'v0'");
    SetTraining(m_faces[1], u"V_ID = 'v1', V_ACT = 2");
    SetTraining(m_faces[3], u"V_ID = 'v3'");
    EXPECT_TRUE(Catalog().CountFacesPendingTraining());
    std::array<std::vector<CString>, 4> actions;
    EXPECT_EQ(0, Catalog().GetPendingVectorActions(actions));
    EXPECT_TRUE(actions == (std::array<std::vector<CString>, 4>{{{u"v0"}, {u"v1"}, {u"v2"}, {u"v3"}}}));

    // With the catalogue closed the listings report -1, while the check gives the same false as
    // when nothing is pending.
    Catalog().CloseAll();
    ids.clear();
    EXPECT_EQ(-1, Catalog().GetFacesToUpload(ids));
    EXPECT_EQ(-1, Catalog().GetPendingVectorActions(actions));
    EXPECT_FALSE(Catalog().CountFacesPendingTraining());
}

TEST_F(FaceSyncTest, UploadRecordsPlaceEachFaceInItsPicture)
{
    Catalog().Execute(u"update WEB_PICTURE_INFO set PIC_GID = 700, PIC_MODYTIME = 1234 where PIC_ID = ?", {m_picture});
    // A box whose left and right edges are both 0 counts as no box.
    Catalog().Execute(u"update PIC_PER_RELATION set PIC_PER_POSX1 = 0, PIC_PER_POSX2 = 0 where ID = ?", {m_faces[1]});
    std::vector<FaceUploadRecord> records;
    // The result is 0 even though two of the three faces yield no record, so a caller must match
    // records by faceId, not by position.
    EXPECT_EQ(0, Catalog().GetFaceUploadData({m_faces[0], m_faces[1], 12345}, records));
    ASSERT_EQ(1u, records.size()) << "a face without a box or a row is passed over";
    // Positions are in ten-thousandths of the picture's width or height: 10 of 2000 gives 50, 20
    // of 1000 gives 200, 50 of 2000 gives 250 and 70 of 1000 gives 700.
    const FaceUploadRecord& record = records[0];
    // Face 1's box is (10, 20) to (50, 70) of 2000 x 1000 pixels.
    EXPECT_EQ((std::vector<int>{m_faces[0], 700, 50, 200, 1234, 250, 700, kTestFeatureLength}),
        (std::vector<int>{record.faceId, record.pictureWebId, record.x1, record.y1, record.pictureChangeTime, record.x2,
            record.y2, record.featureLength}));
    // The record carries the place of the feature in the blob, not its bytes.
    EXPECT_EQ(MakeTestFace(1).feature, Catalog().ReadFeatureBlob(record.featureOffset, record.featureLength));

    SetTraining(m_faces[2], u"V_ID = 'v2'");
    std::vector<FaceImageRecord> images;
    EXPECT_EQ(0, Catalog().GetFaceImageForUpload({m_faces[2], 12345}, images));
    ASSERT_EQ(1u, images.size());
    EXPECT_EQ(u"v2", images[0].vectorId);
    EXPECT_EQ(MakeTestFace(3).crop, Catalog().ReadFaceBlob(images[0].cropOffset, images[0].cropLength));
}

// A picture never uploaded has no web id: listing its faces gives it one from the range the service granted,
// once for all its faces. Before a range was granted, or once it is used up, its faces wait.
class FaceSyncWebIds : public FaceSyncTest {
protected:
    void SetUp() override
    {
        FaceSyncTest::SetUp();
        g_downloadSettings.webIdFile = ConfigIniPath();
    }
    // The range end and the settings are globals and would otherwise carry over into the next
    // test.
    void TearDown() override
    {
        g_webIdRangeEnd = 0;
        g_downloadSettings = {};
        FaceSyncTest::TearDown();
    }

    // The range has its start in the profile file and its end in g_webIdRangeEnd; a test has to
    // set both.
    void SetFrom(const char16_t* from) { WritePrivateProfileString(u"GID_SCOPE", u"FROM", from, ConfigIniPath()); }

    // The web ids of the records listed for the faces.
    std::vector<int> ListedWebIds(const std::vector<int>& faces)
    {
        // Faces whose picture gets no web id yield no record, so the result can be shorter than
        // the list asked for.
        std::vector<FaceUploadRecord> records;
        EXPECT_EQ(0, Catalog().GetFaceUploadData(faces, records));
        std::vector<int> webIds;
        for (const FaceUploadRecord& record : records)
            webIds.push_back(record.pictureWebId);
        return webIds;
    }
};

TEST_F(FaceSyncWebIds, APictureWithoutWebIdIsNumberedWhileTheGrantedRangeLasts)
{
    EXPECT_EQ(std::vector<int>{}, ListedWebIds({m_faces[0]})) << "no range before the sign-in";
    SetFrom(u"1000");
    g_webIdRangeEnd = 3000;
    // The id given is two past the stored start, 1000 + 2, and both faces share it because they
    // lie in one picture.
    EXPECT_EQ((std::vector<int>{1002, 1002}), ListedWebIds({m_faces[0], m_faces[2]}));
    EXPECT_EQ(1002, Int("select PIC_GID from WEB_PICTURE_INFO where PIC_ID = ?", {m_picture}));
    EXPECT_EQ(std::vector<int>{1002}, ListedWebIds({m_faces[3]})) << "the picture keeps its id";

    // The first picture keeps its id whatever the range, so only a new one can show the range
    // running out.
    const int other = Catalog().ImportPictureFiles(ScannedPicture(u"/p/b.jpg"), FALSE, FALSE);
    g_pictureInfoCache.at(other)->width = 100;
    g_pictureInfoCache.at(other)->height = 100;
    ASSERT_EQ(1, Catalog().StoreFaces(other, ToStore({MakeTestFace(5)})));
    // The next id would be 2998 + 2 = 3000, which is the end of the range and is no longer given
    // out.
    SetFrom(u"2998");
    EXPECT_EQ(std::vector<int>{}, ListedWebIds({Int("select max(ID) from TRAIN_INFO")})) << "the range is used up";
}

TEST_F(FaceSyncTest, VectorsAreNamedByTheirFacesPersons)
{
    // The id starts as 0 and AddPerson fills it in; the update below links the face through it.
    PersonRecord ann{0, u"Ann", {}, 0};
    Catalog().AddPerson(ann);
    SetTraining(m_faces[0], u"V_ID = 'v0'");
    SetTraining(m_faces[1], u"V_ID = 'v1'");
    Catalog().Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {ann.personId, m_faces[0]});
    std::vector<VectorTrainingRecord> records;
    // Each vector asked for gets a record in the same order, with an empty name if its face has no
    // person or the vector is unknown. The upload listings pass such gaps over instead.
    EXPECT_EQ(0, Catalog().GetPersonIdOfVector({u"v0", u"v1", u"unknown"}, records));
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(u"Ann", records[0].personName);
    EXPECT_TRUE(records[1].personName.IsEmpty());
    EXPECT_TRUE(records[2].personName.IsEmpty());
}

TEST_F(FaceSyncTest, WriteBacksBindWhatTheServiceSentAndChangeOnlyFacesStillInTheirState)
{
    // Pasted into the SQL text, this would close the statement and delete the table's rows; bound,
    // it is stored as it stands, and the four rows remain.
    const CString hostile = u"v'); delete from TRAIN_INFO; --";
    SetTraining(m_faces[1], u"V_ID = 'kept'");
    EXPECT_EQ(0, Catalog().SetFaceVectorId({{m_faces[0], hostile}, {m_faces[1], u"other"}}));
    EXPECT_EQ(WideToUtf8(hostile) + " 0 0 0", Training(m_faces[0]));
    EXPECT_EQ("kept 0 0 0", Training(m_faces[1])) << "a face keeps the vector id it has";
    EXPECT_EQ(4, Int("select count(*) from TRAIN_INFO"));

    EXPECT_EQ(0, Catalog().MarkFaceImageUploaded({m_faces[0], m_faces[2]}));
    EXPECT_EQ("0", Text("select V_FUP from TRAIN_INFO where ID = ?", {m_faces[2]})) << "no vector, no image";

    SetTraining(m_faces[1], u"V_ACT = 1");
    // The action goes back to 0 and V_STATUS becomes 1, while the vector id stays.
    EXPECT_EQ(0, Catalog().ClearVectorAction({{u"kept", 1}}));
    EXPECT_EQ("kept 0 0 1", Training(m_faces[1]));

    PersonRecord ann{0, u"Ann", {}, 0};
    Catalog().AddPerson(ann);
    // Persons are matched by name and an unknown one is not created. Pasted into the SQL, the
    // second name would make the condition true for every row and give them all 42.
    EXPECT_EQ(0, Catalog().SetPersonWebId({{41, u"Ann"}, {42, u"Nobody' or '1'='1"}}));
    EXPECT_EQ(41, Catalog().GetPersonWebId(u"Ann"));
    EXPECT_EQ(0, Catalog().GetPersonWebId(u"Nobody' or '1'='1"));
    EXPECT_EQ(1, Int("select count(*) from FOLDER_INFO where F_GID = 42 or F_GID = 41"));

    SetTraining(m_faces[2], u"V_ID = 'gone', V_ACT = 4");
    // Both vectors exist, but only 'gone' has V_ACT 4; 'kept' had its action cleared above.
    EXPECT_EQ(0, Catalog().DeleteVector({u"gone", u"kept"}));
    EXPECT_EQ(3, Int("select count(*) from TRAIN_INFO")) << "only the vector of a deleted face goes";
}

TEST_F(FaceSyncTest, AFailingWriteBackChangesNothing)
{
    // The trigger fires on the second face, when the first may already have its id; the first must
    // then read as before.
    FailUpdates(u"TRAIN_INFO", u"new.V_ID = 'v1'");
    EXPECT_EQ(-1, Catalog().SetFaceVectorId({{m_faces[0], u"v0"}, {m_faces[1], u"v1"}}));
    EXPECT_EQ("NULL 0 0 0", Training(m_faces[0]));

    // The trigger has to go first, or setting 'v1' two lines below would itself be refused.
    Catalog().Execute(u"drop trigger fail_update");
    SetTraining(m_faces[0], u"V_ID = 'v0'");
    SetTraining(m_faces[1], u"V_ID = 'v1'");
    CString secondFace;
    secondFace.Format(u"new.ID = %d", m_faces[1]);
    FailUpdates(u"PIC_PER_RELATION", secondFace);
    windows.Clear();
    // The failure comes while the second face gets its person. Bob's row, the first face's status,
    // the window messages and the name cache must all show no trace of him.
    EXPECT_EQ(-1, Catalog().ApplyRecognitionResult({{u"v0", 77, u"Bob"}, {u"v1", 77, u"Bob"}}));
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO where F_KIND = 3"));
    EXPECT_EQ("v0 0 0 0", Training(m_faces[0]));
    EXPECT_TRUE(windows.Calls().empty());
    // The name map is shared, so it is read under the cache lock, held to the end of the test.
    CCacheReadLock lock;
    EXPECT_FALSE(g_personIdByName.contains(u"Bob"));
}

TEST_F(FaceSyncTest, RecognitionsNameUnnamedFacesAndCreateTheirPersonsOnce)
{
    PersonRecord ann{0, u"Ann", {}, 0};
    Catalog().AddPerson(ann);
    for (size_t i = 0; i < m_faces.size(); ++i) {
        CString vectorId;
        vectorId.Format(u"v%d", static_cast<int>(i));
        SetTraining(m_faces[i], CString(u"V_ID = '") + vectorId + u"'");
    }
    // Written by SQL alone, this names face 3 without putting the picture on Ann's list, so the
    // entry checked below must come from face 2.
    Catalog().Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {ann.personId, m_faces[3]});
    windows.Clear();

    // Covers a new person named twice, a known person, a face that already has another person, and
    // a vector no face has; the last does not make the call fail.
    EXPECT_EQ(0,
        Catalog().ApplyRecognitionResult(
            {{u"v0", 77, u"Bob"}, {u"v1", 77, u"Bob"}, {u"v2", 41, u"Ann"}, {u"v3", 77, u"Bob"}, {u"nope", 1, u"X"}}));
    const int bob = Catalog().TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 3 and F_NAME = 'Bob'");
    // The three newly named faces get V_STATUS 5. Face 3 stays with Ann and keeps 0, although the
    // service called it Bob.
    EXPECT_EQ((std::vector<std::string>{std::to_string(bob) + "|5", std::to_string(bob) + "|5",
                  std::to_string(ann.personId) + "|5", std::to_string(ann.personId) + "|0"}),
        Rows("select PER_ID, V_STATUS from PIC_PER_RELATION a join TRAIN_INFO b on a.ID = b.ID order by a.ID"))
        << "a named face keeps its person";
    EXPECT_EQ(77, Catalog().GetPersonWebId(u"Bob"));
    EXPECT_EQ(41, Catalog().GetPersonWebId(u"Ann"));
    // A picture list holds each id followed by a bar. Faces 0 and 1 both bring this picture to
    // Bob, yet it must appear once.
    const std::string list = std::to_string(m_picture) + "|";
    EXPECT_EQ(list, Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {bob})) << "the picture once";
    EXPECT_EQ(list, Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {ann.personId}));
    const std::vector<std::string> calls = windows.Calls();
    // Counted rather than compared as a whole, since only the single announcement of Bob matters
    // here.
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "PersonAdded(Bob)"));
    // The cache must agree with the F_PICLIST column checked above.
    EXPECT_EQ((std::vector<int>{m_picture}), CachedValues(g_personIdToPictureIds, bob));
    ExpectCacheInvariants();
}

} // namespace
