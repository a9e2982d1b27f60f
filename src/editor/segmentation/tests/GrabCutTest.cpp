/*
 * Checks CGrabCut on small painted pictures, where the expected cut-out is given as boxes of
 * pixels, and on photographs, where it is held against OpenCV's result. A painted test hands the
 * engine a picture, then calls Initialize with a rectangle, FitMixtures and, in most tests,
 * Refine, in that order; SetTrimap strokes come later, followed by RefineOnce where a new cut is
 * wanted. The engine's background mask and the expected boxes both go through MaskText, so a
 * mismatch prints as rows of characters. The photographs are judged by overlap instead of pixel by
 * pixel.
 */
#include "GrabCut.h"

#include "ReferenceCut.h"
#include "SegmenterPictures.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr FloatColor kFloatBlue = {0.1f, 0.2f, 0.8f};
constexpr FloatColor kFloatRed = {0.8f, 0.1f, 0.1f};
constexpr FloatColor kFloatGreen = {0.1f, 0.7f, 0.2f};

using mlt::test::Box;

struct Shape {
    Box box;
    FloatColor color;
};

// Both edges of a box are inclusive, and a later shape paints over an earlier one. Boxes are not
// clipped here, so they must lie inside the picture.
PixelGrid<FloatColor> Picture(int width, int height, FloatColor background, const std::vector<Shape>& shapes = {})
{
    PixelGrid<FloatColor> picture(width, height, background);
    for (const Shape& shape : shapes)
        for (int y = shape.box.top; y <= shape.box.bottom; ++y)
            for (int x = shape.box.left; x <= shape.box.right; ++x)
                picture(x, y) = shape.color;
    return picture;
}

// The mask as text, one line per row: '#' foreground, '.' background.
std::string MaskText(const PixelGrid<float>& mask)
{
    std::string text;
    // The values say how much a pixel is background, so a high one gives '.'; exactly 0.5 counts
    // as foreground.
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x)
            text += mask(x, y) > 0.5f ? '.' : '#';
        text += '\n';
    }
    return text;
}

// Builds the expected text from inclusive boxes: everything starts as background at 1 and each box
// is set to 0. Boxes may overlap or touch, which lets an irregular area be put together from
// several.
std::string MaskText(int width, int height, const std::vector<Box>& foreground)
{
    PixelGrid<float> mask(width, height, 1.0f);
    for (const Box& box : foreground)
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                mask(x, y) = 0.0f;
    return MaskText(mask);
}

TEST(GrabCut, RectangleCornersInAnyOrderAndClamped)
{
    struct RectCase {
        int x1, y1, x2, y2;
        Box expected;
    };
    // The picture is 10 x 8, so x is clamped to 0..9 and y to 0..7: the corners (-5, -5) and (100,
    // 2) become the box 0, 0, 9, 2.
    const RectCase cases[] = {
        {2, 1, 7, 5, {2, 1, 7, 5}}, {7, 5, 2, 1, {2, 1, 7, 5}}, {7, 1, 2, 5, {2, 1, 7, 5}},
        {-5, -5, 100, 2, {0, 0, 9, 2}},
        {20, 20, 30, 30, {9, 7, 9, 7}}, // entirely outside: still the nearest corner pixel
    };
    for (const RectCase& c : cases) {
        CGrabCut engine(Picture(10, 8, kFloatBlue));
        engine.Initialize(c.x1, c.y1, c.x2, c.y2);
        ASSERT_TRUE(engine.FitMixtures());
        // Read before any cut, the mask still shows the rectangle itself.
        EXPECT_EQ(MaskText(10, 8, {c.expected}), MaskText(engine.BackgroundMask()))
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(GrabCut, CutsAnObjectOutOfItsRectangle)
{
    const Box square = {10, 10, 19, 19};
    struct RefineCase {
        const char* name;
        Box rect;
        int cuts;
    };
    // The first rectangle is one column wider than the square: x = 20 over rows 10 to 19 gives the
    // 10 blue pixels. The second holds 400 pixels, 300 of them blue.
    const RefineCase cases[] = {
        {"a margin of 10 pixels settles after the first cut", {10, 10, 20, 19}, 1},
        {"a wide margin takes a second cut", {5, 5, 24, 24}, 2},
    };
    for (const RefineCase& c : cases) {
        CGrabCut engine(Picture(30, 30, kFloatBlue, {{square, kFloatRed}}));
        engine.Initialize(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        ASSERT_TRUE(engine.FitMixtures());
        // Refine returns the number of cuts made, or an empty optional on failure, which equals no
        // expected count and so fails here too.
        EXPECT_EQ(std::optional<int>(c.cuts), engine.Refine()) << c.name;
        EXPECT_EQ(MaskText(30, 30, {square}), MaskText(engine.BackgroundMask())) << c.name;
    }
}

TEST(GrabCut, RectangleOverTheWholePictureLeavesEverythingForeground)
{
    CGrabCut engine(Picture(30, 20, kFloatBlue, {{{5, 5, 12, 12}, kFloatRed}}));
    // No pixel is left outside the rectangle to serve as a background sample, yet fitting and
    // refining must still succeed.
    engine.Initialize(0, 0, 29, 19);
    ASSERT_TRUE(engine.FitMixtures());
    ASSERT_TRUE(engine.Refine());
    EXPECT_EQ(MaskText(30, 20, {{0, 0, 29, 19}}), MaskText(engine.BackgroundMask()));
}

TEST(GrabCut, PictureOfTwentyPixelsOrFewerIsNeverCut)
{
    // 4 x 5 is exactly 20 pixels. Refine must then report success with zero cuts, which differs
    // from an empty result, and leave the rectangle as the mask.
    CGrabCut tiny(Picture(4, 5, kFloatBlue, {{{1, 1, 2, 2}, kFloatRed}}));
    tiny.Initialize(0, 0, 2, 3);
    ASSERT_TRUE(tiny.FitMixtures());
    EXPECT_EQ(std::optional<int>(0), tiny.Refine());
    EXPECT_EQ(MaskText(4, 5, {{0, 0, 2, 3}}), MaskText(tiny.BackgroundMask()));

    // 3 x 7 is 21 pixels, the first size that is cut. Just the fact that the mask changed is
    // checked, not the shape it takes.
    CGrabCut oneMore(Picture(3, 7, kFloatBlue, {{{1, 1, 1, 3}, kFloatRed}}));
    oneMore.Initialize(0, 0, 2, 4);
    ASSERT_TRUE(oneMore.FitMixtures());
    // A failed Refine becomes 0 here and so misses the minimum of one cut.
    EXPECT_GE(oneMore.Refine().value_or(0), 1);
    EXPECT_NE(MaskText(3, 7, {{0, 0, 2, 4}}), MaskText(oneMore.BackgroundMask()));
}

// One colour: the smoothness weights are not numbers and carry nothing, so every pixel follows its own terminal
// weights, and a stroke fixes exactly its own pixels.
TEST(GrabCut, UniformPictureFollowsTheTerminalWeightsAlone)
{
    CGrabCut engine(Picture(30, 20, {0.5f, 0.5f, 0.5f}));
    engine.Initialize(5, 5, 24, 14);
    ASSERT_TRUE(engine.FitMixtures());
    ASSERT_TRUE(engine.Refine());
    // All 200 pixels of the rectangle have gone to the background, so the nine stroke pixels below
    // stand alone in the next mask.
    EXPECT_EQ(MaskText(30, 20, {}), MaskText(engine.BackgroundMask()));

    engine.SetTrimap(10, 8, 12, 10, TrimapForeground);
    ASSERT_TRUE(engine.RefineOnce());
    EXPECT_EQ(MaskText(30, 20, {{10, 8, 12, 10}}), MaskText(engine.BackgroundMask()));
}

TEST(GrabCut, StrokesFixExactlyTheirPixels)
{
    const Box redSquare = {5, 8, 14, 17};
    const Box greenSquare = {22, 8, 31, 17};
    CGrabCut engine(Picture(40, 30, kFloatBlue, {{redSquare, kFloatRed}, {greenSquare, kFloatGreen}}));
    engine.Initialize(2, 4, 35, 22);
    ASSERT_TRUE(engine.FitMixtures());
    ASSERT_TRUE(engine.Refine());
    // The later expectations build on this exact state, so the test stops here if it is not
    // reached.
    ASSERT_EQ(MaskText(40, 30, {redSquare, greenSquare}), MaskText(engine.BackgroundMask()));

    // A stroke shows at once, and the cut keeps it. Whether the rest of the green square follows depends on how
    // the colour clusters split, so only the pixels outside it are checked after the cut.
    const Box stroke = {24, 10, 26, 12};
    engine.SetTrimap(stroke.left, stroke.top, stroke.right, stroke.bottom, TrimapBackground);
    // The green square without the stroke, as four boxes: rows 8 to 9 above it, rows 13 to 17
    // below it, and columns 22 to 23 and 27 to 31 beside it.
    EXPECT_EQ(MaskText(40, 30, {redSquare, {22, 8, 31, 9}, {22, 13, 31, 17}, {22, 10, 23, 12}, {27, 10, 31, 12}}),
        MaskText(engine.BackgroundMask()));
    ASSERT_TRUE(engine.RefineOnce());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (stroke.Contains(x, y) || !greenSquare.Contains(x, y)) {
                // Stroke pixels lie outside the red square, so this expects background for them as
                // well as for the blue surroundings.
                EXPECT_EQ(redSquare.Contains(x, y), engine.BackgroundMask()(x, y) < 0.5f) << x << "," << y;
            }

    // Over the whole square the stroke takes it out.
    engine.SetTrimap(greenSquare.left, greenSquare.top, greenSquare.right, greenSquare.bottom, TrimapBackground);
    ASSERT_TRUE(engine.RefineOnce());
    EXPECT_EQ(MaskText(40, 30, {redSquare}), MaskText(engine.BackgroundMask()));

    // A foreground stroke on the background outside the rectangle keeps exactly its pixels.
    engine.SetTrimap(36, 25, 37, 26, TrimapForeground);
    ASSERT_TRUE(engine.RefineOnce());
    EXPECT_EQ(MaskText(40, 30, {redSquare, {36, 25, 37, 26}}), MaskText(engine.BackgroundMask()));

    // Unknown changes only the trimap.
    engine.SetTrimap(0, 0, 39, 29, TrimapUnknown);
    // Read without another cut: the stroke covers the whole picture, so any effect of it on the
    // mask would show.
    EXPECT_EQ(MaskText(40, 30, {redSquare, {36, 25, 37, 26}}), MaskText(engine.BackgroundMask()));
}

// The picture points into the shared table of test pictures and is not owned. The overlap runs
// from 0 for disjoint cut-outs to 1 for identical ones, with a lower bound chosen for each
// picture.
struct ReferenceCase {
    const mlt::test::TestPicture* picture;
    double minimumOverlap;
};

// Photographs with a rectangle around their object: our cut-out agrees closely with OpenCV's for the same
// rectangle and number of cuts.
TEST(GrabCut, AgreesWithTheReferenceOnPhotographs)
{
    const ReferenceCase cases[] = {
        {&mlt::test::kTestPictures[0], 0.90},
        {&mlt::test::kTestPictures[1], 0.95},
        {&mlt::test::kTestPictures[2], 0.83},
    };
    for (const ReferenceCase& c : cases) {
        const cv::Mat picture = mlt::test::LoadTestPicture(c.picture->name);
        // Ours runs first because its number of cuts is then given to OpenCV; with different
        // counts the two results would not be comparable.
        const std::optional<mlt::test::OurCut> ours = mlt::test::CutOurs(picture, *c.picture);
        ASSERT_TRUE(ours);
        const cv::Mat reference = mlt::test::CutOpenCv(picture, *c.picture, ours->cuts);
        const double overlap = mlt::test::IntersectionOverUnion(ours->foreground, reference);
        // Printed on success too, so that a drop that stays above the bound can still be seen.
        std::cout << "intersection over union, " << c.picture->name << ": " << overlap << " after " << ours->cuts
                  << " cuts\n";
        EXPECT_GE(overlap, c.minimumOverlap) << c.picture->name;
    }
}

} // namespace
