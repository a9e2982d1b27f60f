#include "ColourAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace {

using LookupTable = std::array<BYTE, 256>;

BYTE ClampToByte(double value)
{
    return static_cast<BYTE>(std::clamp(std::lround(value), 0L, 255L));
}

// Below this many pixels a pass runs on the calling thread alone; above it, the rows are shared out.
constexpr long kParallelPixels = 1L << 20;
constexpr unsigned kMostBands = 4;

// Runs the pass over bands of rows at once for a large plane; each band is its own rows, so nothing is shared.
void ForRowBands(const PixelPlane& plane, const std::function<void(int first, int last)>& pass)
{
    const long pixels = static_cast<long>(plane.width) * plane.height;
    const unsigned bands = pixels < kParallelPixels ? 1U
                                                    : std::clamp(std::thread::hardware_concurrency(), 1U,
                                                        std::min(kMostBands, static_cast<unsigned>(plane.height)));
    std::vector<std::thread> helpers;
    const int rowsPerBand = (plane.height + static_cast<int>(bands) - 1) / static_cast<int>(bands);
    for (unsigned band = 1; band < bands; ++band) {
        const int first = static_cast<int>(band) * rowsPerBand;
        helpers.emplace_back(pass, first, std::min(plane.height, first + rowsPerBand));
    }
    pass(0, std::min(plane.height, rowsPerBand));
    for (std::thread& helper : helpers)
        helper.join();
}

void ApplyTables(PixelPlane plane, const LookupTable& blue, const LookupTable& green, const LookupTable& red)
{
    ForRowBands(plane, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            BYTE* pixel = plane.Row(y);
            for (int x = 0; x < plane.width; ++x, pixel += 3) {
                pixel[0] = blue[pixel[0]];
                pixel[1] = green[pixel[1]];
                pixel[2] = red[pixel[2]];
            }
        }
    });
}

void ApplyTable(PixelPlane plane, const LookupTable& table)
{
    // One table for every channel: each row is one run of bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(plane.width) * 3;
    ForRowBands(plane, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            BYTE* row = plane.Row(y);
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = table[row[i]];
        }
    });
}

LookupTable OffsetTable(int offset)
{
    LookupTable table{};
    for (int v = 0; v < 256; ++v)
        table[v] = ClampToByte(v + offset);
    return table;
}

int Luminance(const BYTE* pixel)
{
    return (pixel[0] * 29 + pixel[1] * 150 + pixel[2] * 77 + 128) >> 8;
}

} // namespace

void AdjustLight(PixelPlane plane, int brightness, int contrast)
{
    const double gain = (100.0 + contrast) / 100.0;
    LookupTable table{};
    for (int v = 0; v < 256; ++v)
        table[v] = ClampToByte((v - 128) * gain + 128 + brightness);
    ApplyTable(plane, table);
}

void ShiftChannels(PixelPlane plane, int red, int green, int blue)
{
    ApplyTables(plane, OffsetTable(blue), OffsetTable(green), OffsetTable(red));
}

void NormalizeHistogram(PixelPlane plane)
{
    std::array<std::uint64_t, 256> histogram{};
    for (int y = 0; y < plane.height; ++y) {
        const BYTE* pixel = plane.Row(y);
        for (int x = 0; x < plane.width; ++x, pixel += 3)
            ++histogram[Luminance(pixel)];
    }
    const std::uint64_t total = static_cast<std::uint64_t>(plane.width) * plane.height;
    const std::uint64_t cut = total / 200;
    int low = 0;
    for (std::uint64_t seen = histogram[0]; low < 255 && seen <= cut; seen += histogram[++low]) {}
    int high = 255;
    for (std::uint64_t seen = histogram[255]; high > 0 && seen <= cut; seen += histogram[--high]) {}
    if (high <= low)
        return;
    LookupTable table{};
    for (int v = 0; v < 256; ++v)
        table[v] = ClampToByte((v - low) * 255.0 / (high - low));
    ApplyTable(plane, table);
}

void BalanceGreyWorld(PixelPlane plane)
{
    std::array<std::uint64_t, 3> sums{};
    for (int y = 0; y < plane.height; ++y) {
        const BYTE* pixel = plane.Row(y);
        for (int x = 0; x < plane.width; ++x, pixel += 3) {
            for (int c = 0; c < 3; ++c)
                sums[c] += pixel[c];
        }
    }
    const double grey = (sums[0] + sums[1] + sums[2]) / 3.0;
    std::array<LookupTable, 3> tables{};
    for (int c = 0; c < 3; ++c) {
        const double gain = sums[c] == 0 ? 1.0 : grey / sums[c];
        for (int v = 0; v < 256; ++v)
            tables[c][v] = ClampToByte(v * gain);
    }
    ApplyTables(plane, tables[0], tables[1], tables[2]);
}

void RemoveRedPupils(PixelPlane plane)
{
    for (int y = 0; y < plane.height; ++y) {
        BYTE* pixel = plane.Row(y);
        for (int x = 0; x < plane.width; ++x, pixel += 3) {
            const int others = (pixel[0] + pixel[1]) / 2;
            if (pixel[2] > 60 && pixel[2] * 2 > others * 3)
                pixel[2] = static_cast<BYTE>(others);
        }
    }
}

void BlendMark(
    PixelPlane target, const MarkPixels& mark, int x, int y, int weightPercent, std::optional<RGBQUAD> keyColour)
{
    const int weight = std::clamp(weightPercent, 0, 100);
    const int firstColumn = std::max(0, -x);
    const int lastColumn = std::min(mark.colour.width, target.width - x);
    const int firstRow = std::max(0, -y);
    const int lastRow = std::min(mark.colour.height, target.height - y);
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = firstColumn; column < lastColumn; ++column) {
            const BYTE* in = mark.colour.At(column, row);
            if (keyColour && in[0] == keyColour->rgbBlue && in[1] == keyColour->rgbGreen && in[2] == keyColour->rgbRed)
                continue;
            // Weight of the mark in 1/25500: per cent times alpha.
            const int share = weight * (mark.alpha.IsEmpty() ? 255 : *mark.alpha.At(column, row));
            if (share == 0)
                continue;
            BYTE* out = target.At(x + column, y + row);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<BYTE>((in[c] * share + out[c] * (25500 - share) + 12750) / 25500);
        }
    }
}
