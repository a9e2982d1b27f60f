#pragma once
// Whether rectangles of one size hold an edge pixel, wherever they lie in a picture's edge map.

#include "IntegralImage.h"

#include <cstdint>
#include <vector>

// The edge pixels are counted in an integral image of 16-bit elements, wrapping: half the memory of 32-bit sums,
// which the face search reads once per scale. A count modulo 2^16 tells none from some only up to 65535 pixels,
// so larger rectangles are looked into tile by tile.
class CEdgePresence {
public:
    // `edges`: 8-bit, one channel; edge pixels are those not 0.
    explicit CEdgePresence(const CvMat* edges);

    // The rectangle, relative to a window's top-left pixel, that the tests look into from now on.
    void SetRectangle(const CvRect& rectangle);

    // The counts of the row of windows whose top pixels are in row y.
    const std::uint16_t* Row(int y) const { return m_first + static_cast<std::ptrdiff_t>(y) * m_step; }

    // Whether the rectangle of the window whose top-left pixel is (x, y) holds an edge pixel; `row` is Row(y).
    bool Holds(const std::uint16_t* row, int x) const
    {
        const std::uint16_t* origin = row + x;
        for (const CornerOffsets& t : m_tiles) {
            if (static_cast<std::uint16_t>(origin[t.p0] - origin[t.p1] - origin[t.p2] + origin[t.p3]) != 0)
                return true;
        }
        return false;
    }

private:
    CIntegralImage m_counts;
    const std::uint16_t* m_first; // the first row of the counts
    int m_step; // elements per row
    std::vector<CornerOffsets> m_tiles;
};
