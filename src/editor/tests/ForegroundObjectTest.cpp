/*
 * Drives the foreground object through its whole life: cutting a picture out of a region, tracing
 * its outline, placing and scaling it, rendering it again and hit testing its frame. CutOutBox
 * supplies the common starting state, a red box found in an 80 x 60 blue region, and the tests
 * then change the scale, frame or strokes and check what follows. Points and rectangles are turned
 * into pairs and text first, so that they can be compared and a failure prints them readably.
 */
#include "ForegroundObject.h"

#include "SegmenterPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using mlt::test::Box;
using mlt::test::PixelAt;
using mlt::test::TwoColourPicture;

// RGBQUAD lists blue, green, red and a reserved byte, so the 200 here is the blue part.
constexpr RGBQUAD kBlue = {200, 60, 20, 0};
constexpr RGBQUAD kRed = {20, 30, 210, 0};

using Points = std::vector<std::pair<LONG, LONG>>;

// The order of the points is kept, so a comparison of two results also checks the order in which
// the border was collected.
Points Pairs(const std::vector<POINT>& points)
{
    Points pairs;
    for (const POINT& point : points)
        pairs.emplace_back(point.x, point.y);
    return pairs;
}

std::string Text(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right) + ","
        + std::to_string(rect.bottom);
}

// '#' foreground, '.' background; rows from the top.
PixelGrid<float> Mask(const std::vector<std::string>& rows)
{
    // The first row sets the width, so a mask needs at least one row and no later row may be
    // shorter.
    PixelGrid<float> mask(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            mask(x, y) = rows[y][x] == '#' ? 0.0f : 1.0f;
    return mask;
}

// An object cut out of an 80 x 60 region with a red box in blue.
constexpr Box kBox = {20, 10, 49, 39};

void CutOutBox(CForegroundObject& object)
{
    // The rectangle encloses the red box with blue on every side of it, which gives the cut-out
    // both colours to tell apart.
    ASSERT_EQ(CutResult::Done, object.CutOut(TwoColourPicture(80, 60, kBlue, kBox, kRed), RECT{10, 5, 60, 50}));
}

TEST(ForegroundObject, HitTestCodes)
{
    struct HitCase {
        RECT rect;
        int x;
        int y;
        int code;
    };
    // Each edge has a band from 5 pixels before it to 4 pixels after it: the left edge at 100 owns
    // x 95 to 104, the right edge at 200 owns 195 to 204. Where a horizontal and a vertical band
    // cross, the corner code wins over both edges.
    const RECT frame = {100, 50, 200, 150};
    // The left band (95 to 104) and the right band (103 to 112) overlap here, so the order of the
    // checks shows. At x 104 left wins over right and top left over top right, but bottom right
    // wins over bottom left; only at 102, outside the right band, does bottom left answer.
    const RECT narrow = {100, 50, 108, 150};
    const HitCase cases[] = {
        {frame, 150, 100, kHitBody},
        {frame, 105, 55, kHitBody},
        {frame, 100, 100, kHitLeft}, // exactly on the left edge
        {frame, 95, 55, kHitLeft},
        {frame, 104, 144, kHitLeft},
        {frame, 94, 100, kHitOutside},
        {frame, 204, 100, kHitRight},
        {frame, 205, 100, kHitOutside}, // 5 pixels right of the right edge
        {frame, 150, 45, kHitTop},
        {frame, 150, 154, kHitBottom},
        {frame, 150, 155, kHitOutside},
        {frame, 95, 45, kHitTopLeft},
        {frame, 104, 54, kHitTopLeft},
        {frame, 195, 45, kHitTopRight},
        {frame, 204, 154, kHitBottomRight},
        {frame, 95, 154, kHitBottomLeft},
        {frame, 104, 145, kHitBottomLeft},
        // Narrower than 10 pixels: no body, and no top or bottom band.
        {narrow, 104, 100, kHitLeft},
        {narrow, 105, 100, kHitRight},
        {narrow, 106, 50, kHitTopRight},
        {narrow, 104, 50, kHitTopLeft},
        {narrow, 104, 150, kHitBottomRight}, // its band reaches into the left half
        {narrow, 102, 150, kHitBottomLeft},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(c.code, CForegroundObject::HitTest(c.rect, c.x, c.y)) << Text(c.rect) << " at " << c.x << "," << c.y;
}

TEST(ForegroundObject, OutlineIsTheBorderOfTheForeground)
{
    struct BorderCase {
        const char* name;
        std::vector<std::string> mask;
        Points border;
    };
    // The expected points run row by row from the top, left to right within a row.
    const BorderCase cases[] = {
        {"a single pixel", {"...", ".#.", "..."}, {{1, 1}}},
        {"a block without its inside", {".....", ".###.", ".###.", ".###.", "....."},
            {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
        {"the region's own edges count as background", {"###", "###"},
            {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"a row from the left edge to the right edge", {"....", "####", "...."}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {"no foreground", {"..", ".."}, {}},
    };
    for (const BorderCase& c : cases)
        EXPECT_EQ(c.border, Pairs(ForegroundBorder(Mask(c.mask)))) << c.name;
}

TEST(ForegroundObject, CutOutTakesTheRegionsSizeAndTracesItsOutline)
{
    CForegroundObject object;
    CutOutBox(object);
    EXPECT_TRUE(object.HasCutOut());
    EXPECT_EQ(80, object.Width());
    EXPECT_EQ(60, object.InitialHeight());
    ASSERT_EQ(80u, object.Display().GetWidth());
    EXPECT_TRUE(PixelAt(object.Display(), 30, 20).rgbRed == kRed.rgbRed);
    EXPECT_EQ(CForegroundSegmenter::Wash(kBlue.rgbRed), PixelAt(object.Display(), 2, 2).rgbRed);
    EXPECT_EQ(Pairs(ForegroundBorder(object.Source().Mask())), Pairs(object.Outline()));

    // The scale multiplies the region's size and the position is added after it: 80 x 60 at 2 from
    // 100,200 ends at 100 + 160 = 260 and 200 + 120 = 320. The outline's box goes the same way and
    // gives 140,220 198,278.
    object.SetScale(2.0f);
    object.SetPosition(100, 200);
    EXPECT_EQ("100,200 260,320", Text(object.GetImageRect()));
    RECT outline;
    ASSERT_TRUE(object.GetOutlineRect(outline));
    EXPECT_EQ(Text(RECT{100 + 2 * kBox.left, 200 + 2 * kBox.top, 100 + 2 * kBox.right, 200 + 2 * kBox.bottom}),
        Text(outline));
}

TEST(ForegroundObject, PointsBoundsNeedFourPointsInsideThePicture)
{
    CForegroundObject object;
    CutOutBox(object);
    struct BoundsCase {
        std::vector<POINT> points;
        bool valid;
        RECT box;
    };
    // The box runs from the smallest to the largest coordinates, without an extra pixel at the
    // right or bottom. In an 80 x 60 picture 79,59 is the last point allowed; a single point at x
    // 80 or y -1 refuses the whole list.
    const BoundsCase cases[] = {
        {{{5, 7}, {70, 3}, {10, 50}, {40, 40}}, true, {5, 3, 70, 50}},
        {{{5, 7}, {70, 3}, {10, 50}}, false, {}},
        {{{0, 0}, {79, 59}, {1, 1}, {2, 2}}, true, {0, 0, 79, 59}},
        {{{0, 0}, {80, 59}, {1, 1}, {2, 2}}, false, {}},
        {{{0, -1}, {7, 9}, {1, 1}, {2, 2}}, false, {}},
    };
    for (const BoundsCase& c : cases) {
        // When the bounds are refused only the return value counts; the box is not checked.
        RECT box{};
        EXPECT_EQ(c.valid, object.GetPointsBounds(c.points, box)) << c.points.size();
        if (c.valid) {
            EXPECT_EQ(Text(c.box), Text(box));
        }
    }
}

// Strokes that mark everything background leave no foreground, hence no outline: the outline rectangle falls back
// to the image rectangle.
TEST(ForegroundObject, WithoutForegroundThereIsNoOutline)
{
    CForegroundObject object;
    CutOutBox(object);
    std::vector<POINT> everywhere;
    for (int y = 0; y < 60; y += 4)
        for (int x = 0; x < 80; x += 4)
            everywhere.push_back(POINT{x, y});
    // The strokes change the source's mask, so the outline must be traced again before it agrees
    // with the mask.
    ASSERT_EQ(CutResult::Done, object.Source().Refine(&object.Display(), everywhere, true));
    EXPECT_FALSE(object.TraceOutline());
    EXPECT_TRUE(object.Outline().empty());
    RECT outline;
    // The rectangle is filled in even though the answer is false; the return value tells the
    // fallback from a real outline.
    EXPECT_FALSE(object.GetOutlineRect(outline));
    EXPECT_EQ(Text(object.GetImageRect()), Text(outline));
}

TEST(ForegroundObject, RebuildRendersAtTheScaleAndTakesTheFramesPlace)
{
    CForegroundObject object;
    CutOutBox(object);
    object.SetScale(0.5f);
    // The frame is 40 x 30, just what 80 x 60 becomes at scale 0.5. The rendering takes its size
    // from the scale and its position from the frame.
    const RECT frame = {10, 20, 50, 50};
    object.SetFrame(frame);
    ASSERT_TRUE(object.RebuildCutout());
    EXPECT_EQ(40u, object.Rendered().GetWidth());
    EXPECT_EQ(30u, object.Rendered().GetHeight());
    EXPECT_EQ(40, object.Rendered().Mask().Width());
    EXPECT_EQ(30, object.Rendered().Mask().Height());
    EXPECT_EQ(10, object.Left());
    EXPECT_EQ(20, object.Top());
    EXPECT_EQ(Text(frame), Text(object.SavedFrame()));
    EXPECT_EQ(Text(frame), Text(object.GetImageRect()));

    // Drawing starts by whitening the background of the rendering; the foreground keeps its colour.
    ASSERT_TRUE(object.WhitenBackground());
    const RGBQUAD background = PixelAt(object.Rendered(), 2, 2);
    EXPECT_EQ(255, background.rgbBlue);
    EXPECT_EQ(255, background.rgbGreen);
    EXPECT_EQ(255, background.rgbRed);
    // At half size the red box starts at 10,5, so 17,12 lies well inside it, while 2,2 above is
    // background.
    EXPECT_EQ(kRed.rgbRed, PixelAt(object.Rendered(), 17, 12).rgbRed);
}

TEST(ForegroundObject, ResizeRendersAnewAtTheUnscaledSize)
{
    CForegroundObject object;
    CutOutBox(object);
    object.SetScale(0.5f);
    // A refused resize must leave the size and the display picture as they were.
    EXPECT_FALSE(object.Resize(4, 100));
    EXPECT_FALSE(object.Resize(100, 4));
    EXPECT_EQ(80, object.Width());
    EXPECT_EQ(80u, object.Display().GetWidth());

    // A scale gone wrong asks for a picture larger than any.
    object.SetScale(1e-6f);
    // Resize divides by the scale, so 60 becomes some 60 million pixels, whereas RebuildCutout
    // multiplies by it and 80 shrinks to far less than one pixel. Both must refuse.
    EXPECT_FALSE(object.Resize(60, 45));
    EXPECT_FALSE(object.RebuildCutout());
    object.SetScale(0.5f);

    // The size asked for is the one on screen; the object keeps it unscaled, 60 / 0.5 = 120 by 45
    // / 0.5 = 90. Display picture, mask and outline all follow the new size.
    ASSERT_TRUE(object.Resize(60, 45));
    EXPECT_EQ(120, object.Width());
    EXPECT_EQ(90, object.Height());
    EXPECT_EQ(120u, object.Display().GetWidth());
    EXPECT_EQ(90u, object.Display().GetHeight());
    EXPECT_EQ(120, object.Source().Mask().Width());
    EXPECT_EQ(Pairs(ForegroundBorder(object.Source().Mask())), Pairs(object.Outline()));
    // The source picture keeps its size: later renderings start from it again.
    EXPECT_EQ(80u, object.Source().GetWidth());
}

TEST(ForegroundObject, WithoutACutOutItAnswersNothing)
{
    CForegroundObject object;
    EXPECT_EQ(CutResult::InvalidPicture, object.CutOut(CxImage(), RECT{0, 0, 10, 10}));
    EXPECT_FALSE(object.HasCutOut());
    // With this frame 50,50 would be in the body, so the refusals below come from the missing
    // cut-out alone.
    object.SetFrame(RECT{0, 0, 100, 100});
    EXPECT_EQ(kHitOutside, object.HitTestFrame(50, 50));
    EXPECT_FALSE(object.PtInFrame(50, 50));
    EXPECT_FALSE(object.RebuildCutout());
    EXPECT_FALSE(object.Resize(50, 50));

    // The object can be used again after a failed cut-out, and the frame set before still holds.
    // With the rectangle given to CutOut as its frame, 50,50 would lie on the bottom edge and not
    // in the body.
    CutOutBox(object);
    EXPECT_EQ(kHitBody, object.HitTestFrame(50, 50));
    // The frame test includes the outer part of the edge band: the right edge is at 100, so 104
    // still counts and 105 does not.
    EXPECT_TRUE(object.PtInFrame(104, 50));
    EXPECT_FALSE(object.PtInFrame(105, 50));
}

} // namespace
