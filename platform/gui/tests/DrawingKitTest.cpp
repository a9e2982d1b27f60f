/*
 * Checks what drawing calls on a CDC leave behind, by drawing on small in-memory bitmaps and
 * reading single pixels back. A typical test sets up a CCanvas, draws on its public dc, and
 * compares the result of At with a colour worked out by hand, by a formula, or on a second canvas
 * drawn in another way. The DC carries state from one call to the next (selected objects,
 * background and text colours, clipping, origin), so the order of the calls within a test matters.
 * Pens, brushes, fonts and bitmaps are locals of the tests, and many tests select the former or a
 * stock object again before these go out of scope.
 */
#include "DC.h"
#include "GuiTestSupport.h"
#include "TestCanvas.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using mlt::test::kBlack;
using mlt::test::kBlue;
using mlt::test::kGreen;
using mlt::test::kMagenta;
using mlt::test::kRed;
using mlt::test::kWhite;

// A memory DC drawing on a bitmap of its own, filled with one colour.
class CCanvas {
public:
    // The bitmap has to be selected before the fill, which otherwise would not land on it.
    // FillSolidRect also leaves its colour as the DC's background colour, so a test that depends
    // on the background colour sets it again itself.
    CCanvas(int width, int height, COLORREF fill = kWhite)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        m_old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    // A copy would hold an m_old that belongs to another DC, and both destructors would try to put
    // it back.
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;
    // Members are destroyed in reverse order, the bitmap before the dc, and GDI does not delete a
    // bitmap that is still selected. Putting the old one back here frees it in time.
    ~CCanvas() { dc.SelectObject(m_old); }

    // GetPixel takes logical coordinates, so a viewport origin set on dc shifts what this reads:
    // with the origin at (2, 2), At(5, 5) reads the bitmap's pixel (7, 7). Tests that want bitmap
    // coordinates reset the origin first.
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }

    CDC dc;
    CBitmap bitmap;

private:
    // The bitmap the DC held before ours; it is only kept to be selected again in the destructor.
    CBitmap* m_old = nullptr;
};

// The tolerance holds for each channel by itself, not for the sum: with 1, grey 127 matches grey
// 128 although all three channels differ.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The same pixels in the rectangle of both canvases.
bool SamePixels(const CCanvas& a, const CCanvas& b, const CRect& area)
{
    // Right and bottom are exclusive, as usual for a CRect, so CRect(0, 0, 20, 20) covers a 20 by
    // 20 canvas exactly. An empty area counts as the same.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (a.At(x, y) != b.At(x, y))
                return false;
        }
    }
    return true;
}

// True as soon as one pixel differs from the background, whatever its colour; an empty area has no
// ink. The canvas must have been filled with the same background for the answer to mean anything.
bool HasInk(const CCanvas& canvas, const CRect& area, COLORREF background = kWhite)
{
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (canvas.At(x, y) != background)
                return true;
        }
    }
    return false;
}

using Bits = std::function<int(int p, int s, int d)>;

struct RasterCase {
    const char* name;
    DWORD rop;
    // Works on ints, so an operation with ~ returns a negative number with high bits set; Expected
    // cuts it down to the low eight bits.
    Bits expected;
};

// Each operation as its documentation writes it, bit by bit on a channel.
const RasterCase kRasterCases[] = {
    {"SRCCOPY", SRCCOPY, [](int, int s, int) { return s; }},
    {"SRCPAINT", SRCPAINT, [](int, int s, int d) { return s | d; }},
    {"SRCAND", SRCAND, [](int, int s, int d) { return s & d; }},
    {"SRCINVERT", SRCINVERT, [](int, int s, int d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](int, int s, int d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](int, int s, int) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](int, int s, int d) { return ~(s | d); }},
    {"MERGECOPY", MERGECOPY, [](int p, int s, int) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](int, int s, int d) { return ~s | d; }},
    {"PATCOPY", PATCOPY, [](int p, int, int) { return p; }},
    {"PATPAINT", PATPAINT, [](int p, int s, int d) { return p | ~s | d; }},
    {"PATINVERT", PATINVERT, [](int p, int, int d) { return p ^ d; }},
    {"DSTINVERT", DSTINVERT, [](int, int, int d) { return ~d; }},
    {"BLACKNESS", BLACKNESS, [](int, int, int) { return 0; }},
    {"WHITENESS", WHITENESS, [](int, int, int) { return 0xFF; }},
};

// Applies the bit formula to red, green and blue separately and puts the colour together again.
// For SRCERASE with a red source of 0xCC and a red destination of 0xAA, 0xCC & ~0xAA gives 0x44.
COLORREF Expected(const Bits& bits, COLORREF p, COLORREF s, COLORREF d)
{
    // GetRValue and its two siblings are passed as function pointers, so they must be real
    // functions; a macro would not compile here.
    const auto channel = [&](BYTE (*of)(COLORREF)) { return static_cast<BYTE>(bits(of(p), of(s), of(d)) & 0xFF); };
    return RGB(channel(GetRValue), channel(GetGValue), channel(GetBValue));
}

TEST(DrawingKit, EveryRasterOperationFollowsItsTruthTable)
{
    // Every combination of pattern, source and destination bits occurs in these channels.
    constexpr COLORREF pattern = RGB(0xF0, 0x0F, 0x3C);
    // The red channel of the first pixel alone covers the whole truth table: 0xF0, 0xCC and 0xAA
    // are 11110000, 11001100 and 10101010, whose eight columns are the eight different
    // combinations of three bits.
    constexpr COLORREF sources[2] = {RGB(0xCC, 0x00, 0xFF), RGB(0x33, 0xAA, 0x5A)};
    constexpr COLORREF destinations[2] = {RGB(0xAA, 0xFF, 0x00), RGB(0x55, 0x0F, 0xC3)};
    CCanvas source(2, 2);
    // The sources vary by column and the destinations by row, so the four pixels of one blit pair
    // each source with each destination.
    for (int x = 0; x < 2; ++x)
        source.dc.FillSolidRect(x, 0, 1, 2, sources[x]);
    CBrush brush(pattern);
    for (const RasterCase& operation : kRasterCases) {
        // A fresh target for each operation, because the blit overwrites the destination colours
        // that the next one needs.
        CCanvas target(2, 2);
        for (int y = 0; y < 2; ++y)
            target.dc.FillSolidRect(0, y, 2, 1, destinations[y]);
        // The brush selected in the destination DC supplies the pattern operand of the operation.
        target.dc.SelectObject(&brush);
        ASSERT_TRUE(target.dc.BitBlt(0, 0, 2, 2, &source.dc, 0, 0, operation.rop)) << operation.name;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(Expected(operation.expected, pattern, sources[x], destinations[y]), target.At(x, y))
                    << operation.name << " at " << x << "," << y;
            }
        }
        // The brush is shared by all the operations, so it is taken out of this target before the
        // target goes away.
        target.dc.SelectStockObject(WHITE_BRUSH);
    }
}

TEST(DrawingKit, StretchingAndPatternFillsKeepTheirOperations)
{
    CCanvas source(1, 1, RGB(0x0F, 0xF0, 0x33));
    CCanvas target(4, 4, RGB(0xFF, 0x30, 0x11));
    // ANDed channel by channel: 0x0F & 0xFF = 0x0F, 0xF0 & 0x30 = 0x30, 0x33 & 0x11 = 0x11. The
    // far corner is read because it is only reached if the single pixel is really stretched.
    ASSERT_TRUE(target.dc.StretchBlt(0, 0, 4, 4, &source.dc, 0, 0, 1, 1, SRCAND));
    EXPECT_EQ(RGB(0x0F, 0x30, 0x11), target.At(3, 3)) << "one pixel stretched over all, ANDed";

    CBrush brush(RGB(0xFF, 0x00, 0xFF));
    target.dc.SelectObject(&brush);
    // XORs the brush into the left two columns: 0x0F ^ 0xFF = 0xF0, 0x30 ^ 0x00 = 0x30, 0x11 ^
    // 0xFF = 0xEE. The right half stays as it was for the inversion below.
    ASSERT_TRUE(target.dc.PatBlt(0, 0, 2, 4, PATINVERT));
    EXPECT_EQ(RGB(0xF0, 0x30, 0xEE), target.At(0, 0));
    EXPECT_EQ(RGB(0x0F, 0x30, 0x11), target.At(2, 0)) << "only the rectangle";
    // Inverts the right half of the top row only: 0x0F, 0x30 and 0x11 become 0xF0, 0xCF and 0xEE.
    target.dc.InvertRect(CRect(2, 0, 4, 1));
    EXPECT_EQ(RGB(0xF0, 0xCF, 0xEE), target.At(3, 0));
    EXPECT_FALSE(target.dc.PatBlt(0, 0, 1, 1, SRCAND)) << "a pattern fill has no source";
    target.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(DrawingKit, MasksFromAKeyColourCutPicturesOut)
{
    // The classic transparent drawing: a monochrome mask of the key colour ANDed, then the picture ORed.
    CCanvas picture(3, 1);
    picture.dc.FillSolidRect(0, 0, 1, 1, kRed);
    picture.dc.FillSolidRect(1, 0, 1, 1, kMagenta);
    picture.dc.FillSolidRect(2, 0, 1, 1, kBlue);
    CBitmap maskBitmap;
    // One plane of one bit per pixel. The conversions between colour and monochrome in the blits
    // below depend on this depth, which is why it is checked as well.
    ASSERT_TRUE(maskBitmap.CreateBitmap(3, 1, 1, 1, nullptr));
    BITMAP info{};
    maskBitmap.GetBitmap(&info);
    EXPECT_EQ(1, info.bmBitsPixel);
    CDC mask;
    mask.CreateCompatibleDC(nullptr);
    CBitmap* old = mask.SelectObject(&maskBitmap);
    // Blitting colour to monochrome turns pixels of the source DC's background colour white and
    // the others black. The background must therefore be the key colour before the blit that makes
    // the mask.
    picture.dc.SetBkColor(kMagenta);
    mask.BitBlt(0, 0, 3, 1, &picture.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(kBlack, mask.GetPixel(0, 0));
    EXPECT_EQ(kWhite, mask.GetPixel(1, 0)) << "the key colour of the source's background";
    EXPECT_EQ(kBlack, mask.GetPixel(2, 0));

    // Blitting monochrome to colour goes by the destination DC's colours: white mask pixels take
    // its background colour, black ones its text colour. With black and white set this way round,
    // the AND blackens the key pixel and leaves the others alone.
    picture.dc.SetBkColor(kBlack);
    picture.dc.SetTextColor(kWhite);
    picture.dc.BitBlt(0, 0, 3, 1, &mask, 0, 0, SRCAND);
    EXPECT_EQ(kBlack, picture.At(1, 0)) << "the key pixels blacked out";
    EXPECT_EQ(kRed, picture.At(0, 0));

    CCanvas target(3, 1, kGreen);
    // The opposite colours to those of the picture: now the key pixel is ANDed with white and
    // stays green, while the others turn black. The OR then adds the picture: black | red is red
    // at 0, and green | black is green at 1.
    target.dc.SetBkColor(kWhite);
    target.dc.SetTextColor(kBlack);
    target.dc.BitBlt(0, 0, 3, 1, &mask, 0, 0, SRCAND);
    target.dc.BitBlt(0, 0, 3, 1, &picture.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(kRed, target.At(0, 0));
    EXPECT_EQ(kGreen, target.At(1, 0)) << "the background shows through the key";
    EXPECT_EQ(kBlue, target.At(2, 0));
    mask.SelectObject(old);
}

TEST(DrawingKit, AlphaBlendMixesByConstantAndByPixelAlpha)
{
    CCanvas black(1, 1, kBlack);
    // Black over white leaves 255 minus alpha: alpha 0 keeps the white, 255 gives black, and 128
    // gives 127.
    for (const auto& [alpha, expected] : {std::pair{0, 255}, std::pair{255, 0}, std::pair{128, 127}}) {
        CCanvas target(1, 1);
        ASSERT_TRUE(target.dc.AlphaBlend(
            0, 0, 1, 1, &black.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0}));
        const BYTE grey = static_cast<BYTE>(expected);
        EXPECT_TRUE(Near(RGB(grey, grey, grey), target.At(0, 0), 1)) << "constant alpha " << alpha;
    }

    // Premultiplied B, G, R, A: transparent, half red, red.
    const BYTE bits[] = {0, 0, 0, 0, 0, 0, 128, 128, 0, 0, 255, 255};
    CBitmap pixels;
    ASSERT_TRUE(pixels.CreateBitmap(3, 1, 1, 32, bits));
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap* old = source.SelectObject(&pixels);
    CCanvas target(3, 1);
    ASSERT_TRUE(
        target.dc.AlphaBlend(0, 0, 3, 1, &source, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    EXPECT_EQ(kWhite, target.At(0, 0));
    // Premultiplied colours are added without being scaled by their alpha again: red is 128 + 255
    // * 127 / 255 = 255, green and blue are 0 + 127.
    EXPECT_TRUE(Near(RGB(255, 127, 127), target.At(1, 0), 1));
    EXPECT_EQ(kRed, target.At(2, 0));
    CCanvas halfOfRed(3, 1);
    // The constant scales the pixel's colour and alpha alike. Full red becomes red 128 with alpha
    // 128, which over white gives the same (255, 127, 127) as the half red pixel above.
    halfOfRed.dc.AlphaBlend(0, 0, 3, 1, &source, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA});
    EXPECT_TRUE(Near(RGB(255, 127, 127), halfOfRed.At(2, 0), 1)) << "both alphas";
    source.SelectObject(old);
}

// Every colour of every pixel of a row (long enough for pixels taken several at a time and those left over)
// comes out as the blend's rounding gives it.
TEST(DrawingKit, AlphaBlendRoundsEveryPixelAlike)
{
    // Odd, and no multiple of 4, 8 or 16, so groups of those sizes leave a remainder at the end of
    // the row.
    constexpr int kWidth = 23;
    std::vector<BYTE> bits;
    for (int x = 0; x < kWidth; ++x) {
        // Scatters the alphas over the row instead of letting them rise evenly: 13, 110, 207, 48
        // and so on.
        const int alpha = (x * 97 + 13) % 256;
        // The remainder by alpha + 1 lies between 0 and alpha. For x = 1 the alpha is 110, and 31,
        // 62 and 211 become blue 31, green 62 and red 211 % 111 = 100.
        for (const int channel : {x * 31, x * 57 + 5, x * 11 + 200}) // premultiplied: no more than the alpha
            bits.push_back(static_cast<BYTE>(alpha ? channel % (alpha + 1) : 0));
        bits.push_back(static_cast<BYTE>(alpha));
    }
    CBitmap pixels;
    ASSERT_TRUE(pixels.CreateBitmap(kWidth, 1, 1, 32, bits.data()));
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap* old = source.SelectObject(&pixels);
    // Division by 255 rounded to the nearest whole number: 127 gives 0, 128 gives 1.
    const auto mix = [](int value) { return (value + 127) / 255; };
    for (const BYTE constant : {BYTE{255}, BYTE{200}, BYTE{77}}) {
        for (const bool sourceAlpha : {true, false}) {
            CCanvas target(kWidth, 1);
            // The factors keep all three channels within a byte up to x = 22, where they are 242,
            // 101 and 150, so the formula below can use them without wrapping.
            for (int x = 0; x < kWidth; ++x)
                target.dc.SetPixelV(x, 0, RGB(x * 11, 255 - x * 7, x * 5 + 40));
            ASSERT_TRUE(target.dc.AlphaBlend(0, 0, kWidth, 1, &source, 0, 0, kWidth, 1,
                BLENDFUNCTION{AC_SRC_OVER, 0, constant, static_cast<BYTE>(sourceAlpha ? AC_SRC_ALPHA : 0)}));
            for (int x = 0; x < kWidth; ++x) {
                const BYTE* pixel = bits.data() + 4 * x;
                // The destination's weight. With the source's alpha, the product of alpha and
                // constant is rounded before it is subtracted: alpha 110 and constant 200 give
                // mix(22000) = 86, so keep is 169. Without it, only the constant counts and keep
                // is 55.
                const int keep = 255 - (sourceAlpha ? mix(pixel[3] * constant) : constant);
                const int destination[] = {x * 5 + 40, 255 - x * 7, x * 11}; // blue, green, red
                // Both products are summed first and rounded once; rounding them separately could
                // be off by one. For x = 1 with constant 200 and the source's alpha, blue is
                // mix(31 * 200 + 45 * 169) = mix(13805) = 54.
                const auto channel
                    = [&](int index) { return mix(pixel[index] * constant + destination[index] * keep); };
                EXPECT_EQ(RGB(channel(2), channel(1), channel(0)), target.At(x, 0))
                    << "pixel " << x << ", constant " << int{constant} << (sourceAlpha ? ", with" : ", without")
                    << " the source's alpha";
            }
        }
    }
    source.SelectObject(old);
}

// One pixel stretched over a block blends as a block of that pixel does, with and without its alpha and smoothing.
TEST(DrawingKit, AlphaBlendStretchesOnePixelOverTheWholeBlock)
{
    constexpr int kWidth = 7;
    constexpr int kHeight = 3;
    const BYTE halfGreen[] = {10, 100, 0, 128}; // premultiplied B, G, R, A
    std::vector<BYTE> block;
    for (int i = 0; i < kWidth * kHeight; ++i)
        block.insert(block.end(), std::begin(halfGreen), std::end(halfGreen));
    CBitmap pixel;
    CBitmap pixels;
    ASSERT_TRUE(pixel.CreateBitmap(1, 1, 1, 32, halfGreen));
    ASSERT_TRUE(pixels.CreateBitmap(kWidth, kHeight, 1, 32, block.data()));
    CDC onePixel;
    CDC wholeBlock;
    onePixel.CreateCompatibleDC(nullptr);
    wholeBlock.CreateCompatibleDC(nullptr);
    CBitmap* oldPixel = onePixel.SelectObject(&pixel);
    CBitmap* oldPixels = wholeBlock.SelectObject(&pixels);
    for (const int stretchMode : {BLACKONWHITE, HALFTONE}) {
        for (const BYTE format : {BYTE{0}, BYTE{AC_SRC_ALPHA}}) {
            // One pixel larger than the block on each side, so that the comparison also notices a
            // blend that writes beyond its rectangle.
            CCanvas stretched(kWidth + 2, kHeight + 2);
            CCanvas copied(kWidth + 2, kHeight + 2);
            // Both canvases get the same background, which changes from pixel to pixel, so a blend
            // that reads the destination at the wrong place shows up as a difference.
            for (CCanvas* canvas : {&stretched, &copied}) {
                for (int y = 0; y < kHeight + 2; ++y) {
                    for (int x = 0; x < kWidth + 2; ++x)
                        canvas->dc.SetPixelV(x, y, RGB(x * 29, 200 - y * 40, x * y * 9));
                }
                canvas->dc.SetStretchBltMode(stretchMode);
            }
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, format};
            ASSERT_TRUE(stretched.dc.AlphaBlend(1, 1, kWidth, kHeight, &onePixel, 0, 0, 1, 1, blend));
            // The reference: the same blend without any stretching, from a bitmap that already has
            // the size of the block.
            ASSERT_TRUE(copied.dc.AlphaBlend(1, 1, kWidth, kHeight, &wholeBlock, 0, 0, kWidth, kHeight, blend));
            EXPECT_TRUE(SamePixels(stretched, copied, CRect(0, 0, kWidth + 2, kHeight + 2)))
                << "stretch mode " << stretchMode << (format ? ", with" : ", without") << " the source's alpha";
        }
    }
    onePixel.SelectObject(oldPixel);
    wholeBlock.SelectObject(oldPixels);
}

TEST(DrawingKit, GradientsRunFromFirstColourAcrossOrDown)
{
    CCanvas canvas(256, 300);
    // TRIVERTEX colours have 16 bits per channel with the visible value in the high byte, so
    // 0xFF00 stands for 255. Over 256 columns a channel changes by just under one per pixel.
    TRIVERTEX across[2] = {{0, 0, 0x0000, 0x0000, 0xFF00, 0}, {256, 10, 0xFF00, 0x0000, 0x0000, 0}};
    // Indices into the vertex array, first the upper left corner, then the lower right. The same
    // pair serves both gradients.
    GRADIENT_RECT rect{0, 1};
    ASSERT_TRUE(canvas.dc.GradientFill(across, 2, &rect, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(kBlue, canvas.At(0, 5));
    EXPECT_TRUE(Near(RGB(128, 0, 127), canvas.At(128, 5), 1));
    // The end colour belongs to the edge at 256, which is not drawn. The last column has come
    // 255/256 of the way, hence the tolerance.
    EXPECT_TRUE(Near(kRed, canvas.At(255, 9), 1));

    TRIVERTEX down[2] = {{0, 20, 0xFF00, 0xFF00, 0xFF00, 0}, {10, 276, 0x0000, 0x0000, 0x0000, 0}};
    ASSERT_TRUE(canvas.dc.GradientFill(down, 2, &rect, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(kWhite, canvas.At(5, 20));
    // Row 148 lies 128 rows below the start at 20, halfway down the 256 rows.
    EXPECT_TRUE(Near(RGB(127, 127, 127), canvas.At(5, 148), 1));
    EXPECT_TRUE(Near(kBlack, canvas.At(9, 275), 1));
    EXPECT_EQ(kWhite, canvas.At(5, 276)) << "the far edge lies outside";

    // Index 2 is past the end of the two vertices, so the call has to fail.
    const GRADIENT_RECT wrong{0, 2};
    EXPECT_FALSE(canvas.dc.GradientFill(down, 2, &wrong, 1, GRADIENT_FILL_RECT_V));
}

TEST(DrawingKit, OnePixelLinesLeaveOutTheirLastPointAndDashOnAcrossCorners)
{
    CCanvas canvas(20, 20);
    CPen black(PS_SOLID, 1, kBlack);
    CPen* old = canvas.dc.SelectObject(&black);
    canvas.dc.MoveTo(2, 5);
    // The end point is left out but becomes the current position. The corner (10, 5) is therefore
    // set by the next line, and (10, 12) stays white because no line follows.
    canvas.dc.LineTo(10, 5);
    canvas.dc.LineTo(10, 12);
    EXPECT_EQ(kBlack, canvas.At(2, 5));
    EXPECT_EQ(kBlack, canvas.At(9, 5));
    EXPECT_EQ(kBlack, canvas.At(10, 5)) << "the second line starts where the first ended";
    EXPECT_EQ(kBlack, canvas.At(10, 11));
    EXPECT_EQ(kWhite, canvas.At(10, 12));
    EXPECT_EQ(CPoint(10, 12), canvas.dc.GetCurrentPosition());

    // Dots: three on, three off, the gaps in the background colour while it is opaque.
    CPen dotted(PS_DOT, 1, kRed);
    canvas.dc.SelectObject(&dotted);
    canvas.dc.SetBkColor(kBlue);
    canvas.dc.MoveTo(0, 15);
    canvas.dc.LineTo(12, 15);
    const COLORREF opaque[] = {kRed, kRed, kRed, kBlue, kBlue, kBlue, kRed, kRed, kRed, kBlue, kBlue, kBlue};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(opaque[x], canvas.At(x, 15)) << x;
    // With a transparent background the gaps are not painted. The line lies on row 17, still
    // untouched, so a gap shows the canvas's white.
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.MoveTo(0, 17);
    canvas.dc.LineTo(6, 17);
    EXPECT_EQ(kRed, canvas.At(2, 17));
    EXPECT_EQ(kWhite, canvas.At(3, 17));

    // Wide pens are solid, whatever their style, and reach beside the line.
    CPen wide(PS_DASH, 3, kGreen);
    canvas.dc.SelectObject(&wide);
    canvas.dc.MoveTo(14, 0);
    canvas.dc.LineTo(14, 10);
    EXPECT_EQ(kGreen, canvas.At(13, 4));
    EXPECT_EQ(kGreen, canvas.At(15, 8));
    // The pens were declared after the canvas and are destroyed before it, so the DC has to let go
    // of them here.
    canvas.dc.SelectObject(old);
}

struct LineCase {
    const char* name;
    std::vector<POINT> points;
    bool closed;
    // Whether the line sets any pixel at all; false only for the case whose two points coincide,
    // since the last point is left out.
    bool inked = true;
};

// Lines along rows and columns, either way, with slanted ones among them, and lines partly off the canvas.
const LineCase kLineCases[] = {
    {"rightwards", {{2, 3}, {17, 3}}, false},
    {"leftwards", {{17, 4}, {2, 4}}, false},
    {"downwards", {{5, 1}, {5, 18}}, false},
    {"upwards", {{6, 18}, {6, 1}}, false},
    {"one pixel long", {{9, 5}, {10, 5}}, false},
    {"no length", {{9, 9}, {9, 9}}, false, false},
    {"a frame", {{2, 2}, {15, 2}, {15, 12}, {2, 12}, {2, 2}}, false},
    {"a closed frame", {{3, 3}, {14, 3}, {14, 11}, {3, 11}}, true},
    {"slanted among straight", {{1, 1}, {10, 1}, {14, 9}, {14, 16}, {3, 12}, {3, 5}}, true},
    {"shallow and steep", {{0, 19}, {19, 14}, {16, 0}}, false},
    {"off the canvas", {{-5, 6}, {25, 6}, {25, -3}, {8, -3}, {8, 30}}, false},
};

// A solid pen and a dotted pen whose gaps take the ink's colour must set the same pixels: the dotted one is drawn
// pixel by pixel, the solid one by whole rows and columns where it can.
TEST(DrawingKit, SolidOnePixelLinesCoverThePixelsOfTheirDotsAndGaps)
{
    for (const bool clipped : {false, true}) {
        for (const LineCase& line : kLineCases) {
            CCanvas solid(20, 20);
            CCanvas dotted(20, 20);
            CPen solidPen(PS_SOLID, 1, kRed);
            CPen dottedPen(PS_DOT, 1, kRed);
            // Declared after the canvases, like the pens, so it goes before they do.
            CRgn round;
            ASSERT_TRUE(round.CreateEllipticRgn(1, 1, 19, 19));
            for (CCanvas* canvas : {&solid, &dotted}) {
                if (clipped) {
                    // The clipping is set while the origin is still (0, 0), so the hole lies at 8
                    // to 10 on the bitmap. The origin then moves only the lines: the one along row
                    // 3 from column 2 is drawn on row 2 from column 3.
                    canvas->dc.SelectClipRgn(&round);
                    canvas->dc.ExcludeClipRect(8, 8, 11, 11);
                    canvas->dc.SetViewportOrg(1, -1);
                }
                canvas->dc.SelectObject(canvas == &solid ? &solidPen : &dottedPen);
                // Polygon also fills; a hollow brush leaves just the outline, so a filled inside
                // cannot pass for ink.
                canvas->dc.SelectStockObject(NULL_BRUSH);
                canvas->dc.SetBkColor(kRed);
                if (line.closed)
                    canvas->dc.Polygon(line.points.data(), static_cast<int>(line.points.size()));
                else
                    canvas->dc.Polyline(line.points.data(), static_cast<int>(line.points.size()));
                // Stock objects replace the local pen before it is destroyed. The clipping and
                // origin are reset as well, so that both canvases are read in bitmap coordinates.
                canvas->dc.SelectStockObject(BLACK_PEN);
                canvas->dc.SelectStockObject(WHITE_BRUSH);
                canvas->dc.SelectClipRgn(nullptr);
                canvas->dc.SetViewportOrg(0, 0);
            }
            EXPECT_TRUE(SamePixels(solid, dotted, CRect(0, 0, 20, 20))) << line.name << (clipped ? ", clipped" : "");
            // Two empty canvases would also compare as equal, so this checks that something was
            // drawn where it should be.
            EXPECT_EQ(line.inked, HasInk(solid, CRect(0, 0, 20, 20))) << line.name;
        }
    }
}

TEST(DrawingKit, ShapesFillInsideTheirOutlines)
{
    CCanvas canvas(40, 40);
    CPen black(PS_SOLID, 1, kBlack);
    CBrush red(kRed);
    canvas.dc.SelectObject(&black);
    canvas.dc.SelectObject(&red);
    // Right and bottom are exclusive: the shape covers 2 to 7, with the outline on 2 and 7 and the
    // fill on 3 to 6.
    canvas.dc.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(kBlack, canvas.At(2, 2));
    EXPECT_EQ(kBlack, canvas.At(7, 7)) << "the outline's last row and column lie inside the rectangle";
    EXPECT_EQ(kRed, canvas.At(3, 3));
    EXPECT_EQ(kRed, canvas.At(6, 6));
    EXPECT_EQ(kWhite, canvas.At(8, 8));

    canvas.dc.SelectStockObject(NULL_PEN);
    // Fills columns 10 to 14 and rows 2 to 6 only; column 15 and row 7, where the outline would
    // lie, stay white.
    canvas.dc.Rectangle(10, 2, 16, 8);
    EXPECT_EQ(kRed, canvas.At(10, 2));
    EXPECT_EQ(kRed, canvas.At(14, 6));
    EXPECT_EQ(kWhite, canvas.At(15, 7)) << "without a pen the fill stops one pixel short";

    canvas.dc.SelectObject(&black);
    canvas.dc.Ellipse(0, 20, 20, 40);
    EXPECT_EQ(kRed, canvas.At(10, 30));
    EXPECT_EQ(kWhite, canvas.At(1, 21)) << "the corner lies outside";
    EXPECT_EQ(kBlack, canvas.At(10, 20));

    const POINT triangle[] = {{22, 20}, {38, 20}, {30, 36}};
    // The hollow polygon has to come first: once the red one is drawn, (30, 25) could no longer
    // show that the inside was left alone.
    canvas.dc.SelectStockObject(NULL_BRUSH);
    canvas.dc.Polygon(triangle, 3);
    EXPECT_EQ(kBlack, canvas.At(22, 20));
    EXPECT_EQ(kWhite, canvas.At(30, 25)) << "a hollow brush leaves the inside";
    canvas.dc.SelectObject(&red);
    canvas.dc.Polygon(triangle, 3);
    EXPECT_EQ(kRed, canvas.At(30, 25));
    canvas.dc.SelectStockObject(BLACK_PEN);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(DrawingKit, FramesAndEdgesDrawTheirColoursAlongTheSides)
{
    CCanvas canvas(30, 30);
    // The first colour takes the top and left sides without their far ends. The corners (9, 0) and
    // (0, 9) belong to the right and bottom sides and take the second colour.
    canvas.dc.Draw3dRect(0, 0, 10, 10, kRed, kBlue);
    EXPECT_EQ(kRed, canvas.At(0, 0));
    EXPECT_EQ(kRed, canvas.At(8, 0));
    EXPECT_EQ(kBlue, canvas.At(9, 0));
    EXPECT_EQ(kBlue, canvas.At(0, 9));
    EXPECT_EQ(kWhite, canvas.At(5, 5));
    EXPECT_EQ(kBlue, canvas.dc.GetBkColor()) << "as the framework's fills leave it";

    CRect edge(10, 0, 20, 10);
    // A sunken edge is two pixels wide with a colour for each ring, and BF_ADJUST shrinks the
    // rectangle by those two pixels on every side.
    ASSERT_TRUE(canvas.dc.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    EXPECT_EQ(CRect(12, 2, 18, 8), edge);
    EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), canvas.At(10, 0));
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), canvas.At(11, 1));
    EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), canvas.At(19, 9));

    CBrush green(kGreen);
    canvas.dc.FrameRect(CRect(20, 0, 30, 10), &green);
    EXPECT_EQ(kGreen, canvas.At(29, 9));
    EXPECT_EQ(kWhite, canvas.At(25, 5));

    // Drawn by inversion, which turns the white at (0, 20) black. Inverting the same pixels again
    // restores them, so the second call must use the same rectangle.
    canvas.dc.DrawFocusRect(CRect(0, 20, 10, 30));
    EXPECT_EQ(kBlack, canvas.At(0, 20)) << "every other pixel inverted";
    EXPECT_EQ(kWhite, canvas.At(1, 20));
    canvas.dc.DrawFocusRect(CRect(0, 20, 10, 30));
    EXPECT_FALSE(HasInk(canvas, CRect(0, 20, 10, 30))) << "drawn again, it is gone";
}

TEST(DrawingKit, ClippingRegionsAndOriginsLimitWhatIsDrawn)
{
    CCanvas canvas(20, 20);
    CRgn round;
    ASSERT_TRUE(round.CreateEllipticRgn(0, 0, 20, 20));
    EXPECT_EQ(COMPLEXREGION, canvas.dc.SelectClipRgn(&round));
    canvas.dc.FillSolidRect(0, 0, 20, 20, kRed);
    EXPECT_EQ(kRed, canvas.At(10, 10));
    EXPECT_EQ(kWhite, canvas.At(0, 0));
    canvas.dc.ExcludeClipRect(8, 8, 12, 12);
    canvas.dc.FillSolidRect(0, 0, 20, 20, kBlue);
    EXPECT_EQ(kRed, canvas.At(10, 10)) << "the excluded square kept its colour";
    EXPECT_EQ(kBlue, canvas.At(5, 10));

    // A null region removes the clipping altogether, so the intersection below starts from the
    // whole canvas and yields a simple rectangle.
    canvas.dc.SelectClipRgn(nullptr);
    canvas.dc.SetViewportOrg(2, 2);
    // Taken in logical units under the origin (2, 2), so on the bitmap the region covers 7 to 16.
    EXPECT_EQ(SIMPLEREGION, canvas.dc.IntersectClipRect(5, 5, 15, 15));
    CRect box;
    canvas.dc.GetClipBox(&box);
    EXPECT_EQ(CRect(5, 5, 15, 15), box) << "logical units";
    // Saves the text colour and the clipping. Both are changed next, so that RestoreDC has
    // something to bring back.
    const int saved = canvas.dc.SaveDC();
    canvas.dc.SetTextColor(kGreen);
    canvas.dc.IntersectClipRect(5, 5, 6, 6);
    // From (-2, -2) the fill spans the entire bitmap, so only the clipping decides what turns
    // green: here the single logical pixel (5, 5).
    canvas.dc.FillSolidRect(-2, -2, 20, 20, kGreen);
    EXPECT_EQ(kGreen, canvas.At(5, 5));
    EXPECT_EQ(kBlue, canvas.At(6, 5));
    ASSERT_TRUE(canvas.dc.RestoreDC(saved));
    EXPECT_EQ(kBlack, canvas.dc.GetTextColor());
    canvas.dc.FillSolidRect(-2, -2, 20, 20, kGreen);
    EXPECT_EQ(kGreen, canvas.At(14, 14));
    EXPECT_NE(kGreen, canvas.At(15, 15)) << "the clipping saved with the DC";
    EXPECT_FALSE(canvas.dc.RestoreDC(-1)) << "nothing saved any more";

    CPoint point(7, 7);
    canvas.dc.DPtoLP(&point);
    EXPECT_EQ(CPoint(5, 5), point);
    // From here on At reads bitmap coordinates again: the clipped fill began at (7, 7), so (6, 6)
    // must not be green.
    canvas.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(kGreen, canvas.At(7, 7)) << "logical (5, 5) lay at (7, 7)";
    EXPECT_NE(kGreen, canvas.At(6, 6));
}

TEST(DrawingKit, TooWideTextEndsInAnEllipsisOrKeepsTheFileName)
{
    CFont font;
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"));
    // What the ellipsis must leave: the longest start (before the tail) that fits with "..." and the tail.
    const auto expected = [&](CDC& dc, const CString& text, const CString& tail, int width) {
        CString start;
        for (int length = 0; length <= text.GetLength(); ++length) {
            if (dc.GetTextExtent(text.Left(length) + u"..." + tail).cx <= width)
                start = text.Left(length);
        }
        return start + u"..." + tail;
    };
    // Draws the text with the ellipsis format on one canvas and the expected string with plain
    // TextOut on another. The two must match over the full 200 columns, so ink to the right of the
    // 110 wide box would be noticed too.
    const auto check = [&](const CString& text, UINT format, const CString& shown) {
        CCanvas drawn(200, 20);
        CCanvas reference(200, 20);
        for (CCanvas* canvas : {&drawn, &reference}) {
            canvas->dc.SelectObject(&font);
            canvas->dc.SetBkMode(TRANSPARENT);
        }
        CRect box(0, 0, 110, 16);
        drawn.dc.DrawText(text, &box, format | DT_SINGLELINE | DT_NOPREFIX);
        reference.dc.TextOut(0, 0, shown);
        EXPECT_TRUE(SamePixels(drawn, reference, CRect(0, 0, 200, 20))) << WideToUtf8(shown);
    };
    // Used for measuring only, so one pixel is enough; it needs the same font as the canvases in
    // check.
    CCanvas measure(1, 1);
    measure.dc.SelectObject(&font);
    const CString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    check(letters, DT_END_ELLIPSIS, expected(measure.dc, letters, u"", 110));
    const CString path = u"C:\\Pictures\\2007\\Holiday\\Summer\\beach.jpg";
    check(path, DT_PATH_ELLIPSIS, expected(measure.dc, u"C:\\Pictures\\2007\\Holiday\\Summer", u"\\beach.jpg", 110));
    check(u"short.jpg", DT_PATH_ELLIPSIS, u"short.jpg");
}

TEST(DrawingKit, WrappedTextStopsAtTheLastLineThatFits)
{
    CFont font;
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"));
    CCanvas canvas(80, 80);
    canvas.dc.SelectObject(&font);
    const CString text = u"one two three four five six seven eight nine ten";
    // DT_CALCRECT draws nothing. It takes the width as the limit for wrapping and writes the
    // measured size back into the rectangle.
    CRect measured(0, 0, 60, 0);
    const int height = canvas.dc.DrawText(text, &measured, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(height, 24) << "more than two lines";
    EXPECT_EQ(height, measured.Height());
    EXPECT_LE(measured.Width(), 60);

    CRect twoLines(0, 0, 60, 24);
    // With DT_NOCLIP nothing is cut off at the rectangle, so the empty area below row 24 shows
    // that the layout itself stopped after two lines of 12.
    canvas.dc.DrawText(text, &twoLines, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_TRUE(HasInk(canvas, CRect(0, 12, 60, 24)));
    EXPECT_FALSE(HasInk(canvas, CRect(0, 24, 80, 80))) << "nothing beyond the second line";
    CRect word(0, 0, 40, 0);
    EXPECT_EQ(12, canvas.dc.DrawText(u"IMG_0001.jpg", &word, DT_CALCRECT | DT_WORDBREAK)) << "a word stays whole";
    EXPECT_GT(word.Width(), 40);
    // The measurement above widened the rectangle to hold the whole word, so the limit of 40 has
    // to be set again.
    word = CRect(0, 0, 40, 0);
    EXPECT_GE(canvas.dc.DrawText(u"IMG_0001.jpg", &word, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 24)
        << "as an edit control shows it, broken where it reaches the width";
    EXPECT_LE(word.Width(), 40);

    CCanvas clipped(80, 80);
    clipped.dc.SelectObject(&font);
    clipped.dc.DrawText(text, &twoLines, DT_WORDBREAK | DT_NOCLIP);
    EXPECT_TRUE(HasInk(clipped, CRect(0, 24, 80, 80))) << "without the ellipsis the lines run on";
}

TEST(DrawingKit, IconsAndDisabledImagesDrawThroughTheirShapes)
{
    CCanvas colour(4, 4, kRed);
    CBitmap maskBitmap;
    // Each row is padded to 16 bits, hence two bytes per row. 0xC0 is 11000000 in binary, which
    // makes the left two of the four pixels white.
    const BYTE leftHalfWhite[] = {0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0};
    ASSERT_TRUE(maskBitmap.CreateBitmap(4, 4, 1, 1, leftHalfWhite));
    const ICONINFO info{TRUE, 0, 0, maskBitmap, colour.bitmap};
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(nullptr, icon);
    CCanvas canvas(20, 20, kGreen);
    ASSERT_TRUE(canvas.dc.DrawIcon(0, 0, icon));
    EXPECT_EQ(kGreen, canvas.At(1, 1)) << "white in the mask is transparent";
    EXPECT_EQ(kRed, canvas.At(3, 1));
    // Doubled in size, the border between the transparent and the red half moves from column 2 to
    // column 4 of the icon, which is column 14 of the canvas.
    ASSERT_TRUE(DrawIconEx(canvas.dc, 10, 0, icon, 8, 8, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(kRed, canvas.At(17, 7)) << "stretched";
    EXPECT_EQ(kGreen, canvas.At(11, 7));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));

    CCanvas picture(6, 6);
    picture.dc.FillSolidRect(2, 2, 2, 2, kBlack);
    CCanvas disabled(10, 10, GetSysColor(COLOR_3DFACE));
    // A size of zero means the bitmap's own size. The black square covers 2 to 3 and its light
    // copy 3 to 4, so (4, 4) belongs to the light copy alone.
    ASSERT_TRUE(disabled.dc.DrawState(CPoint(0, 0), CSize(0, 0), &picture.bitmap, DSS_DISABLED));
    EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), disabled.At(2, 2));
    EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), disabled.At(4, 4)) << "the light copy one pixel down and right";
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), disabled.At(0, 0)) << "the light background of a bitmap stays out";
    CBrush red(kRed);
    // DSS_MONO paints the dark shape with the given brush. Offset by (6, 6), the square's corner
    // at (2, 2) lands on (8, 8).
    disabled.dc.DrawState(CPoint(6, 6), CSize(0, 0), &picture.bitmap, DSS_MONO, &red);
    EXPECT_EQ(kRed, disabled.At(8, 8));
}

} // namespace
