#include "TestPictures.h"

using namespace mlt::test;

namespace {

TEST(Colour, LightAddsBrightnessAndSpreadsValuesAroundTheMiddleForContrast)
{
    struct Case {
        int brightness, contrast, in, out;
    };
    for (const Case& c :
        {Case{0, 0, 77, 77}, Case{40, 0, 77, 117}, Case{-100, 0, 77, 0}, Case{0, 50, 100, 86}, Case{0, 50, 200, 236},
            Case{0, -100, 30, 128}, Case{10, 100, 250, 255}, Case{0, 50, 129, 130}, Case{0, 10, 133, 134}}) {
        CxImage picture = FilledPicture(2, 2, Rgb{c.in, c.in, c.in});
        ASSERT_TRUE(picture.Light(c.brightness, c.contrast));
        EXPECT_EQ(c.out, PixelAt(picture, 1, 1).g) << c.brightness << " " << c.contrast << " " << c.in;
    }
}

TEST(Colour, LightGivesEveryValueTheSameInLongRowsAsPixelByPixel)
{
    // A row of 256 pixels goes through the pass that takes many bytes at once; a column of single pixels, byte by
    // byte. Both carry every value, so the two must agree at the clamps and on every rounding.
    CxImage row(256, 1, 24);
    CxImage column(1, 256, 24);
    for (int v = 0; v < 256; ++v) {
        SetPixel(row, v, 0, Rgb{v, 255 - v, v ^ 0x55});
        SetPixel(column, 0, v, Rgb{v, 255 - v, v ^ 0x55});
    }
    for (const int brightness : {-255, -77, -1, 0, 1, 40, 255}) {
        for (const int contrast : {-100, -51, -1, 0, 1, 10, 50, 99, 100}) {
            CxImage wide = row;
            CxImage narrow = column;
            ASSERT_TRUE(wide.Light(brightness, contrast));
            ASSERT_TRUE(narrow.Light(brightness, contrast));
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(PixelAt(narrow, 0, v), PixelAt(wide, v, 0)) << brightness << " " << contrast << " " << v;
        }
    }

    // A picture large enough to be shared out in bands of rows among threads gets the same values in every band.
    constexpr int kWidth = 1203;
    constexpr int kHeight = 900;
    CxImage large(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
        BYTE* row = large.GetBits(static_cast<DWORD>(y));
        for (int i = 0; i < kWidth * 3; ++i)
            row[i] = static_cast<BYTE>(i + y);
    }
    CxImage narrow = column;
    ASSERT_TRUE(large.Light(40, 30));
    ASSERT_TRUE(narrow.Light(40, 30));
    for (int y = 0; y < kHeight; ++y) {
        const BYTE* row = large.GetBits(static_cast<DWORD>(y));
        for (int i = 0; i < kWidth * 3; ++i)
            ASSERT_EQ(PixelAt(narrow, 0, static_cast<BYTE>(i + y)).r, row[i]) << i << " " << y;
    }
}

TEST(Colour, ShiftRgbMovesEachChannelAndClamps)
{
    CxImage picture = FilledPicture(2, 2, Rgb{100, 100, 250});
    ASSERT_TRUE(picture.ShiftRGB(-30, 0, 20));
    EXPECT_EQ((Rgb{70, 100, 255}), PixelAt(picture, 0, 0));
}

TEST(Colour, HistogramNormalizeStretchesADullPictureToTheFullRange)
{
    CxImage picture(100, 1, 24);
    for (int x = 0; x < 100; ++x)
        SetPixel(picture, x, 0, Rgb{100 + x / 2, 100 + x / 2, 100 + x / 2});
    ASSERT_TRUE(picture.HistogramNormalize());
    EXPECT_EQ(0, PixelAt(picture, 0, 0).r);
    EXPECT_EQ(255, PixelAt(picture, 99, 0).r);
    EXPECT_NEAR(128, PixelAt(picture, 50, 0).r, 4);

    // A picture of one grey has no range to stretch.
    CxImage flat = FilledPicture(3, 3, Rgb{90, 90, 90});
    ASSERT_TRUE(flat.HistogramNormalize());
    EXPECT_EQ((Rgb{90, 90, 90}), PixelAt(flat, 1, 1));
}

TEST(Colour, AutoWhiteBalanceEvensTheChannelMeans)
{
    // A bluish cast: blue well above red.
    CxImage picture(2, 1, 24);
    SetPixel(picture, 0, 0, Rgb{60, 100, 140});
    SetPixel(picture, 1, 0, Rgb{100, 140, 180});
    ASSERT_TRUE(picture.AutoWhiteBalance());
    const Rgb a = PixelAt(picture, 0, 0);
    const Rgb b = PixelAt(picture, 1, 0);
    EXPECT_NEAR((a.r + b.r) / 2.0, 120, 1.5);
    EXPECT_NEAR((a.g + b.g) / 2.0, 120, 1.5);
    EXPECT_NEAR((a.b + b.b) / 2.0, 120, 1.5);
}

TEST(Colour, RedEyeRemoveDarkensRedPupilsAndLeavesSkin)
{
    CxImage eye(3, 1, 24);
    SetPixel(eye, 0, 0, Rgb{200, 40, 50});
    SetPixel(eye, 1, 0, Rgb{220, 170, 140});
    SetPixel(eye, 2, 0, Rgb{50, 10, 10});
    ASSERT_TRUE(eye.RedEyeRemove());
    EXPECT_EQ((Rgb{45, 40, 50}), PixelAt(eye, 0, 0));
    EXPECT_EQ((Rgb{220, 170, 140}), PixelAt(eye, 1, 0));
    // Too dark to be a lit pupil.
    EXPECT_EQ((Rgb{50, 10, 10}), PixelAt(eye, 2, 0));
}

TEST(Colour, WaterMarkingBlendsTheMarkAtItsWeightCountingYFromTheBottom)
{
    CxImage picture = FilledPicture(10, 10, Rgb{0, 0, 0});
    CxImage mark = FilledPicture(3, 2, Rgb{200, 100, 250});
    // The key colour's pixels stay out.
    SetPixel(mark, 0, 0, Rgb{1, 2, 3});
    ASSERT_TRUE(picture.WaterMarking(mark, 2, 1, 50, Quad(Rgb{1, 2, 3})));
    // Lower-left corner of the mark at (2, 1) from the bottom: it covers rows 7 and 8 from the top.
    EXPECT_EQ((Rgb{100, 50, 125}), PixelAt(picture, 2, 8));
    EXPECT_EQ((Rgb{100, 50, 125}), PixelAt(picture, 4, 7));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(picture, 2, 7));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(picture, 2, 9));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(picture, 5, 8));

    // Full weight, no key (rgbReserved 255), partly outside the picture: what lies inside is stamped.
    CxImage edge = FilledPicture(4, 4, Rgb{0, 0, 0});
    ASSERT_TRUE(edge.WaterMarking(mark, 2, -1, 100, mark.GetTransRGB()));
    EXPECT_EQ((Rgb{1, 2, 3}), PixelAt(edge, 2, 3));
    EXPECT_EQ((Rgb{200, 100, 250}), PixelAt(edge, 3, 3));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(edge, 3, 2));
}

TEST(Colour, AMarkWithAlphaBlendsByItsAlpha)
{
    CxImage picture = FilledPicture(9, 7, Rgb{0, 0, 0});
    const CxImage mark = AlphaPicture(9, 7);
    ASSERT_TRUE(picture.WaterMarking(mark, 0, 0, 100, mark.GetTransRGB()));
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {3, 2}, {8, 6}}) {
        const int alpha = mark.GetPixelColor(x, y).rgbReserved;
        const RGBQUAD markColour = mark.GetPixelColor(x, y);
        EXPECT_NEAR(markColour.rgbRed * alpha / 255.0, picture.GetPixelColor(x, y).rgbRed, 1.0) << x << "," << y;
    }
}

TEST(Colour, ATurnedMarkWithoutAlphaLeavesThePictureUnderItsUncoveredCorners)
{
    // As the editor prepares a mark: turned with its own transparent colour as the replacement, then stamped
    // with it. This mark declares none, which leaves nothing to key out.
    CxImage mark = FilledPicture(30, 10, Rgb{200, 100, 250});
    const RGBQUAD replacement = mark.GetTransRGB();
    ASSERT_TRUE(mark.Rotate2(30.0f, nullptr, 2, 2, &replacement, true, false));
    CxImage picture = FilledPicture(60, 50, Rgb{20, 40, 60});
    ASSERT_TRUE(picture.WaterMarking(mark, 5, 5, 100, replacement));
    // The mark's box spans columns 5 to 35 and, from the top, rows 21 to 44; its corners lie outside the turned
    // bar, its centre inside.
    for (const auto& [x, y] : {std::pair{5, 21}, {35, 21}, {5, 44}, {35, 44}})
        EXPECT_EQ((Rgb{20, 40, 60}), PixelAt(picture, x, y)) << x << "," << y;
    EXPECT_EQ((Rgb{200, 100, 250}), PixelAt(picture, 20, 32));
}

TEST(Colour, TheDownloadWatermarkSitsInTheLowerRightCorner)
{
    CxImage picture = FilledPicture(40, 30, Rgb{0, 0, 0});
    ASSERT_TRUE(picture.WaterMarking(FilledPicture(10, 5, Rgb{200, 200, 200})));
    // 8 pixels from the right and bottom edges, at half weight.
    EXPECT_EQ((Rgb{100, 100, 100}), PixelAt(picture, 22, 17));
    EXPECT_EQ((Rgb{100, 100, 100}), PixelAt(picture, 31, 21));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(picture, 32, 21));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(picture, 31, 22));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(picture, 21, 17));
}

TEST(Colour, FrameInLaysTheScaledFrameOverThePictureExceptItsWhiteWindow)
{
    CxImage picture = FilledPicture(8, 8, Rgb{10, 20, 30});
    // A 4 × 4 frame: a brown border around a white window.
    CxImage frame = FilledPicture(4, 4, Rgb{120, 60, 0});
    for (const auto& [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
        SetPixel(frame, x, y, Rgb{255, 255, 255});
    ASSERT_TRUE(picture.FrameIn(frame));
    EXPECT_EQ(8u, picture.GetWidth());
    EXPECT_EQ((Rgb{120, 60, 0}), PixelAt(picture, 0, 0));
    EXPECT_EQ((Rgb{120, 60, 0}), PixelAt(picture, 7, 4));
    EXPECT_EQ((Rgb{10, 20, 30}), PixelAt(picture, 2, 2));
    EXPECT_EQ((Rgb{10, 20, 30}), PixelAt(picture, 5, 5));
}

TEST(Colour, ColourOperationsTurnPalettePicturesIntoTrueColour)
{
    CxImage grey(4, 4, 8);
    ASSERT_TRUE(grey.ShiftRGB(50, 0, 0));
    EXPECT_EQ(24, grey.GetBpp());
    EXPECT_EQ((Rgb{50, 0, 0}), PixelAt(grey, 0, 0));
}

} // namespace
