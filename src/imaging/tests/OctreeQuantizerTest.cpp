#include "OctreeQuantizer.h"

#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

// Comparisons and printing for the expectations; global, where lookup finds them for RGBQUAD.
bool operator==(const RGBQUAD& a, const RGBQUAD& b)
{
    return std::tie(a.rgbRed, a.rgbGreen, a.rgbBlue, a.rgbReserved)
        == std::tie(b.rgbRed, b.rgbGreen, b.rgbBlue, b.rgbReserved);
}

bool operator<(const RGBQUAD& a, const RGBQUAD& b)
{
    return std::tie(a.rgbRed, a.rgbGreen, a.rgbBlue, a.rgbReserved)
        < std::tie(b.rgbRed, b.rgbGreen, b.rgbBlue, b.rgbReserved);
}

void PrintTo(const RGBQUAD& c, std::ostream* os)
{
    *os << "(" << int(c.rgbRed) << "," << int(c.rgbGreen) << "," << int(c.rgbBlue) << "," << int(c.rgbReserved) << ")";
}

namespace {

using Palette = std::vector<RGBQUAD>;

RGBQUAD Colour(BYTE red, BYTE green, BYTE blue, BYTE reserved = 0)
{
    return RGBQUAD{blue, green, red, reserved};
}

// A packed bitmap: header, colour table, rows padded to 4 bytes. values holds one value a pixel in the order
// the rows are stored (bottom row first): a table index, or 0xRRGGBB for 24 bits.
class PackedDib {
public:
    PackedDib(int bits, int width, int height, const Palette& table, const std::vector<std::uint32_t>& values)
    {
        const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
        const std::size_t size
            = sizeof(BITMAPINFOHEADER) + table.size() * 4 + stride * static_cast<std::size_t>(std::max(height, 0));
        m_words.assign((size + 3) / 4, 0);
        BITMAPINFOHEADER header;
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bits);
        header.biClrUsed = static_cast<DWORD>(table.size());
        auto* block = reinterpret_cast<BYTE*>(m_words.data());
        std::memcpy(block, &header, sizeof header);
        if (!table.empty())
            std::memcpy(block + sizeof header, table.data(), table.size() * 4);
        BYTE* rows = block + sizeof header + table.size() * 4;
        for (int y = 0; y < height && !values.empty(); ++y) {
            BYTE* row = rows + y * stride;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t value = values[static_cast<std::size_t>(y) * width + x];
                if (bits == 24) {
                    row[x * 3] = static_cast<BYTE>(value);
                    row[x * 3 + 1] = static_cast<BYTE>(value >> 8);
                    row[x * 3 + 2] = static_cast<BYTE>(value >> 16);
                } else if (bits == 8) {
                    row[x] = static_cast<BYTE>(value);
                } else if (bits == 4) {
                    row[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? value << 4 : value);
                } else if (bits == 1) {
                    row[x / 8] |= static_cast<BYTE>(value << (7 - x % 8));
                }
            }
        }
    }

    const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_words.data()); }

private:
    std::vector<std::uint32_t> m_words;
};

Palette PaletteOf(const COctreeQuantizer& quantizer)
{
    Palette palette(256);
    palette.resize(quantizer.GetPalette(palette.data()));
    return palette;
}

Palette Quantize(const PackedDib& dib, unsigned maxColors, int colourBits)
{
    COctreeQuantizer quantizer(maxColors, colourBits);
    EXPECT_TRUE(quantizer.AddImage(dib.Header()));
    return PaletteOf(quantizer);
}

// A row of pixels of 24 bits, each colour repeated as often as asked, in the order given.
PackedDib TrueColourRow(const std::vector<std::pair<std::uint32_t, int>>& runs)
{
    std::vector<std::uint32_t> values;
    for (const auto& [rgb, count] : runs)
        values.insert(values.end(), count, rgb);
    return PackedDib(24, static_cast<int>(values.size()), 1, {}, values);
}

TEST(OctreeQuantizer, KeepsFewColoursExactlyInTreeOrder)
{
    const RGBQUAD black = Colour(0, 0, 0), white = Colour(255, 255, 255);
    struct Case {
        const char* name;
        PackedDib dib;
        Palette expected;
    };
    const Case cases[] = {
        {"24 bits, one colour", PackedDib(24, 3, 2, {}, std::vector<std::uint32_t>(6, 0x0AC81E)),
            {Colour(10, 200, 30)}},
        // Nine pixels a row: the second byte of each row holds one pixel, then padding.
        {"1 bit, white before black in the rows",
            PackedDib(1, 9, 2, {black, white}, {1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}), {black, white}},
        // Three pixels a row: the last byte holds one nibble.
        {"4 bits, odd width",
            PackedDib(4, 3, 2, {Colour(250, 0, 0), Colour(0, 0, 250), Colour(0, 250, 0)}, {0, 1, 2, 2, 1, 0}),
            {Colour(0, 0, 250), Colour(0, 250, 0), Colour(250, 0, 0)}},
        {"8 bits, the reserved byte averaged as alpha",
            PackedDib(8, 2, 1, {Colour(40, 80, 120, 100), Colour(40, 80, 120, 201)}, {0, 1}),
            {Colour(40, 80, 120, 150)}},
        {"8 bits, an index past the table counts as black", PackedDib(8, 2, 1, {white}, {0, 5}), {black, white}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Quantize(c.dib, 256, 7));
    }
}

TEST(OctreeQuantizer, FoldsTheNewestDeepestBranchWhenColoursExceedTheLimit)
{
    // Fifteen colours far apart, then two that differ in the lowest bit the tree keeps: the seventeenth leaf
    // folds their branch into its pixel-weighted mean, (200 + 3 × 202) / 4.
    const std::uint32_t far[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0x404040};
    std::vector<std::pair<std::uint32_t, int>> runs;
    std::set<RGBQUAD> expected;
    for (const std::uint32_t rgb : far) {
        runs.emplace_back(rgb, 1);
        expected.insert(Colour(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb)));
    }
    runs.emplace_back(0xC8C8C8, 1);
    runs.emplace_back(0xCACACA, 3);
    expected.insert(Colour(201, 201, 201));

    const Palette palette = Quantize(TrueColourRow(runs), 16, 7);
    EXPECT_EQ(expected, std::set<RGBQUAD>(palette.begin(), palette.end()));
    EXPECT_EQ(16u, palette.size());
}

TEST(OctreeQuantizer, ColourBitsLimitHowFineColoursAreTold)
{
    const PackedDib lowBitsApart = TrueColourRow({{0x102030, 1}, {0x1E2E3E, 3}});
    const PackedDib lastBitApart = TrueColourRow({{0x646464, 1}, {0x656565, 1}});
    struct Case {
        const PackedDib& dib;
        int colourBits;
        Palette expected;
    };
    const Case cases[] = {
        {lowBitsApart, 4, {Colour(26, 42, 58)}},
        {lowBitsApart, 7, {Colour(16, 32, 48), Colour(30, 46, 62)}},
        {lastBitApart, 7, {Colour(100, 100, 100)}},
        {lastBitApart, 8, {Colour(100, 100, 100), Colour(101, 101, 101)}},
        {lastBitApart, 100, {Colour(100, 100, 100), Colour(101, 101, 101)}},
        {lastBitApart, -1, {Colour(100, 100, 100), Colour(101, 101, 101)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourBits);
        EXPECT_EQ(c.expected, Quantize(c.dib, 256, c.colourBits));
    }
}

TEST(OctreeQuantizer, FewerEntriesThanLeavesAreWeightedMeansOfNeighbouringLeaves)
{
    // Sixteen leaves on a 4 × 4 grid of red and green; a leaf's neighbours in the tree share the top bits, so
    // each of four entries stands for one quadrant of the grid. Leaf k has k + 1 pixels.
    std::vector<std::pair<std::uint32_t, int>> runs;
    std::uint64_t sums[4][3] = {};
    int count = 0;
    for (int red = 0; red < 256; red += 64) {
        for (int green = 0; green < 256; green += 64) {
            ++count;
            runs.emplace_back(static_cast<std::uint32_t>(red << 16 | green << 8), count);
            const int quadrant = (red >= 128 ? 2 : 0) + (green >= 128 ? 1 : 0);
            sums[quadrant][0] += static_cast<std::uint64_t>(red) * count;
            sums[quadrant][1] += static_cast<std::uint64_t>(green) * count;
            sums[quadrant][2] += count;
        }
    }
    Palette expected;
    for (const auto& sum : sums)
        expected.push_back(Colour(static_cast<BYTE>(sum[0] / sum[2]), static_cast<BYTE>(sum[1] / sum[2]), 0));

    EXPECT_EQ(expected, Quantize(TrueColourRow(runs), 4, 7));
    // No more leaves than entries: the leaves as they are.
    EXPECT_EQ((Palette{Colour(0, 0, 0), Colour(0, 64, 0)}), Quantize(TrueColourRow({runs[0], runs[1]}), 4, 7));
    EXPECT_TRUE(Quantize(TrueColourRow(runs), 0, 7).empty());
}

TEST(OctreeQuantizer, RefusesDepthsItCannotReadAndAddsNothingWithoutRows)
{
    for (const int bits : {16, 32, 2, 0}) {
        SCOPED_TRACE(bits);
        COctreeQuantizer quantizer(256, 7);
        EXPECT_FALSE(quantizer.AddImage(PackedDib(bits, 2, 2, {}, {}).Header()));
        EXPECT_TRUE(PaletteOf(quantizer).empty());
    }
    for (const int height : {0, -2}) {
        SCOPED_TRACE(height);
        COctreeQuantizer quantizer(256, 7);
        EXPECT_TRUE(quantizer.AddImage(PackedDib(24, 2, height, {}, {}).Header()));
        EXPECT_EQ(0u, quantizer.GetLeafCount());
    }
}

// GIF output: the quantiser's palette handed to the image library's reduction to 8 bits with error diffusion.
TEST(OctreeQuantizer, ErrorDiffusionOverTheQuantisedPaletteKeepsTheRampsBrightness)
{
    constexpr int kWidth = 64, kHeight = 16;
    CxImage ramp(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            ramp.SetPixelColor(
                x, y, Colour(static_cast<BYTE>(x * 4), static_cast<BYTE>(x * 4), static_cast<BYTE>(x * 4)));
    }
    COctreeQuantizer quantizer(4, 7);
    ASSERT_TRUE(quantizer.AddImage(ramp.GetDIB()));
    const Palette palette = PaletteOf(quantizer);
    ASSERT_EQ(4u, palette.size());

    // Mean grey of each band of 8 columns: its own, and after reduction with and without diffusion.
    auto bandMeans = [&](const CxImage& picture) {
        std::vector<double> means(kWidth / 8, 0.0);
        std::vector<std::set<RGBQUAD>> used(kWidth / 8);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const RGBQUAD c = picture.GetPixelColor(x, y, false);
                means[x / 8] += c.rgbGreen / (8.0 * kHeight);
                used[x / 8].insert(c);
            }
        }
        return std::make_pair(means, used);
    };
    CxImage diffused(ramp), nearest(ramp);
    ASSERT_TRUE(diffused.DecreaseBpp(8, true, palette.data(), 4));
    ASSERT_TRUE(nearest.DecreaseBpp(8, false, palette.data(), 4));
    ASSERT_EQ(8, diffused.GetBpp());

    const std::vector<double> original = bandMeans(ramp).first;
    const auto [diffusedMeans, diffusedColours] = bandMeans(diffused);
    const std::vector<double> nearestMeans = bandMeans(nearest).first;
    // Bands whose brightness the palette can reach: between its darkest and brightest entries.
    double diffusedError = 0, nearestError = 0;
    std::size_t mixedBands = 0;
    for (std::size_t band = 1; band + 1 < original.size(); ++band) {
        SCOPED_TRACE(band);
        for (const RGBQUAD& c : diffusedColours[band])
            EXPECT_NE(
                palette.end(), std::find(palette.begin(), palette.end(), Colour(c.rgbRed, c.rgbGreen, c.rgbBlue)));
        diffusedError = std::max(diffusedError, std::abs(diffusedMeans[band] - original[band]));
        nearestError = std::max(nearestError, std::abs(nearestMeans[band] - original[band]));
        mixedBands += diffusedColours[band].size() > 1 ? 1 : 0;
    }
    ASSERT_TRUE(palette.front().rgbGreen < original[1] && original[original.size() - 2] < palette.back().rgbGreen);
    // Dithering shows as neighbouring palette entries mixed within every band, and keeps each band's brightness
    // far closer than mapping every pixel to its nearest entry does.
    EXPECT_EQ(original.size() - 2, mixedBands);
    EXPECT_LT(diffusedError, 4.0);
    EXPECT_GT(nearestError, 4 * diffusedError);
}

} // namespace
