#pragma once
// The largest picture the library agrees to hold. Every decoder checks a picture's declared size against it
// before allocating, so a small hostile file cannot make it reserve gigabytes.

#include <cstdint>

#ifndef MLT_MAX_PICTURE_PIXELS
#define MLT_MAX_PICTURE_PIXELS 120000000
#endif

constexpr std::uint64_t kMaxPictureSide = 65535;
constexpr std::uint64_t kMaxPicturePixels = MLT_MAX_PICTURE_PIXELS;

constexpr bool IsPictureSizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}
