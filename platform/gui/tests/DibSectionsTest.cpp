// DIB sections and packed rows drawn at their own size, palettes on true-colour surfaces, and picture objects.

#include "DC.h"
#include "GuiTestSupport.h"
#include "PictureHolder.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace mlt::test; // the canvas, its colours and spots

// A packed bitmap's header with room for a colour table.
struct PackedInfo {
    // The header must stay the first member with the colour table right behind it, because Info()
    // passes the whole struct off as a BITMAPINFO.
    BITMAPINFOHEADER header;
    // 256 entries are enough for 8 bits a pixel, the deepest format that needs a table.
    RGBQUAD colours[256]{};

    PackedInfo(LONG width, LONG height, WORD bitCount, DWORD coloursUsed = 0)
        : header(PackedHeader(width, height, bitCount, coloursUsed))
    {}
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// A 32-bit section of one column, rows from the bottom: red, green, blue, yellow.
struct Column {
    // The positive height in info makes the section bottom-up, so pixels[0] is the lowest row. If
    // the section cannot be made, bits stays null and nothing is written; tests check handle
    // before they use it.
    Column()
    {
        handle = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bits) {
            auto* pixels = static_cast<DWORD*>(bits);
            pixels[0] = PixelOf(kRed);
            pixels[1] = PixelOf(kGreen);
            pixels[2] = PixelOf(kBlue);
            pixels[3] = PixelOf(kYellow);
        }
    }
    ~Column() { DeleteObject(reinterpret_cast<HGDIOBJ>(handle)); }
    // A copy would delete the same bitmap a second time.
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    PackedInfo info{1, 4, 32};
    void* bits = nullptr;
    HBITMAP handle = nullptr;
};

} // namespace

TEST(DibSections, PixelsWrittenInPlaceAreDrawnBottomUp)
{
    const Column column;
    ASSERT_NE(nullptr, column.handle);
    BITMAP described{};
    ASSERT_NE(0, CBitmap::FromHandle(column.handle)->GetBitmap(&described));
    // GetBitmap reports the very memory CreateDIBSection handed out, so writes through bits need
    // no further call to reach the bitmap.
    EXPECT_EQ(column.bits, described.bmBits);
    EXPECT_EQ(1, described.bmWidth);
    EXPECT_EQ(4, described.bmHeight);
    EXPECT_EQ(4, described.bmWidthBytes);
    EXPECT_EQ(32, described.bmBitsPixel);

    CTestCanvas canvas(3, 6);
    // All four rows go to (1, 1) in one band. Yellow, written last, comes out on top at y 1, and
    // red at y 4.
    EXPECT_EQ(4, SetDIBitsToDevice(canvas.dc, 1, 1, 1, 4, 0, 0, 0, 4, column.bits, column.info.Info(), DIB_RGB_COLORS));
    EXPECT_TRUE(
        Shows(canvas, {{1, 1, kYellow}, {1, 2, kBlue}, {1, 3, kGreen}, {1, 4, kRed}, {1, 5, kWhite}, {0, 2, kWhite}}));
}

TEST(DibSections, PartsAndBandsLandWhereTheirRowsBelong)
{
    const Column column;
    const auto* rows = static_cast<const DWORD*>(column.bits);
    struct Case {
        const char* what;
        // Counted from the bitmap's bottom row, not from its top.
        int ySource;
        DWORD height;
        // The bitmap row that the first row at bits stands for; a band starting at row 2 therefore
        // passes rows + 2.
        UINT startScan;
        UINT lineCount;
        const DWORD* bits;
        // The lines that band and rectangle share. In the first case rows 1 and 2 of a full band
        // are asked for, so 2 are drawn, blue above green.
        int drawn;
        COLORREF expected[4]; // canvas rows 0 to 3
    };
    const Case cases[] = {
        {"the middle rows of the rectangle", 1, 2, 0, 4, rows, 2, {kBlue, kGreen, kWhite, kWhite}},
        {"a band of the two lower lines", 0, 4, 0, 2, rows, 2, {kWhite, kWhite, kGreen, kRed}},
        {"a band of the upper lines only", 0, 4, 2, 2, rows + 2, 2, {kYellow, kBlue, kWhite, kWhite}},
        {"a band outside the rectangle", 2, 2, 0, 2, rows, 0, {kWhite, kWhite, kWhite, kWhite}},
    };
    // In a rectangle of four rows from ySource 0, bitmap row r lands on canvas row 3 - r. The
    // lower band's rows 0 and 1 thus fill canvas rows 3 and 2 and leave the upper two white, ready
    // for the other band.
    for (const Case& c : cases) {
        CTestCanvas canvas(1, 4);
        EXPECT_EQ(c.drawn,
            SetDIBitsToDevice(canvas.dc, 0, 0, 1, c.height, 0, c.ySource, c.startScan, c.lineCount, c.bits,
                column.info.Info(), DIB_RGB_COLORS))
            << c.what;
        EXPECT_TRUE(
            Shows(canvas, {{0, 0, c.expected[0]}, {0, 1, c.expected[1]}, {0, 2, c.expected[2]}, {0, 3, c.expected[3]}}))
            << c.what;
    }
}

TEST(DibSections, ColourTablesAreKeptAndReadThroughAMemoryDC)
{
    // The header declares three colours although the array has room for 256, and the section's
    // table ends after those three.
    PackedInfo info(2, 1, 8, 3);
    // RGBQUAD lists blue, green, red, the reverse of RGB().
    info.colours[0] = RGBQUAD{0, 0, 255, 0}; // red
    info.colours[1] = RGBQUAD{0, 255, 0, 0}; // green
    info.colours[2] = RGBQUAD{255, 0, 0, 0}; // blue
    void* bits = nullptr;
    CBitmap section;
    ASSERT_TRUE(section.Attach(
        reinterpret_cast<HGDIOBJ>(CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0))));
    // The pixels are indices into the table: 2 is blue and 1 is green.
    static_cast<BYTE*>(bits)[0] = 2;
    static_cast<BYTE*>(bits)[1] = 1;

    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    RGBQUAD read[8]{};
    EXPECT_EQ(0U, GetDIBColorTable(memory, 0, 8, read)) << "no section selected";
    CBitmap* old = memory.SelectObject(&section);
    // Eight entries are asked for from index 1 on, but just 1 and 2 exist, so green lands in
    // read[0] and blue in read[1].
    EXPECT_EQ(2U, GetDIBColorTable(memory, 1, 8, read)) << "three entries, from the second on";
    EXPECT_EQ(255, read[0].rgbGreen);
    EXPECT_EQ(255, read[1].rgbBlue);
    // Index 3 is one past the last entry.
    EXPECT_EQ(0U, GetDIBColorTable(memory, 3, 1, read));
    // A bitmap should leave the DC before it is deleted, so the old one is selected again.
    memory.SelectObject(old);

    CTestCanvas canvas(2, 1);
    EXPECT_EQ(1, SetDIBitsToDevice(canvas.dc, 0, 0, 2, 1, 0, 0, 0, 1, bits, info.Info(), DIB_RGB_COLORS));
    EXPECT_TRUE(Shows(canvas, {{0, 0, kBlue}, {1, 0, kGreen}}));
}

TEST(DibSections, SectionsThatCannotBeMadeAreRefused)
{
    struct Case {
        const char* what;
        LONG width, height;
        WORD bitCount;
        DWORD compression;
    };
    // The last case would need 65535 × 65535 × 4 bytes, about 17 GB, more than a 32-bit size can
    // hold; its negative height only asks for top-down rows.
    for (const Case c : {Case{"no width", 0, 4, 32, BI_RGB}, Case{"no height", 4, 0, 32, BI_RGB},
             Case{"12 bits a pixel", 4, 4, 12, BI_RGB}, Case{"run-length encoded", 4, 4, 8, 1},
             Case{"gigapixels", 65535, -65535, 32, BI_RGB}}) {
        PackedInfo info(c.width, c.height, c.bitCount);
        info.header.biCompression = c.compression;
        // Starts out non-null, so the check below proves that a refused call sets the pointer to
        // null rather than leaving it alone.
        void* bits = &info;
        EXPECT_EQ(nullptr, CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0)) << c.what;
        EXPECT_EQ(nullptr, bits) << c.what;
    }
    EXPECT_EQ(nullptr, CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0));
}

TEST(DibSections, ATopDownSectionStartsWithItsTopRow)
{
    // The negative height puts the top row first in memory. Two pixels of 3 bytes make 6, padded
    // to 8, so the second row starts at byte 8.
    const PackedInfo info(2, -2, 24);
    void* bits = nullptr;
    CBitmap section;
    ASSERT_TRUE(section.Attach(
        reinterpret_cast<HGDIOBJ>(CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0))));
    auto* bytes = static_cast<BYTE*>(bits);
    bytes[2] = 255; // the top left pixel red; rows are padded to 8 bytes
    bytes[8 + 3] = 255; // the bottom right one blue
    CTestCanvas canvas(2, 2);
    EXPECT_EQ(2, SetDIBitsToDevice(canvas.dc, 0, 0, 2, 2, 0, 0, 0, 2, bits, info.Info(), DIB_RGB_COLORS));
    // Pixel (1, 0) was never written and is expected to be black, so a new section's memory has to
    // start as zeros.
    EXPECT_TRUE(Shows(canvas, {{0, 0, kRed}, {1, 0, RGB(0, 0, 0)}, {1, 1, kBlue}}));
    EXPECT_EQ(0, SetDIBitsToDevice(canvas.dc, 0, 0, 2, 2, 0, 0, 1, 1, bits, info.Info(), DIB_RGB_COLORS))
        << "bands are of bottom-up bitmaps";
}

TEST(PackedRows, AtTheirOwnSizeShowTheSamePixelsAsStretchedOnes)
{
    // A 41 × 5 picture whose every pixel differs; 24-bit rows of 123 bytes are padded to 124.
    constexpr int kWidth = 41;
    constexpr int kHeight = 5;
    // Red depends on the column alone and green on the row alone, so no two pixels match. At the
    // far corner (40, 4) the colour is (250, 165, 6), which keeps every channel within a byte.
    const auto colourAt = [](int x, int y) { return RGB(10 + x * 6, 5 + y * 40, 250 - x * 5 - y * 11); };
    // Rows 1 to 3 from the top, columns 1 to 38, drawn at (2, 1) on a canvas clipped to (3, 2)-(46, 7): rows of
    // 37 pixels are shown, long enough for whole blocks of pixels, groups of four and single ones.
    const CRect source(1, 1, 39, 4);
    const CPoint at(2, 1);
    // The clip cuts off the drawing's first column and first row, so copying has to start inside a
    // source row, at picture pixel (2, 2).
    const CRect clip(3, 2, 46, 7);
    for (const WORD bitCount : {WORD{24}, WORD{32}}) {
        for (const bool bottomUp : {true, false}) {
            const PackedInfo info(kWidth, bottomUp ? kHeight : -kHeight, bitCount);
            const int bytes = bitCount / 8;
            // Rounds up to a multiple of 4 bytes: 123 becomes 124 at 24 bits, while 164 stays as
            // it is at 32.
            const int stride = (kWidth * bytes + 3) & ~3;
            // The 0xEE filling survives in the padding, where it would show as a wrong colour if a
            // row were read with the wrong stride.
            std::vector<BYTE> bits(static_cast<size_t>(stride * kHeight), 0xEE);
            for (int y = 0; y < kHeight; ++y) {
                // Picture row 0 is the top one; in a bottom-up bitmap it is stored last, at row 4
                // of the memory.
                BYTE* row = bits.data() + static_cast<std::ptrdiff_t>(stride) * (bottomUp ? kHeight - 1 - y : y);
                for (int x = 0; x < kWidth; ++x) {
                    const DWORD pixel = PixelOf(colourAt(x, y));
                    // At 24 bits just the three low bytes are copied, so the fourth does not spill
                    // into the next pixel.
                    std::memcpy(row + static_cast<std::ptrdiff_t>(x) * bytes, &pixel, static_cast<size_t>(bytes));
                }
            }
            const std::string what = std::to_string(bitCount) + (bottomUp ? " bits, bottom up" : " bits, top down");
            // The source rectangle's origin is the bitmap's lower left.
            const int ySource = kHeight - source.bottom;

            CTestCanvas copied(48, 10);
            copied.dc.IntersectClipRect(&clip);
            EXPECT_EQ(source.Height(),
                StretchDIBits(copied.dc, at.x, at.y, source.Width(), source.Height(), source.left, ySource,
                    source.Width(), source.Height(), bits.data(), info.Info(), DIB_RGB_COLORS, SRCCOPY))
                << what;
            // At twice the size each source pixel fills a block of 2 × 2, so the pixel at an
            // offset is read back at double that offset.
            CTestCanvas stretched(2 * source.Width(), 2 * source.Height());
            StretchDIBits(stretched.dc, 0, 0, stretched.Width(), stretched.Height(), source.left, ySource,
                source.Width(), source.Height(), bits.data(), info.Info(), DIB_RGB_COLORS, SRCCOPY);

            // Every pixel inside both the clip and the drawing shows its source pixel, which the stretched
            // drawing shows too; every other one is left as it was.
            int wrong = 0;
            CPoint firstWrong(-1, -1);
            for (int y = 0; y < copied.Height(); ++y) {
                for (int x = 0; x < copied.Width(); ++x) {
                    const CPoint offset = CPoint(x, y) - at;
                    // Canvas (2, 1) belongs to the drawing but not to the clip, so it must stay
                    // white. Canvas (3, 2) has offset (1, 1) and must show picture pixel (2, 2),
                    // which is RGB(22, 85, 218).
                    const bool shown
                        = clip.PtInRect(CPoint(x, y)) && CRect(CPoint(0, 0), source.Size()).PtInRect(offset);
                    const COLORREF expected = shown ? colourAt(source.left + offset.x, source.top + offset.y) : kWhite;
                    if (copied.At(x, y) != expected
                        || (shown && stretched.At(2 * offset.x, 2 * offset.y) != expected)) {
                        // Just the first mismatch is noted, while the count goes on, so a failure
                        // gives one message instead of hundreds.
                        if (wrong++ == 0)
                            firstWrong = CPoint(x, y);
                    }
                }
            }
            EXPECT_EQ(0, wrong) << what << ", first at (" << firstWrong.x << ", " << firstWrong.y << ")";
        }
    }
}

TEST(Palettes, KeepTheirEntriesAndChangeNoDrawing)
{
    // LOGPALETTE ends in an array of one entry; the two in more follow it directly in memory and
    // complete the three that the head announces.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } logical{{0x300, 3, {{10, 20, 30, 0}}}, {{40, 50, 60, 0}, {70, 80, 90, 0}}};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(&logical.head));
    EXPECT_EQ(3, palette.GetEntryCount());
    PALETTEENTRY entries[4]{};
    // Four entries are asked for from index 1 on and two are there, so entries[1] is the palette's
    // last.
    EXPECT_EQ(2U, palette.GetPaletteEntries(1, 4, entries));
    EXPECT_EQ(40, entries[0].peRed);
    EXPECT_EQ(90, entries[1].peBlue);
    EXPECT_EQ(0U, palette.GetPaletteEntries(3, 1, entries));

    CTestCanvas canvas(2, 2);
    EXPECT_EQ(0, canvas.dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) << "surfaces hold true colour";
    EXPECT_NE(0, canvas.dc.GetDeviceCaps(RASTERCAPS) & RC_DIBTODEV);
    EXPECT_EQ(32, canvas.dc.GetDeviceCaps(BITSPIXEL));
    // SelectPalette returns the palette selected before: none at first, and this one when it is
    // taken out again below.
    EXPECT_EQ(nullptr, canvas.dc.SelectPalette(&palette, TRUE));
    EXPECT_EQ(0U, canvas.dc.RealizePalette());
    canvas.dc.FillSolidRect(0, 0, 2, 2, RGB(1, 2, 3));
    EXPECT_EQ(RGB(1, 2, 3), canvas.At(1, 1)) << "a colour outside the palette stays itself";
    EXPECT_EQ(&palette, canvas.dc.SelectPalette(nullptr, FALSE));
}

TEST(PictureHolder, RendersItsBitmapStretchedOverTheRectangle)
{
    // 2 × 2, rows from the top: red green / blue yellow.
    const DWORD pixels[] = {PixelOf(kRed), PixelOf(kGreen), PixelOf(kBlue), PixelOf(kYellow)};
    CPictureHolder picture;
    {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, pixels));
        ASSERT_TRUE(picture.CreateFromBitmap(bitmap));
    } // the picture keeps the pixels after the bitmap is gone
    EXPECT_FALSE(picture.IsEmpty());
    CTestCanvas canvas(6, 6);
    // Source 2 × 2 over a target of 4 × 4 makes blocks of two pixels: red covers 1 and 2 both
    // ways, and green begins at x 3.
    picture.Render(&canvas.dc, CRect(1, 1, 5, 5), CRect(0, 0, 2, 2));
    EXPECT_TRUE(Shows(canvas,
        {{0, 0, kWhite}, {1, 1, kRed}, {2, 2, kRed}, {4, 1, kGreen}, {1, 4, kBlue}, {4, 4, kYellow}, {5, 5, kWhite}}));
}

TEST(PictureHolder, IsMadeOnlyOfDrawableBitmaps)
{
    const Column column;
    CPictureHolder picture;
    // The cast picks the overload for bitmap handles, as UINT below picks the one for resource
    // numbers.
    EXPECT_FALSE(picture.CreateFromBitmap(static_cast<HBITMAP>(nullptr)));
    EXPECT_FALSE(picture.CreateFromBitmap(column.handle)) << "a section is drawn from its rows";
    EXPECT_FALSE(picture.CreateFromBitmap(UINT{64999})) << "no such resource";
    EXPECT_TRUE(picture.IsEmpty());
    CTestCanvas canvas(2, 2);
    // Rendering an empty picture is allowed and draws nothing, so the canvas keeps its white.
    picture.Render(&canvas.dc, CRect(0, 0, 2, 2), CRect(0, 0, 2, 2));
    EXPECT_EQ(kWhite, canvas.At(0, 0));
}
