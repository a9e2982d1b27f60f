#pragma once
// The largest picture the library agrees to hold. Every decoder checks a picture's declared size against it
// before allocating, so a small hostile file cannot make it reserve gigabytes.

#include <cstdint>
#include <optional>

#ifndef MLT_MAX_PICTURE_PIXELS
#define MLT_MAX_PICTURE_PIXELS 120000000
#endif

constexpr std::uint64_t kMaxPictureSide = 65535;
constexpr std::uint64_t kMaxPicturePixels = MLT_MAX_PICTURE_PIXELS;
// The memory a decode may take for each pixel its picture declares, when it is given no smaller bound: the most
// any format's honest reading needs. JPEG 2000 needs most: up to four components of samples as whole numbers of four
// bytes, in the tile decoded and in the picture filled (thirty-two), and the bitmap and alpha channel made from
// them (four). Beside it a TIFF read through the colour interface needs up to sixteen (a raster of four bytes, the
// bitmap and alpha, a strip of the whole picture in samples of two bytes), a GIF that restores frames twelve (two
// screens beside its picture), a progressive JPEG eleven (two bytes for each colour's coefficients).
constexpr std::uint64_t kMaxDecodeBytesPerPixel = 40;
// Room for a codec's own tables beside the pixels.
constexpr std::uint64_t kCodecTableBytes = std::uint64_t{64} << 20;

constexpr bool IsPictureSizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

// What a decode may take, both reckoned from the file's header before anything is allocated: the picture's
// declared pixels, and the memory its format needs to decode them.
struct PictureBounds {
    std::uint64_t maxPixels = kMaxPicturePixels;
    // The memory one decode may take. Without it, a decode may take what its picture honestly needs, however
    // large the picture, but nothing out of proportion to it (a TIFF's tile far larger than its picture).
    std::optional<std::uint64_t> maxBytes;

    constexpr bool AllowsSize(std::uint64_t width, std::uint64_t height) const
    {
        return IsPictureSizeAllowed(width, height) && width * height <= maxPixels;
    }
    // pixels: those the picture declares.
    constexpr std::uint64_t BytesAllowed(std::uint64_t pixels) const
    {
        return maxBytes.value_or(pixels * kMaxDecodeBytesPerPixel + kCodecTableBytes);
    }
    constexpr bool AllowsBytes(std::uint64_t bytes, std::uint64_t pixels) const
    {
        return bytes <= BytesAllowed(pixels);
    }
};

// Pictures from the web shown as icons and thumbnails: one whose declared size is out of all proportion to that
// is refused, however small its file.
constexpr PictureBounds kSmallPictureBounds{std::uint64_t{4096} * 4096, std::uint64_t{96} << 20};
// The user's own pictures, turned in their files: as large as their pictures honestly need.
constexpr PictureBounds kOwnPictureBounds;

// The bytes of a bitmap's pixels as the library lays them out (rows padded to four bytes).
constexpr std::uint64_t DibPixelBytes(std::uint64_t width, std::uint64_t height, int bpp)
{
    return (width * static_cast<std::uint64_t>(bpp) + 31) / 32 * 4 * height;
}
