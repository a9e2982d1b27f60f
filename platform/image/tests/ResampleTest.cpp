#include "Resample.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ShrinkCase {
    int sourceWidth;
    int sourceHeight;
    int targetWidth;
    int targetHeight;
};

// Noise is the hardest input for the weights: neighbouring pixels differ by up to the whole range, so a weight
// off by a little shows as a step in the result.
cv::Mat NoisePicture(int width, int height, int channels)
{
    cv::Mat picture(height, width, channels == 3 ? CV_8UC3 : CV_8UC1);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = picture.ptr<std::uint8_t>(y);
        for (int i = 0; i < width * channels; ++i) {
            state = state * 1664525U + 1013904223U;
            row[i] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return picture;
}

cv::Mat ShrinkWithResample(const cv::Mat& source, int width, int height)
{
    cv::Mat target(height, width, source.type(), cv::Scalar::all(0));
    const int channels = source.channels();
    Resample(ConstPixelPlane(source.data, source.cols, source.rows, static_cast<std::ptrdiff_t>(source.step), channels),
        PixelPlane(target.data, width, height, static_cast<std::ptrdiff_t>(target.step), channels),
        ResampleMethod::AreaAverage);
    return target;
}

TEST(Resample, AreaShrinksByRatiosThatAreNotWholeStayWithinAStepOfOpenCv)
{
    const ShrinkCase cases[] = {
        {2000, 1500, 1600, 1200}, // a camera picture decoded at half size, shrunk for export
        {1001, 777, 997, 773}, // ratios just above one, odd sizes
        {1000, 750, 401, 299}, // between two and three
        {997, 613, 331, 241}, // odd sizes near three
        {7, 5, 6, 4}, // tiny pictures: every pixel is near an edge
        {33, 17, 5, 3}, // the steepest ratios the fixed-point weights take
        {2000, 1500, 1, 1200}, // one pixel wide
        {333, 257, 250, 1}, // one pixel high
        {5, 3, 1, 1},
    };
    for (const int channels : {1, 3}) {
        for (const ShrinkCase& shrink : cases) {
            SCOPED_TRACE(std::to_string(shrink.sourceWidth) + "x" + std::to_string(shrink.sourceHeight) + " -> "
                + std::to_string(shrink.targetWidth) + "x" + std::to_string(shrink.targetHeight) + ", "
                + std::to_string(channels) + " channels");
            const cv::Mat source = NoisePicture(shrink.sourceWidth, shrink.sourceHeight, channels);
            const cv::Mat ours = ShrinkWithResample(source, shrink.targetWidth, shrink.targetHeight);
            cv::Mat theirs;
            cv::resize(source, theirs, cv::Size(shrink.targetWidth, shrink.targetHeight), 0, 0, cv::INTER_AREA);
            cv::Mat difference;
            cv::absdiff(ours, theirs, difference);
            double largest = 0;
            cv::Point where;
            cv::minMaxLoc(difference.reshape(1), nullptr, &largest, nullptr, &where);
            EXPECT_LE(largest, 1.0) << "at value " << where.x << ", row " << where.y;
            // Both round to the nearest step, so a value a step off is one that lies within a hair of a half: a
            // bias in the rounding would put about every other value a step off.
            const double offShare
                = static_cast<double>(cv::countNonZero(difference.reshape(1))) / difference.total() / channels;
            EXPECT_LT(offShare, 0.01);
        }
    }
}

// Bytes at both ends of the range half the time, so that blocks of four 255s reach the top of the sums, and any
// byte otherwise, so that the sums take every remainder the rounding meets.
std::vector<std::uint8_t> HalvingNoise(std::size_t count)
{
    constexpr std::uint8_t kLevels[] = {0, 1, 2, 254, 255};
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = 777;
    for (std::uint8_t& byte : bytes) {
        state = state * 1664525U + 1013904223U;
        const std::uint32_t draw = state >> 16;
        byte = (draw & 0x8000U) != 0 ? static_cast<std::uint8_t>(draw) : kLevels[(draw & 0xFFU) % std::size(kLevels)];
    }
    return bytes;
}

TEST(Resample, HalvingGivesEachBlocksRoundedMeanAsOpenCvDoesAndKeepsToTheTargetsRows)
{
    struct HalvingCase {
        int targetWidth;
        int targetHeight;
        // Bytes past each row's pixels: odd strides, and target padding that no pixel may be written to.
        int sourcePadding;
        int targetPadding;
    };
    // Widths around the lengths that the wide steps take leave every length of rest to the value-by-value loop.
    const HalvingCase cases[] = {
        {1, 1, 0, 0}, {5, 3, 1, 3}, {10, 2, 3, 1}, {11, 4, 7, 5}, {16, 3, 0, 1}, {17, 5, 5, 0}, {33, 2, 1, 2},
        {43, 6, 13, 7}, {64, 2, 1, 1}, {601, 900, 3, 1}, // large enough to be shared out in bands of rows
    };
    constexpr std::uint8_t kUntouched = 0xA5;
    for (const int channels : {1, 3}) {
        for (const HalvingCase& halving : cases) {
            SCOPED_TRACE(std::to_string(halving.targetWidth) + "x" + std::to_string(halving.targetHeight) + ", "
                + std::to_string(channels) + " channels");
            const int values = halving.targetWidth * channels;
            const std::ptrdiff_t sourceStride = 2 * values + halving.sourcePadding;
            const std::ptrdiff_t targetStride = values + halving.targetPadding;
            std::vector<std::uint8_t> source
                = HalvingNoise(static_cast<std::size_t>(sourceStride) * 2 * halving.targetHeight);
            std::vector<std::uint8_t> target(static_cast<std::size_t>(targetStride) * halving.targetHeight, kUntouched);
            Resample(ConstPixelPlane(
                         source.data(), 2 * halving.targetWidth, 2 * halving.targetHeight, sourceStride, channels),
                PixelPlane(target.data(), halving.targetWidth, halving.targetHeight, targetStride, channels),
                ResampleMethod::AreaAverage);

            const cv::Mat sourceMat(2 * halving.targetHeight, 2 * halving.targetWidth, CV_8UC(channels), source.data(),
                static_cast<std::size_t>(sourceStride));
            cv::Mat theirs;
            cv::resize(sourceMat, theirs, cv::Size(halving.targetWidth, halving.targetHeight), 0, 0, cv::INTER_AREA);
            for (int y = 0; y < halving.targetHeight; ++y) {
                const std::uint8_t* top = source.data() + 2 * y * sourceStride;
                const std::uint8_t* bottom = top + sourceStride;
                const std::uint8_t* ours = target.data() + y * targetStride;
                for (int i = 0; i < values; ++i) {
                    const int left = 2 * i - i % channels;
                    const int sum = top[left] + top[left + channels] + bottom[left] + bottom[left + channels];
                    ASSERT_EQ((sum + 2) / 4, ours[i]) << "value " << i << " of row " << y;
                }
                ASSERT_EQ(0, std::memcmp(theirs.ptr(y), ours, static_cast<std::size_t>(values))) << "row " << y;
                for (int i = values; i < targetStride; ++i)
                    ASSERT_EQ(kUntouched, ours[i]) << "padding byte " << i << " of row " << y;
            }
        }
    }
}

TEST(Resample, AreaShrinkKeepsAPlainPictureItsOwnColour)
{
    // The weights of every target pixel sum to exactly one, so no pixel drifts off a plain colour, dark or light.
    for (const std::uint8_t level :
        {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{128}, std::uint8_t{254}, std::uint8_t{255}}) {
        const cv::Mat plain(1500, 2000, CV_8UC3, cv::Scalar::all(level));
        const cv::Mat shrunk = ShrinkWithResample(plain, 1600, 1200);
        cv::Mat off;
        cv::compare(shrunk.reshape(1), cv::Scalar(level), off, cv::CMP_NE);
        EXPECT_EQ(0, cv::countNonZero(off)) << "level " << int{level};
    }
}

} // namespace
