// The image library's pictures drawn onto DCs: placement, orientation, scaling, alpha and raster operations.

#include "DrawDib.h"
#include "GuiTestSupport.h"
#include "TestCanvas.h"
#include "xImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using mlt::test::kBlue;
using mlt::test::kGreen;
using mlt::test::kRed;
using mlt::test::kWhite;
using mlt::test::kYellow;

using mlt::test::CTestCanvas;

// A 2 × 2 picture, rows from the top: red green / blue yellow.
CxImage Quad()
{
    // Four different colours make a picture drawn upside down or mirrored show up in each of its
    // pixels.
    CxImage picture(2, 2, 24, kImageTypeBmp);
    picture.SetPixelColor(0, 1, kRed); // y counts from the bottom
    picture.SetPixelColor(1, 1, kGreen);
    picture.SetPixelColor(0, 0, kBlue);
    picture.SetPixelColor(1, 0, kYellow);
    return picture;
}

// A 3 × 1 black picture with alpha 255, 128 and 0, read from a PNG.
CxImage FadingRow()
{
    // All three pixels are black, so any difference between them on a canvas comes from their
    // alpha alone.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 128));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before save can put the PNG into the byte array.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return CxImage(reinterpret_cast<const BYTE*>(png.constData()), static_cast<DWORD>(png.size()), kImageTypePng);
}

bool NearColour(COLORREF a, COLORREF b, int tolerance = 2)
{
    // The channels are compared one by one, and the subtraction is done in int, so a negative
    // difference is not wrapped around before abs.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST(ImageDrawing, DrawsAtNaturalSizeTopRowUp)
{
    CTestCanvas canvas(6, 6);
    // The picture covers x 2 to 3 and y 3 to 4. The two white checks below lie just past its right
    // and bottom edges.
    EXPECT_NE(Quad().Draw(canvas.dc, 2, 3), 0);
    EXPECT_EQ(canvas.At(2, 3), kRed);
    EXPECT_EQ(canvas.At(3, 3), kGreen);
    EXPECT_EQ(canvas.At(2, 4), kBlue);
    EXPECT_EQ(canvas.At(3, 4), kYellow);
    EXPECT_EQ(canvas.At(4, 3), kWhite);
    EXPECT_EQ(canvas.At(2, 5), kWhite);
}

TEST(ImageDrawing, EveryCallScalesToItsRectangle)
{
    // The function pointer lets one loop run the same checks on three different calls; lambdas
    // without captures convert to it.
    struct Case {
        const char* name;
        long (*draw)(const CxImage&, HDC);
    };
    const Case cases[] = {
        {"Draw", [](const CxImage& p, HDC dc) { return p.Draw(dc, CRect(1, 1, 5, 5)); }},
        {"Draw2", [](const CxImage& p, HDC dc) { return p.Draw2(dc, CRect(1, 1, 5, 5)); }},
        {"Stretch", [](const CxImage& p, HDC dc) { return p.Stretch(dc, CRect(1, 1, 5, 5)); }},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each call keeps one call's pixels from passing for the next one's.
        CTestCanvas canvas(6, 6);
        EXPECT_NE(c.draw(Quad(), canvas.dc), 0) << c.name;
        EXPECT_EQ(canvas.At(1, 1), kRed) << c.name;
        // The target is 4 by 4, so each source pixel becomes a 2 by 2 block. (2, 2) and (3, 2) lie
        // on either side of a seam, and their exact colours show that scaling does not mix
        // neighbours.
        EXPECT_EQ(canvas.At(2, 2), kRed) << c.name;
        EXPECT_EQ(canvas.At(3, 2), kGreen) << c.name;
        EXPECT_EQ(canvas.At(2, 3), kBlue) << c.name;
        EXPECT_EQ(canvas.At(4, 4), kYellow) << c.name;
        // The target's right and bottom are exclusive, so (5, 5) is already outside it.
        EXPECT_EQ(canvas.At(5, 5), kWhite) << c.name;
        EXPECT_EQ(canvas.At(0, 0), kWhite) << c.name;
    }
}

TEST(ImageDrawing, DrawBlendsAlphaAndDraw2CutsIt)
{
    const CxImage row = FadingRow();
    ASSERT_TRUE(row.IsValid());
    CTestCanvas blended(3, 1);
    row.Draw(blended.dc, 0, 0);
    EXPECT_EQ(blended.At(0, 0), RGB(0, 0, 0));
    // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel; the tolerance allows
    // for rounding.
    EXPECT_TRUE(NearColour(blended.At(1, 0), RGB(127, 127, 127))) << std::hex << blended.At(1, 0);
    EXPECT_EQ(blended.At(2, 0), kWhite);

    CTestCanvas cut(3, 1);
    row.Draw2(cut.dc, 0, 0);
    EXPECT_EQ(cut.At(0, 0), RGB(0, 0, 0));
    // Draw2 does not blend: the pixel with alpha 128 goes down in full, and the one with alpha 0
    // is left out.
    EXPECT_EQ(cut.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(cut.At(2, 0), kWhite);

    // Stretch ignores alpha: the colours go down as stored.
    CTestCanvas opaque(3, 1);
    row.Stretch(opaque.dc, 0, 0, 3, 1);
    EXPECT_EQ(opaque.At(2, 0), RGB(0, 0, 0));
}

TEST(ImageDrawing, DrawKeepsToItsClipRectangle)
{
    CTestCanvas canvas(4, 4);
    const CRect clip(0, 0, 2, 4);
    // Scaled to 4 by 4, the left column's red and blue fill x 0 to 1. The clip ends at x 2, which
    // cuts off green and yellow without changing the scale.
    Quad().Draw(canvas.dc, CRect(0, 0, 4, 4), &clip);
    EXPECT_EQ(canvas.At(1, 0), kRed);
    EXPECT_EQ(canvas.At(1, 3), kBlue);
    EXPECT_EQ(canvas.At(2, 0), kWhite);
    EXPECT_EQ(canvas.At(3, 3), kWhite);
}

TEST(ImageDrawing, StretchCombinesByTheRasterOperation)
{
    CTestCanvas canvas(2, 2, RGB(0, 255, 255));
    // Cyan has no red but full green and blue, so the AND takes the red out of each pixel and
    // leaves the other two channels as they were.
    Quad().Stretch(canvas.dc, 0, 0, 2, 2, SRCAND);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0)); // red AND cyan
    EXPECT_EQ(canvas.At(1, 0), kGreen);
    EXPECT_EQ(canvas.At(0, 1), kBlue);
    EXPECT_EQ(canvas.At(1, 1), kGreen); // yellow AND cyan
}

TEST(ImageDrawing, PalettePicturesDrawThroughTheirPalette)
{
    // With 8 bits a pixel holds a palette index, so the grey has to come back through the palette.
    // The second pixel is never set and comes out black, and the red canvas shows that both were
    // painted over.
    CxImage grey(2, 1, 8);
    grey.SetPixelColor(0, 0, RGB(200, 200, 200));
    CTestCanvas canvas(2, 1, kRed);
    EXPECT_NE(grey.Stretch(canvas.dc, 0, 0, 2, 1), 0);
    EXPECT_EQ(canvas.At(0, 0), RGB(200, 200, 200));
    EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 0));
}

TEST(ImageDrawing, NothingToDrawDrawsNothing)
{
    CTestCanvas canvas(2, 2);
    const CxImage empty;
    // A picture without pixels returns 0 from each of the three calls, and so does a valid picture
    // given a null DC. The canvas stays white.
    EXPECT_EQ(empty.Draw(canvas.dc, 0, 0), 0);
    EXPECT_EQ(empty.Draw2(canvas.dc, 0, 0), 0);
    EXPECT_EQ(empty.Stretch(canvas.dc, 0, 0, 2, 2), 0);
    EXPECT_EQ(Quad().Draw(nullptr, 0, 0), 0);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
}

TEST(DrawDib, SourceRectangleCountsRowsFromTheTop)
{
    // Its pixels were set with y counted from the bottom, while the source rectangles below count
    // from the top, so source row 1 is the blue and yellow one.
    CxImage picture = Quad();
    const HDRAWDIB drawDib = DrawDibOpen();
    CTestCanvas canvas(4, 4);
    // The lower row (blue, yellow) drawn twice as wide.
    EXPECT_TRUE(DrawDibDraw(
        drawDib, canvas.dc, 0, 0, 4, 1, picture.GetDIB(), picture.GetBits(0), 0, 1, 2, 1, DDF_BACKGROUNDPAL));
    // Two source pixels across four columns put blue at x 0 to 1 and yellow at x 2 to 3, so these
    // checks sit on either side of the seam.
    EXPECT_EQ(canvas.At(1, 0), kBlue);
    EXPECT_EQ(canvas.At(2, 0), kYellow);
    // Natural size from -1, pixels found after the header when none are given.
    EXPECT_TRUE(DrawDibDraw(drawDib, canvas.dc, 0, 2, -1, -1, picture.GetDIB(), nullptr, 0, 0, -1, -1, 0));
    // Drawn at its own 2 by 2 size from (0, 2), the picture has green at (1, 2) and blue at (0,
    // 3).
    EXPECT_EQ(canvas.At(1, 2), kGreen);
    EXPECT_EQ(canvas.At(0, 3), kBlue);
    // A source outside the bitmap draws nothing.
    EXPECT_FALSE(DrawDibDraw(drawDib, canvas.dc, 0, 0, 2, 2, picture.GetDIB(), nullptr, 1, 1, 2, 2, 0));
    // The checks above are EXPECTs, which do not leave the test on failure, so the handle is
    // closed in any case.
    DrawDibClose(drawDib);
}

} // namespace
