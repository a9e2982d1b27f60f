// A face the user marks by hand on the shown photograph: the entity extracts its crop and feature record from
// the picture it holds, and says so when the face model is missing.

#include "FaceFeatureRecord.h"
#include "FaceGraphModel.h"
#include "ManualFace.h"
#include "MltImageEntity.h"
#include "TestFaceModel.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The astronaut's face in the test photograph, in its pixels.
constexpr RECT kAstronautFace{54, 44, 154, 144};

class EntityManualFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        faces_test::LoadFaceModel();
        ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(m_messageLog).c_str(), 1);
        ASSERT_TRUE(entity.LoadPicture({Utf8ToCString(kPhotograph), 1, TRUE, FALSE}));
    }
    void TearDown() override { ::unsetenv("MLT_MESSAGE_BOX_LOG"); }

    int Mark(CMltImageEntity& marked, const RECT& face)
    {
        marked.m_cropLength = 0;
        marked.m_featureLength = 0;
        return marked.ExtractFaceFeature(face.left, face.top, face.right, face.bottom);
    }
    // The message boxes the entity would have shown, a line each.
    std::string Messages() const
    {
        std::ifstream log(WideToUtf8(m_messageLog));
        return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    }

    const std::string kPhotograph = std::string(MLT_FACES_TEST_DATA) + "/astronaut.png";
    mlt::test::CTempFolder m_folder;
    CString m_messageLog = m_folder.File(u"messages.log");
    CMltImageEntity entity{FALSE};
};

TEST_F(EntityManualFace, AMarkedFaceGivesTheCropAndTheRecordOfTheFullSizePicture)
{
    ASSERT_EQ(1, Mark(entity, kAstronautFace));
    ASSERT_GT(entity.m_cropLength, 2);
    EXPECT_EQ(0xFF, entity.m_cropBuffer[0]) << "a JPEG";
    EXPECT_EQ(0xD8, entity.m_cropBuffer[1]);
    EXPECT_EQ(kFeatureRecordLength, entity.m_featureLength);

    // The same mark on the photograph as read from its file: the entity neither scaled nor turned it.
    CxImage photograph;
    ASSERT_TRUE(photograph.Load(kPhotograph.c_str(), kImageTypePng));
    std::vector<BYTE> crop(CMltImageEntity::kCropBufferSize);
    std::vector<BYTE> record(CMltImageEntity::kFeatureBufferSize);
    RecordCursor cursor{0, record.data()};
    int cropLength = 0;
    ASSERT_EQ(1,
        ExtractMarkedFace(photograph, kAstronautFace.left, kAstronautFace.top, kAstronautFace.right,
            kAstronautFace.bottom, crop.data(), cropLength, cursor));
    EXPECT_EQ(std::vector<BYTE>(record.begin(), record.begin() + cursor.length),
        std::vector<BYTE>(entity.m_featureBuffer, entity.m_featureBuffer + entity.m_featureLength));
    EXPECT_EQ(cropLength, entity.m_cropLength);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EntityManualFace, MarksThatHoldNoFaceGiveNothingAndSayNothing)
{
    const struct {
        const char* what;
        RECT face;
    } cases[] = {
        {"too narrow for the detector", {54, 44, 84, 144}},
        {"beyond the picture", {54, 44, 154, 4000}},
        {"a negative edge", {-10, 44, 154, 144}},
        {"the sky, not a face", {0, 0, 60, 60}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(0, Mark(entity, c.face)) << c.what;
    EXPECT_TRUE(Messages().empty());

    CMltImageEntity empty{FALSE};
    EXPECT_EQ(0, Mark(empty, kAstronautFace)) << "no picture";
    CMltImageEntity borrowing{TRUE};
    ASSERT_TRUE(borrowing.LoadPicture({Utf8ToCString(kPhotograph), 1, TRUE, FALSE}));
    EXPECT_EQ(0, Mark(borrowing, kAstronautFace)) << "no buffers of its own";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EntityManualFace, WithoutTheFaceModelTheUserIsToldAndNothingIsMade)
{
    g_faceModelLoaded.store(0);
    const int made = Mark(entity, kAstronautFace);
    g_faceModelLoaded.store(1);
    EXPECT_EQ(0, made);
    EXPECT_EQ(0, entity.m_cropLength);
    EXPECT_EQ(0, entity.m_featureLength);
    EXPECT_EQ("初始化人脸数据失败,无法启用人脸识别功能!!!\n", Messages());
}

} // namespace
