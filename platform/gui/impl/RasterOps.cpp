/*
 * Computes pixels for raster operations and alpha blending on 32-bit images. Both entry points let
 * ForEachRun clip the region and hand over rows of pixels. Raster operations go through a truth
 * table pixel by pixel, while blending does groups of four with SSE2 where it is built in and
 * finishes each row with scalar code. The two blending paths round alike, so a pixel's colour does
 * not depend on its place in the row.
 */
#include "impl/RasterOps.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mlt::gui::impl {
namespace {

// Divides a weighted sum by 255 to the nearest whole number: 128 · 128 = 16384 gives 64.
BYTE Mix(int value)
{
    return static_cast<BYTE>((value + 127) / 255);
}

// Mix of the two weighted sums of red and blue at once, each in its 16 bits ((x + 1 + x / 256) / 256 is
// x / 255 for every sum that can come).
std::uint32_t MixLanes(std::uint32_t sums)
{
    // Adds Mix's 127 to both lanes. A lane must not carry into its neighbour, which holds while
    // the weights total 255 at most, or while a premultiplied source has no colour above its
    // alpha.
    sums += 0x007F007F;
    return ((sums + 0x00010001 + ((sums >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}

// Each colour of the opaque result: Mix(source · sourceWeight + destination · destinationWeight).
QRgb MixPixels(QRgb source, std::uint32_t sourceWeight, QRgb destination, std::uint32_t destinationWeight)
{
    // Red and blue have eight free bits above each, room for a product with a weight up to 255;
    // green lies between them and is mixed on its own.
    const std::uint32_t redBlue
        = MixLanes((source & 0xFF00FF) * sourceWeight + (destination & 0xFF00FF) * destinationWeight);
    const std::uint32_t green
        = MixLanes(((source >> 8) & 0xFF) * sourceWeight + ((destination >> 8) & 0xFF) * destinationWeight);
    return 0xFF000000 | redBlue | (green << 8);
}

#if defined(__SSE2__)
// Mix in each 16-bit lane.
__m128i MixLanes16(__m128i sums)
{
    // The lanes count as unsigned, hence the logical shifts: sums go well past 32767.
    const __m128i x = _mm_add_epi16(sums, _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// MixPixels for the colours of two pixels widened to 16 bits, the target weighed by what the source leaves.
__m128i BlendWide(__m128i source, __m128i destination, __m128i constant, bool sourceAlpha)
{
    const __m128i full = _mm_set1_epi16(255);
    __m128i keep = _mm_sub_epi16(full, constant);
    if (sourceAlpha) {
        // Copies each pixel's alpha, its fourth lane, over all four of its lanes, so every colour
        // gets the same weight.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
        keep = _mm_sub_epi16(full, MixLanes16(_mm_mullo_epi16(alpha, constant)));
    }
    return MixLanes16(_mm_add_epi16(_mm_mullo_epi16(source, constant), _mm_mullo_epi16(destination, keep)));
}

// Blends four pixels at a time; returns how many it did.
int BlendRun(QRgb* line, const QRgb* from, int count, std::uint32_t constant, bool sourceAlpha)
{
    const __m128i weight = _mm_set1_epi16(static_cast<short>(constant));
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i destination = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const __m128i low
            = BlendWide(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(destination, zero), weight, sourceAlpha);
        const __m128i high
            = BlendWide(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(destination, zero), weight, sourceAlpha);
        // The blended alpha lanes mean nothing here; the OR overwrites them with 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
    return x;
}
#else
int BlendRun(QRgb*, const QRgb*, int, std::uint32_t, bool)
{
    // Without SSE2 no pixel is done here, and the caller's scalar loop takes the whole run.
    return 0;
}
#endif

} // namespace

QRgb CombinePixel(BYTE table, QRgb pattern, QRgb source, QRgb destination)
{
    QRgb result = 0;
    for (int index = 0; index < 8; ++index) {
        if (!(table & (1 << index)))
            continue;
        // Each bit position matches exactly one index, so the OR gathers the table's answers
        // without clashes. Table 0xCC has indexes 2, 3, 6 and 7 set, all those with a source bit
        // of 1, and so copies the source.
        result |= ((index & 4) ? pattern : ~pattern) & ((index & 2) ? source : ~source)
            & ((index & 1) ? destination : ~destination);
    }
    return result | 0xFF000000;
}

void ApplyRasterOp(
    QImage& target, const QRegion& devicePixels, DWORD rop, QRgb pattern, const QImage* source, QPoint sourceOrigin)
{
    const BYTE table = TruthTable(rop);
    // An operation that ignores the source must not be clipped to the source's bounds. The 0 then
    // passed for the source cannot change the result.
    const QImage* used = UsesSource(rop) ? source : nullptr;
    ForEachRun(target, devicePixels, used, sourceOrigin, [&](QRgb* line, const QRgb* from, int count, QPoint) {
        for (int x = 0; x < count; ++x)
            line[x] = CombinePixel(table, pattern, from ? from[x] : 0, line[x]);
    });
}

void BlendPixels(QImage& target, const QRegion& devicePixels, const QImage& source, QPoint sourceOrigin,
    BYTE constantAlpha, bool sourceAlpha)
{
    const std::uint32_t constant = constantAlpha;
    ForEachRun(target, devicePixels, &source, sourceOrigin, [&](QRgb* line, const QRgb* from, int count, QPoint) {
        // Takes up where BlendRun stopped, which leaves at most three pixels after SSE2.
        for (int x = BlendRun(line, from, count, constant, sourceAlpha); x < count; ++x) {
            const QRgb s = from[x];
            // Source alpha 128 with constant 128 gives Mix(16384) = 64 and keeps 191 of the
            // target: a source colour of 100 over 200 makes 12800 + 38200 = 51000, which mixes to
            // 200.
            const std::uint32_t keep = 255 - (sourceAlpha ? Mix(static_cast<int>(qAlpha(s) * constant)) : constant);
            line[x] = MixPixels(s, constant, line[x], keep);
        }
    });
}

} // namespace mlt::gui::impl
