/*
 * Checks turning, flipping, cropping, expanding, resizing and free rotation of CxImage on pictures
 * whose pixels can be worked out by hand. PatternColour gives the colour that PatternPicture has
 * at a place, so a test maps each coordinate through the operation and compares. An operation
 * given a target picture writes its result there, and without one it replaces the picture it is
 * called on. Refused arguments must return false and leave the earlier result as it was. The tests
 * build their own pictures and share no state.
 */
#include "TestPictures.h"

#include <cstring>

using namespace mlt::test;

namespace {

TEST(Geometry, QuarterTurnsMoveEveryPixelWhereTheEyeExpects)
{
    const CxImage original = PatternPicture(5, 3);
    CxImage right = original;
    ASSERT_TRUE(right.IppRotateRight(2));
    ASSERT_EQ(3u, right.GetWidth());
    ASSERT_EQ(5u, right.GetHeight());
    CxImage left;
    CxImage source = original;
    ASSERT_TRUE(source.IppRotateLeft(2, &left));
    // With a target the picture itself stays.
    EXPECT_EQ(5u, source.GetWidth());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Clockwise: the top row becomes the right column.
            EXPECT_EQ(PatternColour(x, y), PixelAt(right, 2 - y, x));
            // Counter-clockwise: the top row becomes the left column, read from the bottom up. Of
            // the 5 × 3 picture, (0, 0) lands at (0, 4) and (4, 0) at (0, 0).
            EXPECT_EQ(PatternColour(x, y), PixelAt(left, y, 4 - x));
        }
    }
}

TEST(Geometry, Rotate180FlipsTopToBottomOrMirrorsLeftToRight)
{
    const CxImage original = PatternPicture(4, 3);
    CxImage flipped = original;
    CxImage mirrored = original;
    // Despite the name, one call reverses a single axis: false reverses the rows, true the
    // columns. A real half turn would need both.
    ASSERT_TRUE(flipped.IppRotate180(nullptr, false));
    ASSERT_TRUE(mirrored.IppRotate180(nullptr, true));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(PatternColour(x, y), PixelAt(flipped, x, 2 - y));
            EXPECT_EQ(PatternColour(x, y), PixelAt(mirrored, 3 - x, y));
        }
    }
    // Twice is the original again.
    ASSERT_TRUE(flipped.IppRotate180(nullptr, false));
    EXPECT_EQ(0, LargestDifference(original, flipped));
}

TEST(Geometry, CropTakesTheRectangleCountedFromTheTopWithoutItsRightAndBottomEdges)
{
    CxImage picture = PatternPicture(6, 5);
    // The right and bottom edges are exclusive: 4 - 1 = 3 columns and 5 - 2 = 3 rows, starting at
    // (1, 2).
    ASSERT_TRUE(picture.Crop(RECT{1, 2, 4, 5}));
    ASSERT_EQ(3u, picture.GetWidth());
    ASSERT_EQ(3u, picture.GetHeight());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PatternColour(x + 1, y + 2), PixelAt(picture, x, y));
    }
    // Clipped to the picture; nothing left is a failure that changes nothing.
    CxImage clipped = PatternPicture(6, 5);
    // The part outside is cut off, not shifted in: the rectangle shrinks to (0, 0)-(2, 2), so
    // pixel (1, 1) keeps its place.
    ASSERT_TRUE(clipped.Crop(RECT{-3, -3, 2, 2}));
    EXPECT_EQ(2u, clipped.GetWidth());
    EXPECT_EQ(PatternColour(1, 1), PixelAt(clipped, 1, 1));
    EXPECT_FALSE(clipped.Crop(RECT{5, 0, 5, 2}));
    EXPECT_FALSE(clipped.Crop(RECT{10, 10, 20, 20}));
    EXPECT_EQ(2u, clipped.GetWidth());
}

TEST(Geometry, ExpandAddsFilledBordersOnEachSide)
{
    CxImage picture = PatternPicture(3, 2);
    // The borders go left, top, right, bottom: 1 + 3 + 3 = 7 wide and 2 + 2 + 4 = 8 high, with the
    // old origin at (1, 2).
    ASSERT_TRUE(picture.Expand(1, 2, 3, 4, Quad(Rgb{9, 8, 7}), nullptr));
    ASSERT_EQ(7u, picture.GetWidth());
    ASSERT_EQ(8u, picture.GetHeight());
    EXPECT_EQ(PatternColour(0, 0), PixelAt(picture, 1, 2));
    EXPECT_EQ(PatternColour(2, 1), PixelAt(picture, 3, 3));
    // Two opposite corners, then one point on the left border and the first column and row past
    // the picture, x = 1 + 3 = 4 and y = 2 + 2 = 4, where an offset wrong by one would show.
    for (const auto& [x, y] : {std::pair{0, 0}, {6, 7}, {0, 3}, {4, 2}, {2, 4}})
        EXPECT_EQ((Rgb{9, 8, 7}), PixelAt(picture, x, y));
    EXPECT_FALSE(picture.Expand(-1, 0, 0, 0, Quad(Rgb{}), nullptr));
}

TEST(Geometry, LinearResizeInterpolatesAndSuperSamplingAveragesAreas)
{
    // A 4 × 1 picture of two black and two white pixels.
    CxImage bars = FilledPicture(4, 1, Rgb{0, 0, 0});
    SetPixel(bars, 2, 0, Rgb{255, 255, 255});
    SetPixel(bars, 3, 0, Rgb{255, 255, 255});

    CxImage averaged;
    ASSERT_TRUE(bars.IppResize(2, 1, kResampleSuperSampling, &averaged));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(averaged, 0, 0));
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(averaged, 1, 0));
    // An odd factor mixes the pixels an output pixel covers in part.
    ASSERT_TRUE(bars.IppResize(3, 1, kResampleSuperSampling, &averaged));
    EXPECT_EQ(0, PixelAt(averaged, 0, 0).r);
    // Each output pixel covers 4 / 3 source pixels. The middle one spans 1.33 to 2.67, two thirds
    // black and two thirds white, so 127.5 rounds up to 128.
    EXPECT_EQ(128, PixelAt(averaged, 1, 0).r);
    EXPECT_EQ(255, PixelAt(averaged, 2, 0).r);

    CxImage grown = bars;
    ASSERT_TRUE(grown.IppResize(8, 2, kResampleLinear));
    ASSERT_EQ(8u, grown.GetWidth());
    ASSERT_EQ(2u, grown.GetHeight());
    EXPECT_EQ(0, PixelAt(grown, 0, 0).r);
    EXPECT_EQ(0, PixelAt(grown, 2, 1).r);
    // Pixel centres are mapped onto each other: x = 3 falls at 3.5 / 2 - 0.5 = 1.25, a quarter of
    // the way from black to white, so 63.75 gives 64. x = 4 falls at 1.75 and gives 191. Positions
    // past the outer centres take the edge pixel.
    EXPECT_EQ(64, PixelAt(grown, 3, 0).r);
    EXPECT_EQ(191, PixelAt(grown, 4, 0).r);
    EXPECT_EQ(255, PixelAt(grown, 7, 1).r);

    EXPECT_FALSE(grown.IppResize(0, 5, kResampleLinear));
    // 3 is not an accepted resampling mode. Neither refused call may touch the 8 pixel wide
    // result.
    EXPECT_FALSE(grown.IppResize(5, 5, 3));
    EXPECT_EQ(8u, grown.GetWidth());
}

TEST(Geometry, SuperSamplingByWholeFactorsGivesEachBlocksRoundedMean)
{
    // Whole factors take a shortcut of their own: it must agree with the mean of every block, rounding halves up,
    // on both axes and in every channel, whichever band of rows a pixel falls in.
    constexpr int kWidth = 1200;
    // 1200 divides by 2, 3, 1 and 5, and 1800 by 2, 1, 4 and 3, so each factor below is whole on
    // its axis. A new factor has to divide both sizes, or the expected blocks no longer match.
    constexpr int kHeight = 1800;
    const CxImage picture = PatternPicture(kWidth, kHeight);
    struct Factor {
        int across;
        int down;
    };
    for (const Factor factor : {Factor{2, 2}, Factor{3, 1}, Factor{1, 4}, Factor{5, 3}}) {
        SCOPED_TRACE(std::to_string(factor.across) + " x " + std::to_string(factor.down));
        CxImage shrunk;
        // IppResize is not a const member, hence the cast; with a target the result goes to
        // `shrunk` and the source serves the next factor.
        ASSERT_TRUE(const_cast<CxImage&>(picture).IppResize(
            kWidth / factor.across, kHeight / factor.down, kResampleSuperSampling, &shrunk));
        const int blockPixels = factor.across * factor.down;
        // First, middle and last row, which for 2 × 2 are 0, 450 and 899, so that both ends of the
        // picture and its inside are sampled.
        for (const int y : {0, kHeight / factor.down / 2, kHeight / factor.down - 1}) {
            for (const int x : {0, 7, kWidth / factor.across - 1}) {
                int sums[3] = {0, 0, 0};
                for (int dy = 0; dy < factor.down; ++dy) {
                    for (int dx = 0; dx < factor.across; ++dx) {
                        const Rgb colour = PatternColour(x * factor.across + dx, y * factor.down + dy);
                        sums[0] += colour.r;
                        sums[1] += colour.g;
                        sums[2] += colour.b;
                    }
                }
                // Adding half the block before the integer division rounds halves up: a sum of 10
                // over 4 pixels is 2.5 and gives (10 + 2) / 4 = 3. Over 15 pixels no exact half
                // can occur.
                const auto mean = [blockPixels](int sum) { return (sum + blockPixels / 2) / blockPixels; };
                const Rgb expected{mean(sums[0]), mean(sums[1]), mean(sums[2])};
                EXPECT_EQ(expected, PixelAt(shrunk, x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(Geometry, AResizeIntoATargetOfTheResultsSizeOverwritesItWhole)
{
    // The target lends its memory: every pixel and the rows' padding must be the new picture's, not the old.
    constexpr int kWidth = 2 * 601;
    constexpr int kHeight = 8;
    CxImage first = PatternPicture(kWidth, kHeight);
    CxImage second(kWidth, kHeight, 24);
    CxImage reused;
    ASSERT_TRUE(first.IppResize(kWidth / 2, kHeight / 2, kResampleSuperSampling, &reused));
    // `reused` still holds the first picture at the same size, so any byte this resize skips keeps
    // its old value and differs from `fresh`, which starts out empty.
    ASSERT_TRUE(second.IppResize(kWidth / 2, kHeight / 2, kResampleSuperSampling, &reused));
    CxImage fresh;
    ASSERT_TRUE(second.IppResize(kWidth / 2, kHeight / 2, kResampleSuperSampling, &fresh));
    // Rows are rounded up to 4 bytes: (1803 + 3) / 4 * 4 = 1804. The last of these is the padding
    // byte, which must be zero.
    const std::size_t rowBytes = (kWidth / 2 * 3 + 3) / 4 * 4;
    for (DWORD row = 0; row < kHeight / 2; ++row)
        EXPECT_EQ(0, std::memcmp(fresh.GetBits(row), reused.GetBits(row), rowBytes)) << row;
    EXPECT_EQ(0, reused.GetBits(0)[rowBytes - 1]);
}

TEST(Geometry, ResizeNeedsNoMoreMemoryThanItsPicturesTakeAndFailsWithoutThrowing)
{
    // A tall thin picture made wide and flat: holding every resampled source row at the target's width would
    // take 65535 × 65535 × 3 floats.
    CxImage stripe = FilledPicture(1, 65535, Rgb{10, 20, 30});
    // Row 32767 is the exact middle of 65535 rows. Shrunk to one row, the output centre falls at
    // 0.5 × 65535 - 0.5 = 32767, so linear sampling takes this pixel alone and its colour fills
    // the whole width.
    SetPixel(stripe, 0, 32767, Rgb{250, 200, 150});
    CxImage flat;
    ASSERT_TRUE(stripe.IppResize(65535, 1, kResampleLinear, &flat));
    ASSERT_EQ(65535u, flat.GetWidth());
    EXPECT_EQ((Rgb{250, 200, 150}), PixelAt(flat, 0, 0));
    EXPECT_EQ((Rgb{250, 200, 150}), PixelAt(flat, 65534, 0));

    // More than the library holds is a failure, not an exception.
    EXPECT_FALSE(stripe.IppResize(65535, 65535, kResampleLinear, &flat));
    EXPECT_EQ(65535u, flat.GetWidth());
}

TEST(Geometry, ResizingAPalettePictureKeepsItsPalette)
{
    // RGBQUAD lists blue, green, red, so entry 0 is red and entry 1 is blue.
    const RGBQUAD palette[2] = {RGBQUAD{0, 0, 255, 0}, RGBQUAD{255, 0, 0, 0}};
    CxImage picture = FilledPicture(8, 8, Rgb{255, 0, 0});
    SetPixel(picture, 0, 0, Rgb{0, 0, 255});
    ASSERT_TRUE(picture.DecreaseBpp(8, false, palette, 2));
    ASSERT_TRUE(picture.IppResize(4, 4, kResampleSuperSampling));
    EXPECT_EQ(8, picture.GetBpp());
    // This pixel covers three red pixels and a blue one. Their mix is not in the palette, so the
    // result has to settle on an entry, here red.
    EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(picture, 0, 0));
}

TEST(Geometry, Rotate2TurnsClockwiseIntoTheBoundingBoxAndFillsTheCorners)
{
    CxImage picture = FilledPicture(40, 20, Rgb{200, 0, 0});
    SetPixel(picture, 39, 0, Rgb{0, 0, 200});
    const RGBQUAD fill = Quad(Rgb{0, 255, 0});
    CxImage turned;
    ASSERT_TRUE(picture.Rotate2(30.0f, &turned, 2, 2, &fill, true, false));
    // 40 cos 30 + 20 sin 30 = 44.6; 40 sin 30 + 20 cos 30 = 37.3.
    EXPECT_EQ(45u, turned.GetWidth());
    EXPECT_EQ(38u, turned.GetHeight());
    EXPECT_EQ((Rgb{0, 255, 0}), PixelAt(turned, 0, 0));
    EXPECT_EQ((Rgb{0, 255, 0}), PixelAt(turned, 44, 37));
    EXPECT_EQ((Rgb{200, 0, 0}), PixelAt(turned, 22, 19));
    // What a replacement colour fills is no picture: transparent.
    EXPECT_EQ(0, turned.GetPixelColor(0, 0).rgbReserved);
    EXPECT_EQ(255, turned.GetPixelColor(22, 19).rgbReserved);

    // Quarter turns are exact with the optimisation, and the same as IppRotateRight.
    CxImage quarter;
    CxImage right = PatternPicture(5, 3);
    // A positive angle is clockwise, as the match with IppRotateRight shows.
    ASSERT_TRUE(PatternPicture(5, 3).Rotate2(90.0f, &quarter, 2, 2, nullptr, true, false));
    ASSERT_TRUE(right.IppRotateRight(2));
    EXPECT_EQ(0, LargestDifference(right, quarter));
    CxImage half;
    ASSERT_TRUE(PatternPicture(5, 3).Rotate2(-180.0f, &half, 2, 2, nullptr, true, false));
    EXPECT_EQ(PatternColour(0, 0), PixelAt(half, 4, 2));

    // Without a replacement colour the corners are white and opaque; a picture with alpha gets transparent corners.
    CxImage white = picture;
    // The last argument keeps the picture's size: the bounding box at 45 degrees would be 60 ×
    // 0.707 = 42.4, so 43 wide, but the width stays 40 and the ends are cut off.
    ASSERT_TRUE(white.Rotate2(45.0f, nullptr, 1, 2, nullptr, false, true));
    EXPECT_EQ(40u, white.GetWidth());
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(white, 0, 0));
    EXPECT_EQ(255, white.GetPixelColor(0, 0).rgbReserved);
    CxImage withAlpha = AlphaPicture(20, 20);
    ASSERT_TRUE(withAlpha.Rotate2(45.0f, nullptr, 2, 2, nullptr, false, false));
    EXPECT_EQ(0, withAlpha.GetPixelColor(0, 0).rgbReserved);

    // 7 as the third argument and 5 as the fourth are out of range, and each alone is enough to
    // refuse the call.
    EXPECT_FALSE(picture.Rotate2(10.0f, nullptr, 7, 2, nullptr, false, false));
    EXPECT_FALSE(picture.Rotate2(10.0f, nullptr, 2, 5, nullptr, false, false));
}

TEST(Geometry, OperationsOnAnEmptyPictureFailAndChangeNothing)
{
    CxImage empty;
    EXPECT_FALSE(empty.IppResize(10, 10, 2));
    EXPECT_FALSE(empty.Crop(RECT{0, 0, 1, 1}));
    EXPECT_FALSE(empty.Expand(1, 1, 1, 1, RGBQUAD{}, nullptr));
    EXPECT_FALSE(empty.IppRotateLeft(2));
    EXPECT_FALSE(empty.IppRotate180(nullptr, true));
    EXPECT_FALSE(empty.Rotate2(10.0f, nullptr, 2, 2, nullptr, true, false));
    EXPECT_FALSE(empty.FrameIn(PatternPicture(2, 2)));
    EXPECT_FALSE(empty.Light(10, 10));
    // Still invalid after all the calls above: none of them may have allocated a picture on the
    // way to failing.
    EXPECT_FALSE(empty.IsValid());
}

} // namespace
