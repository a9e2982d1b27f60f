#include "FaceSkin.h"
#include "TestPictures.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

using namespace faces_test;

namespace {

TEST(ClassifySkinPixel, DarkSkinAndEverythingElse)
{
    struct Case {
        int red, green, blue;
        SkinClass expected;
    };
    const Case cases[] = {
        {53, 53, 53, SkinClass::Dark}, {54, 54, 54, SkinClass::Skin}, // grey is skin or dark
        {200, 200, 200, SkinClass::Skin}, {0, 0, 255, SkinClass::NotSkin}, {220, 170, 140, SkinClass::Skin},
        {0, 255, 0, SkinClass::NotSkin},
        // Bright (mean of r + 1, g + 1, b + 1 at least 65): 0.8 <= r/g <= 4 and r/b >= 0.85.
        {199, 49, 0, SkinClass::Skin}, {203, 49, 0, SkinClass::NotSkin}, // r/g 4 and 4.08
        {79, 99, 49, SkinClass::Skin}, {78, 99, 49, SkinClass::NotSkin}, // r/g 0.8 and 0.79
        {169, 150, 199, SkinClass::Skin}, {168, 150, 199, SkinClass::NotSkin}, // r/b 0.85 and 0.845
        // Darker: 0.5 <= r/g <= 5, r/b >= 0.6, g/b >= 0.5.
        {40, 99, 30, SkinClass::NotSkin}, {59, 40, 30, SkinClass::Skin}, // r/g 0.41 and 1.46
        {59, 11, 60, SkinClass::NotSkin}, // g/b = 0.2
        {35, 60, 59, SkinClass::Skin}, {34, 60, 59, SkinClass::NotSkin}, // r/b 0.6 and 0.58
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifySkinPixel(static_cast<unsigned char>(c.blue), static_cast<unsigned char>(c.green),
                      static_cast<unsigned char>(c.red)),
            c.expected)
            << c.red << "," << c.green << "," << c.blue;
}

class SkinTestOnPicture : public ::testing::Test {
protected:
    SkinTestOnPicture() : m_picture(100, 100, CV_8UC3, cv::Scalar(140, 170, 220)), m_image(BufferOf(m_picture))
    {
        m_face.face = CvRect{10, 10, 80, 80};
        m_face.mouth = CvRect{30, 60, 40, 20};
    }

    void Paint(int x, int y, int w, int h, cv::Scalar colour) { m_picture(cv::Rect(x, y, w, h)).setTo(colour); }

    cv::Mat m_picture;
    ImageBuffer m_image;
    DetectedFace m_face{};
};

const cv::Scalar kBlue(255, 0, 0);
const cv::Scalar kBlack(0, 0, 0);

TEST_F(SkinTestOnPicture, MouthMustBeSet)
{
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
    m_face.mouth.width = 0;
    EXPECT_FALSE(CheckFaceSkin(m_image, m_face));
}

TEST_F(SkinTestOnPicture, MouthRingMayHoldUnderThreePercentOfOtherColours)
{
    // The ring counts 2 x 3 x 19 + 2 x 3 x 39 = 348 pixels; (29, 61) lies in the left band only, (31, 61) in
    // the left and the top band.
    Paint(29, 61, 1, 1, kBlue);
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
    Paint(31, 61, 5, 1, kBlue); // 6 more counts: 7 of 348 is 2 %
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
    Paint(40, 59, 5, 1, kBlue); // 5 more top-band pixels: 12 of 348 is 3.4 %
    EXPECT_FALSE(CheckFaceSkin(m_image, m_face));
}

TEST_F(SkinTestOnPicture, DarkPixelsAroundTheMouthDoNotCount)
{
    Paint(25, 55, 50, 30, kBlack);
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
}

TEST_F(SkinTestOnPicture, EyesMustBeSkinUnlessInShadow)
{
    m_face.leftEye = CvRect{20, 20, 20, 20};
    m_face.rightEye = CvRect{60, 20, 20, 20};
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
    Paint(60, 20, 20, 2, kBlue); // 40 of 400: 10 % other colours
    EXPECT_FALSE(CheckFaceSkin(m_image, m_face));
    Paint(60, 38, 20, 1, kBlack); // 20 of 400 dark: 5 %, shadow
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
    Paint(20, 20, 5, 2, kBlue); // the left eye: 10 of 400 is 2.5 %
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
    Paint(25, 20, 2, 1, kBlue); // 12 of 400 is 3 %
    EXPECT_FALSE(CheckFaceSkin(m_image, m_face));
}

TEST_F(SkinTestOnPicture, BoxesReachingPastThePictureAreCutToIt)
{
    m_face.face = CvRect{0, 0, 100, 100};
    m_face.mouth = CvRect{-12, 90, 40, 30};
    m_face.leftEye = CvRect{-5, -5, 20, 20};
    m_face.rightEye = CvRect{90, 10, 30, 20};
    EXPECT_TRUE(CheckFaceSkin(m_image, m_face));
    Paint(0, 0, 15, 15, kBlue);
    EXPECT_FALSE(CheckFaceSkin(m_image, m_face));
}

} // namespace
