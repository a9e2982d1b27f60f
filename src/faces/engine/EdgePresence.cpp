/*
 * Builds the wrapping edge counts once per picture and cuts the tested rectangle into tiles small
 * enough for a 16-bit count. A full tile has 255 x 255 = 65025 pixels, so its count cannot wrap
 * round to zero.
 */
#include "EdgePresence.h"

#include <algorithm>

namespace {

// The widest and highest tile whose count of pixels fits in 16 bits.
constexpr int kTileSide = 255;

} // namespace

CEdgePresence::CEdgePresence(const CvMat* edges)
    : m_counts(KeptBlockKind::EdgeCounts, edges, CV_16UC1),
      m_first(reinterpret_cast<const std::uint16_t*>(m_counts.Get()->data.ptr)),
      m_step(m_counts.Get()->step / static_cast<int>(sizeof(std::uint16_t)))
{
    IntegrateWrapping<std::uint16_t>(edges, m_counts.Get(), [](unsigned char pixel) { return pixel != 0 ? 1 : 0; });
}

void CEdgePresence::SetRectangle(const CvRect& rectangle)
{
    m_tiles.clear();
    for (int top = 0; top < rectangle.height; top += kTileSide) {
        const int y = rectangle.y + top;
        // The last tile is cut to what remains: a height of 300 gives tiles of 255 and 45.
        const int bottom = rectangle.y + std::min(top + kTileSide, rectangle.height);
        for (int left = 0; left < rectangle.width; left += kTileSide) {
            const int x = rectangle.x + left;
            const int right = rectangle.x + std::min(left + kTileSide, rectangle.width);
            m_tiles.push_back(CornerOffsetsOf({x, y, right - x, bottom - y}, m_step));
        }
    }
}
