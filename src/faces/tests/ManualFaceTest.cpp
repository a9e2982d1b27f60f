/*
 * Runs ExtractMarkedFace on rectangles given by hand in one photograph and checks its return
 * value, the JPEG crop and the feature record it writes. SetUp loads the shared model and a new
 * copy of the picture before each test, so a test may replace m_picture. Mark does the call with
 * the fixture's buffers and leaves the crop length and the cursor in members for the test to read.
 */
#include "ManualFace.h"
#include "FaceFeatureRecord.h"
#include "FaceGraphModel.h"
#include "FaceImagePreparation.h"
#include "TestFaceModel.h"

#include "xImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace faces_test;

namespace {

class ManualFace : public testing::Test {
protected:
    void SetUp() override
    {
        LoadFaceModel();
        const std::string path = std::string(MLT_FACES_TEST_DATA) + "/astronaut.png";
        ASSERT_TRUE(m_picture.Load(path.c_str(), kImageTypePng));
    }

    int Mark(int left, int top, int right, int bottom)
    {
        // Start again at the first byte of the record, so one test can mark several rectangles in
        // turn. The bytes of both buffers are not cleared, only the length and the cursor.
        m_cursor = RecordCursor{0, m_record.data()};
        m_cropLength = 0;
        return ExtractMarkedFace(m_picture, left, top, right, bottom, m_crop.data(), m_cropLength, m_cursor);
    }

    CxImage m_picture;
    std::vector<std::uint8_t> m_crop = std::vector<std::uint8_t>(kFaceCropPixelBytes);
    std::vector<std::uint8_t> m_record = std::vector<std::uint8_t>(kFeatureRecordCapacity);
    int m_cropLength = 0;
    RecordCursor m_cursor;
};

TEST_F(ManualFace, MarkedFaceGetsItsCropAndRecord)
{
    ASSERT_EQ(Mark(54, 44, 154, 144), 1);
    ASSERT_GT(m_cropLength, 0);
    const CxImage crop(m_crop.data(), static_cast<DWORD>(m_cropLength), kImageTypeJpg);
    EXPECT_EQ(crop.GetWidth(), 128u);
    EXPECT_EQ(crop.GetHeight(), 128u);
    EXPECT_EQ(m_cursor.length, kFeatureRecordLength);
    EXPECT_EQ(m_record[1], 0x04);
    // No Exif block is read for a marked face.
    EXPECT_EQ(std::vector<std::uint8_t>(m_record.begin() + 2, m_record.begin() + 42), std::vector<std::uint8_t>(40, 0));
    EXPECT_EQ(m_record[kRecordHistogramDistinctiveOffset], 1);
}

TEST_F(ManualFace, RectanglesThePictureOrTheDetectorRefuseGiveNothing)
{
    const int width = static_cast<int>(m_picture.GetWidth());
    const int height = static_cast<int>(m_picture.GetHeight());
    struct Case {
        const char* name;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"negative left", -1, 44, 154, 144},
        {"beyond the right edge", 54, 44, width + 1, 144},
        {"beyond the bottom", 54, 44, 154, height + 1},
        {"on the picture's right edge, refused by the detector", 54, 44, width, 144},
        {"30 pixels wide", 54, 44, 84, 144},
        {"no face in it", 0, 150, 60, 207},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mark(c.left, c.top, c.right, c.bottom), 0) << c.name;
}

TEST_F(ManualFace, NothingWithoutTheModelOrWithoutTwentyFourBitPixels)
{
    g_faceModelLoaded.store(0);
    EXPECT_EQ(Mark(54, 44, 154, 144), 0);
    // The flag is global to the test program. Back at 1, the next refusal cannot come from a
    // missing model, and LoadFaceModel does not read the files again in later tests.
    g_faceModelLoaded.store(1);
    // The marked rectangle also fits inside 208 x 208, so its bounds are no reason for the
    // refusal.
    m_picture = CxImage(208, 208, 8);
    EXPECT_EQ(Mark(54, 44, 154, 144), 0);
}

} // namespace
