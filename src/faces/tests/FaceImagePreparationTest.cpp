/*
 * Checks the preparation of a face for recognition: turning and scaling a face so its eyes fall on
 * fixed reference points, cutting a wider crop, normalising contrast, fading the border and taking
 * a colour histogram below the face. Pictures are painted so that a pixel's colour or place
 * reveals the expected result, and the expected numbers are worked out in the tests themselves.
 * The tests of the whole preparation go through Prepare, which gathers the returned matrix and the
 * outputs written through arguments into one Prepared. The remaining tests call single steps
 * directly, ending with histogram records compared pairwise and marked in place.
 */
#include "FaceImagePreparation.h"
#include "FaceFeatureRecord.h"
#include "RegionHistogram.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

ImageBuffer BufferOf(cv::Mat& picture)
{
    // Hands over the Mat's own pixel pointer and its row stride in bytes, so no pixels are copied
    // here and the Mat must outlive the buffer. The 3 fits only three-byte pixels, which is why
    // the pictures are CV_8UC3.
    return ImageBuffer{3, picture.cols, picture.rows, picture.data, static_cast<int>(picture.step)};
}

// Two points whose mean is the given centre.
EyePoints EyeAt(double x, double y)
{
    return EyePoints{{x - 0.5, y - 0.5}, {x + 0.5, y + 0.5}};
}

struct Prepared {
    std::optional<DoubleMatrix> face;
    // Sized with parentheses: the count in braces would be taken as an element value, not a
    // length. The preparation gets only a raw pointer to this memory, so the full size must exist
    // beforehand.
    std::vector<std::uint8_t> crop = std::vector<std::uint8_t>(kFaceCropPixelBytes);
    RegionHistogram histogram;
    FacePoint mouth{0, 0};
};

Prepared Prepare(cv::Mat& picture, FaceBox box, FacePoint leftEye, FacePoint rightEye, FacePoint mouth = {0, 0})
{
    Prepared p;
    p.mouth = mouth;
    // The mouth goes in as picture coordinates and comes back in those of the aligned face, so
    // p.mouth has to be set before this call.
    p.face = PrepareFaceImage(BufferOf(picture), box, EyeAt(leftEye.x, leftEye.y), EyeAt(rightEye.x, rightEye.y),
        p.mouth, p.crop.data(), p.histogram);
    return p;
}

TEST(EyeAlignmentTransform, TurnsAndScalesTheEyeLineOntoTheReferenceEyes)
{
    // Eyes on one row, 40 pixels apart: the reference eyes' own tilt and their distance over 40.
    const auto level = EyeAlignmentTransform({100, 50}, {140, 50}, kReferenceLeftEye, kReferenceRightEye);
    ASSERT_TRUE(level);
    const double scale = std::hypot(75.154 - 51.589, 63.8357 - 63.94) / 40;
    EXPECT_NEAR(scale, 0.589, 0.001);
    EXPECT_NEAR(std::hypot(level->xx, level->yx), scale, 1e-12);
    EXPECT_NEAR(std::atan2(level->yx, level->xx) * 180 / 3.141592653589793, -0.2531, 0.001);

    // A tilted pair lands on the reference eyes, its midpoint exactly.
    const auto tilted = EyeAlignmentTransform({210, 330}, {260, 310}, kReferenceLeftEye, kReferenceRightEye);
    ASSERT_TRUE(tilted);
    for (const auto& [source, reference] :
        {std::pair{FacePoint{210, 330}, kReferenceLeftEye}, std::pair{FacePoint{260, 310}, kReferenceRightEye}}) {
        const FacePoint mapped = ApplyAffine(*tilted, source);
        EXPECT_NEAR(mapped.x, reference.x, 1e-9);
        EXPECT_NEAR(mapped.y, reference.y, 1e-9);
    }
    // The left reference eye (51.589, 63.94) rounds to (52, 64); truncation would give (51, 63).
    const IntPoint rounded = ApplyAffineRounded(*tilted, {210, 330});
    EXPECT_EQ(rounded.x, 52);
    EXPECT_EQ(rounded.y, 64);

    // No transform exists when either pair has both points in the same column: here one point
    // twice, then a vertical source pair, then a vertical reference pair.
    EXPECT_FALSE(EyeAlignmentTransform({10, 10}, {10, 10}, kReferenceLeftEye, kReferenceRightEye));
    EXPECT_FALSE(EyeAlignmentTransform({10, 10}, {10, 40}, kReferenceLeftEye, kReferenceRightEye));
    EXPECT_FALSE(EyeAlignmentTransform({10, 10}, {40, 10}, {5, 5}, {5, 9}));
}

// The darkest element of the aligned face within four pixels of p.
FacePoint DarkestNear(const DoubleMatrix& face, FacePoint p)
{
    FacePoint best = p;
    double lowest = 1e9;
    // Scans a 9 x 9 window around the truncated point without a bounds check, so p must lie at
    // least four elements inside the matrix. For the left reference eye that is columns 47 to 55
    // and rows 59 to 67. The strict comparison keeps the first of equally dark elements.
    for (int y = static_cast<int>(p.y) - 4; y <= static_cast<int>(p.y) + 4; ++y) {
        for (int x = static_cast<int>(p.x) - 4; x <= static_cast<int>(p.x) + 4; ++x) {
            if (face(x, y) < lowest) {
                lowest = face(x, y);
                best = FacePoint{static_cast<double>(x), static_cast<double>(y)};
            }
        }
    }
    return best;
}

TEST(PrepareFaceImage, TheEyesLandOnTheReferenceEyesAndTheMouthMovesWithThem)
{
    // Two dark dots on a light face, the eye line tilted by 11 degrees.
    cv::Mat picture(400, 500, CV_8UC3, cv::Scalar(170, 190, 220));
    cv::circle(picture, cv::Point(200, 150), 3, cv::Scalar(20, 20, 20), cv::FILLED);
    cv::circle(picture, cv::Point(260, 162), 3, cv::Scalar(20, 20, 20), cv::FILLED);
    const Prepared p = Prepare(picture, FaceBox{170, 110, 290, 230}, {200, 150}, {260, 162}, {236, 214});
    ASSERT_TRUE(p.face);
    EXPECT_EQ(p.face->Cols(), 128);
    EXPECT_EQ(p.face->Rows(), 128);
    for (const FacePoint& eye : {kReferenceLeftEye, kReferenceRightEye}) {
        const FacePoint found = DarkestNear(*p.face, eye);
        EXPECT_NEAR(found.x, eye.x, 1.0);
        EXPECT_NEAR(found.y, eye.y, 1.0);
    }
    // The same eye centres give the transform again, so the mouth is checked against the mapping
    // that placed the eyes.
    const auto t = EyeAlignmentTransform({200, 150}, {260, 162}, kReferenceLeftEye, kReferenceRightEye);
    const FacePoint mouth = ApplyAffine(*t, {236, 214});
    EXPECT_DOUBLE_EQ(p.mouth.x, mouth.x);
    EXPECT_DOUBLE_EQ(p.mouth.y, mouth.y);
    // The border fades to nothing.
    EXPECT_EQ((*p.face)(0, 64), 0);
    EXPECT_EQ((*p.face)(64, 127), 0);
}

TEST(PrepareFaceImage, RefusesFacesItCannotAlign)
{
    cv::Mat picture(200, 200, CV_8UC3, cv::Scalar(128, 128, 128));
    // Box corners are inclusive, so left = right = 50 means a width of 1. The eyes of this case
    // could be aligned; the box alone is the reason for refusal.
    EXPECT_FALSE(Prepare(picture, FaceBox{50, 50, 50, 120}, {60, 70}, {90, 70}).face); // a pixel wide
    EXPECT_FALSE(Prepare(picture, FaceBox{50, 50, 120, 120}, {70, 70}, {70, 70}).face); // one eye twice
    EXPECT_FALSE(Prepare(picture, FaceBox{50, 50, 120, 120}, {70, 70}, {70, 90}).face); // above one another
}

TEST(PrepareFaceImage, CropSquareReachesBesideAboveAndBelowTheFace)
{
    // Red counts the columns and green the rows from 300, so the crop's corners tell where it was cut.
    cv::Mat picture(1000, 1000, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x)
                = cv::Vec3b(90, cv::saturate_cast<uchar>(y - 300), cv::saturate_cast<uchar>(x - 300));
    }
    // w = h = 100: m 0.5, k 0.6; the square starts at (350, 340) and is 199 pixels wide.
    const Prepared p = Prepare(picture, FaceBox{400, 400, 499, 499}, {430, 440}, {470, 440});
    ASSERT_TRUE(p.face);
    // Pixels are three bytes in blue, green, red order, 128 to a row, so index 2 reads the column
    // ramp and index 1 the row ramp.
    const auto at = [&](int x, int y) { return &p.crop[3 * (y * 128 + x)]; };
    // Each crop pixel covers 199 / 128 = 1.55 picture pixels and samples its centre, hence the
    // half step. The first red value is about 350 + 0.78 - 300 = 50.8 and the last about 248.2,
    // both inside the ramp's unsaturated range.
    const double step = 199.0 / 128;
    EXPECT_NEAR(at(0, 0)[2], 350 + step / 2 - 300, 1.5);
    EXPECT_NEAR(at(0, 0)[1], 340 + step / 2 - 300, 1.5);
    EXPECT_NEAR(at(127, 127)[2], 350 + 127.5 * step - 300, 1.5);
    EXPECT_NEAR(at(127, 127)[1], 340 + 127.5 * step - 300, 1.5);

    // A face on the left edge: m is negative and the crop starts a pixel inside the face.
    const Prepared edge = Prepare(picture, FaceBox{0, 400, 99, 499}, {30, 440}, {70, 440});
    ASSERT_TRUE(edge.face);
    EXPECT_EQ(edge.crop[2], 0); // column 1 is left of red's start
    // The histogram region begins left of the face, and this face begins at column 0, so the
    // region leaves the picture.
    EXPECT_EQ(edge.histogram.valid, 0);
}

TEST(PrepareFaceImage, ThePictureBeyondItsEdgeContinuesItsEdgeColours)
{
    // A face close to the top-left corner: much of the aligned frame lies outside the picture. A ramp from
    // 100 to 200 across the picture: the edge is its darkest part, and the frame beyond it must be no darker.
    cv::Mat picture(160, 160, CV_8UC3);
    for (int x = 0; x < picture.cols; ++x) {
        const int grey = 100 + x * 100 / 159; // columns 0 and 1 alike
        picture.col(x).setTo(cv::Scalar::all(grey));
    }
    const Prepared p = Prepare(picture, FaceBox{0, 0, 40, 40}, {8, 10}, {30, 12});
    ASSERT_TRUE(p.face);
    const auto t = EyeAlignmentTransform({8, 10}, {30, 12}, kReferenceLeftEye, kReferenceRightEye);
    // Column 1 has the same grey as column 0, 100 + 100 / 159 = 100 in integers, so the reference
    // element still shows the edge colour after rounding. It lands near (46, 86).
    const IntPoint edge = ApplyAffineRounded(*t, {1, 30}); // inside the unfaded middle
    const double edgeValue = (*p.face)(edge.x, edge.y);
    // Leaves out the outer 20 elements, where fading scales the values and they can no longer be
    // compared with the middle.
    for (int y = 20; y < 108; ++y) {
        for (int x = 20; x < 108; ++x)
            ASSERT_GE((*p.face)(x, y), edgeValue - 0.05) << x << "," << y;
    }
}

TEST(PrepareFaceImage, ClothingHistogramOnlyWhenItsRegionLiesInsideAndTheFaceIsBright)
{
    // Face box w = h = 101: the region is 121 x 121 from (left - 10, bottom + 30).
    struct Case {
        const char* name;
        int height;
        cv::Scalar face;
        int valid;
    };
    // With bottom = 100 the region covers rows 130 to 250. A height of 251 makes row 250 the last
    // one and is refused; 252 leaves one row below it and is accepted. The bright face has a luma
    // of about 177, the dark one 40.
    const Case cases[] = {
        {"inside", 400, cv::Scalar(150, 170, 200), 1},
        {"ends on the last row", 100 + 30 + 121, cv::Scalar(150, 170, 200), 0},
        {"ends a row above it", 100 + 30 + 121 + 1, cv::Scalar(150, 170, 200), 1},
        {"dark face", 400, cv::Scalar(40, 40, 40), 0},
    };
    for (const Case& c : cases) {
        cv::Mat picture(c.height, 300, CV_8UC3, cv::Scalar(200, 30, 30));
        picture(cv::Rect(100, 0, 101, 101)).setTo(c.face);
        const Prepared p = Prepare(picture, FaceBox{100, 0, 200, 100}, {130, 40}, {170, 40});
        ASSERT_TRUE(p.face) << c.name;
        EXPECT_EQ(p.histogram.valid, c.valid) << c.name;
        int sum = 0;
        for (int bin : p.histogram.bins)
            sum += bin;
        // A valid histogram is scaled to a total of 32768 whatever the region's size. The clothing
        // is one flat colour, so everything falls into a single bin and no rounding is lost.
        EXPECT_EQ(sum, c.valid ? 32768 : 0) << c.name;
    }
}

TEST(RegionColorHistogram, CountsRedAndBlueInSixLevelsAndGreenInEight)
{
    cv::Mat picture(10, 10, CV_8UC3, cv::Scalar(0, 0, 0));
    picture(cv::Rect(0, 0, 10, 5)).setTo(cv::Scalar(43, 255, 42)); // blue 43, green 255, red 42
    std::array<int, kRegionHistogramBins> bins{};
    ImageBuffer image = BufferOf(picture);
    // Takes ten columns and ten rows from the origin, whereas the last two arguments of
    // MeanRegionLuma below are inclusive corners.
    RegionColorHistogram(image, 0, 0, 10, 10, bins);
    EXPECT_EQ(bins[0], 16384);
    // The bin is red + 6 * blue + 36 * green. Red 42 is still level 0, blue 43 already level 1 and
    // green 255 level 7, giving bin 258. Half of the pixels fall there, hence half of 32768.
    EXPECT_EQ(bins[0 + 6 * 1 + 36 * 7], 16384);
    EXPECT_DOUBLE_EQ(MeanRegionLuma(image, 0, 5, 9, 9), 0);
    EXPECT_NEAR(MeanRegionLuma(image, 0, 0, 9, 4), 0.114 * 43 + 0.587 * 255 + 0.299 * 42, 1e-9);
    // The bottom row lies above the top one, so the region is empty and its mean is 0, although
    // row 4 itself is coloured.
    EXPECT_DOUBLE_EQ(MeanRegionLuma(image, 0, 4, 9, 3), 0);
}

std::vector<std::uint8_t> RecordWithHistogram(std::initializer_list<std::pair<int, int>> bins, int valid = 1)
{
    std::vector<std::uint8_t> record(kFeatureRecordLength, 0);
    for (const auto& [bin, value] : bins) {
        // Bins are stored as two bytes, high byte first: 26000 becomes 0x65, 0x90. A full bin of
        // 32768 is 0x80, 0x00 and fits only when read back unsigned.
        record[kRecordHistogramOffset + 2 * bin] = static_cast<std::uint8_t>(value >> 8);
        record[kRecordHistogramOffset + 2 * bin + 1] = static_cast<std::uint8_t>(value);
    }
    record[kRecordHistogramValidOffset] = static_cast<std::uint8_t>(valid);
    // Starts as distinctive, so that a test can see the mark being cleared.
    record[kRecordHistogramDistinctiveOffset] = 1;
    return record;
}

TEST(RegionHistogramDistance, ChiSquareOfTheBinsOrNoneWithoutAHistogram)
{
    const auto a = RecordWithHistogram({{0, 32768}});
    const auto b = RecordWithHistogram({{0, 26000}, {287, 6768}});
    EXPECT_EQ(RegionHistogramDistance(a, a), 0);
    // Each bin adds (a - b)^2 / (a + b): 779.4 for bin 0 and 6768 for bin 287, together 7547.4 /
    // 32768 = 0.23. Bins empty in both records must add nothing, or the sum would contain 0 / 0.
    EXPECT_NEAR(RegionHistogramDistance(a, b), (6768.0 * 6768 / 58768 + 6768) / 32768, 1e-12);
    EXPECT_EQ(RegionHistogramDistance(a, RecordWithHistogram({{0, 32768}}, 0)), 999);
}

TEST(MarkSimilarRegionHistograms, EveryClosepairClearsBothFaces)
{
    // Distances 0.23 (faces 1 and 2), 0.52 (1 and 3) and 0.10 (2 and 3).
    auto first = RecordWithHistogram({{0, 32768}});
    auto second = RecordWithHistogram({{0, 26000}, {1, 6768}});
    auto third = RecordWithHistogram({{0, 19232}, {1, 13536}});
    // The spans refer to the three vectors, so the marks are written into the records themselves.
    std::vector<std::span<std::uint8_t>> records{first, second, third};
    // The first face loses its mark through the second one only: 0.23 counts as close, while 0.52
    // does not, as the second half shows.
    MarkSimilarRegionHistograms(records);
    for (const auto& record : records)
        EXPECT_EQ(record[kRecordHistogramDistinctiveOffset], 0);

    // Without the middle face's record only the distant pair is compared.
    first[kRecordHistogramDistinctiveOffset] = third[kRecordHistogramDistinctiveOffset] = 1;
    // An empty span stands for a face without a record; it keeps its place in the list and is
    // skipped.
    std::vector<std::span<std::uint8_t>> withoutMiddle{first, {}, third};
    MarkSimilarRegionHistograms(withoutMiddle);
    EXPECT_EQ(first[kRecordHistogramDistinctiveOffset], 1);
    EXPECT_EQ(third[kRecordHistogramDistinctiveOffset], 1);
}

TEST(NormalizeFaceContrast, ZScoresOfTheMiddleWithCompressedTails)
{
    DoubleMatrix face(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x)
            face(x, y) = x;
    }
    NormalizeFaceContrast(face);
    // Columns 45 to 82: mean 63.5, deviation sqrt((38^2 - 1) / 12).
    const double deviation = std::sqrt((38.0 * 38 - 1) / 12);
    EXPECT_NEAR(face(70, 3), (70 - 63.5) / deviation, 1e-9);
    // Beyond two deviations only a tenth of the excess remains: with a deviation of 10.97, column
    // 127 scores 5.79 and becomes 2 + 0.1 * 3.79 = 2.38.
    EXPECT_NEAR(face(127, 3), 2 + 0.1 * ((127 - 63.5) / deviation - 2), 1e-9);
    EXPECT_NEAR(face(0, 3), -2 + 0.1 * ((0 - 63.5) / deviation + 2), 1e-9);

    DoubleMatrix flat(128, 128);
    NormalizeFaceContrast(flat);
    // A middle without spread has a deviation of 0, and the result must be 0 instead of the NaN
    // that dividing would give.
    EXPECT_EQ(flat(64, 64), 0);
}

TEST(FadeFaceBorder, RowsAndColumnsFadeToTheEdgeAndCornersTakeBoth)
{
    DoubleMatrix face(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x)
            face(x, y) = 1;
    }
    FadeFaceBorder(face, 20);
    EXPECT_EQ(face(64, 0), 0);
    EXPECT_EQ(face(127, 64), 0);
    EXPECT_DOUBLE_EQ(face(64, 64), 1);
    // The factor is the distance to the nearest edge over the fade width, 5 / 20. In a corner the
    // row and column factors multiply.
    EXPECT_DOUBLE_EQ(face(5, 64), 0.25);
    EXPECT_DOUBLE_EQ(face(5, 10), 0.25 * 0.5);
    // The far side counts back from the last row: 127 - 117 = 10, and 10 / 20 = 0.5.
    EXPECT_DOUBLE_EQ(face(64, 117), 0.5);
}

} // namespace
