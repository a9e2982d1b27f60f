#pragma once
// Small pictures with known pixels for the image library's tests, addressed from the top as people read them.

#include "TestSupport.h"
#include "Unicode.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mlt::test {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline RGBQUAD Quad(Rgb c, int alpha = 0)
{
    return RGBQUAD{static_cast<BYTE>(c.b), static_cast<BYTE>(c.g), static_cast<BYTE>(c.r), static_cast<BYTE>(alpha)};
}

// Pixel (x, y) with y counted from the top.
inline Rgb PixelAt(const CxImage& picture, int x, int y)
{
    const RGBQUAD q = picture.GetPixelColor(x, static_cast<long>(picture.GetHeight()) - 1 - y, false);
    return Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue};
}

inline void SetPixel(CxImage& picture, int x, int y, Rgb colour)
{
    picture.SetPixelColor(x, static_cast<long>(picture.GetHeight()) - 1 - y, Quad(colour));
}

// Every pixel a different colour, so that any misplaced pixel shows.
inline Rgb PatternColour(int x, int y)
{
    return Rgb{(x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * 19 + y * 29 + 7) % 256};
}

inline CxImage PatternPicture(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            SetPixel(picture, x, y, PatternColour(x, y));
    }
    return picture;
}

inline CxImage FilledPicture(int width, int height, Rgb colour)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            SetPixel(picture, x, y, colour);
    }
    return picture;
}

// A photo-like picture: smooth gradients, which lossy formats keep close.
inline CxImage SmoothPicture(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            SetPixel(picture, x, y, Rgb{x * 255 / width, y * 255 / height, (x + y) * 127 / (width + height)});
    }
    return picture;
}

// A picture with an alpha channel: read from a 32-bit TGA made here, alpha (x × 40 + y × 30) mod 256 counted from
// the bottom row, so that 0 and 255 both occur.
inline CxImage AlphaPicture(int width, int height)
{
    std::vector<BYTE> tga
        = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(width), 0, static_cast<BYTE>(height), 0, 32, 8};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = PatternColour(x, height - 1 - y);
            tga.insert(tga.end(),
                {static_cast<BYTE>(c.b), static_cast<BYTE>(c.g), static_cast<BYTE>(c.r),
                    static_cast<BYTE>((x * 40 + y * 30) % 256)});
        }
    }
    tga[18 + 4 + 3] = 255;
    return CxImage(tga.data(), static_cast<DWORD>(tga.size()), kImageTypeTga);
}

inline int LargestDifference(const CxImage& a, const CxImage& b)
{
    int largest = 0;
    for (int y = 0; y < static_cast<int>(a.GetHeight()); ++y) {
        for (int x = 0; x < static_cast<int>(a.GetWidth()); ++x) {
            const Rgb p = PixelAt(a, x, y);
            const Rgb q = PixelAt(b, x, y);
            largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return largest;
}

inline std::string PathText(const CString& path)
{
    return WideToUtf8(path);
}

inline std::vector<BYTE> Encoded(const CxImage& picture, DWORD type)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(buffer, size, type))
        return {};
    std::vector<BYTE> bytes(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    return bytes;
}

} // namespace mlt::test
