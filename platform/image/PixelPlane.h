#pragma once
// A view of pixel rows in memory: the pixels of a bitmap or an alpha channel, as the pixel operations see them.
// Rows are taken in stored order; for the library's bitmaps row 0 is the bottom row.

#include "WinTypes.h"

#include <cstddef>
#include <type_traits>

template <typename Byte>
struct BasicPixelPlane {
    Byte* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    // Bytes per pixel: 1 (an index, a grey level or an alpha value) or 3 (blue, green, red).
    int channels = 0;

    BasicPixelPlane() = default;
    BasicPixelPlane(Byte* data, int width, int height, std::ptrdiff_t stride, int channels)
        : data(data),
          width(width),
          height(height),
          stride(stride),
          channels(channels)
    {}
    // A writable view is also a read-only one.
    template <typename Other>
    BasicPixelPlane(const BasicPixelPlane<Other>& other) requires(std::is_const_v<Byte> && !std::is_const_v<Other>)
        : data(other.data),
          width(other.width),
          height(other.height),
          stride(other.stride),
          channels(other.channels)
    {}

    Byte* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
    Byte* At(int x, int y) const { return Row(y) + static_cast<std::ptrdiff_t>(x) * channels; }
    bool IsEmpty() const { return data == nullptr || width <= 0 || height <= 0; }
};

using PixelPlane = BasicPixelPlane<BYTE>;
using ConstPixelPlane = BasicPixelPlane<const BYTE>;
