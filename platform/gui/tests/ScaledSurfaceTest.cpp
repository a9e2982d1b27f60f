// Run with the screen scaled twice (QT_SCALE_FACTOR=2): windows keep their sizes in the program's pixels while
// their surfaces hold two device pixels each way for every one of them.

#include "DC.h"
#include "GuiTestSupport.h"
#include "TestCanvas.h"
#include "WindowCapture.h"
#include "Wnd.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::kBlack;
using mlt::test::kWhite;

// Gives each test a white window of 40 by 20 program pixels, captured as 80 by 40 device pixels.
// Program pixel (x, y) covers device pixels 2x to 2x + 1 and 2y to 2y + 1.
class ScaledSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 20), nullptr, 0));
        // Settles the first paint before the fill, as a paint still pending could later wipe out
        // the white.
        window.UpdateWindow();
        CClientDC dc(&window);
        dc.FillSolidRect(0, 0, 40, 20, kWhite);
    }

    CWnd window;
};

TEST_F(ScaledSurface, LogicalSizesStayWhileTheSurfaceHoldsTwiceThePixels)
{
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 40, 20), client);
    {
        CClientDC dc(&window);
        dc.SetPixel(3, 2, kBlack);
        EXPECT_EQ(kBlack, dc.GetPixel(3, 2)) << "read back in the program's pixels";
        EXPECT_EQ(kWhite, dc.GetPixel(4, 2));
    }
    const CWindowImage image = CaptureWindow(window);
    ASSERT_EQ(80, image.Width());
    ASSERT_EQ(40, image.Height());
    for (const auto& [x, y] : {std::pair{6, 4}, std::pair{7, 4}, std::pair{6, 5}, std::pair{7, 5}})
        EXPECT_EQ(kBlack, image.GetPixel(x, y)) << "one pixel of the program is two by two on the screen";
    EXPECT_EQ(kWhite, image.GetPixel(8, 4));
}

TEST_F(ScaledSurface, APictureOfAShapedWindowKeepsAllOfItsShape)
{
    CRgn shape;
    // The right edge is exclusive: the last program column is 29, device columns 58 and 59, so
    // device column 60 is the first outside.
    shape.CreateRectRgn(0, 0, 30, 20);
    window.SetWindowRgn(shape, TRUE);
    const CWindowImage image = CaptureWindow(window);
    ASSERT_EQ(80, image.Width());
    EXPECT_EQ(255, image.GetAlpha(2, 2));
    EXPECT_EQ(255, image.GetAlpha(59, 39)) << "the shape's last pixel, two by two on the screen";
    EXPECT_EQ(0, image.GetAlpha(60, 10)) << "outside the shape";
}

TEST_F(ScaledSurface, TextIsDrawnAtTheScreensResolution)
{
    {
        CClientDC dc(&window);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(2, 2, CString(u"Mirelto"));
    }
    const CWindowImage image = CaptureWindow(window);
    // Each even column and its right neighbour are the two halves of one program pixel. In a
    // merely enlarged picture they would always be equal and the count would stay 0.
    int finer = 0;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x + 1 < image.Width(); x += 2)
            finer += image.GetPixel(x, y) != image.GetPixel(x + 1, y) ? 1 : 0;
    }
    EXPECT_GT(finer, 0) << "some edges fall inside a pixel of the program: not an enlarged picture";
}

TEST_F(ScaledSurface, CompatibleBitmapsKeepTheScaleAndCopyPixelForPixel)
{
    CClientDC screen(&window);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    // Made from the screen DC, not the memory DC: a fresh memory DC holds a monochrome bitmap, and
    // a bitmap compatible with it would be monochrome too.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 10, 10));
    BITMAP info{};
    bitmap.GetBitmap(&info);
    EXPECT_EQ(10, info.bmWidth) << "the program's pixels";
    CBitmap* old = memory.SelectObject(&bitmap);
    // The same white ground as the window's, so that the smoothed edges of both texts blend with
    // the same colour.
    memory.FillSolidRect(0, 0, 10, 10, kWhite);
    memory.SetBkMode(TRANSPARENT);
    memory.TextOut(0, 0, CString(u"Wi"));
    screen.BitBlt(20, 0, 10, 10, &memory, 0, 0, SRCCOPY);
    screen.SetBkMode(TRANSPARENT);
    screen.TextOut(30, 0, CString(u"Wi"));
    // bitmap is destroyed before memory, being declared later, so it must be taken out of the DC
    // first.
    memory.SelectObject(old);
    const CWindowImage image = CaptureWindow(window);
    // Program columns 20 and 30 start at device columns 40 and 60; ten program pixels make the 20
    // compared each way.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image.GetPixel(60 + x, y), image.GetPixel(40 + x, y)) << "through a memory DC as sharp as direct";
    }
}

TEST_F(ScaledSurface, RasterOperationsWorkOnEveryDevicePixel)
{
    CClientDC dc(&window);
    CBrush black(kBlack);
    dc.SelectObject(&black);
    dc.PatBlt(1, 1, 3, 3, PATINVERT);
    // Takes the black brush out of the DC, because black is destroyed before dc.
    dc.SelectStockObject(WHITE_BRUSH);
    const CWindowImage image = CaptureWindow(window);
    EXPECT_EQ(kWhite, image.GetPixel(1, 1));
    EXPECT_EQ(kWhite, image.GetPixel(2, 2)) << "white XOR black stays white";
    // Program pixels 1 to 3 are device pixels 2 to 7, so 1 and 8 just outside must stay white
    // while 2 and 7 turn black.
    dc.InvertRect(CRect(1, 1, 4, 4));
    const CWindowImage inverted = CaptureWindow(window);
    EXPECT_EQ(kWhite, inverted.GetPixel(1, 1));
    EXPECT_EQ(kBlack, inverted.GetPixel(2, 2));
    EXPECT_EQ(kBlack, inverted.GetPixel(7, 7));
    EXPECT_EQ(kWhite, inverted.GetPixel(8, 8));
}

TEST_F(ScaledSurface, BitmapsOfOnePixelEachWayAreEnlargedWithoutBlur)
{
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap pattern;
    // CreateBitmap expects rows padded to 16 bits, so each row of two pixels takes two bytes.
    const BYTE bits[] = {0x40, 0, 0x80, 0}; // 2 × 2: white at (1, 0) and (0, 1)
    ASSERT_TRUE(pattern.CreateBitmap(2, 2, 1, 1, bits));
    CBitmap* old = memory.SelectObject(&pattern);
    CClientDC dc(&window);
    // Grey differs from both expected colours, so a pixel the copy missed cannot pass the checks.
    dc.FillSolidRect(0, 0, 40, 20, RGB(128, 128, 128));
    // Copying from monochrome to colour paints 0 bits in the text colour and 1 bits in the
    // background colour; exchanging the two would invert the pattern.
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
    dc.BitBlt(0, 0, 2, 2, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    const CWindowImage image = CaptureWindow(window);
    // Device columns 1 and 2 are neighbours across a pixel border; smoothing would mix them to a
    // grey instead of pure black and white.
    EXPECT_EQ(kBlack, image.GetPixel(1, 1));
    EXPECT_EQ(kWhite, image.GetPixel(2, 1));
    EXPECT_EQ(kWhite, image.GetPixel(3, 0));
    EXPECT_EQ(kWhite, image.GetPixel(0, 3));
    EXPECT_EQ(kBlack, image.GetPixel(3, 3));
}

} // namespace
