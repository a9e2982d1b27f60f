/*
 * Runs the segmenter on synthetic two-colour pictures and checks the mask and the washed preview
 * pixel by pixel. Most cases build a Cutting, call Segment with a rectangle around the box, and
 * then refine, render or copy from the state that the segmenter keeps. Refine depends on an
 * earlier successful Segment, because it works on the engine left by that call. The refused and
 * stopped calls are compared with snapshots taken before them, to show that nothing changed.
 */
#include "ForegroundSegmenter.h"

#include "SegmenterPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

using mlt::test::Box;
using mlt::test::PictureBytes;
using mlt::test::PixelAt;
using mlt::test::TwoColourPicture;

// RGBQUAD lists blue, green, red and reserved in that order, so this is blue 200, green 60, red
// 20.
constexpr RGBQUAD kBlue = {200, 60, 20, 0};
constexpr RGBQUAD kRed = {20, 30, 210, 0};

RGBQUAD Washed(RGBQUAD colour)
{
    return {CForegroundSegmenter::Wash(colour.rgbBlue), CForegroundSegmenter::Wash(colour.rgbGreen),
        CForegroundSegmenter::Wash(colour.rgbRed), colour.rgbReserved};
}

// The reserved byte is left out, since it carries no colour and may differ between a constant and
// a pixel read back.
bool SameColour(RGBQUAD a, RGBQUAD b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

// The mask holds background: values above 0.5 are background, and exactly 0.5 still counts as
// foreground. The negated comparison also makes a NaN foreground.
bool IsForeground(const PixelGrid<float>& mask, int x, int y)
{
    return !(mask(x, y) > 0.5f);
}

// The values run row by row. There must be no more of them than width * height, as the loop is
// bounded by the list and not by the grid.
PixelGrid<float> Grid(int width, int height, const std::vector<float>& values)
{
    PixelGrid<float> grid(width, height);
    for (size_t i = 0; i < values.size(); ++i)
        grid[i] = values[i];
    return grid;
}

// A segmenter holding the picture, and an output that is a copy of it.
struct Cutting {
    // The output begins as the unwashed picture, so a refused call can be recognised by an output
    // that still equals it.
    Cutting(const CxImage& picture) : output(picture) { segmenter.Copy(picture); }

    CForegroundSegmenter segmenter;
    CxImage output;
};

TEST(ForegroundSegmenter, WorkingScaleFollowsTheSmallerSide)
{
    struct ScaleCase {
        DWORD width;
        DWORD height;
        float scale;
    };
    // The sizes sit on both sides of each limit: a smaller side up to 199 keeps full size, 200 to
    // 599 halves it, and from 600 on it is quartered. The longer side has no influence, as 599 x
    // 4000 shows.
    const ScaleCase cases[] = {
        {199, 1000, 1.0f},
        {1000, 199, 1.0f},
        {200, 200, 0.5f},
        {600, 599, 0.5f},
        {599, 4000, 0.5f},
        {600, 600, 0.25f},
        {4000, 3000, 0.25f},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(c.scale, CForegroundSegmenter::WorkingScale(c.width, c.height)) << c.width << " x " << c.height;
}

TEST(ForegroundSegmenter, WashingLiftsBackgroundTowardsWhite)
{
    // The expected values are 204 plus a fifth of the value, rounded down: 4 adds 0, 5 adds 1 and
    // 128 adds 25, which gives 229.
    const std::pair<BYTE, BYTE> cases[] = {{0, 204}, {4, 204}, {5, 205}, {128, 229}, {254, 254}, {255, 255}};
    for (const auto& [value, washed] : cases)
        EXPECT_EQ(washed, CForegroundSegmenter::Wash(value)) << int(value);
}

TEST(ForegroundSegmenter, MaskResampling)
{
    struct ResampleCase {
        const char* name;
        PixelGrid<float> source;
        PixelGrid<float> expected;
    };
    // When doubling, target column x reads source position x / 2. Column 1 lies at 0.5 and
    // averages its neighbours, while column 3 lies at 1.5, past the last column, and repeats the
    // last value. The 0.75 is the mean of 0, 1, 1 and 1. All these fractions are exact in binary,
    // so the results can be compared for equality.
    const ResampleCase cases[] = {
        {"to its own size", Grid(3, 2, {0, 0.5f, 1, 1, 0.25f, 0}), Grid(3, 2, {0, 0.5f, 1, 1, 0.25f, 0})},
        {"twice as large: the last row and column are not interpolated beyond", Grid(2, 2, {0, 1, 1, 1}),
            Grid(4, 4, {0, 0.5f, 1, 1, 0.5f, 0.75f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"half as large takes every second value", Grid(4, 1, {0, 1, 0.5f, 1}), Grid(2, 1, {0, 0.5f})},
        {"one row", Grid(2, 1, {0, 1}), Grid(4, 1, {0, 0.5f, 1, 1})},
    };
    for (const ResampleCase& c : cases) {
        const PixelGrid<float> resampled = ResampledMask(c.source, c.expected.Width(), c.expected.Height());
        ASSERT_EQ(c.expected.Size(), resampled.Size()) << c.name;
        for (size_t i = 0; i < resampled.Size(); ++i)
            EXPECT_EQ(c.expected[i], resampled[i]) << c.name << ", value " << i;
    }
}

// At each working scale the box comes out, the rest is washed and the picture itself stays as it was; every
// pixel of the preview, the blurred edge's too, follows the mask.
TEST(ForegroundSegmenter, CutsTheObjectAndWashesTheBackground)
{
    struct SizeCase {
        int scaleDown; // the picture's side over the working picture's
        int width;
        int height;
    };
    // The smaller sides 120, 300 and 640 select the working scales 1, 1/2 and 1/4, which have to
    // agree with scaleDown.
    const SizeCase cases[] = {{1, 160, 120}, {2, 400, 300}, {4, 800, 640}};
    for (const SizeCase& c : cases) {
        // In the upper left, so that rows turned upside down would show.
        const int unit = c.width / 16;
        // Box corners are inclusive, hence the - 1. At 160 x 120 the unit is 10 and the box covers
        // 40..99 by 20..69; the selection passed to Segment leaves one unit of background around
        // it.
        const Box box = {4 * unit, 2 * unit, 10 * unit - 1, 7 * unit - 1};
        const CxImage picture = TwoColourPicture(c.width, c.height, kBlue, box, kRed);
        Cutting cutting(picture);
        std::vector<BYTE> before = PictureBytes(cutting.segmenter);

        ASSERT_EQ(CutResult::Done, cutting.segmenter.Segment(&cutting.output, 3 * unit, unit, 11 * unit, 8 * unit))
            << c.width;
        // Asserted before the loops, because they index the mask with coordinates of the full
        // picture.
        ASSERT_EQ(c.width, cutting.segmenter.Mask().Width());
        ASSERT_EQ(c.height, cutting.segmenter.Mask().Height());
        EXPECT_EQ(before, PictureBytes(cutting.segmenter));
        // Resizing blurs the box's edge by a working pixel, and bringing the mask back by one more.
        const int edge = 2 * c.scaleDown;
        // The margin is 2, 4 or 8 pixels depending on the scale. Between the two boxes either side
        // is accepted for the mask, so those pixels are only counted in unlikeMask.
        const Box inside = {box.left + edge, box.top + edge, box.right - edge, box.bottom - edge};
        const Box around = {box.left - edge, box.top - edge, box.right + edge, box.bottom + edge};
        int wrong = 0;
        int unlikeMask = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const RGBQUAD original = PixelAt(picture, x, y);
                unlikeMask += !SameColour(IsForeground(cutting.segmenter.Mask(), x, y) ? original : Washed(original),
                    PixelAt(cutting.output, x, y));
                if (inside.Contains(x, y))
                    wrong += !IsForeground(cutting.segmenter.Mask(), x, y)
                        || !SameColour(kRed, PixelAt(cutting.output, x, y));
                else if (!around.Contains(x, y))
                    wrong += IsForeground(cutting.segmenter.Mask(), x, y)
                        || !SameColour(Washed(kBlue), PixelAt(cutting.output, x, y));
            }
        EXPECT_EQ(0, wrong) << c.width << " x " << c.height;
        EXPECT_EQ(0, unlikeMask) << c.width << " x " << c.height;
    }
}

// Less than a tenth of the picture cut out: a line of foreground through the centre joins the cut.
TEST(ForegroundSegmenter, LittleForegroundGainsTheCentre)
{
    struct ShareCase {
        Box box;
        bool centreJoins;
    };
    // Inclusive corners make the first box 30 x 30 = 900 of 10000 pixels and the second 33 x 34 =
    // 1122, one on each side of the tenth.
    const ShareCase cases[] = {
        {{5, 5, 34, 34}, true}, // 9 % of the picture
        {{5, 5, 37, 38}, false}, // 11 %
    };
    for (const ShareCase& c : cases) {
        Cutting cutting(TwoColourPicture(100, 100, kBlue, c.box, kRed));
        ASSERT_EQ(CutResult::Done, cutting.segmenter.Segment(&cutting.output, 2, 2, 42, 42));
        EXPECT_TRUE(IsForeground(cutting.segmenter.Mask(), 20, 20));
        // These points lie on the diagonal around the centre (50, 50) and outside both boxes, so
        // they can be foreground only through the added line.
        for (int xy : {40, 50, 59})
            EXPECT_EQ(c.centreJoins, IsForeground(cutting.segmenter.Mask(), xy, xy)) << c.box.right << ", " << xy;
    }
}

TEST(ForegroundSegmenter, RefusesWhatItCannotCut)
{
    CForegroundSegmenter empty;
    CxImage output(10, 10, 24);
    EXPECT_EQ(CutResult::InvalidPicture, empty.Segment(&output, 0, 0, 5, 5));

    const CxImage picture = TwoColourPicture(60, 40, kBlue, {20, 10, 39, 29}, kRed);
    Cutting cutting(picture);
    const POINT stroke[] = {{25, 15}};
    EXPECT_EQ(CutResult::NoEngine, cutting.segmenter.Refine(&cutting.output, stroke, true));
    // One column too narrow is enough for a refusal. The call must leave the output's bytes alone
    // and create neither engine nor mask.
    CxImage smaller(59, 40, 24);
    const std::vector<BYTE> blank = PictureBytes(smaller);
    EXPECT_EQ(CutResult::InvalidPicture, cutting.segmenter.Segment(&smaller, 10, 5, 49, 34));
    EXPECT_EQ(blank, PictureBytes(smaller));
    EXPECT_EQ(nullptr, cutting.segmenter.Engine());
    EXPECT_EQ(0u, cutting.segmenter.Mask().Size());

    ASSERT_EQ(CutResult::Done, cutting.segmenter.Segment(&cutting.output, 10, 5, 49, 34));
    // An engine exists by now, so the empty stroke is the reason for this refusal and NoEngine
    // cannot hide it.
    EXPECT_EQ(CutResult::NoStrokes, cutting.segmenter.Refine(&cutting.output, {}, true));
}

// At a quarter of the side a stroke point marks the working pixels trunc(x / 4 - 1/2) ... trunc((x + 2) / 4).
TEST(ForegroundSegmenter, StrokesRefineTheCut)
{
    const Box box = {160, 160, 479, 479};
    Cutting cutting(TwoColourPicture(640, 640, kBlue, box, kRed));
    ASSERT_EQ(CutResult::Done, cutting.segmenter.Segment(&cutting.output, 100, 100, 540, 540));
    ASSERT_TRUE(IsForeground(cutting.segmenter.Mask(), 300, 300));

    const POINT backgroundStroke[] = {{300, 300}};
    ASSERT_EQ(CutResult::Done, cutting.segmenter.Refine(&cutting.output, backgroundStroke, true));
    const PixelGrid<float>& working = cutting.segmenter.Engine()->BackgroundMask();
    // For x = 300 the formula gives trunc(74.5) = 74 and trunc(75.5) = 75. The neighbours on both
    // sides must stay foreground, which shows that the stroke did not spread.
    for (int x = 72; x <= 77; ++x)
        EXPECT_EQ(x == 74 || x == 75, !IsForeground(working, x, 75)) << x;
    EXPECT_FALSE(IsForeground(cutting.segmenter.Mask(), 300, 300));
    EXPECT_TRUE(SameColour(Washed(kRed), PixelAt(cutting.output, 300, 300)));
    EXPECT_TRUE(SameColour(kRed, PixelAt(cutting.output, 200, 200)));

    // A foreground stroke on the background; an output without a picture becomes a copy of the picture first.
    CxImage output;
    // The points lie outside the selection given to Segment. They mark 9..10 and 10..11, together
    // 9..11, so strokes spaced 4 pixels apart leave no gap in the working picture.
    const POINT foregroundStroke[] = {{40, 600}, {44, 600}};
    ASSERT_EQ(CutResult::Done, cutting.segmenter.Refine(&output, foregroundStroke, false));
    // The reference was taken before this refinement, so the check also relies on it showing the
    // engine's current mask.
    for (int x = 8; x <= 12; ++x)
        EXPECT_EQ(x >= 9 && x <= 11, IsForeground(working, x, 150)) << x;
    ASSERT_EQ(640u, output.GetWidth());
    EXPECT_TRUE(SameColour(kBlue, PixelAt(output, 42, 600)));
    EXPECT_TRUE(SameColour(Washed(kBlue), PixelAt(output, 60, 600)));
}

TEST(ForegroundSegmenter, RendersAtOtherSizes)
{
    const Box box = {40, 20, 99, 69};
    Cutting cutting(TwoColourPicture(160, 120, kBlue, box, kRed));
    ASSERT_EQ(CutResult::Done, cutting.segmenter.Segment(&cutting.output, 30, 10, 110, 80));
    const std::vector<BYTE> before = PictureBytes(cutting.segmenter);

    CxImage half;
    // Halving moves the box to 20..49 by 10..34, so (35, 22) is well inside it and (5, 55) well
    // outside. The rendering also replaces the mask by one of the new size, while the picture's
    // own bytes stay.
    ASSERT_TRUE(cutting.segmenter.RenderWashed(&half, 80, 60));
    EXPECT_EQ(before, PictureBytes(cutting.segmenter));
    ASSERT_EQ(80u, half.GetWidth());
    ASSERT_EQ(60u, half.GetHeight());
    EXPECT_EQ(80, cutting.segmenter.Mask().Width());
    EXPECT_TRUE(IsForeground(cutting.segmenter.Mask(), 35, 22));
    EXPECT_TRUE(SameColour(kRed, PixelAt(half, 35, 22)));
    EXPECT_TRUE(SameColour(Washed(kBlue), PixelAt(half, 5, 55)));

    // From the mask of the last rendering, 80 x 60.
    CForegroundSegmenter twice;
    // Twice the original size puts the box at 80..199 by 40..139. The copy receives the washed
    // picture together with a mask of its size, and the source is left as it was.
    ASSERT_TRUE(cutting.segmenter.CopyScaledTo(twice, 320, 240));
    ASSERT_EQ(320u, twice.GetWidth());
    ASSERT_EQ(240u, twice.GetHeight());
    ASSERT_EQ(320, twice.Mask().Width());
    EXPECT_TRUE(IsForeground(twice.Mask(), 140, 90));
    EXPECT_FALSE(IsForeground(twice.Mask(), 20, 200));
    EXPECT_TRUE(SameColour(kRed, PixelAt(twice, 140, 90)));
    EXPECT_TRUE(SameColour(Washed(kBlue), PixelAt(twice, 20, 200)));
    EXPECT_EQ(before, PictureBytes(cutting.segmenter));
}

// A raised stop flag refuses the cut and the refinement as running out of memory does: the picture, its mask and
// the output stay as they were, and the engine takes the next refinement once the flag is down.
TEST(ForegroundSegmenter, StoppedCutsChangeNothing)
{
    const Box box = {40, 20, 99, 69};
    Cutting cutting(TwoColourPicture(160, 120, kBlue, box, kRed));
    std::atomic<bool> stop{true};
    // The segmenter is given the address, so the later changes to stop take effect without setting
    // the flag again.
    cutting.segmenter.SetStopFlag(&stop);
    const std::vector<BYTE> output = PictureBytes(cutting.output);
    EXPECT_EQ(CutResult::Stopped, cutting.segmenter.Segment(&cutting.output, 30, 10, 110, 80));
    EXPECT_EQ(nullptr, cutting.segmenter.Engine());
    EXPECT_EQ(0u, cutting.segmenter.Mask().Size());
    EXPECT_EQ(output, PictureBytes(cutting.output));

    stop = false;
    ASSERT_EQ(CutResult::Done, cutting.segmenter.Segment(&cutting.output, 30, 10, 110, 80));
    // A copy and not a reference: it has to keep the values from before the stopped refinement for
    // the comparison below.
    const PixelGrid<float> mask = cutting.segmenter.Mask();
    const std::vector<BYTE> preview = PictureBytes(cutting.output);
    const std::vector<POINT> stroke = {{50, 30}, {51, 30}, {52, 30}};
    stop = true;
    EXPECT_EQ(CutResult::Stopped, cutting.segmenter.Refine(&cutting.output, stroke, true));
    ASSERT_EQ(mask.Size(), cutting.segmenter.Mask().Size());
    // Reading Size() values from Row(0) covers the whole mask only because the rows lie one after
    // another without padding.
    EXPECT_TRUE(std::equal(mask.Row(0), mask.Row(0) + mask.Size(), cutting.segmenter.Mask().Row(0)));
    EXPECT_EQ(preview, PictureBytes(cutting.output));

    stop = false;
    // The same stroke is given again and now turns (51, 30), a point inside the box, into
    // background. The stopped attempt has therefore not used it up.
    EXPECT_EQ(CutResult::Done, cutting.segmenter.Refine(&cutting.output, stroke, true));
    EXPECT_FALSE(IsForeground(cutting.segmenter.Mask(), 51, 30));
}

} // namespace
