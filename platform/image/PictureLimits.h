#pragma once
// The largest picture the library agrees to hold. Every decoder checks a picture's declared size against it
// before allocating, so a small hostile file cannot make it reserve gigabytes.

#include <cstdint>

#ifndef MLT_MAX_PICTURE_PIXELS
#define MLT_MAX_PICTURE_PIXELS 120000000
#endif

constexpr std::uint64_t kMaxPictureSide = 65535;
constexpr std::uint64_t kMaxPicturePixels = MLT_MAX_PICTURE_PIXELS;
// The memory one decode may take: room for the largest picture with its alpha channel, and a little for the
// codec's own tables. A format whose reading needs more than its picture (a GIF's logical screen composed apart
// from the picture, a progressive JPEG's coefficients, a TIFF's strip) fits inside this or is refused.
constexpr std::uint64_t kMaxDecodeBytes = kMaxPicturePixels * 4 + (std::uint64_t{64} << 20);

constexpr bool IsPictureSizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

// What a decode may take, both reckoned from the file's header before anything is allocated: the picture's
// declared pixels, and the memory its format needs to decode them.
struct PictureBounds {
    std::uint64_t maxPixels = kMaxPicturePixels;
    std::uint64_t maxBytes = kMaxDecodeBytes;

    constexpr bool AllowsSize(std::uint64_t width, std::uint64_t height) const
    {
        return IsPictureSizeAllowed(width, height) && width * height <= maxPixels;
    }
    constexpr bool AllowsBytes(std::uint64_t bytes) const { return bytes <= maxBytes; }
};

// Pictures from the web shown as icons and thumbnails: one whose declared size is out of all proportion to that
// is refused, however small its file.
constexpr PictureBounds kSmallPictureBounds{std::uint64_t{4096} * 4096, std::uint64_t{96} << 20};

// The bytes of a bitmap's pixels as the library lays them out (rows padded to four bytes).
constexpr std::uint64_t DibPixelBytes(std::uint64_t width, std::uint64_t height, int bpp)
{
    return (width * static_cast<std::uint64_t>(bpp) + 31) / 32 * 4 * height;
}
