#pragma once
// Pictures of the image library for tests and seeds that write files: encoded to a file's bytes, and a picture of
// four coloured quarters whose arrangement shows how it was turned.

#include "ExifBuilder.h"
#include "xImage.h"

#include <vector>

namespace mlt::test {

inline Bytes PictureBytes(const CxImage& picture, DWORD type)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(buffer, size, type))
        return {};
    Bytes bytes(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    return bytes;
}

enum class QuarterColour { Red, Green, Blue, White };

// Red, green / blue, white from the top left.
inline CxImage QuartersPicture(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const BYTE red = bottom == right ? 255 : 0;
            const BYTE green = right ? 255 : 0;
            const BYTE blue = bottom ? 255 : 0;
            picture.SetPixelColor(x, height - 1 - y, RGBQUAD{blue, green, red, 0});
        }
    }
    return picture;
}

// The colours of the picture's quarters from the top left, as it is seen.
inline std::vector<QuarterColour> QuartersOf(const CxImage& picture)
{
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    const auto colourAt = [&picture](int x, int y) {
        const RGBQUAD c = picture.GetPixelColor(x, static_cast<long>(picture.GetHeight()) - 1 - y, false);
        if (c.rgbRed > 128 && c.rgbGreen > 128)
            return QuarterColour::White;
        return c.rgbRed > 128 ? QuarterColour::Red : c.rgbGreen > 128 ? QuarterColour::Green : QuarterColour::Blue;
    };
    return {colourAt(width / 4, height / 4), colourAt(width * 3 / 4, height / 4), colourAt(width / 4, height * 3 / 4),
        colourAt(width * 3 / 4, height * 3 / 4)};
}

inline const std::vector<QuarterColour> kUprightQuarters{
    QuarterColour::Red, QuarterColour::Green, QuarterColour::Blue, QuarterColour::White};
inline const std::vector<QuarterColour> kQuartersTurnedRight{
    QuarterColour::Blue, QuarterColour::Red, QuarterColour::White, QuarterColour::Green};
inline const std::vector<QuarterColour> kQuartersTurnedHalf{
    QuarterColour::White, QuarterColour::Blue, QuarterColour::Green, QuarterColour::Red};

} // namespace mlt::test
