// A cut-out drawn on the canvas: the rendering keyed on white and stretched into the frame, then the frame.

#include "ForegroundObject.h"

#include "ReferenceCut.h"
#include "SegmenterPictures.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::Box;
using mlt::test::CTestCanvas;
using mlt::test::TwoColourPicture;

constexpr RGBQUAD kBlue = {200, 60, 20, 0};
constexpr RGBQUAD kRed = {20, 30, 210, 0};
constexpr RGBQUAD kWhite = {255, 255, 255, 0};
constexpr COLORREF kCanvas = RGB(90, 160, 90);
constexpr COLORREF kRedOnCanvas = RGB(210, 30, 20);
constexpr COLORREF kSelectedFrame = RGB(255, 0, 0);
constexpr COLORREF kFrame = RGB(0, 228, 254);

// An 80 x 60 region, a box of the given colour on blue, cut with a rectangle around the box.
constexpr Box kBox = {20, 10, 49, 39};

void CutOutBox(CForegroundObject& object, RGBQUAD boxColour)
{
    ASSERT_EQ(CutResult::Done, object.CutOut(TwoColourPicture(80, 60, kBlue, kBox, boxColour), RECT{10, 5, 60, 50}));
}

void Render(CForegroundObject& object, float scale, const RECT& frame)
{
    object.SetScale(scale);
    object.SetFrame(frame);
    ASSERT_TRUE(object.RebuildCutout());
}

TEST(ForegroundObjectDrawing, ForegroundShowsAndBackgroundIsLeftOut)
{
    CForegroundObject object;
    CutOutBox(object, kRed);
    Render(object, 1.0f, RECT{10, 10, 90, 70});
    CTestCanvas canvas(100, 80, kCanvas);
    ASSERT_TRUE(object.Draw(&canvas.dc));
    canvas.Save("foreground_object_box");

    EXPECT_EQ(kRedOnCanvas, canvas.At(10 + kBox.left, 10 + kBox.top));
    EXPECT_EQ(kRedOnCanvas, canvas.At(10 + kBox.right, 10 + kBox.bottom));
    EXPECT_EQ(kCanvas, canvas.At(10 + kBox.left - 1, 10 + kBox.top)); // the washed background
    EXPECT_EQ(kCanvas, canvas.At(10 + 5, 10 + 5));
    EXPECT_EQ(kCanvas, canvas.At(5, 5)); // outside the frame
}

TEST(ForegroundObjectDrawing, RenderingIsStretchedIntoTheFrame)
{
    CForegroundObject object;
    CutOutBox(object, kRed);
    // Rendered at half size (40 x 30, the box 10..24 x 5..19), drawn into a frame of the full size: the frame
    // changes while the user sizes the cut-out, before it is rendered anew.
    Render(object, 0.5f, RECT{10, 10, 50, 40});
    object.SetFrame(RECT{10, 10, 90, 70});
    CTestCanvas canvas(100, 80, kCanvas);
    ASSERT_TRUE(object.Draw(&canvas.dc));

    EXPECT_EQ(kRedOnCanvas, canvas.At(10 + 2 * 10, 10 + 2 * 5));
    EXPECT_EQ(kRedOnCanvas, canvas.At(10 + 2 * 24 + 1, 10 + 2 * 19 + 1));
    EXPECT_EQ(kCanvas, canvas.At(10 + 2 * 10 - 1, 10 + 2 * 5));
    EXPECT_EQ(kCanvas, canvas.At(10 + 2 * 25, 10 + 2 * 12));
}

// Every repaint, and the first paint of each new rendering, leaves the background out.
TEST(ForegroundObjectDrawing, BackgroundStaysOutAcrossRepaintsAndRenderings)
{
    CForegroundObject object;
    CutOutBox(object, kRed);
    Render(object, 1.0f, RECT{10, 10, 90, 70});
    for (int paint = 0; paint < 2; ++paint) {
        CTestCanvas canvas(100, 80, kCanvas);
        ASSERT_TRUE(object.Draw(&canvas.dc));
        EXPECT_EQ(kCanvas, canvas.At(10 + 5, 10 + 5)) << paint;
        EXPECT_EQ(kRedOnCanvas, canvas.At(10 + kBox.left, 10 + kBox.top)) << paint;
    }
    Render(object, 0.5f, RECT{10, 10, 50, 40});
    CTestCanvas canvas(100, 80, kCanvas);
    ASSERT_TRUE(object.Draw(&canvas.dc));
    EXPECT_EQ(kCanvas, canvas.At(10 + 3, 10 + 3));
    EXPECT_EQ(kRedOnCanvas, canvas.At(10 + 12, 10 + 7));
}

// White is the key of the copy: a pure white foreground vanishes like the background.
TEST(ForegroundObjectDrawing, PureWhiteForegroundIsTransparent)
{
    CForegroundObject object;
    CutOutBox(object, kWhite);
    Render(object, 1.0f, RECT{0, 0, 80, 60});
    CTestCanvas canvas(80, 60, kCanvas);
    ASSERT_TRUE(object.Draw(&canvas.dc));
    for (const POINT point : {POINT{kBox.left, kBox.top}, POINT{35, 25}, POINT{kBox.right, kBox.bottom}})
        EXPECT_EQ(kCanvas, canvas.At(point.x, point.y)) << point.x << "," << point.y;
}

TEST(ForegroundObjectDrawing, FrameIsOutlinedInTheSelectionsColour)
{
    struct FrameCase {
        bool selected;
        COLORREF colour;
    };
    for (const FrameCase c : {FrameCase{true, kSelectedFrame}, FrameCase{false, kFrame}}) {
        CForegroundObject object;
        CutOutBox(object, kRed);
        Render(object, 1.0f, RECT{10, 10, 90, 70});
        object.SetSelected(c.selected);
        CTestCanvas canvas(100, 80, kCanvas);
        ASSERT_TRUE(object.Draw(&canvas.dc));
        EXPECT_EQ(c.colour, canvas.At(10, 40)) << c.selected;
        EXPECT_EQ(c.colour, canvas.At(50, 10)) << c.selected;
        EXPECT_EQ(c.colour, canvas.At(89, 40)) << c.selected;
        EXPECT_EQ(c.colour, canvas.At(50, 69)) << c.selected;
        // The brush is hollow, and the pen's width stays near the frame.
        EXPECT_EQ(kCanvas, canvas.At(14, 40)) << c.selected;
        EXPECT_EQ(kCanvas, canvas.At(6, 40)) << c.selected;
        // The DC's own pen and brush are back.
        canvas.dc.Rectangle(0, 0, 3, 3);
        EXPECT_EQ(RGB(0, 0, 0), canvas.At(0, 0));
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(1, 1));
    }
}

// The cut-out of a photograph on another, as the editor's composition shows it.
TEST(ForegroundObjectDrawing, PhotographCutOutOnAPhotograph)
{
    const mlt::test::TestPicture& coffee = mlt::test::kTestPictures[0];
    CForegroundObject object;
    ASSERT_EQ(CutResult::Done,
        object.CutOut(mlt::test::ToPicture(mlt::test::LoadTestPicture(coffee.name)),
            RECT{coffee.left, coffee.top, coffee.right, coffee.bottom}));
    Render(object, 0.75f, RECT{150, 40, 150 + 240, 40 + 180});
    object.SetSelected(true);

    CTestCanvas canvas(420, 260, RGB(249, 249, 249));
    const CxImage backdrop = mlt::test::ToPicture(mlt::test::LoadTestPicture("rocket"));
    backdrop.Stretch(canvas.dc.GetSafeHdc(), 10, 10, 400, 240);
    const COLORREF backdropCorner = canvas.At(160, 45);
    ASSERT_TRUE(object.Draw(&canvas.dc));
    canvas.Save("foreground_object_on_photograph");

    EXPECT_EQ(backdropCorner, canvas.At(160, 45)); // the cup's background is left out
    EXPECT_NE(canvas.At(150 + 120, 40 + 90), RGB(249, 249, 249));
    EXPECT_EQ(kSelectedFrame, canvas.At(150, 100));
}

} // namespace
