// Face storage, the manual face and the faces of one picture read back.

#include "BlobFiles.h"
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "FaceTestData.h"
#include "FileSystem.h"
#include "PictureFile.h"

#include <gtest/gtest.h>

namespace {

// The helpers read back one picture's faces from each place a store changes: the rows (FaceRows),
// the blob files (StoredBytes) and the caches (CachedFaceIds, CachedSearchFlag).
class FacesTest : public CatalogFixture {
protected:
    // A picture file of the test's folder, catalogued; what the import told the windows is forgotten.
    int Picture(const char16_t* name = u"a.jpg")
    {
        const CString path = PathJoin(Folder(), name);
        // An empty file is enough, as the boxes, crops and records come from MakeTestFace and not
        // from the picture.
        mlt::test::WriteFileBytes(path, "");
        const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE);
        windows.Clear();
        return pictureId;
    }

    // Each face row joined with its training row: "id|picture|person|x1|y1|x2|y2|V_ID|V_FUP|V_ACT|V_STATUS".
    std::vector<std::string> FaceRows(int pictureId)
    {
        // An inner join: a face row whose training row is missing drops out, so the tests see it
        // as one row too few.
        return Rows("select a.ID, PIC_ID, PER_ID, PIC_PER_POSX1, PIC_PER_POSY1, PIC_PER_POSX2, PIC_PER_POSY2, V_ID, "
                    "V_FUP, V_ACT, V_STATUS from PIC_PER_RELATION a join TRAIN_INFO b on a.ID = b.ID "
                    "where PIC_ID = ? order by a.ID",
            {pictureId});
    }

    // The crop and record bytes each face row addresses.
    std::vector<std::vector<BYTE>> StoredBytes(int pictureId)
    {
        std::vector<std::vector<BYTE>> bytes;
        // Each row adds two entries, the crop and then the record, so the face at row n has its
        // bytes at 2n and 2n + 1.
        for (CSQLite3Cursor row = Catalog().Query("select PIC_FACE_OFFSET, PIC_FACE_LENGTH, PIC_CHARA_OFFSET, "
                                                  "PIC_CHARA_LENGTH from PIC_PER_RELATION where PIC_ID = ? order by ID",
                 {pictureId});
             !row.AtEnd(); row.Step()) {
            bytes.push_back(Catalog().ReadFaceBlob(row.FieldInt(0), row.FieldInt(1)));
            bytes.push_back(Catalog().ReadFeatureBlob(row.FieldInt(2), row.FieldInt(3)));
        }
        return bytes;
    }

    // The lock is held over the whole walk, as the range's iterators point into the shared cache.
    // A picture without cached faces gives an empty range and so an empty list.
    static std::vector<int> CachedFaceIds(int pictureId)
    {
        CCacheReadLock lock;
        std::vector<int> ids;
        const auto [first, last] = g_facesByPicture.equal_range(pictureId);
        for (auto face = first; face != last; ++face)
            ids.push_back(face->second->faceId);
        return ids;
    }

    // The picture must be cached: at() throws for one that is not, instead of giving a flag that
    // could pass for a real one.
    static int CachedSearchFlag(int pictureId)
    {
        CCacheReadLock lock;
        return g_pictureInfoCache.at(pictureId)->faceSearchFlag;
    }

    // Counts of face rows, training rows and free ranges in one string, so that a single
    // comparison shows whether a failed call left any of them changed. One deleted face leaves two
    // free ranges, its crop's and its record's.
    std::string FaceCountState()
    {
        return Text("select count(*) || '/' || (select count(*) from TRAIN_INFO) || '/' || "
                    "(select count(*) from CALLBACK_INFO) from PIC_PER_RELATION");
    }
};

TEST_F(FacesTest, CompleteFacesAreStoredWithTheirRowsBytesAndCachesAndThePictureIsMarked)
{
    const int picture = Picture();
    std::vector<TestFace> faces{MakeTestFace(1), MakeTestFace(2), MakeTestFace(3)};
    // The middle face is the incomplete one, which shows that the faces after it are still stored.
    faces[1].feature.clear();
    windows.showingFaceBoxes = true;

    ASSERT_EQ(1, Catalog().StoreFaces(picture, ToStore(faces)));

    const std::vector<std::string> rows = FaceRows(picture);
    ASSERT_EQ(2u, rows.size()) << "the face without a feature record is left out";
    const std::string p = std::to_string(picture);
    // The text is compared from the first bar on, which leaves out the row id. Seed 1 gives the
    // box 10, 20, 10 + 40 = 50, 70; seed 3 gives 30, 20, 70, 70.
    EXPECT_EQ(rows[0].substr(rows[0].find('|')), "|" + p + "|0|10|20|50|70|NULL|0|0|0");
    EXPECT_EQ(rows[1].substr(rows[1].find('|')), "|" + p + "|0|30|20|70|70|NULL|0|0|0");
    EXPECT_EQ((std::vector<std::vector<BYTE>>{faces[0].crop, faces[0].feature, faces[2].crop, faces[2].feature}),
        StoredBytes(picture));
    EXPECT_EQ("1", Text("select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = ?", {picture}));
    EXPECT_EQ(2u, CachedFaceIds(picture).size());
    EXPECT_EQ(1, CachedSearchFlag(picture));
    EXPECT_EQ(2, Catalog().GetStoredFaceCount());
    // The number in FaceImage is the crop's length, 500 + seed: 501 and 503, with no 502 for the
    // face left out. The count follows each stored face, and the repaint comes once, after the
    // last.
    EXPECT_EQ(
        (std::vector<std::string>{"FaceImage(501)", "FaceCount(1)", "FaceImage(503)", "FaceCount(2)", "Invalidate()"}),
        windows.Calls());
    ExpectCacheInvariants();
}

TEST_F(FacesTest, APictureWithoutFacesIsMarkedAndAnUncachedPictureGetsRowsButNoCachedFaces)
{
    const int empty = Picture(u"empty.jpg");
    // Storing no faces is a success and not a failure: the mark says that the picture was
    // searched, whatever was found.
    ASSERT_EQ(1, Catalog().StoreFaces(empty, {}));
    EXPECT_EQ("1", Text("select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = ?", {empty}));
    EXPECT_TRUE(FaceRows(empty).empty());

    const int uncached = Picture(u"uncached.jpg");
    // The picture's rows stay in the database; without its cache entry there is nothing to hang
    // cached faces on.
    CPictureCatalog::RemovePictureFromCaches(uncached);
    ASSERT_EQ(1, Catalog().StoreFaces(uncached, ToStore({MakeTestFace(4)})));
    EXPECT_EQ(1u, FaceRows(uncached).size());
    EXPECT_TRUE(CachedFaceIds(uncached).empty()) << "its faces come with the picture when it is loaded";
    EXPECT_TRUE(windows.Calls() == (std::vector<std::string>{"FaceImage(504)", "FaceCount(1)"}))
        << "no repaint while the face boxes are hidden";
}

TEST_F(FacesTest, TheCounterRunsOverThePicturesOfOneCatalogueObject)
{
    const int first = Picture(u"a.jpg");
    const int second = Picture(u"b.jpg");
    Catalog().StoreFaces(first, ToStore({MakeTestFace(1), MakeTestFace(2)}));
    Catalog().StoreFaces(second, ToStore({MakeTestFace(3), MakeTestFace(4), MakeTestFace(5)}));
    // 2 faces of the first picture and 3 of the second: the count goes on from picture to picture
    // instead of starting again.
    EXPECT_EQ("FaceCount(5)", windows.Calls().back());
    EXPECT_EQ(0, CPictureCatalog().GetStoredFaceCount()) << "each object counts its own";
}

TEST_F(FacesTest, AFailedBlobWriteStoresNothingOfThePicture)
{
    const int picture = Picture();
    ASSERT_EQ(1, Catalog().StoreFaces(picture, ToStore({MakeTestFace(1)})));
    // Storing and deleting a face leaves two free ranges, a crop's of 501 bytes and a record's,
    // which the failing calls below may take from.
    ASSERT_EQ(1, Catalog().DeleteFaces({{Int("select ID from PIC_PER_RELATION"), picture, 0}}));
    // The first store marked the picture. The mark is taken back in the row and in the cache, so
    // that one set by the failing call would show.
    Catalog().Execute(u"update PICTURE_INFO set PIC_SEAR_FAC = 0");
    g_pictureInfoCache.at(picture)->faceSearchFlag = 0;
    const std::string before = FaceCountState();
    const auto faceFileLength = CPictureCatalog::GetFileLength(BlobFilePath(BlobKind::Face));
    windows.Clear();

    // The face's record cannot be written once its crop has taken the freed range: the range goes back.
    g_featureBlobWriter.Close();
    // The crop of 400 bytes fits the freed range of 501, so the crop is written before the record
    // fails. The undo then has a range to give back as well as rows to leave out.
    EXPECT_EQ(-1, Catalog().StoreFaces(picture, ToStore({MakeTestFace(2, 400)})));
    EXPECT_EQ(before, FaceCountState()) << "rows and free ranges as they were";
    EXPECT_EQ("0", Text("select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = ?", {picture}));
    EXPECT_EQ(0, CachedSearchFlag(picture));
    EXPECT_TRUE(windows.Calls().empty());
    // The one face counted is that of the first, successful store; the failed one adds nothing.
    EXPECT_EQ(1, Catalog().GetStoredFaceCount());
    // The manual face goes the same way: its crop can be written, its record cannot, and rows and
    // ranges must end as they were.
    EXPECT_EQ(-1, Catalog().AddFace(picture, MakeTestFace(4, 400).ToStore()));
    EXPECT_EQ(before, FaceCountState());
    EXPECT_EQ(faceFileLength, CPictureCatalog::GetFileLength(BlobFilePath(BlobKind::Face)))
        << "the freed crop range was reused";
}

TEST_F(FacesTest, WithoutASearchOfThePictureNothingIsStoredOrMarked)
{
    const int picture = Picture();
    // StorePictureFaces takes no faces from its caller, so without a search before it there is
    // nothing to store, and it must not mark the picture as searched.
    EXPECT_EQ(-1, Catalog().StorePictureFaces());
    // This program has not loaded the face model: the reader searches nothing.
    EXPECT_FALSE(Catalog().DetectFaces(picture, PathJoin(Folder(), u"a.jpg")));
    // A search that failed counts as none: the result is the same as before it.
    EXPECT_EQ(-1, Catalog().StorePictureFaces());
    EXPECT_EQ("0", Text("select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = ?", {picture}));
}

TEST_F(FacesTest, StoringReusesFreedRanges)
{
    const int picture = Picture();
    ASSERT_EQ(1, Catalog().StoreFaces(picture, ToStore({MakeTestFace(1, 800)})));
    // Both offsets of the first face, taken before its row goes, to compare with those the second
    // face is given.
    const std::string freedRanges = Text("select PIC_FACE_OFFSET || '/' || PIC_CHARA_OFFSET from PIC_PER_RELATION");
    ASSERT_EQ(1, Catalog().DeleteFaces({{Int("select ID from PIC_PER_RELATION"), picture, 0}}));
    ASSERT_EQ(2, Int("select count(*) from CALLBACK_INFO"));

    // A crop of 700 bytes fits the freed 800, and the record has the freed record's length, so
    // both ranges can be taken again.
    ASSERT_EQ(1, Catalog().StoreFaces(picture, ToStore({MakeTestFace(2, 700)})));
    EXPECT_EQ(freedRanges, Text("select PIC_FACE_OFFSET || '/' || PIC_CHARA_OFFSET from PIC_PER_RELATION"));
    // Both free ranges are used up. The 100 bytes the shorter crop leaves over are not listed as a
    // free range of their own.
    EXPECT_EQ(0, Int("select count(*) from CALLBACK_INFO"));
    const TestFace expected = MakeTestFace(2, 700);
    EXPECT_EQ((std::vector<std::vector<BYTE>>{expected.crop, expected.feature}), StoredBytes(picture));
}

TEST_F(FacesTest, AManualFaceIsStoredUnnamedWithoutMarkingThePicture)
{
    const int picture = Picture();
    const TestFace face = MakeTestFace(7);
    const int faceId = Catalog().AddFace(picture, face.ToStore());
    ASSERT_GT(faceId, 0);
    // Seed 7 gives the box 70, 20, 70 + 40 = 110, 70, and the person is 0.
    EXPECT_EQ((std::vector<std::string>{
                  std::to_string(faceId) + "|" + std::to_string(picture) + "|0|70|20|110|70|NULL|0|0|0"}),
        FaceRows(picture));
    EXPECT_EQ((std::vector<std::vector<BYTE>>{face.crop, face.feature}), StoredBytes(picture));
    EXPECT_EQ((std::vector<int>{faceId}), CachedFaceIds(picture));
    // One face added by hand does not mean the picture was searched, so its search mark stays 0.
    EXPECT_EQ("0", Text("select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = ?", {picture}));
    EXPECT_TRUE(windows.Calls().empty()) << "the progress window is the face search's";

    TestFace withoutCrop = MakeTestFace(8);
    withoutCrop.crop.clear();
    // An incomplete face is refused with -1, where StoreFaces passes over it and stores the
    // others.
    EXPECT_EQ(-1, Catalog().AddFace(picture, withoutCrop.ToStore()));
    EXPECT_EQ(1, Catalog().CountFaces());
}

TEST_F(FacesTest, TheFacesOfAPictureAreReadBackInRowOrder)
{
    const int picture = Picture();
    const int other = Picture(u"b.jpg");
    const std::vector<TestFace> faces{MakeTestFace(1), MakeTestFace(2)};
    Catalog().StoreFaces(picture, ToStore(faces));
    Catalog().StoreFaces(other, ToStore({MakeTestFace(3)}));

    // The 99 would still be in the list if the call added to it instead of replacing what it
    // holds.
    std::vector<int> rects{99};
    Catalog().GetFaceRects(picture, rects);
    // Four numbers a face: left, top, right, bottom. The other picture's face would add a box that
    // starts with 30.
    EXPECT_EQ((std::vector<int>{10, 20, 50, 70, 20, 20, 60, 70}), rects);

    ASSERT_EQ(2, Catalog().LoadFacesOfPicture(picture));
    PictureFaces result;
    // CopyFacesToBuffer hands out what LoadFacesOfPicture has just loaded, so the load must come
    // first. Asking for 3 with 2 loaded is allowed.
    EXPECT_EQ(0, Catalog().CopyFacesToBuffer(3, result));
    ASSERT_EQ(3u, result.faces.size()) << "the count asked for, of which the third stays empty";
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i].box.left, result.faces[i].box.left);
        EXPECT_EQ(faces[i].box.bottom, result.faces[i].box.bottom);
        EXPECT_EQ(faces[i].crop, result.faces[i].crop);
        EXPECT_EQ(faces[i].feature, result.faces[i].feature);
    }
    EXPECT_TRUE(result.faces[2].crop.empty() && result.faces[2].feature.empty());

    const int without = Picture(u"c.jpg");
    EXPECT_EQ(0, Catalog().LoadFacesOfPicture(without));
    // The same result object still holds three faces from above; a count of 0 must empty it.
    Catalog().CopyFacesToBuffer(0, result);
    EXPECT_TRUE(result.faces.empty());
    Catalog().GetFaceRects(without, rects);
    EXPECT_TRUE(rects.empty());
}

TEST_F(FacesTest, ARangeLongerThanItsSlotLeavesTheFaceWithItsBoxOnly)
{
    const int picture = Picture();
    Catalog().StoreFaces(picture, ToStore({MakeTestFace(1)}));
    // Each length is one byte more than its slot holds, the smallest that must be refused. The
    // update needs no condition, as this is the only face stored.
    Catalog().Execute(u"update PIC_PER_RELATION set PIC_FACE_LENGTH = ?, PIC_CHARA_LENGTH = ?",
        {kFaceCropBytes + 1, kFaceFeatureBytes + 1});
    ASSERT_EQ(1, Catalog().LoadFacesOfPicture(picture));
    PictureFaces result;
    Catalog().CopyFacesToBuffer(1, result);
    ASSERT_EQ(1u, result.faces.size());
    // The face still counts and keeps its box, left edge 10 * 1, although both of its ranges are
    // refused.
    EXPECT_EQ(10, result.faces[0].box.left);
    EXPECT_TRUE(result.faces[0].crop.empty());
    EXPECT_TRUE(result.faces[0].feature.empty());
}

TEST_F(FacesTest, PicturesWithFacesAreCountedAndCollectedForTheFaceView)
{
    EXPECT_EQ(0, Catalog().CountPicturesWithFaces());
    const int first = Picture(u"a.jpg");
    const int second = Picture(u"b.jpg");
    // A picture without faces, which neither the count nor the collection may include.
    Picture(u"c.jpg");
    Catalog().StoreFaces(first, ToStore({MakeTestFace(1), MakeTestFace(2)}));
    Catalog().StoreFaces(second, ToStore({MakeTestFace(3)}));
    EXPECT_EQ(2, Catalog().CountPicturesWithFaces());

    // The stores above cached the faces already. With the caches emptied, those found later can
    // only come from the collection.
    EmptyCatalogCaches();
    windows.Clear();
    CGuardedList<int> target;
    // The 99 tells the modes apart: mode 0 leaves the list alone, mode 1 replaces what it holds.
    target.Append(99);
    Catalog().LoadFacePictureIds(target, 0);
    EXPECT_EQ((std::vector<int>{99}), target.Snapshot()) << "only mode 1 collects";

    Catalog().LoadFacePictureIds(target, 1);
    EXPECT_EQ((std::vector<int>{first, second}), target.Snapshot());
    EXPECT_EQ(2u, CachedFaceIds(first).size()) << "the pictures are cached with their faces";
    EXPECT_EQ(
        (std::vector<std::string>{"Post(" + std::to_string(static_cast<int>(WM_FACE_PICTURES_LOADED - WM_USER)) + ")"}),
        windows.Calls());
    ExpectCacheInvariants();

    EmptyCatalogCaches();
    windows.Clear();
    // The stop is set before the call, so the collection meets it at once. The list, which held
    // both pictures, still ends up empty.
    g_faceViewLoadStop = 1;
    Catalog().LoadFacePictureIds(target, 1);
    EXPECT_TRUE(target.Snapshot().empty());
    EXPECT_TRUE(windows.Calls().empty()) << "a stopped collection caches and posts nothing";
    EXPECT_TRUE(CachedFaceIds(first).empty());
}

} // namespace
