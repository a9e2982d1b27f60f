/*
 * Marks the pure white pixels of a frame, widens the marks by eight pixels across and then down,
 * and turns near-white pixels on marked places into pure white. The marks are complete before the
 * first pixel is written, so restored white never spreads further.
 */
#include "FrameWindow.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr BYTE kNearWhite = 240;
constexpr long kCodingBlock = 8;

bool IsWhite(const RGBQUAD& colour)
{
    return colour.rgbRed == 255 && colour.rgbGreen == 255 && colour.rgbBlue == 255;
}

bool IsNearWhite(const RGBQUAD& colour)
{
    // The darkest channel decides: (250, 239, 255) is not near white.
    return std::min({colour.rgbRed, colour.rgbGreen, colour.rgbBlue}) >= kNearWhite;
}

// Whether each of `count` places, `stride` apart from `first`, has a marked place within `reach` of it.
void Spread(std::vector<char>& marks, std::size_t first, std::size_t stride, long count, long reach)
{
    // before[i] is the number of marks among the first i places. The counts are taken first, so
    // the marks can be overwritten in place.
    std::vector<long> before(static_cast<std::size_t>(count) + 1);
    for (long i = 0; i < count; ++i)
        before[static_cast<std::size_t>(i) + 1]
            = before[static_cast<std::size_t>(i)] + (marks[first + static_cast<std::size_t>(i) * stride] ? 1 : 0);
    for (long i = 0; i < count; ++i) {
        // The span is half open and cut at the ends: with 20 places and a reach of 8, place 2
        // looks at 0 up to but not including 11.
        const long from = std::max(0L, i - reach);
        const long to = std::min(count, i + reach + 1);
        marks[first + static_cast<std::size_t>(i) * stride]
            = before[static_cast<std::size_t>(to)] > before[static_cast<std::size_t>(from)] ? 1 : 0;
    }
}

} // namespace

void RestoreFrameWindow(CxImage& frame)
{
    if (!frame.IsValid())
        return;
    const long width = static_cast<long>(frame.GetWidth());
    const long height = static_cast<long>(frame.GetHeight());
    const auto at = [width](long x, long y) { return static_cast<std::size_t>(y * width + x); };
    std::vector<char> nearWindow(static_cast<std::size_t>(width * height));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            nearWindow[at(x, y)] = IsWhite(frame.GetPixelColor(x, y, false)) ? 1 : 0;
    // Within the block's reach across, then down: the square round each pixel.
    for (long y = 0; y < height; ++y)
        Spread(nearWindow, at(0, y), 1, width, kCodingBlock);
    // This pass reads the result of the first, so white 8 across and 8 down also counts.
    for (long x = 0; x < width; ++x)
        Spread(nearWindow, at(x, 0), static_cast<std::size_t>(width), height, kCodingBlock);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const RGBQUAD colour = frame.GetPixelColor(x, y, false);
            if (nearWindow[at(x, y)] && IsNearWhite(colour) && !IsWhite(colour))
                frame.SetPixelColor(x, y, RGB(255, 255, 255));
        }
}
