/*
 * Recolours 24-bit planes in place. Where a new byte depends only on its channel and old value, a
 * table of 256 entries is worked out first and the rows are then mapped through it in bands handed
 * out by ForRowBands; the histogram and the channel sums are gathered over the whole plane before
 * their tables are built. Red pupils and mark blending need several channels or a second picture
 * at once, so they compute each pixel directly. No loop goes past width × 3 bytes of a row.
 */
#include "ColourAdjust.h"

#include "RowBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using LookupTable = std::array<BYTE, 256>;

BYTE ClampToByte(double value)
{
    return static_cast<BYTE>(std::clamp(std::lround(value), 0L, 255L));
}

void ApplyTables(PixelPlane plane, const LookupTable& blue, const LookupTable& green, const LookupTable& red)
{
    ForRowBands(static_cast<long>(plane.width) * plane.height, plane.height, [&](int first, int last) {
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
    ForRowBands(static_cast<long>(plane.width) * plane.height, plane.height, [&](int first, int last) {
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

// value' = ⌊((value − 128) × (100 + contrast) + 100 × (128 + brightness) + 50) / 100⌋, clamped: the brightness
// and contrast rule counted in whole hundredths, so that the table and the vector pass agree on every value, halves
// included (they round up).
class LightStep {
public:
    // Multiplying out (value − 128) × gain leaves one constant, so a value costs one product and
    // one sum. Brightness 10 and contrast 50 give gain 150 and offset 13800 − 19200 + 50 = −5350;
    // value 200 becomes 24650 hundredths, that is 246.
    LightStep(int brightness, int contrast)
        : m_gain(100 + contrast),
          m_offset(100 * (128 + brightness) - 128 * m_gain + 50)
    {}

    BYTE Apply(int value) const
    {
        const int hundredths = value * m_gain + m_offset;
        // Negative sums are caught before the division: −150 / 100 is −1, which would wrap to 255
        // as a byte.
        return hundredths < 0 ? BYTE{0} : static_cast<BYTE>(std::min(hundredths / 100, 255));
    }

    // Applies the rule to the leading whole blocks of 16 bytes at once; returns how many bytes it did.
    std::size_t ApplyInBlocks(BYTE* bytes, std::size_t count) const
    {
#if defined(__SSE2__)
        // In 16-bit lanes: value × gain fits (at most 255 × 200); the offset is added or taken off with saturation,
        // which clamps below at 0 and keeps every sum of 25 600 or more at least that high, so the packing to
        // bytes clamps it to 255; ⌊x / 100⌋ is ⌊x × 41944 / 2²²⌋ for every x up to 25 700.
        const __m128i gain = _mm_set1_epi16(static_cast<short>(m_gain));
        // Unsigned lanes cannot hold a negative offset, so it is split into two amounts of which
        // at least one is 0.
        const __m128i raise = _mm_set1_epi16(static_cast<short>(std::max(m_offset, 0)));
        const __m128i lower = _mm_set1_epi16(static_cast<short>(std::max(-m_offset, 0)));
        // The constant exceeds a short, but its bit pattern survives and _mm_mulhi_epu16 reads it
        // as unsigned. That call already drops 16 bits, so the shift by 6 completes the 22.
        const __m128i hundredth = _mm_set1_epi16(static_cast<short>(41944));
        const __m128i zero = _mm_setzero_si128();
        const auto lanes = [&](__m128i values) {
            __m128i sum = _mm_subs_epu16(_mm_adds_epu16(_mm_mullo_epi16(values, gain), raise), lower);
            return _mm_srli_epi16(_mm_mulhi_epu16(sum, hundredth), 6);
        };
        std::size_t done = 0;
        // With 50 bytes this stops at 48; the caller must finish the other 2.
        for (; done + 16 <= count; done += 16) {
            auto* block = reinterpret_cast<__m128i*>(bytes + done);
            const __m128i values = _mm_loadu_si128(block);
            _mm_storeu_si128(block,
                _mm_packus_epi16(lanes(_mm_unpacklo_epi8(values, zero)), lanes(_mm_unpackhi_epi8(values, zero))));
        }
        return done;
#else
        (void)bytes;
        (void)count;
        return 0;
#endif
    }

private:
    int m_gain;
    int m_offset;
};

// The weights add up to 256, so white gives exactly 255 and the result is always a valid histogram
// index.
int Luminance(const BYTE* pixel)
{
    return (pixel[0] * 29 + pixel[1] * 150 + pixel[2] * 77 + 128) >> 8;
}

} // namespace

void AdjustLight(PixelPlane plane, int brightness, int contrast)
{
    const LightStep step(brightness, contrast);
    LookupTable table{};
    for (int v = 0; v < 256; ++v)
        table[v] = step.Apply(v);
    const std::size_t rowBytes = static_cast<std::size_t>(plane.width) * 3;
    ForRowBands(static_cast<long>(plane.width) * plane.height, plane.height, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            BYTE* row = plane.Row(y);
            const std::size_t done = step.ApplyInBlocks(row, rowBytes);
            for (std::size_t i = done; i < rowBytes; ++i)
                row[i] = table[row[i]];
        }
    });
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
    // Each end moves inward until the pixels counted so far exceed the cut. With 1000 pixels the
    // cut is 5, so low is the level of the sixth darkest pixel. Below 200 pixels the cut is 0 and
    // only empty levels are skipped.
    for (std::uint64_t seen = histogram[0]; low < 255 && seen <= cut; seen += histogram[++low]) {}
    int high = 255;
    for (std::uint64_t seen = histogram[255]; high > 0 && seen <= cut; seen += histogram[--high]) {}
    // A single remaining level, or an empty plane, offers no range to stretch; the former would
    // also divide by zero below.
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
        // Sums serve in place of means because the channels have equally many pixels. Sums of 300,
        // 600 and 900 give grey 600 and gains 2, 1 and 2/3; an all-zero channel keeps gain 1
        // instead of dividing by zero.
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
    // Holding the weight to 100 keeps share within 25500, so the target's part below cannot become
    // negative.
    const int weight = std::clamp(weightPercent, 0, 100);
    // Limits in mark coordinates: x = −3 starts at column 3, which lands on target column 0. A
    // mark wholly outside gives last ≤ first, and nothing is drawn.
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
            // Adding 12750, half the divisor, rounds to nearest: share 12750 with mark 200 and
            // target 100 gives 150.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<BYTE>((in[c] * share + out[c] * (25500 - share) + 12750) / 25500);
        }
    }
}
