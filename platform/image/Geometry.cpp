#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

void CopyRegion(ConstPixelPlane source, int sourceX, int sourceY, PixelPlane target, int targetX, int targetY,
    int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * source.channels;
    for (int y = 0; y < height; ++y)
        std::memcpy(target.At(targetX, targetY + y), source.At(sourceX, sourceY + y), bytes);
}

void FillPlane(PixelPlane plane, const BYTE* value)
{
    for (int y = 0; y < plane.height; ++y) {
        BYTE* pixel = plane.Row(y);
        for (int x = 0; x < plane.width; ++x, pixel += plane.channels)
            std::memcpy(pixel, value, static_cast<std::size_t>(plane.channels));
    }
}

void FlipRows(ConstPixelPlane source, PixelPlane target)
{
    const std::size_t bytes = static_cast<std::size_t>(source.width) * source.channels;
    for (int y = 0; y < source.height; ++y)
        std::memcpy(target.Row(source.height - 1 - y), source.Row(y), bytes);
}

void FlipColumns(ConstPixelPlane source, PixelPlane target)
{
    const int channels = source.channels;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x)
            std::memcpy(target.At(source.width - 1 - x, y), source.At(x, y), static_cast<std::size_t>(channels));
    }
}

void TurnQuarter(ConstPixelPlane source, PixelPlane target, bool clockwise)
{
    const int channels = source.channels;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            // Clockwise as stored: source (x, y) lands in column (height − 1 − y), row x.
            const int targetX = clockwise ? source.height - 1 - y : y;
            const int targetY = clockwise ? x : source.width - 1 - x;
            std::memcpy(target.At(targetX, targetY), source.At(x, y), static_cast<std::size_t>(channels));
        }
    }
}

void TurnByAngle(ConstPixelPlane source, PixelPlane target, double degrees, bool bilinear, const BYTE* fill)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double sourceCentreX = source.width / 2.0;
    const double sourceCentreY = source.height / 2.0;
    const double targetCentreX = target.width / 2.0;
    const double targetCentreY = target.height / 2.0;
    const int channels = source.channels;

    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            // The source point that turns onto this pixel's centre.
            const double dx = x + 0.5 - targetCentreX;
            const double dy = y + 0.5 - targetCentreY;
            const double sx = cosine * dx + sine * dy + sourceCentreX - 0.5;
            const double sy = -sine * dx + cosine * dy + sourceCentreY - 0.5;
            BYTE* out = target.At(x, y);
            const bool inside = sx >= -0.5 && sy >= -0.5 && sx <= source.width - 0.5 && sy <= source.height - 0.5;
            if (!inside) {
                std::memcpy(out, fill, static_cast<std::size_t>(channels));
                continue;
            }
            if (!bilinear) {
                const int nx = std::clamp(static_cast<int>(std::lround(sx)), 0, source.width - 1);
                const int ny = std::clamp(static_cast<int>(std::lround(sy)), 0, source.height - 1);
                std::memcpy(out, source.At(nx, ny), static_cast<std::size_t>(channels));
                continue;
            }
            const double cx = std::clamp(sx, 0.0, source.width - 1.0);
            const double cy = std::clamp(sy, 0.0, source.height - 1.0);
            const int x0 = static_cast<int>(cx);
            const int y0 = static_cast<int>(cy);
            const int x1 = std::min(x0 + 1, source.width - 1);
            const int y1 = std::min(y0 + 1, source.height - 1);
            const double fx = cx - x0;
            const double fy = cy - y0;
            for (int c = 0; c < channels; ++c) {
                const double top = source.At(x0, y0)[c] * (1 - fx) + source.At(x1, y0)[c] * fx;
                const double bottom = source.At(x0, y1)[c] * (1 - fx) + source.At(x1, y1)[c] * fx;
                out[c] = static_cast<BYTE>(std::clamp(top * (1 - fy) + bottom * fy + 0.5, 0.0, 255.0));
            }
        }
    }
}
