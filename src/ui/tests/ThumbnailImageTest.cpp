// The thumbnail holder: JPEG data decoded into bottom-up bitmaps, file loads, fitting and the decorations.

#include "ThumbnailImage.h"
#include "GuiTestSupport.h"
#include "PictureFixtures.h"
#include "PictureFolderTest.h"
#include "ResourceModule.h"
#include "TestCanvas.h"
#include "TestPictures.h"
#include "ThumbDecorations.h"
#include "Unicode.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mlt::test::CTestCanvas;
using mlt::test::JpegOf;

// A picture whose upper half is one colour and lower half another.
CxImage TwoBands(int width, int height, COLORREF upper, COLORREF lower, WORD bpp = 24)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), bpp, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        // Row 0 of the loop is the top line as seen: with 30 lines it is written to y = 29, and
        // the lower colour ends at y = 0.
        for (int x = 0; x < width; ++x) // y of the pixel calls counts from the bottom
            picture.SetPixelColor(x, height - 1 - y, y < height / 2 ? upper : lower);
    }
    return picture;
}

// JPEG does not return exact colours, so each channel may be off by up to 12: 243 passes for 255,
// 242 does not. Pixels that must be untouched are compared exactly instead.
bool Near(COLORREF actual, COLORREF expected)
{
    const auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
    return close(GetRValue(actual), GetRValue(expected)) && close(GetGValue(actual), GetGValue(expected))
        && close(GetBValue(actual), GetBValue(expected));
}

CThumbnailImage Holding(const CxImage& picture)
{
    const std::vector<BYTE> jpeg = JpegOf(picture);
    CThumbnailImage holder;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a holder.
    EXPECT_TRUE(holder.LoadFromMemory(jpeg.data(), static_cast<int>(jpeg.size())));
    return holder;
}

} // namespace

TEST(ThumbnailImage, ColourDataBecomesABottomUpBitmapOfThreeBytes)
{
    CThumbnailImage holder;
    const std::vector<BYTE> jpeg = JpegOf(TwoBands(40, 30, RGB(255, 0, 0), RGB(0, 0, 255)));
    ASSERT_TRUE(holder.LoadFromMemory(jpeg.data(), static_cast<int>(jpeg.size())));
    const BITMAPINFOHEADER* header = holder.Header();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(40, header->biWidth);
    EXPECT_EQ(30, header->biHeight) << "positive: rows bottom-up";
    EXPECT_EQ(24, header->biBitCount);
    EXPECT_EQ(0u, header->biClrUsed);
    // Pixels of a 24-bit bitmap are stored blue, green, red: index 0 is blue and index 2 is red.
    const BYTE* firstRow = holder.Pixels(); // the bottom row: blue
    EXPECT_GT(firstRow[0], 200);
    EXPECT_LT(firstRow[2], 60);
    // A row takes 40 × 3 = 120 bytes, already a multiple of four and so without padding; the top
    // line starts 29 rows in.
    const BYTE* lastRow = holder.Pixels() + 29 * 120; // the top row: red
    EXPECT_LT(lastRow[0], 60);
    EXPECT_GT(lastRow[2], 200);
}

TEST(ThumbnailImage, GreyDataBecomesAnEightBitBitmapWithAGreyPalette)
{
    CThumbnailImage holder;
    const std::vector<BYTE> jpeg = JpegOf(TwoBands(21, 8, RGB(0, 0, 0), RGB(255, 255, 255), 8));
    ASSERT_TRUE(holder.LoadFromMemory(jpeg.data(), static_cast<int>(jpeg.size())));
    const BITMAPINFOHEADER* header = holder.Header();
    EXPECT_EQ(8, header->biBitCount);
    EXPECT_EQ(256u, header->biClrUsed);
    // The palette follows the 40-byte header directly: 256 entries of four bytes, hence the 1024
    // bytes before the pixels below.
    const auto* palette = reinterpret_cast<const RGBQUAD*>(header + 1);
    EXPECT_EQ(0x80, palette[0x80].rgbRed);
    EXPECT_EQ(0x80, palette[0x80].rgbBlue);
    EXPECT_EQ(0, palette[0x80].rgbReserved);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(header) + 40 + 1024, holder.Pixels());
    EXPECT_GT(holder.Pixels()[0], 230) << "the bottom row is the white one";
    EXPECT_LT(holder.Pixels()[7 * 24], 25) << "rows padded to 24 bytes; the top row is black";
}

TEST(ThumbnailImage, DataThatDoesNotDecodeLeavesTheHolderEmpty)
{
    std::vector<BYTE> jpeg = JpegOf(TwoBands(64, 64, RGB(9, 99, 199), RGB(1, 2, 3)));
    // No data at all, a bare start of a JPEG, a JPEG cut in half and bytes that are no JPEG. The
    // half one has an intact header, so it fails only during decoding.
    const std::vector<std::vector<BYTE>> cases = {
        {},
        {0xFF, 0xD8, 0xFF},
        std::vector<BYTE>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)),
        std::vector<BYTE>(100, 0x42),
    };
    for (const std::vector<BYTE>& data : cases) {
        // Starts from a holder that already has a picture: a failed LoadFromMemory must drop it,
        // whereas a failed load from a file keeps the previous one.
        CThumbnailImage holder = Holding(TwoBands(8, 8, RGB(1, 1, 1), RGB(2, 2, 2)));
        EXPECT_FALSE(holder.LoadFromMemory(data.empty() ? nullptr : data.data(), static_cast<int>(data.size())));
        EXPECT_FALSE(holder.IsLoaded());
        CTestCanvas canvas(20, 20);
        const RECT area{0, 0, 20, 20};
        // Without a picture Draw returns false and leaves the white canvas as it was.
        EXPECT_FALSE(holder.Draw(canvas.dc, &area, FALSE));
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(10, 10));
    }
}

TEST(ThumbnailImage, DrawsFittedAndCentredWithoutEnlarging)
{
    struct Case {
        RECT area;
        BOOL frameMode;
        RECT placed;
    };
    // The areas keep a margin on all sides. In the fourth, 42 × 32 leaves 38 × 28: a width of 38
    // would need 28.5 lines, so the height decides, and the width is 28 × 40 / 30 = 37.3, cut to
    // 37, from column 2 up to 39. The first area has room to spare, yet the bitmap stays at 40 ×
    // 30.
    const Case cases[] = {
        {{0, 0, 200, 200}, FALSE, {80, 85, 120, 115}}, // natural size, margin 2
        {{0, 0, 20, 20}, FALSE, {2, 4, 18, 16}}, // fitted to 16 × 12
        {{10, 10, 52, 100}, FALSE, {12, 40, 50, 68}}, // usable 38 wide: fitted by width
        {{0, 0, 42, 32}, FALSE, {2, 2, 39, 30}}, // usable 38 × 28, not above the bitmap: fitted by height
        {{0, 0, 62, 52}, TRUE, {11, 11, 51, 41}}, // frame mode: margin 1
    };
    for (const Case& c : cases) {
        CThumbnailImage holder = Holding(TwoBands(40, 30, RGB(255, 0, 0), RGB(255, 0, 0)));
        CTestCanvas canvas(220, 220);
        EXPECT_TRUE(holder.Draw(canvas.dc, &c.area, c.frameMode));
        const RECT& placed = c.placed;
        // Two opposite corners must be red and the pixels just left, right and below must be
        // white. Right and bottom lie one past the picture, as usual for a RECT, so the last red
        // pixel is at right - 1, bottom - 1.
        EXPECT_TRUE(Near(canvas.At(placed.left, placed.top), RGB(255, 0, 0))) << placed.left << "," << placed.top;
        EXPECT_TRUE(Near(canvas.At(placed.right - 1, placed.bottom - 1), RGB(255, 0, 0)));
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(placed.left - 1, placed.top));
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(placed.right, placed.bottom - 1));
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(placed.left, placed.bottom));
        // Frame mode is checked by FrameRect, which reaches to the edge of the area; otherwise
        // DrawnRect must match the placed picture.
        if (c.frameMode) {
            EXPECT_EQ(c.area.right, holder.FrameRect().right);
        } else {
            EXPECT_EQ(placed.left, holder.DrawnRect().left);
            EXPECT_EQ(placed.bottom, holder.DrawnRect().bottom);
        }
    }
}

TEST(ThumbnailImage, APictureAsWideAsTheAreaKeepsEveryLine)
{
    // Heights whose fitting in floats falls a hair short of a whole pixel.
    for (const int height : {63, 75, 78, 126, 150, 159}) {
        CThumbnailImage holder = Holding(TwoBands(160, height, RGB(255, 0, 0), RGB(0, 0, 255)));
        CTestCanvas canvas(170, 190);
        // A cell 164 wide leaves exactly 160 after the margins of 2, so the scale is 1. Cutting a
        // computed height just below 63 to whole pixels would draw 62 lines and lose one.
        const RECT cell{0, 0, 164, 180};
        ASSERT_TRUE(holder.Draw(canvas.dc, &cell, FALSE));
        const CRect drawn(holder.DrawnRect());
        EXPECT_EQ(CSize(160, height), drawn.Size()) << height;
    }
}

TEST(ThumbnailImage, AnAreaWithoutRoomDrawsNothing)
{
    CThumbnailImage holder = Holding(TwoBands(40, 30, RGB(0, 0, 0), RGB(0, 0, 0)));
    CTestCanvas canvas(20, 20);
    const RECT zeroWidth{5, 5, 5, 15};
    EXPECT_FALSE(holder.Draw(canvas.dc, &zeroWidth, TRUE));
    // Three pixels wide: the two margins of 2 need more than that, so no room is left. The zero
    // width fails even in frame mode with its margin of 1.
    const RECT tooNarrow{5, 5, 8, 15};
    EXPECT_FALSE(holder.Draw(canvas.dc, &tooNarrow, FALSE));
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(6, y));
}

// A loader reads into a holder of its own and hands it over: the picture changes, where it was drawn stays for
// the hit tests until the next paint.
TEST(ThumbnailImage, TakingAnothersPictureKeepsWhereThisOneWasDrawn)
{
    CThumbnailImage shown = Holding(TwoBands(40, 30, RGB(255, 0, 0), RGB(255, 0, 0)));
    CTestCanvas canvas(220, 220);
    const RECT area{0, 0, 200, 200};
    ASSERT_TRUE(shown.Draw(canvas.dc, &area, FALSE));
    // A copy, so that the comparison after TakePicture is with the old place and not with the
    // holder's own current value.
    const RECT drawn = shown.DrawnRect();

    // Width changes at once to 80, while DrawnRect still describes the 40 pixels last painted. The
    // next Draw brings it up to date, to columns 60 to 140 of the 200.
    shown.TakePicture(Holding(TwoBands(80, 60, RGB(0, 0, 255), RGB(0, 0, 255))));
    EXPECT_EQ(80, shown.Width());
    EXPECT_EQ(CRect(drawn), CRect(shown.DrawnRect()));
    ASSERT_TRUE(shown.Draw(canvas.dc, &area, FALSE));
    EXPECT_TRUE(Near(canvas.At(100, 100), RGB(0, 0, 255)));
    EXPECT_EQ(80, shown.DrawnRect().right - shown.DrawnRect().left);
}

using ThumbnailFiles = mlt::test::PictureFolderTest;

TEST_F(ThumbnailFiles, AReducedLoadKeepsTheSourceSizeAndAFailedOneThePreviousPicture)
{
    const CString path = Write(TwoBands(400, 300, RGB(0, 200, 0), RGB(0, 200, 0)), "wide.jpg");
    CThumbnailImage holder;
    // The limit applies to the longer side: 400 × 300 becomes 100 × 75. The source size stays that
    // of the file.
    ASSERT_TRUE(holder.LoadReduced(path.GetString(), 100));
    EXPECT_EQ(100, holder.Width());
    EXPECT_EQ(75, holder.Height());
    EXPECT_EQ(400, holder.SourceWidth());
    EXPECT_EQ(300, holder.SourceHeight());
    EXPECT_EQ(100, holder.Header()->biWidth);

    // A file that cannot be read leaves the earlier picture in place, for both kinds of load; the
    // drawing below shows that its pixels survive too, not just its size.
    EXPECT_FALSE(holder.LoadReduced(Missing().GetString(), 100));
    EXPECT_FALSE(holder.LoadThumbnail(Missing().GetString()));
    ASSERT_TRUE(holder.IsLoaded());
    EXPECT_EQ(100, holder.Width());
    CTestCanvas canvas(120, 120);
    const RECT area{0, 0, 120, 120};
    EXPECT_TRUE(holder.Draw(canvas.dc, &area, FALSE));
    EXPECT_TRUE(Near(canvas.At(60, 60), RGB(0, 200, 0)));
}

TEST_F(ThumbnailFiles, AFileWithoutEmbeddedThumbnailGivesAReducedOne)
{
    const CString path = Write(TwoBands(640, 480, RGB(250, 250, 0), RGB(0, 0, 0)), "plain.jpg");
    CThumbnailImage holder;
    ASSERT_TRUE(holder.LoadThumbnail(path.GetString()));
    EXPECT_LE(holder.Width(), 160);
    EXPECT_EQ(640, holder.SourceWidth());
    // Compares the proportions without dividing: 160 × 120 gives 480 on both sides, as 4:3
    // requires.
    EXPECT_EQ(holder.Width() * 3, holder.Height() * 4);
}

// The colours of the drawn picture's quarters from the top left, as the user sees them.
std::vector<mlt::test::QuarterColour> QuartersDrawn(CThumbnailImage& holder)
{
    using mlt::test::QuarterColour;
    // The canvas is larger than the pictures passed in, so they are drawn without scaling. Each
    // quarter is sampled at its middle, away from the blurred borders JPEG leaves between colours.
    CTestCanvas canvas(400, 400);
    const RECT area{0, 0, 400, 400};
    EXPECT_TRUE(holder.Draw(canvas.dc, &area, FALSE));
    const RECT& drawn = holder.DrawnRect();
    const int width = drawn.right - drawn.left;
    const int height = drawn.bottom - drawn.top;
    const auto colourAt = [&](int x, int y) {
        const COLORREF c = canvas.At(drawn.left + x, drawn.top + y);
        // White has to be tested first, since it also passes the test for red. The threshold of
        // 128 leaves room for JPEG losses.
        if (GetRValue(c) > 128 && GetGValue(c) > 128)
            return QuarterColour::White;
        return GetRValue(c) > 128 ? QuarterColour::Red
            : GetGValue(c) > 128  ? QuarterColour::Green
                                  : QuarterColour::Blue;
    };
    return {colourAt(width / 4, height / 4), colourAt(width * 3 / 4, height / 4), colourAt(width / 4, height * 3 / 4),
        colourAt(width * 3 / 4, height * 3 / 4)};
}

// A camera picture without an embedded thumbnail, tagged to be shown turned, and large enough to be decoded at
// an eighth of its size: the panel's small and large reads both show it upright, at its seen size.
TEST_F(ThumbnailFiles, ATaggedPictureWithoutEmbeddedThumbnailLoadsUpright)
{
    using namespace mlt::test;
    CExifBuilder exif(true);
    // Tag 0x112 is the EXIF orientation, and 6 asks for a quarter turn to the right. The stored
    // 1600 × 800 is therefore seen as 800 × 1600, and the source size must be reported that way
    // round.
    exif.AddShort(0, 0x112, 6);
    const Bytes jpeg
        = WithSegmentFirst(PictureBytes(QuartersPicture(1600, 800), kImageTypeJpg), Segment(0xE1, exif.ExifPayload()));
    const CString path = Write(jpeg, "tagged.jpg");
    // A side of 0 selects LoadThumbnail, which is expected to give a long side of 160, so 80 ×
    // 160. With 320, LoadReduced must give 160 × 320.
    for (const int side : {0, 320}) {
        SCOPED_TRACE(side);
        CThumbnailImage holder;
        ASSERT_TRUE(side == 0 ? holder.LoadThumbnail(path.GetString()) : holder.LoadReduced(path.GetString(), side));
        EXPECT_EQ(800, holder.SourceWidth());
        EXPECT_EQ(1600, holder.SourceHeight());
        const int longSide = side == 0 ? 160 : side;
        EXPECT_EQ(longSide / 2, holder.Width());
        EXPECT_EQ(longSide, holder.Height());
        EXPECT_EQ(kQuartersTurnedRight, QuartersDrawn(holder));
    }
}

// Works on the global g_thumbDecorations, which LoadThumbDecorations fills. The pictures are
// destroyed after each test, so none inherits those that another loaded or removed.
class ThumbDecorations : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& set : g_thumbDecorations) {
            for (CxImage& picture : set)
                picture.Destroy();
        }
    }
    mlt::test::CResourceScope m_resources{&ProgramResourceModule()};
};

TEST_F(ThumbDecorations, EachSetStretchesTheVariantThatSuitsTheWidth)
{
    ASSERT_TRUE(LoadThumbDecorations());
    // Indexed by variant, largest first: variant 0 is 256 wide and variant 2 is 96.
    const DWORD sides[] = {256, 160, 96};
    for (auto& set : g_thumbDecorations) {
        for (int variant = 0; variant < kThumbDecorationVariants; ++variant)
            EXPECT_EQ(sides[variant], set[variant].GetWidth());
    }

    struct Case {
        int width;
        ThumbDecorationVariant variant;
    };
    // The limits are inclusive: 120 still takes the small picture and 200 the medium one, while
    // 201 takes the large one.
    const Case cases[] = {{100, ThumbDecorationVariant::Small}, {120, ThumbDecorationVariant::Small},
        {150, ThumbDecorationVariant::Medium}, {200, ThumbDecorationVariant::Medium},
        {201, ThumbDecorationVariant::Large}};
    using Drawer = int (CThumbnailImage::*)(HDC, const RECT*);
    const Drawer drawers[]
        = {&CThumbnailImage::DrawDecoration1, &CThumbnailImage::DrawDecoration2, &CThumbnailImage::DrawDecoration3};
    for (int set = 0; set < kThumbDecorationSets; ++set) {
        for (const Case& c : cases) {
            // The origin is off zero and differs in x and y, so a drawing that ignores or swaps
            // the offsets does not match.
            const RECT rect{3, 4, 3 + c.width, 4 + c.width};
            CThumbnailImage holder;
            CTestCanvas drawn(210, 210);
            EXPECT_EQ(0, (holder.*drawers[set])(drawn.dc, &rect));
            EXPECT_EQ(rect.right, holder.DrawnRect().right);
            CTestCanvas expected(210, 210);
            // The expected image is the chosen variant stretched directly into the same rectangle;
            // the decoration must equal it pixel for pixel.
            g_thumbDecorations[set][static_cast<int>(c.variant)].Draw2(expected.dc, rect);
            // Differences are counted, so a mismatch gives one message instead of up to 44100.
            int differences = 0;
            for (int y = 0; y < 210; ++y) {
                for (int x = 0; x < 210; ++x)
                    differences += drawn.At(x, y) != expected.At(x, y);
            }
            EXPECT_EQ(0, differences) << "set " << set << ", width " << c.width;
        }
    }
}

TEST_F(ThumbDecorations, ASetWithAMissingPictureDrawsNothing)
{
    ASSERT_TRUE(LoadThumbDecorations());
    // Removes the small picture of the second set. The width of 150 would use the medium one,
    // which is still there, so this shows that one absent picture silences the whole set.
    g_thumbDecorations[1][2].Destroy();
    CThumbnailImage holder;
    CTestCanvas canvas(150, 150);
    const RECT rect{0, 0, 150, 150};
    // The result is 0 here as it is after a successful drawing, so the canvas has to tell whether
    // anything was drawn.
    EXPECT_EQ(0, holder.DrawDecoration2(canvas.dc, &rect));
    for (int y = 0; y < 150; y += 5) {
        for (int x = 0; x < 150; x += 5)
            ASSERT_EQ(RGB(255, 255, 255), canvas.At(x, y));
    }
    // The rectangle is recorded even though nothing was drawn.
    EXPECT_EQ(150, holder.DrawnRect().right);
}

TEST_F(ThumbDecorations, PictureOfAThumbnailRowWithEachDecoration)
{
    ASSERT_TRUE(LoadThumbDecorations());
    constexpr int kCell = 150;
    CTestCanvas canvas(4 * (kCell + 10) + 10, kCell + 20, RGB(249, 249, 249));
    CThumbnailImage holders[4];
    // Cells of 150 with gaps of 10: their left edges are at 10, 170, 330 and 490 on a canvas 650
    // wide.
    const auto cell = [&](int i) { return RECT{10 + i * (kCell + 10), 10, 10 + i * (kCell + 10) + kCell, 10 + kCell}; };
    RECT rect = cell(0);
    holders[0].DrawDecoration1(canvas.dc, &rect);
    rect = cell(1);
    holders[1].DrawDecoration2(canvas.dc, &rect);
    rect = cell(2);
    holders[2].DrawDecoration3(canvas.dc, &rect);
    holders[3] = Holding(TwoBands(160, 120, RGB(110, 170, 230), RGB(70, 130, 60)));
    rect = cell(3);
    EXPECT_TRUE(holders[3].Draw(canvas.dc, &rect, FALSE));
    canvas.Save("thumbnail_holder_decorations");

    // The centre of the first cell must differ from the ground, and a pixel near its corner must
    // not: the decoration is drawn with transparency.
    EXPECT_NE(RGB(249, 249, 249), canvas.At(cell(0).left + kCell / 2, cell(0).top + kCell / 2)) << "drive drawn";
    EXPECT_EQ(RGB(249, 249, 249), canvas.At(cell(0).left + 2, cell(0).top + 2)) << "transparent ground";
}
