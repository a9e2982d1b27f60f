#pragma once
// The colours of a picture without repeats, and the number of each pixel's colour among them: what depends only
// on a pixel's colour is worked out once for each colour. A working picture has some hundred thousand colours for
// its close to a million pixels.

#include "FloatColor.h"
#include "PixelGrid.h"

#include <cstdint>
#include <vector>

class DistinctColors {
public:
    DistinctColors() = default;
    // Like any allocation, throws std::bad_alloc when the tables do not fit in memory.
    explicit DistinctColors(const PixelGrid<FloatColor>& picture);

    // In the order of their first pixels in raster order.
    const LargeVector<FloatColor>& Colors() const { return m_colours; }
    std::uint32_t NumberOf(size_t pixel) const { return m_numbers[pixel]; }

private:
    LargeVector<FloatColor> m_colours;
    PixelGrid<std::uint32_t> m_numbers;
};
