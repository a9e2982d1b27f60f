/*
 * Copies, fills, reorients and rotates pixels in planes addressed by a start pointer and a stride.
 * The turns work backwards: they walk the target and compute which source pixel belongs there, so
 * each target pixel is written once and no gaps arise. Reorient passes planes on to
 * ReorientPixels, which picks a copying step by pixel depth over one shared walk. Sizes are not
 * checked, so the caller provides targets of the right shape that do not overlap the source.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

void CopyRegion(ConstPixelPlane source, int sourceX, int sourceY, PixelPlane target, int targetX, int targetY,
    int width, int height)
{
    // Both planes must have the same number of channels, as the source's count sets the row length
    // for both.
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

namespace {

// Walks the target's pixels in order and hands each with the source pixel that lands on it.
template <typename CopyPixel>
void ForEachReorientedPixel(int width, int height, Orientation orientation, CopyPixel copyPixel)
{
    // For a source 3 wide and 2 high, transpose with mirrorColumns gives a target 2 wide and 3
    // high. Target (0, 0) has u = 1 and v = 0 and so takes source (0, 1): the first column, read
    // upwards, becomes the first row.
    const int targetWidth = orientation.transpose ? height : width;
    const int targetHeight = orientation.transpose ? width : height;
    for (int y = 0; y < targetHeight; ++y) {
        const int v = orientation.mirrorRows ? targetHeight - 1 - y : y;
        for (int x = 0; x < targetWidth; ++x) {
            const int u = orientation.mirrorColumns ? targetWidth - 1 - x : x;
            if (orientation.transpose)
                copyPixel(x, y, v, u);
            else
                copyPixel(x, y, u, v);
        }
    }
}

// The size is a template argument so that each memcpy has a constant length, unlike the general
// whole-byte case in ReorientPixels.
template <std::size_t kBytes>
void ReorientWholeBytes(const BYTE* source, std::ptrdiff_t sourceStride, int width, int height, BYTE* target,
    std::ptrdiff_t targetStride, Orientation orientation)
{
    ForEachReorientedPixel(width, height, orientation, [&](int x, int y, int sourceX, int sourceY) {
        std::memcpy(target + y * targetStride + static_cast<std::ptrdiff_t>(x) * kBytes,
            source + sourceY * sourceStride + static_cast<std::ptrdiff_t>(sourceX) * kBytes, kBytes);
    });
}

} // namespace

void ReorientPixels(const BYTE* source, std::ptrdiff_t sourceStride, int width, int height, int bitsPerPixel,
    BYTE* target, std::ptrdiff_t targetStride, Orientation orientation)
{
    switch (bitsPerPixel) {
    case 8:
        return ReorientWholeBytes<1>(source, sourceStride, width, height, target, targetStride, orientation);
    case 24:
        return ReorientWholeBytes<3>(source, sourceStride, width, height, target, targetStride, orientation);
    default:
        break;
    }
    if (bitsPerPixel % 8 == 0) {
        const auto bytes = static_cast<std::ptrdiff_t>(bitsPerPixel / 8);
        ForEachReorientedPixel(width, height, orientation, [&](int x, int y, int sourceX, int sourceY) {
            std::memcpy(target + y * targetStride + x * bytes, source + sourceY * sourceStride + sourceX * bytes,
                static_cast<std::size_t>(bytes));
        });
        return;
    }
    // Pixels smaller than a byte are counted in bits from the high end. At 4 bits, pixel 3 starts
    // at bit 12: byte 1, shift 0, the low half. Pixel 2 starts at bit 8: byte 1, shift 4, the high
    // half.
    const int mask = (1 << bitsPerPixel) - 1;
    ForEachReorientedPixel(width, height, orientation, [&](int x, int y, int sourceX, int sourceY) {
        const std::ptrdiff_t sourceBit = static_cast<std::ptrdiff_t>(sourceX) * bitsPerPixel;
        const int sourceShift = 8 - bitsPerPixel - static_cast<int>(sourceBit % 8);
        const int value = (source[sourceY * sourceStride + sourceBit / 8] >> sourceShift) & mask;
        const std::ptrdiff_t targetBit = static_cast<std::ptrdiff_t>(x) * bitsPerPixel;
        const int targetShift = 8 - bitsPerPixel - static_cast<int>(targetBit % 8);
        BYTE& out = target[y * targetStride + targetBit / 8];
        // Only this pixel's bits are replaced; its neighbours in the byte, and padding bits at the
        // end of a row, keep what the target held.
        out = static_cast<BYTE>((out & ~(mask << targetShift)) | (value << targetShift));
    });
}

void Reorient(ConstPixelPlane source, PixelPlane target, Orientation orientation)
{
    ReorientPixels(source.data, source.stride, source.width, source.height, source.channels * 8, target.data,
        target.stride, orientation);
}

// Turns each target offset back by the angle to find its source point. At 90 degrees with 3 × 3
// planes, target (2, 1) has dx = 1 and dy = 0 and reads source (1, 0), so the top middle moves to
// the right middle. Source, target and fill share one channel count.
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
            // Pixel n has its centre at n + 0.5, so the final 0.5 turns a position into a pixel
            // index.
            const double sx = cosine * dx + sine * dy + sourceCentreX - 0.5;
            const double sy = -sine * dx + cosine * dy + sourceCentreY - 0.5;
            BYTE* out = target.At(x, y);
            const bool inside = sx >= -0.5 && sy >= -0.5 && sx <= source.width - 0.5 && sy <= source.height - 0.5;
            if (!inside) {
                std::memcpy(out, fill, static_cast<std::size_t>(channels));
                continue;
            }
            if (!bilinear) {
                // The rounding can step just outside: in a source 4 wide, 3.5 is still inside but
                // rounds to 4, which is clamped to 3.
                const int nx = std::clamp(static_cast<int>(std::lround(sx)), 0, source.width - 1);
                const int ny = std::clamp(static_cast<int>(std::lround(sy)), 0, source.height - 1);
                std::memcpy(out, source.At(nx, ny), static_cast<std::size_t>(channels));
                continue;
            }
            // Points in the outer half pixel take the edge pixel's value instead of blending with
            // something beyond it; -0.3 becomes 0.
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
                // The cast truncates, so 0.5 is added to round; the clamp keeps 255.5 at 255.
                out[c] = static_cast<BYTE>(std::clamp(top * (1 - fy) + bottom * fy + 0.5, 0.0, 255.0));
            }
        }
    }
}
