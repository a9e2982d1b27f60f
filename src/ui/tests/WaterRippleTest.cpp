// The water strip: the section bitmap that holds and draws it, and the ripple that moves it.

#include "WaterRipple.h"
#include "DibSection.h"
#include "PictureHolder.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace mlt::test; // the canvas, its colours and spots

// A picture of 2 × 2, rows from the top: red green / blue yellow.
struct QuadPicture {
    QuadPicture()
    {
        const DWORD pixels[] = {PixelOf(kRed), PixelOf(kGreen), PixelOf(kBlue), PixelOf(kYellow)};
        CBitmap bitmap;
        bitmap.CreateBitmap(2, 2, 1, 32, pixels);
        holder.CreateFromBitmap(bitmap);
    }
    CPictureHolder holder;
};

// The cell (or pixel) at column x of row y, rows of the width given.
std::size_t Cell(int width, int x, int y)
{
    // With x = 0 and y = height this is the cell count of the whole strip, which is how buffers
    // are sized: Cell(7, 0, 5) = 35.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// Cells of a buffer that are not calm, as (column, row).
std::vector<std::pair<int, int>> Raised(const CWaterRipple& ripple, int buffer)
{
    // Cells are gathered row by row, so the first one lies in the topmost raised row and the last
    // one in the lowest. The random row test relies on this order.
    std::vector<std::pair<int, int>> cells;
    const std::vector<std::int32_t>& heights = ripple.GetHeights(buffer);
    for (int y = 0; y < ripple.GetHeight(); ++y) {
        for (int x = 0; x < ripple.GetWidth(); ++x) {
            if (heights[Cell(ripple.GetWidth(), x, y)] != 0)
                cells.emplace_back(x, y);
        }
    }
    return cells;
}

std::int32_t HeightAt(const CWaterRipple& ripple, int buffer, int x, int y)
{
    return ripple.GetHeights(buffer)[Cell(ripple.GetWidth(), x, y)];
}

// A strip of distinct pixels with the unused byte set, and a target of a colour of its own.
struct Strips {
    // The target takes its size from the source, so source must stay declared before target:
    // members are initialised in the order of their declaration.
    Strips(int width, int height) : source(Cell(width, 0, height)), target(source.size(), kUntouched)
    {
        // The low byte alone tells up to 200 cells apart, and the strips here have at most 120.
        // Cell 1 becomes 0xAB391F15: 37 + 20, 11 + 20 and 1 + 20 under the unused byte.
        for (std::size_t i = 0; i < source.size(); ++i)
            source[i] = 0xAB000000 | static_cast<DWORD>((i * 37) % 200 + 20) << 16
                | static_cast<DWORD>((i * 11) % 200 + 20) << 8 | static_cast<DWORD>(i % 200 + 20);
    }
    static constexpr DWORD kUntouched = 0x12345678;
    std::vector<DWORD> source;
    std::vector<DWORD> target;
};

} // namespace

TEST(DibSection, CreateWithoutHeaderOrPixelsLeavesNoSection)
{
    const BITMAPINFOHEADER header = PackedHeader(1, 1, 32);
    const DWORD pixel = PixelOf(kRed);
    CDibSection dib;
    // A valid section comes first, so that the failing calls below have something to discard.
    ASSERT_TRUE(dib.Create(&header, &pixel));
    EXPECT_FALSE(dib.Create(nullptr, &pixel));
    EXPECT_TRUE(dib.IsEmpty()) << "a failed Create leaves nothing of the bitmap before";
    EXPECT_FALSE(dib.Create(&header, nullptr));
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(nullptr, dib.GetBits());
    EXPECT_EQ(nullptr, dib.GetPalette().GetSafeHandle());
    CTestCanvas canvas(2, 2);
    EXPECT_EQ(0, dib.Draw(&canvas.dc, 0, 0));
    EXPECT_EQ(kWhite, canvas.At(0, 0));
}

TEST(DibSection, CreateCopiesThePixelsAndTheColourTableIntoThePalette)
{
    // A header followed by exactly the three colours it says it uses, then the rows of 3 × 2 (padded to 4).
    const BITMAPINFOHEADER header = PackedHeader(3, 2, 8, 3);
    // RGBQUAD stores blue first, so the entries are red, green and blue in that order.
    const RGBQUAD table[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    std::vector<BYTE> block(sizeof(header) + sizeof(table));
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + sizeof(header), table, sizeof(table));
    // Three 8-bit pixels take 3 bytes and a row is padded to 4, which makes 8 bytes for both rows.
    // The bottom row is stored first.
    const BYTE rows[8] = {0, 1, 2, 0, /* top row: */ 2, 2, 1, 0};
    CDibSection dib;
    ASSERT_TRUE(dib.Create(reinterpret_cast<const BITMAPINFOHEADER*>(block.data()), rows));
    EXPECT_EQ(0, std::memcmp(rows, dib.GetBits(), sizeof(rows)));
    EXPECT_EQ(3, dib.GetWidth());
    EXPECT_EQ(2, dib.GetHeight());
    // The section has the full 256 colours of 8 bits per pixel, although the header counts only
    // three.
    EXPECT_EQ(256, dib.GetColourCount());
    EXPECT_EQ(255, dib.GetBitmapInfo()->bmiColors[2].rgbBlue);

    ASSERT_EQ(256, dib.GetPalette().GetEntryCount());
    PALETTEENTRY entries[4]{};
    dib.GetPalette().GetPaletteEntries(0, 4, entries);
    EXPECT_EQ(255, entries[0].peRed);
    EXPECT_EQ(255, entries[1].peGreen);
    EXPECT_EQ(255, entries[2].peBlue);
    EXPECT_EQ(0, entries[3].peRed + entries[3].peGreen + entries[3].peBlue) << "entries past the table are black";

    CTestCanvas canvas(3, 2);
    EXPECT_EQ(2, dib.Draw(&canvas.dc, 0, 0));
    // The top line has the indices 2, 2, 1, so it shows blue, blue, green; the bottom line has 0,
    // 1, 2 and starts with red.
    EXPECT_TRUE(Shows(canvas, {{0, 0, kBlue}, {2, 0, kGreen}, {0, 1, kRed}, {2, 1, kBlue}}));
}

TEST(DibSection, AnImageSizeLargerThanTheBitmapCopiesOnlyTheBitmap)
{
    BITMAPINFOHEADER header = PackedHeader(1, 2, 32);
    header.biSizeImage = 4096;
    // The source really holds 1024 × 4 = 4096 bytes, matching the size the header states, while
    // the bitmap itself needs only 1 × 2 × 4 = 8.
    std::vector<DWORD> pixels(1024, PixelOf(kGreen));
    CDibSection dib;
    ASSERT_TRUE(dib.Create(&header, pixels.data()));
    EXPECT_EQ(PixelOf(kGreen), static_cast<const DWORD*>(dib.GetBits())[1]);
}

TEST(DibSection, BitmapsWithoutColourTableHaveTheDefaultPalette)
{
    const BITMAPINFOHEADER header = PackedHeader(1, 1, 24);
    // One 24-bit pixel takes 3 bytes, and its row is padded to 4.
    const BYTE pixel[4] = {};
    CDibSection dib;
    ASSERT_TRUE(dib.Create(&header, pixel));
    ASSERT_EQ(256, dib.GetPalette().GetEntryCount());
    struct Case {
        UINT index;
        BYTE red, green, blue;
    };
    // From index 16 the cases fit a colour cube with steps of 51, red running fastest: 17 = 16 + 1
    // is the first red step, 22 = 16 + 6 the first green, 52 = 16 + 36 the first blue, and 231 =
    // 16 + 215 is white. The greys start again at black on 232 and reach white on 255, with 255 /
    // 23 rounded to 11 as the first step.
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 255, 255, 255}, Case{3, 0, 255, 0}, Case{8, 0, 0, 128},
             Case{15, 192, 192, 192}, Case{17, 51, 0, 0}, Case{22, 0, 51, 0}, Case{52, 0, 0, 51},
             Case{231, 255, 255, 255}, Case{232, 0, 0, 0}, Case{233, 11, 11, 11}, Case{255, 255, 255, 255}}) {
        PALETTEENTRY entry{};
        dib.GetPalette().GetPaletteEntries(c.index, 1, &entry);
        EXPECT_EQ(c.red, entry.peRed) << c.index;
        EXPECT_EQ(c.green, entry.peGreen) << c.index;
        EXPECT_EQ(c.blue, entry.peBlue) << c.index;
    }
}

TEST(DibSection, DrawShowsTheBottomUpRowsUprightAndCountsTheLines)
{
    const BITMAPINFOHEADER header = PackedHeader(2, 3, 32);
    const DWORD pixels[]
        = {PixelOf(kRed), PixelOf(kRed), PixelOf(kGreen), PixelOf(kGreen), PixelOf(kBlue), PixelOf(kYellow)};
    CDibSection dib;
    ASSERT_TRUE(dib.Create(&header, pixels));
    CTestCanvas canvas(4, 6);
    EXPECT_EQ(3, dib.Draw(&canvas.dc, 1, 2, TRUE));
    // The last stored row, blue and yellow, lands on the top line, y = 2, and the first, red, on y
    // = 4. The white spots above, below and to the right show that nothing is drawn outside the 2
    // × 3 area at (1, 2).
    EXPECT_TRUE(Shows(canvas,
        {{1, 1, kWhite}, {1, 2, kBlue}, {2, 2, kYellow}, {1, 3, kGreen}, {2, 4, kRed}, {3, 4, kWhite},
            {1, 5, kWhite}}));
}

TEST(DibSection, CaptureWindowKeepsThePictureUpright)
{
    const QuadPicture picture;
    CDibSection dib;
    // The picture of 2 × 2 is stretched to 4 × 2, so each of its pixels covers two columns.
    ASSERT_TRUE(dib.CaptureWindow(&picture.holder, 4, 2));
    EXPECT_EQ(32, dib.GetBitmapInfo()->bmiHeader.biBitCount);
    EXPECT_EQ(2, dib.GetBitmapInfo()->bmiHeader.biHeight);
    const auto* pixels = static_cast<const DWORD*>(dib.GetBits());
    // Row 0 is the bottom line: the picture's lower half.
    const DWORD expected[] = {PixelOf(kBlue), PixelOf(kBlue), PixelOf(kYellow), PixelOf(kYellow), PixelOf(kRed),
        PixelOf(kRed), PixelOf(kGreen), PixelOf(kGreen)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], pixels[i]) << i;
    CTestCanvas canvas(4, 2);
    EXPECT_EQ(2, dib.Draw(&canvas.dc, 0, 0));
    EXPECT_TRUE(Shows(canvas, {{0, 0, kRed}, {3, 0, kGreen}, {0, 1, kBlue}}));

    // Both refused captures must leave the section empty; the first of them also has to discard
    // the picture captured above.
    EXPECT_FALSE(dib.CaptureWindow(nullptr, 4, 2));
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_FALSE(dib.CaptureWindow(&picture.holder, 0, 2));
    EXPECT_TRUE(dib.IsEmpty());
}

TEST(WaterRipple, ARandomDropLandsWhereItsDiscFits)
{
    struct Case {
        int width, height, radius;
        int lowest, highest; // of the column chosen
    };
    // The bounds are radius + 1 and width - radius - 1. For a radius of 6 that gives 7 to 295 in a
    // width of 302, but only 7 and 8 in a width of 15.
    for (const Case c : {Case{302, 75, 6, 7, 295}, Case{15, 75, 6, 7, 8}}) {
        CWaterRipple ripple;
        ASSERT_TRUE(ripple.Create(c.width, c.height));
        std::set<int> columns;
        // A fixed seed makes a run repeat the same places with the same C library.
        std::srand(7);
        for (int drop = 0; drop < 200; ++drop) {
            // Heights left from the drop before would widen the extent measured below.
            ripple.Clear();
            ripple.Drop(-1, 30, c.radius, 50, FALSE);
            const auto cells = Raised(ripple, 0);
            ASSERT_FALSE(cells.empty());
            int left = c.width, right = -1;
            for (const auto& [x, y] : cells) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            // The disc is symmetric, so its centre is the middle of its outermost columns: a disc
            // around 7 reaches from 2 to 12, and (2 + 12) / 2 = 7.
            const int centre = (left + right) / 2;
            EXPECT_GE(centre, c.lowest) << c.width;
            EXPECT_LE(centre, c.highest) << c.width;
            columns.insert(centre);
        }
        EXPECT_GT(columns.size(), 1U) << c.width;
    }
    // A row chosen at random keeps the disc inside the height alike.
    CWaterRipple ripple;
    // By the same bounds a height of 15 leaves only the rows 7 and 8, and a hundred drops are
    // expected to hit both.
    ripple.Create(40, 15);
    std::set<int> rows;
    for (int drop = 0; drop < 100; ++drop) {
        ripple.Clear();
        ripple.Drop(20, -1, 6, 50, TRUE);
        const auto cells = Raised(ripple, 1);
        ASSERT_FALSE(cells.empty());
        rows.insert((cells.front().second + cells.back().second) / 2);
    }
    EXPECT_EQ((std::set<int>{7, 8}), rows);
    // Where no disc fits, no place is drawn for it (and nothing divides by zero).
    ripple.Clear();
    // In a size of 13 the lowest place would be 7 and the highest 13 - 6 - 1 = 6, so the range is
    // empty.
    ripple.Create(13, 13);
    ripple.Drop(-1, -1, 6, 50, FALSE);
    EXPECT_TRUE(Raised(ripple, 0).empty());
}

TEST(WaterRipple, ADropRaisesTheCellsOfItsDiscInsideTheBorder)
{
    struct Case {
        const char* what;
        int x, y, radius;
        BOOL second;
        std::size_t cells;
    };
    // The counts fit cells whose squared distance from the centre is below the squared radius.
    // Radius 6 gives 109 cells, and radius 1 only the centre. Around the corner (0, 0) the border
    // row and column are left out, so columns 1 to 5 contribute 5 + 5 + 5 + 4 + 3 = 22 cells.
    for (const Case c : {Case{"well inside", 150, 37, 6, FALSE, 109},
             Case{"in the second buffer", 150, 37, 6, TRUE, 109}, Case{"one cell", 20, 20, 1, FALSE, 1},
             Case{"on the corner", 0, 0, 6, FALSE, 22}, Case{"on the far corner", 301, 74, 6, TRUE, 22},
             Case{"outside", 1000, 1000, 6, FALSE, 0}, Case{"of no radius", 20, 20, 0, FALSE, 0}}) {
        CWaterRipple ripple;
        ripple.Create(302, 75);
        ripple.Drop(c.x, c.y, c.radius, 50, c.second);
        const auto raised = Raised(ripple, c.second ? 1 : 0);
        EXPECT_EQ(c.cells, raised.size()) << c.what;
        EXPECT_TRUE(Raised(ripple, c.second ? 0 : 1).empty()) << c.what;
        for (const auto& [x, y] : raised) {
            EXPECT_TRUE(x > 0 && x < 301 && y > 0 && y < 74) << c.what << ": " << x << "," << y;
            EXPECT_EQ(50, HeightAt(ripple, c.second ? 1 : 0, x, y));
        }
    }
}

TEST(WaterRipple, RenderOnCalmWaterCopiesTheInnerCellsAndKeepsTheBorder)
{
    CWaterRipple ripple;
    ripple.Create(7, 5);
    Strips strips(7, 5);
    ripple.Render(strips.source.data(), strips.target.data());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const std::size_t i = Cell(7, x, y);
            const bool border = x == 0 || y == 0 || x == 6 || y == 4;
            // Inner pixels arrive with the unused byte cleared, hence the mask on the source. The
            // border is left unwritten, because its cells lack a neighbour on some side.
            EXPECT_EQ(border ? Strips::kUntouched : strips.source[i] & 0x00FFFFFF, strips.target[i]) << x << "," << y;
        }
    }
    // Each Render swaps the two height buffers, so two calls lead back to buffer 0.
    EXPECT_EQ(1, ripple.GetCurrentBuffer());
    ripple.Render(strips.source.data(), strips.target.data());
    EXPECT_EQ(0, ripple.GetCurrentBuffer());
}

TEST(WaterRipple, RefractionShiftsBySlopeAndShadesTheColours)
{
    constexpr int kWidth = 12;
    CWaterRipple ripple;
    ripple.Create(kWidth, 10);
    ripple.Drop(4, 3, 1, 16, FALSE); // one cell of buffer 0 raised by 16
    Strips strips(kWidth, 10);
    // The raised cell stands 16 above its right and lower neighbours, and a slope of 16 moves the
    // source by 16 / 8 = 2 cells in that direction: (4, 3) reads (6, 5).
    strips.source[Cell(kWidth, 6, 5)] = 0x00FF0805; // two rows down, two columns right
    // The cell at (3, 3) has a slope of -16 to its right neighbour, so it reads two columns to its
    // own left, at (1, 3).
    strips.source[Cell(kWidth, 1, 3)] = 0x00FFF805; // three columns left
    const DWORD aboveSource = strips.source[Cell(kWidth, 4, 0)];
    ripple.Render(strips.source.data(), strips.target.data());
    struct Case {
        const char* what;
        int x, y;
        DWORD expected;
    };
    // The horizontal slope is subtracted from each colour byte and held within 0 to 255. With 16,
    // FF 08 05 becomes EF 00 00; with -16, FF F8 05 becomes FF FF 15. The cell above has no
    // horizontal slope, so its colour stays as read from two rows higher.
    for (const Case c : {Case{"the raised cell darkens by its slope", 4, 3, 0x00EF0000},
             Case{"left of it, the slope is negative and lightens", 3, 3, 0x00FFFF15},
             Case{"above it, only the rows move", 4, 2, aboveSource & 0x00FFFFFF}}) {
        EXPECT_EQ(c.expected, strips.target[Cell(kWidth, c.x, c.y)]) << c.what;
    }

    // A source index past the strip leaves the target as it was.
    CWaterRipple steep;
    steep.Create(kWidth, 10);
    // A slope of 800 moves the source by 100 rows and 100 columns: 107 × 12 + 104 = 1388, far
    // beyond the 120 cells of the strip.
    steep.Drop(4, 7, 1, 800, FALSE);
    Strips steepStrips(kWidth, 10);
    steep.Render(steepStrips.source.data(), steepStrips.target.data());
    EXPECT_EQ(Strips::kUntouched, steepStrips.target[Cell(kWidth, 4, 7)]);
}

TEST(WaterRipple, AWaveStepSpreadsTheOldHeightsAndDampsThem)
{
    struct Case {
        int old; // the cell's height in the buffer left behind (1 while buffer 0 is current)
        int next; // its height in the buffer being computed
        int centre, neighbour; // after the step
    };
    // A cell gets a quarter of its neighbours' old heights minus its own previous height in the
    // buffer being computed, and then loses a 32nd of the result. A neighbour of 256 gives 64 - 2
    // = 62. The shift rounds down, so -100 loses -4 and becomes -96, while 10 is too small to lose
    // anything.
    for (const Case c :
        {Case{256, 0, 0, 62}, Case{256, 256, -248, 62}, Case{0, 100, -96, 0}, Case{40, 0, 0, 10}, Case{4, 0, 0, 1}}) {
        CWaterRipple ripple;
        ripple.Create(9, 9);
        // The old height goes into buffer 1 and the one to be replaced into buffer 0, since a new
        // ripple starts with buffer 0 current.
        ripple.Drop(4, 4, 1, c.old, TRUE);
        ripple.Drop(4, 4, 1, c.next, FALSE);
        Strips strips(9, 9);
        ripple.Render(strips.source.data(), strips.target.data());
        EXPECT_EQ(c.centre, HeightAt(ripple, 0, 4, 4)) << c.old << "/" << c.next;
        // The neighbour checked is a diagonal one, so the step must count diagonals as well as the
        // four sides.
        EXPECT_EQ(c.neighbour, HeightAt(ripple, 0, 5, 5)) << c.old << "/" << c.next;
        EXPECT_EQ(0, HeightAt(ripple, 0, 6, 4)) << "two cells away";
        EXPECT_EQ(c.old, HeightAt(ripple, 1, 4, 4)) << "the old buffer is read only";
    }
}

TEST(WaterRipple, RipplesAStripDrawnFromAPicture)
{
    constexpr int kWidth = 302;
    constexpr int kHeight = 75;
    // Vertical bands of colour, so that any displacement shows.
    std::vector<DWORD> bands(Cell(kWidth, 0, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        // The light bands also lose blue from row to row, from 250 down to 176, so that a purely
        // vertical shift changes their colour too.
        for (int x = 0; x < kWidth; ++x)
            bands[Cell(kWidth, x, y)] = (x / 8) % 2 ? PixelOf(RGB(40, 110, 200)) : PixelOf(RGB(230, 240, 250 - y));
    }
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(kWidth, kHeight, 1, 32, bands.data()));
    CPictureHolder picture;
    ASSERT_TRUE(picture.CreateFromBitmap(bitmap));
    CDibSection still;
    CDibSection shown;
    ASSERT_TRUE(still.CaptureWindow(&picture, kWidth, kHeight));
    // The shown strip starts as a full copy of the picture because Render leaves its border
    // unwritten.
    ASSERT_TRUE(shown.CaptureWindow(&picture, kWidth, kHeight));

    CWaterRipple ripple;
    ripple.Create(kWidth, kHeight);
    ripple.Drop(150, 37, 6, 50, FALSE);
    ripple.Drop(60, 20, 6, 50, FALSE);
    // Each frame reads the still strip again, so displacements do not build up from one frame to
    // the next.
    for (int frame = 0; frame < 24; ++frame)
        ripple.Render(static_cast<const DWORD*>(still.GetBits()), static_cast<DWORD*>(shown.GetBits()));

    CTestCanvas canvas(kWidth + 20, kHeight + 20);
    EXPECT_EQ(kHeight, shown.Draw(&canvas.dc, 10, 10));
    canvas.Save("water_ripple");
    CTestCanvas calm(kWidth + 20, kHeight + 20);
    still.Draw(&calm.dc, 10, 10);
    int moved = 0;
    for (int y = 10; y < 10 + kHeight; ++y) {
        // Each pixel that differs from the calm strip adds one.
        for (int x = 10; x < 10 + kWidth; ++x)
            moved += canvas.At(x, y) != calm.At(x, y);
    }
    EXPECT_GT(moved, 200) << "the rings show";
    // A wave spreads one cell per step, so 24 frames carry the drop at column 150 from its edge at
    // 155 to column 179 at most. This spot is column 290 of the strip, and the next one is column
    // 2, while the drop at 60 reaches no further left than 31.
    EXPECT_EQ(calm.At(300, 80), canvas.At(300, 80)) << "far from the drops the water is calm";
    EXPECT_EQ(calm.At(12, 12), canvas.At(12, 12));
}
