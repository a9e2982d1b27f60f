#include "FaceParts.h"
#include "BuiltInCascades.h"
#include "FaceDetector.h"
#include "TestPictures.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using namespace faces_test;

namespace {

// The astronaut's face as the detector finds it in tests/data/astronaut.png.
constexpr CvRect kAstronautFace{54, 44, 101, 101};

CvAvgComp Entry(int x, int y, int size, int neighbours)
{
    return CvAvgComp{CvRect{x, y, size, size}, neighbours};
}

CvAvgComp Separator()
{
    CvAvgComp separator{};
    separator.rect.width = -1;
    return separator;
}

DetectedFace FaceAt(CvRect face)
{
    DetectedFace record{};
    record.face = face;
    return record;
}

cv::Rect ToRect(const CvRect& r)
{
    return cv::Rect(r.x, r.y, r.width, r.height);
}

TEST(EyeSideOf, BoundsAreStrictAndComparedInSinglePrecision)
{
    struct Case {
        float u, v;
        bool given;
        EyeSide side;
    };
    const Case cases[] = {
        {0.3f, 0.35f, false, EyeSide::Left},
        {0.7f, 0.35f, false, EyeSide::Right},
        {0.5f, 0.35f, false, EyeSide::None},
        // 0.4 in single precision lies just above 0.4, 0.19 just below 0.19: neither is a left eye.
        {40 / 100.0f, 0.35f, false, EyeSide::None},
        {19 / 100.0f, 0.35f, false, EyeSide::None},
        {0.3999f, 0.35f, false, EyeSide::Left},
        {0.5901f, 0.35f, false, EyeSide::Right},
        {80 / 100.0f, 0.35f, false, EyeSide::None},
        // The band: 0.25 is exact in single precision and 0.46 lies just above 0.46, so both bounds are out.
        {0.3f, 25 / 100.0f, false, EyeSide::None},
        {0.3f, 46 / 100.0f, false, EyeSide::None},
        {0.3f, 0.2501f, false, EyeSide::Left},
        {0.3f, 0.4599f, false, EyeSide::Left},
        // A marked face: the height does not matter, and the middle belongs to neither side.
        {0.3f, 0.9f, true, EyeSide::Left},
        {0.7f, 0.0f, true, EyeSide::Right},
        {0.5f, 0.3f, true, EyeSide::None},
        {0.95f, 0.3f, true, EyeSide::None},
        // 0.1 in single precision lies just above 0.1, and 0.9 just below 0.9: both count.
        {0.1f, 0.3f, true, EyeSide::Left},
        {0.9f, 0.3f, true, EyeSide::Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EyeSideOf(c.u, c.v, c.given), c.side) << c.u << "," << c.v << (c.given ? " given" : "");
}

TEST(ChooseEyes, EachSideTakesItsStrictestLevelAndItsBestSupportedCandidate)
{
    // Face 100 x 100 at (0, 0): left eyes centred near u = 0.3, right ones near u = 0.7, v = 0.35.
    DetectedFace record = FaceAt(CvRect{0, 0, 100, 100});
    const std::vector<CvAvgComp> levels{
        Entry(60, 25, 20, 4), Entry(62, 26, 20, 9), Entry(61, 24, 20, 9), Separator(), // level 0: right only
        Separator(), // level 1: nothing
        Entry(20, 25, 20, 3), Entry(58, 25, 20, 30), Separator(), // level 2
        Entry(21, 25, 20, 50), Separator(), // level 3
    };
    EXPECT_EQ(ChooseEyes(levels, record, false), 0);
    EXPECT_EQ(ToRect(record.rightEye), cv::Rect(62, 26, 20, 20)); // the first of the two best at level 0
    EXPECT_EQ(ToRect(record.leftEye), cv::Rect(20, 25, 20, 20)); // level 2; level 3 is never looked at
}

TEST(ChooseEyes, MissingEyeIsPlacedLevelWithTheOneFound)
{
    const CvRect face{10, 20, 100, 110};
    DetectedFace onlyRight = FaceAt(face);
    EXPECT_EQ(ChooseEyes({Entry(72, 50, 22, 8), Separator()}, onlyRight, false), 0);
    EXPECT_EQ(ToRect(onlyRight.leftEye), cv::Rect(22, 50, 22, 22)); // cut(10 + 12)
    DetectedFace onlyLeft = FaceAt(face);
    EXPECT_EQ(ChooseEyes({Entry(32, 48, 21, 8), Separator()}, onlyLeft, false), 0);
    EXPECT_EQ(ToRect(onlyLeft.rightEye), cv::Rect(68, 48, 21, 21)); // cut(110 - 42)

    DetectedFace none = FaceAt(face);
    EXPECT_EQ(ChooseEyes({Entry(10, 20, 20, 8), Separator()}, none, false), 1); // centred too high
    EXPECT_EQ(ToRect(none.leftEye), cv::Rect());
    EXPECT_EQ(ToRect(none.rightEye), cv::Rect());
}

TEST(ChooseMouth, EstimatesASquareWhenNothingWasFound)
{
    DetectedFace record = FaceAt(CvRect{40, 30, 100, 100});
    EXPECT_EQ(ChooseMouth({}, record), 0);
    EXPECT_EQ(ToRect(record.mouth), cv::Rect(70, 77, 39, 39));
}

TEST(ChooseMouth, PrefersALowCandidateOfTheStrictestLevel)
{
    const CvRect face{0, 0, 100, 100};
    struct Case {
        const char* name;
        std::vector<CvAvgComp> levels;
        cv::Rect expected;
    };
    // h = (y + 0.55 height - top + 1) / height of the face; low enough from 0.6 on.
    const Case cases[] = {
        {"the first when it is low", {Entry(30, 60, 30, 5), Entry(30, 70, 30, 9), Separator()}, {30, 70, 30, 30}},
        {"a low one replaces a high first", {Entry(30, 30, 30, 9), Entry(30, 60, 30, 1), Separator()},
            {30, 60, 30, 30}},
        {"a low one needs more support to replace a low one", {Entry(30, 60, 30, 5), Entry(30, 62, 30, 5), Separator()},
            {30, 60, 30, 30}},
        {"weaker levels are not looked at", {Entry(30, 30, 30, 5), Separator(), Entry(30, 60, 30, 9), Separator()},
            {30, 30, 30, 30}},
    };
    for (const Case& c : cases) {
        DetectedFace record = FaceAt(face);
        EXPECT_EQ(ChooseMouth(c.levels, record), 1) << c.name;
        EXPECT_EQ(ToRect(record.mouth), c.expected) << c.name;
    }
}

class FacePartsOnPhotograph : public ::testing::Test {
protected:
    FacePartsOnPhotograph() : m_picture(LoadTestPicture("astronaut.png")), m_header(cvIplImage(m_picture)) {}

    std::vector<CvAvgComp> EyeLevels(CvRect region)
    {
        HaarCascadePtr cascade = BuildEyeCascade();
        std::vector<CvAvgComp> levels;
        DetectPartInRegion(&m_header, cascade.get(), region, levels, std::nullopt, 0.18);
        return levels;
    }

    void PaintSkin(cv::Rect area)
    {
        cv::Mat patch = m_picture(area);
        patch.setTo(m_picture.at<cv::Vec3b>(110, 75));
        cv::Mat grain(area.size(), CV_8UC3);
        cv::RNG(area.x).fill(grain, cv::RNG::UNIFORM, 0, 8);
        patch += grain;
    }

    cv::Mat m_picture;
    IplImage m_header;
};

TEST_F(FacePartsOnPhotograph, LevelListHoldsCandidatesInsideTheRegionClosedBySeparators)
{
    const CvRect region{kAstronautFace.x, kAstronautFace.y, kAstronautFace.width, 55};
    const std::vector<CvAvgComp> levels = EyeLevels(region);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back().rect.width, -1);
    EXPECT_NE(levels.front().rect.width, -1);
    int separators = 0;
    for (const CvAvgComp& entry : levels) {
        if (entry.rect.width == -1) {
            ++separators;
            continue;
        }
        EXPECT_EQ(ToRect(entry.rect) & ToRect(region), ToRect(entry.rect));
    }
    EXPECT_LE(separators, 24 - 4);
}

TEST_F(FacePartsOnPhotograph, RegionsTooLowForTheCascadeOrOutsideThePictureFindNothing)
{
    // The engine scans a region only while the cascade's 20 pixels are less than its height less 10.
    EXPECT_TRUE(EyeLevels(CvRect{kAstronautFace.x, kAstronautFace.y + 10, kAstronautFace.width, 30}).empty());
    EXPECT_TRUE(EyeLevels(CvRect{300, 300, 80, 80}).empty());
    // Partly outside: only the part inside is searched.
    const std::vector<CvAvgComp> clipped = EyeLevels(CvRect{150, -20, 100, 100});
    for (const CvAvgComp& entry : clipped)
        EXPECT_TRUE(entry.rect.width == -1 || entry.rect.x >= 150);
}

TEST_F(FacePartsOnPhotograph, EyesAndMouthOfARealFace)
{
    DetectedFace record = FaceAt(kAstronautFace);
    EXPECT_EQ(LocateEyes(&m_header, record, 0), 0);
    EXPECT_EQ(LocateMouth(&m_header, record), 1);
    // Where OpenCV's own detectors put them (see the comparison test).
    EXPECT_GT(Overlap(ToRect(record.leftEye), cv::Rect(69, 67, 26, 26)), 0.7);
    EXPECT_GT(Overlap(ToRect(record.rightEye), cv::Rect(115, 71, 24, 24)), 0.7);
    EXPECT_GT(record.mouth.y, kAstronautFace.y + kAstronautFace.height / 2);
}

TEST_F(FacePartsOnPhotograph, AnEyeHiddenUnderSkinIsPlacedFromTheOther)
{
    // Paint over the eye on the left of the picture with the cheek's colour and a little grain: a perfectly
    // flat patch has no contrast to normalise by and passes the eye cascade.
    PaintSkin(cv::Rect(62, 60, 40, 40));
    DetectedFace record = FaceAt(kAstronautFace);
    EXPECT_EQ(LocateEyes(&m_header, record, 0), 0);
    EXPECT_GT(Overlap(ToRect(record.rightEye), cv::Rect(115, 71, 24, 24)), 0.7);
    EXPECT_EQ(record.leftEye.x, static_cast<int>(kAstronautFace.x + 0.12 * kAstronautFace.width));
    EXPECT_EQ(record.leftEye.y, record.rightEye.y);
    EXPECT_EQ(record.leftEye.width, record.rightEye.width);

    // Both hidden: no eye at all.
    PaintSkin(cv::Rect(105, 60, 45, 40));
    DetectedFace blind = FaceAt(kAstronautFace);
    EXPECT_EQ(LocateEyes(&m_header, blind, 0), 1);
    EXPECT_EQ(ToRect(blind.leftEye), cv::Rect());
    EXPECT_EQ(ToRect(blind.rightEye), cv::Rect());
}

} // namespace
