/*
 * Converts bitmaps between palette indices and blue-green-red triples. Expansion is a plain table
 * lookup, while reduction searches the palette for the nearest entry and keeps the answers in a
 * direct-mapped cache that lives as long as its CNearestColour. With error diffusion, two rows of
 * carried error are also passed down the picture, so rows must be handled from the top and pixels
 * from left to right.
 */
#include "Palette.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kCacheSize = 1 << 16;
// Set above the 24 colour bits in every stored key. Without it black would have key 0, the same as
// an entry that was never filled.
constexpr std::uint32_t kCachedFlag = 1u << 24;

std::uint32_t ColourKey(BYTE blue, BYTE green, BYTE red)
{
    return static_cast<std::uint32_t>(blue) | (static_cast<std::uint32_t>(green) << 8)
        | (static_cast<std::uint32_t>(red) << 16);
}

BYTE ClampToByte(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

} // namespace

CNearestColour::CNearestColour(const RGBQUAD* palette, int count)
    : m_palette(palette),
      m_count(std::clamp(count, 1, 256)),
      m_cache(kCacheSize)
{}

BYTE CNearestColour::IndexOf(BYTE blue, BYTE green, BYTE red)
{
    const std::uint32_t key = ColourKey(blue, green, red) | kCachedFlag;
    // The upper 16 bits of the product choose the slot. Colours that share a slot evict each
    // other, so the full key is compared before the index is believed.
    CacheEntry& entry = m_cache[(key * 2654435761u) >> 16 & (kCacheSize - 1)];
    if (entry.key != key) {
        entry.key = key;
        entry.index = NearestPaletteIndex(m_palette, m_count, blue, green, red);
    }
    return entry.index;
}

BYTE NearestPaletteIndex(const RGBQUAD* palette, int count, BYTE blue, BYTE green, BYTE red)
{
    int best = 0;
    // Larger than any real distance (at most 3 * 255 * 255 = 195075), so the first entry is always
    // taken. Ties keep the lower index, and an exact match ends the search.
    int bestDistance = 1 << 30;
    for (int i = 0; i < count && bestDistance > 0; ++i) {
        const int db = palette[i].rgbBlue - blue;
        const int dg = palette[i].rgbGreen - green;
        const int dr = palette[i].rgbRed - red;
        const int distance = db * db + dg * dg + dr * dr;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<BYTE>(best);
}

bool ExpandToTrueColour(const CDib& source, CDib& target)
{
    if (!target.Create(source.Width(), source.Height(), 24))
        return false;
    const RGBQUAD* palette = source.Palette();
    for (int y = 0; y < source.Height(); ++y) {
        const BYTE* in = source.Row(y);
        BYTE* out = target.Row(y);
        for (int x = 0; x < source.Width(); ++x, out += 3) {
            const RGBQUAD& colour = palette[in[x]];
            out[0] = colour.rgbBlue;
            out[1] = colour.rgbGreen;
            out[2] = colour.rgbRed;
        }
    }
    return true;
}

bool ReduceToPalette(const CDib& source, const RGBQUAD* palette, int count, bool errorDiffusion, CDib& target)
{
    if (source.Bpp() != 24 || palette == nullptr || count < 1 || count > 256)
        return false;
    if (!target.Create(source.Width(), source.Height(), 8))
        return false;
    std::memcpy(target.Palette(), palette, sizeof(RGBQUAD) * static_cast<std::size_t>(count));
    // The cache object keeps only the pointer, so the target's palette must stay in place while
    // rows are mapped.
    CNearestColour nearest(target.Palette(), count);

    const int width = source.Width();
    // Errors carried to this row and the next, three channels per pixel, one pixel of margin on each side.
    std::vector<int> current(errorDiffusion ? static_cast<std::size_t>(width + 2) * 3 : 0);
    std::vector<int> next(current.size());
    for (int y = 0; y < source.Height(); ++y) {
        const BYTE* in = source.RowFromTop(y);
        BYTE* out = target.RowFromTop(y);
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = in + static_cast<std::ptrdiff_t>(x) * 3;
            int want[3] = {pixel[0], pixel[1], pixel[2]};
            if (errorDiffusion) {
                // Carried errors are held in sixteenths and divided only here. The clamp keeps the
                // wanted colour within a byte, so the error passed on stays bounded.
                for (int c = 0; c < 3; ++c)
                    want[c] = std::clamp(want[c] + current[(x + 1) * 3 + c] / 16, 0, 255);
            }
            const BYTE index = nearest.IndexOf(ClampToByte(want[0]), ClampToByte(want[1]), ClampToByte(want[2]));
            out[x] = index;
            if (!errorDiffusion)
                continue;
            const RGBQUAD& got = palette[index];
            const int error[3] = {want[0] - got.rgbBlue, want[1] - got.rgbGreen, want[2] - got.rgbRed};
            for (int c = 0; c < 3; ++c) {
                // The shares 7, 3, 5 and 1 add up to 16: an error of 32 hands on 14, 6, 10 and 2.
                current[(x + 2) * 3 + c] += error[c] * 7;
                next[x * 3 + c] += error[c] * 3;
                next[(x + 1) * 3 + c] += error[c] * 5;
                next[(x + 2) * 3 + c] += error[c];
            }
        }
        if (errorDiffusion) {
            // The next row's errors become current, and the old buffer must be cleared because the
            // loop above only adds to it.
            current.swap(next);
            std::fill(next.begin(), next.end(), 0);
        }
    }
    return true;
}
