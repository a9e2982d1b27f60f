/*
 * Checks how CPictureFile turns a picture on disk into faces: a box in the picture's own pixels, a
 * feature record and an encoded crop for each. The two plain tests call its static arithmetic on
 * literal numbers. The fixture tests build pictures from photographs pasted on a canvas, write
 * them to a temporary folder, run SearchFaces and then read the results through the getters. Those
 * results belong to the CPictureFile and last until its next search, so values needed later are
 * copied out first. The last two tests run searches on a worker thread and compare the bytes with
 * those of other runs.
 */
#include "EncodedPicture.h"
#include "ExifBuilder.h"
#include "FaceDetector.h"
#include "FaceFeatureRecord.h"
#include "FaceGraphModel.h"
#include "FaceImagePreparation.h"
#include "ManualFace.h"
#include "PictureFile.h"
#include "PortraitCanvas.h"
#include "TestFaceModel.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using mlt::test::CTempFolder;

namespace {

// The JPEG with an Exif block naming the camera and the shooting time.
std::string WithExif(const std::string& jpeg, const std::string& cameraModel, const std::string& dateTime)
{
    mlt::test::CExifBuilder exif(false);
    exif.AddAscii(0, 0x0110, cameraModel);
    const int sub = exif.AddDirectory();
    // The shooting time goes in a second directory, which a reader can reach only through this
    // link from the first.
    exif.AddDirectoryLink(0, 0x8769, sub);
    exif.AddAscii(sub, 0x9003, dateTime);
    const mlt::test::Bytes segment = mlt::test::Segment(0xE1, exif.ExifPayload());
    // A JPEG starts with a two-byte start marker, so the segment is inserted at offset 2: the
    // marker stays first and the Exif block comes before the other segments.
    return jpeg.substr(0, 2) + std::string(segment.begin(), segment.end()) + jpeg.substr(2);
}

class PictureFileFaces : public testing::Test {
protected:
    // Loads the model before each fixture test; the two plain tests above the fixture's ones do
    // without it.
    void SetUp() override { faces_test::LoadFaceModel(); }

    CString Write(const char16_t* name, const std::string& bytes)
    {
        CString path = m_folder.File(name);
        mlt::test::WriteFileBytes(path, bytes);
        return path;
    }

    // Returns a copy of the bytes, so a record can still be compared after a later search has
    // refilled the slot. The index isn't checked: face must be below GetFaceCount().
    std::vector<BYTE> Record(int face) const
    {
        const FaceFeatureSlot& slot = m_file.GetFeatureSlots()[face];
        return std::vector<BYTE>(slot.data, slot.data + slot.length);
    }

    // Declared before m_file and so destroyed after it: the folder outlives the object that reads
    // from it.
    CTempFolder m_folder;
    CPictureFile m_file{TRUE};
};

TEST(FaceSearchSize, WidthCappedInSinglePrecisionAndPixelsBelowTheDetectorsLimit)
{
    struct Case {
        int width, height, maxWidth;
        int expectedWidth, expectedHeight;
    };
    // The factor is a single-precision number and fractions are dropped. For 2000 x 1500 capped at
    // 1280 it is 0.64, stored slightly too small, so the products fall just short of 1280 and 960
    // and become 1279 x 959. For 2560 the factor 0.5 is exact and 1280 x 960 comes out whole. A
    // picture narrower than the cap keeps its size.
    const Case cases[] = {
        {1280, 960, 1280, 1280, 960},
        {1281, 961, 1280, 1279, 960},
        {2000, 1500, 1280, 1279, 959},
        {2560, 1920, 1280, 1280, 960},
        {2000, 1500, 1800, 1799, 1349},
        {1600, 1200, 1800, 1600, 1200},
    };
    for (const Case& c : cases) {
        const CPictureFile::FaceSearchScale scale = CPictureFile::FaceSearchSize(c.width, c.height, c.maxWidth);
        EXPECT_EQ(scale.width, c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(scale.height, c.expectedHeight) << c.width << " x " << c.height;
    }
    // Narrow but tall pictures, too many pixels for the detector at their own width: scaled down all the same.
    for (const auto& [width, height] : {std::pair{1280, 7000}, std::pair{1000, 9000}, std::pair{300, 60000}}) {
        const CPictureFile::FaceSearchScale scale = CPictureFile::FaceSearchSize(width, height, 1280);
        EXPECT_LE(static_cast<long long>(scale.width) * scale.height, kMaxDetectionPixels) << width << " x " << height;
        // The lower bound keeps the reduction from overshooting: the result must use more than 99%
        // of the permitted pixels. None of these pictures is wider than 1280, so only the pixel
        // limit can bring the factor below 1.
        EXPECT_GT(static_cast<long long>(scale.width) * scale.height, kMaxDetectionPixels * 99 / 100);
        EXPECT_LT(scale.factor, 1.0f);
    }
}

TEST(CheckFaceBelow, FaceWithAnotherCloseBelowLosesItsHistogramFlags)
{
    FaceDetectResult result;
    result.count = 3;
    // Face 0 above face 1 (60 high, 20 apart), face 2 beside them.
    result.faces = {FaceBox{100, 100, 159, 159}, FaceBox{105, 180, 164, 239}, FaceBox{400, 100, 459, 159}};
    // Each call starts from a new record filled with ones, so a zero can only have been written by
    // CheckFaceBelow. The faces are captured by reference, which lets the last check see the moved
    // face 1.
    const auto flagsAfter = [&](int k) {
        std::vector<BYTE> record(kFeatureRecordLength, 1);
        CPictureFile::CheckFaceBelow(record.data(), result, k);
        return std::pair{record[kRecordHistogramValidOffset], record[kRecordHistogramDistinctiveOffset]};
    };
    EXPECT_EQ(flagsAfter(0), (std::pair<BYTE, BYTE>{0, 0}));
    // Face 1 has face 0 close above it and still keeps its flags: only a neighbour below counts.
    EXPECT_EQ(flagsAfter(1), (std::pair<BYTE, BYTE>{1, 1}));
    EXPECT_EQ(flagsAfter(2), (std::pair<BYTE, BYTE>{1, 1}));
    // Further below than one and a half faces: no longer close.
    result.faces[1] = FaceBox{105, 251, 164, 310};
    EXPECT_EQ(flagsAfter(0), (std::pair<BYTE, BYTE>{1, 1}));
}

TEST_F(PictureFileFaces, FaceOfAJpegGetsCropRecordExifTextsAndItsFullSizeBox)
{
    // 2560 pixels wide: searched at half size, the boxes come back doubled.
    const CxImage canvas = faces_test::PortraitCanvas(2560, 1600, {{"astronaut.png", 900, 300, 832}});
    const CString path = Write(
        u"portrait.jpg", WithExif(Encoded(canvas, kImageTypeJpg), "Model of the camera, long", "2009:06:01 12:34:56"));
    ASSERT_TRUE(m_file.SearchFaces(17, path, FALSE));
    EXPECT_EQ(m_file.GetPictureId(), 17);
    EXPECT_EQ(m_file.GetSourceWidth(), 2560);
    ASSERT_EQ(m_file.GetFaceCount(), 1);
    const RECT& box = m_file.GetFaceBoxes()[0];
    // The astronaut's face lies at about (54, 44) to (155, 145) of the photograph, here four times larger.
    EXPECT_NEAR(box.left, 900 + 4 * 54, 40);
    EXPECT_NEAR(box.top, 300 + 4 * 44, 40);
    EXPECT_NEAR(box.right - box.left, 4 * 101, 60);
    // Doubling a whole number from the half-size search always gives an even coordinate.
    EXPECT_EQ(box.left % 2, 0);

    const std::vector<BYTE> record = Record(0);
    ASSERT_EQ(record.size(), static_cast<std::size_t>(kFeatureRecordLength));
    // The camera text has a fixed field of 20 bytes from offset 2, so a longer name is cut after
    // the comma. The time follows at offset 22: its 19 characters leave one byte, which is zero.
    EXPECT_EQ(std::string(record.begin() + 2, record.begin() + 22), "Model of the camera,");
    EXPECT_EQ(std::string(record.begin() + 22, record.begin() + 42), std::string("2009:06:01 12:34:56") + '\0');
    const FaceCropSlot& crop = m_file.GetCropSlots()[0];
    ASSERT_GT(crop.length, 0);
    const CxImage decoded(crop.data, static_cast<DWORD>(crop.length), kImageTypeJpg);
    EXPECT_EQ(decoded.GetWidth(), 128u);
    EXPECT_EQ(decoded.GetHeight(), 128u);
}

TEST_F(PictureFileFaces, PngFacesCarryNoExifTextsAndEachSearchReplacesTheLast)
{
    const CString png = Write(u"two.png",
        Encoded(faces_test::PortraitCanvas(900, 500, {{"astronaut.png", 20, 40, 400}, {"officer.png", 480, 60, 380}}),
            kImageTypePng));
    ASSERT_TRUE(m_file.SearchFaces(1, png, FALSE));
    ASSERT_EQ(m_file.GetFaceCount(), 2);
    for (int face = 0; face < 2; ++face) {
        const std::vector<BYTE> record = Record(face);
        ASSERT_EQ(record.size(), static_cast<std::size_t>(kFeatureRecordLength)) << face;
        // Without Exif data both text fields, 40 bytes together, are zero rather than left over
        // from other content.
        EXPECT_EQ(std::vector<BYTE>(record.begin() + 2, record.begin() + 42), std::vector<BYTE>(40, 0));
    }

    const CString blank = Write(u"blank.png", Encoded(faces_test::PortraitCanvas(300, 200, {}), kImageTypePng));
    ASSERT_TRUE(m_file.SearchFaces(2, blank, FALSE));
    EXPECT_EQ(m_file.GetPictureId(), 2);
    EXPECT_EQ(m_file.GetFaceCount(), 0);
    // With no faces the box pointer is null, so callers must look at GetFaceCount() before
    // indexing it.
    EXPECT_EQ(m_file.GetFaceBoxes(), nullptr);
}

TEST_F(PictureFileFaces, TallPictureAboveTheDetectorsLimitIsScaledDownAndSearched)
{
    // 1,000 x 9,000 pixels: narrower than the working width, but too many pixels for the detector as it is.
    const CString path = Write(u"tall.jpg",
        Encoded(faces_test::PortraitCanvas(1000, 9000, {{"astronaut.png", 300, 4000, 416}}), kImageTypeJpg));
    ASSERT_TRUE(m_file.SearchFaces(3, path, FALSE));
    ASSERT_EQ(m_file.GetFaceCount(), 1);
    EXPECT_GT(m_file.GetFeatureSlots()[0].length, 0);
    // The portrait is pasted at twice its size here, so the face's top is expected near 4000 + 88.
    // The box is again in full-size coordinates although the search ran on a reduced picture.
    EXPECT_NEAR(m_file.GetFaceBoxes()[0].top, 4000 + 2 * 44, 30);
}

TEST_F(PictureFileFaces, PicturesWithoutSearchableFacesLeaveNoFaces)
{
    CxImage grey(300, 300, 8);
    const CString eightBit = Write(u"grey.bmp", Encoded(grey, kImageTypeBmp));
    const CString noExtension = Write(u"portrait", Encoded(faces_test::TestPhotograph("astronaut.png"), kImageTypePng));
    const CString notAPicture = Write(u"broken.jpg", "not a picture");
    // SearchFaces returns true for these too, even for the missing file, so its result doesn't
    // tell whether faces were found; the count does. The file without an extension holds a
    // portrait in valid PNG form and still yields none.
    for (const CString& path : {eightBit, noExtension, notAPicture, m_folder.File(u"missing.jpg")}) {
        EXPECT_TRUE(m_file.SearchFaces(4, path, FALSE));
        EXPECT_EQ(m_file.GetFaceCount(), 0) << WideToUtf8(path);
    }
    CPictureFile withoutBuffers(FALSE);
    const CString portrait
        = Write(u"portrait.png", Encoded(faces_test::TestPhotograph("astronaut.png"), kImageTypePng));
    EXPECT_TRUE(withoutBuffers.SearchFaces(5, portrait, FALSE));
    EXPECT_EQ(withoutBuffers.GetFaceCount(), 0);
    // The same kind of portrait is skipped altogether by an object created with FALSE: even the
    // picture id stays 0.
    EXPECT_EQ(withoutBuffers.GetPictureId(), 0);
}

// What the catalogue's face-search thread does with every queued picture, on a worker thread with its own
// picture file: search, then keep the complete faces (a record and a crop).
struct StoredFace {
    // The one-based position of the path in the list given to SearchFolder.
    int pictureId;
    RECT box;
    std::vector<BYTE> crop;
    std::vector<BYTE> record;
};

// Runs the whole list on one new thread and returns once it has finished. Faces come back in the
// order of the paths, and pictures without a complete face leave gaps in the ids.
std::vector<StoredFace> SearchFolder(const std::vector<CString>& paths)
{
    std::vector<StoredFace> stored;
    std::thread worker([&] {
        // Lives only as long as the thread's function, which is why crops and records are copied
        // into vectors before it goes.
        CPictureFile file(TRUE);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (!file.SearchFaces(static_cast<int>(i) + 1, paths[i], TRUE))
                continue;
            for (int face = 0; face < file.GetFaceCount(); ++face) {
                const FaceFeatureSlot& record = file.GetFeatureSlots()[face];
                const FaceCropSlot& crop = file.GetCropSlots()[face];
                if (record.length > 0 && crop.length > 0)
                    stored.push_back({file.GetPictureId(), file.GetFaceBoxes()[face],
                        std::vector<BYTE>(crop.data, crop.data + crop.length),
                        std::vector<BYTE>(record.data, record.data + record.length)});
            }
        }
    });
    // The worker writes to stored by reference, so it must have ended before the vector is
    // returned.
    worker.join();
    return stored;
}

TEST_F(PictureFileFaces, FolderOfPhotographsSearchedOnAWorkerGivesTheirFaces)
{
    const std::vector<CString> paths{
        Write(u"astronaut.jpg", Encoded(faces_test::TestPhotograph("astronaut.png"), kImageTypeJpg)),
        Write(u"cat.png", Encoded(faces_test::TestPhotograph("cat.png"), kImageTypePng)),
        Write(u"officer.png", Encoded(faces_test::TestPhotograph("officer.png"), kImageTypePng)),
    };
    const std::vector<StoredFace> faces = SearchFolder(paths);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].pictureId, 1);
    // The cat, picture 2, contributes no face, so the ids go from 1 to 3.
    EXPECT_EQ(faces[1].pictureId, 3);
    for (const StoredFace& face : faces) {
        EXPECT_EQ(face.record.size(), static_cast<std::size_t>(kFeatureRecordLength));
        // FF D8 is the start marker of a JPEG: the crop has that format even when the source was a
        // PNG.
        EXPECT_EQ(face.crop[0], 0xFF);
        EXPECT_EQ(face.crop[1], 0xD8);
        EXPECT_GT(face.box.right, face.box.left);
    }
    // The same pictures searched again give the same bytes.
    const std::vector<StoredFace> again = SearchFolder(paths);
    ASSERT_EQ(again.size(), faces.size());
    EXPECT_EQ(again[0].record, faces[0].record);
    EXPECT_EQ(again[1].crop, faces[1].crop);
}

TEST_F(PictureFileFaces, SearchOnAWorkerAndAMarkedFaceOnTheWindowsThreadShareOnlyTheModel)
{
    const CString path = Write(u"officer.png", Encoded(faces_test::TestPhotograph("officer.png"), kImageTypePng));
    CxImage astronaut = faces_test::TestPhotograph("astronaut.png");
    const auto mark = [&](std::vector<BYTE>& record) {
        std::vector<BYTE> crop(kFaceCropPixelBytes);
        record.assign(kFeatureRecordCapacity, 0);
        // The cursor keeps a raw pointer into the vector, so the record gets its full capacity
        // first and is cut to the written length only after the extraction.
        RecordCursor cursor{0, record.data()};
        int cropLength = 0;
        EXPECT_EQ(ExtractMarkedFace(astronaut, 54, 44, 154, 144, crop.data(), cropLength, cursor), 1);
        record.resize(static_cast<std::size_t>(cursor.length));
    };
    std::vector<BYTE> markedAlone;
    // Both results are first taken with no other thread running, as the reference for the rounds
    // below.
    mark(markedAlone);
    ASSERT_TRUE(m_file.SearchFaces(1, path, FALSE));
    ASSERT_EQ(m_file.GetFaceCount(), 1);
    const std::vector<BYTE> searchedAlone = Record(0);

    for (int round = 0; round < 3; ++round) {
        std::thread worker([&] { EXPECT_TRUE(m_file.SearchFaces(1, path, TRUE)); });
        std::vector<BYTE> marked;
        mark(marked);
        // Until the join, m_file belongs to the worker; Record(0) may be read only after it. The
        // marking works on its own picture and buffers meanwhile.
        worker.join();
        EXPECT_EQ(marked, markedAlone);
        EXPECT_EQ(Record(0), searchedAlone);
    }
}

} // namespace
