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
    auto* counts = reinterpret_cast<std::uint16_t*>(m_counts.Get()->data.ptr);
    std::fill_n(counts, edges->cols + 1, std::uint16_t{0});
    for (int y = 0; y < edges->rows; ++y) {
        const unsigned char* pixels = edges->data.ptr + static_cast<std::ptrdiff_t>(y) * edges->step;
        const std::uint16_t* above = counts + static_cast<std::ptrdiff_t>(y) * m_step;
        std::uint16_t* row = counts + static_cast<std::ptrdiff_t>(y + 1) * m_step;
        std::uint16_t rowCount = 0;
        row[0] = 0;
        for (int x = 0; x < edges->cols; ++x) {
            rowCount = static_cast<std::uint16_t>(rowCount + (pixels[x] != 0 ? 1 : 0));
            row[x + 1] = static_cast<std::uint16_t>(above[x + 1] + rowCount);
        }
    }
}

void CEdgePresence::SetRectangle(const CvRect& rectangle)
{
    m_tiles.clear();
    for (int top = 0; top < rectangle.height; top += kTileSide) {
        const int y = rectangle.y + top;
        const int bottom = rectangle.y + std::min(top + kTileSide, rectangle.height);
        for (int left = 0; left < rectangle.width; left += kTileSide) {
            const int x = rectangle.x + left;
            const int right = rectangle.x + std::min(left + kTileSide, rectangle.width);
            m_tiles.push_back({y * m_step + x, y * m_step + right, bottom * m_step + x, bottom * m_step + right});
        }
    }
}
