#pragma once
// Small pictures of the image library for the segmenter's tests, addressed with y from the top.

#include "xImage.h"

#include <cstring>
#include <vector>

namespace mlt::test {

// Inclusive, y from the top.
struct Box {
    int left;
    int top;
    int right;
    int bottom;

    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// A 24-bit picture of one colour with a box of another.
inline CxImage TwoColourPicture(int width, int height, RGBQUAD background, const Box& box, RGBQUAD colour)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, height - 1 - y, box.Contains(x, y) ? colour : background);
    return picture;
}

inline RGBQUAD PixelAt(const CxImage& picture, int x, int y)
{
    return picture.GetPixelColor(x, static_cast<long>(picture.GetHeight()) - 1 - y);
}

// Every pixel row, to compare pictures whole; none without a picture.
inline std::vector<BYTE> PictureBytes(CxImage& picture)
{
    if (!picture.IsValid())
        return {};
    const std::size_t rowBytes = (picture.GetWidth() * 3 + 3) / 4 * 4;
    std::vector<BYTE> bytes(rowBytes * picture.GetHeight());
    for (DWORD row = 0; row < picture.GetHeight(); ++row)
        std::memcpy(bytes.data() + row * rowBytes, picture.GetBits(row), rowBytes);
    return bytes;
}

} // namespace mlt::test
