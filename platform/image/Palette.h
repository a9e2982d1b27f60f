#pragma once
// Moving pictures between 8 bits per pixel through a palette and 24 true-colour bits.

#include "Dib.h"

#include <cstdint>
#include <vector>

// The palette entry nearest to a colour (squared distance in red, green and blue).
BYTE NearestPaletteIndex(const RGBQUAD* palette, int count, BYTE blue, BYTE green, BYTE red);

// The palette entry nearest to a colour (squared distance in red, green and blue), remembering recent answers
// so that whole pictures map quickly.
class CNearestColour {
public:
    CNearestColour(const RGBQUAD* palette, int count);
    BYTE IndexOf(BYTE blue, BYTE green, BYTE red);

private:
    struct CacheEntry {
        std::uint32_t key = 0;
        BYTE index = 0;
    };
    const RGBQUAD* m_palette;
    int m_count;
    std::vector<CacheEntry> m_cache;
};

// An 8-bit bitmap as 24 bits; false when memory is short.
bool ExpandToTrueColour(const CDib& source, CDib& target);
// A 24-bit bitmap mapped onto the palette (count entries, 1..256); with errorDiffusion, Floyd-Steinberg.
bool ReduceToPalette(const CDib& source, const RGBQUAD* palette, int count, bool errorDiffusion, CDib& target);
