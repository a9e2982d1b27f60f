// Writes a few colourful JPEG pictures into a folder, for the end-to-end test of the program; or tells the mean
// brightness of a picture file's pixels (0 to 255), or its size and the colour of one pixel, for tests that check
// what the program wrote.
// Usage: mirelto_test_pictures <folder> <count>
//        mirelto_test_pictures --brightness <picture file>
//        mirelto_test_pictures --pixel <picture file> <x> <y>     prints "width height red green blue"
//        mirelto_test_pictures --frame <picture file>     writes a picture frame: a green band round a white window
//        mirelto_test_pictures --red-eyes <picture file>     writes a 640 × 480 PNG face whose pupils shine red,
//            as a flash makes them: pupils of radius 14 round (255, 215) and (385, 215), red lips round (320, 350)
//        mirelto_test_pictures --changed <before> <after> <tolerance>     prints "left top right bottom count" of
//            the pixels of two pictures of one size that differ by more than the tolerance in a channel

#include "ImageTypes.h"
#include "xImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool LoadPicture(CxImage& picture, const char* path)
{
    if (picture.Load(path, kImageTypeNone))
        return true;
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
}

int PrintBrightness(const char* path)
{
    CxImage picture;
    if (!LoadPicture(picture, path))
        return 1;
    double sum = 0;
    for (long y = 0; y < static_cast<long>(picture.GetHeight()); ++y) {
        for (long x = 0; x < static_cast<long>(picture.GetWidth()); ++x) {
            const RGBQUAD colour = picture.GetPixelColor(x, y, false);
            sum += (colour.rgbRed + colour.rgbGreen + colour.rgbBlue) / 3.0;
        }
    }
    std::printf("%.2f\n", sum / (static_cast<double>(picture.GetWidth()) * picture.GetHeight()));
    return 0;
}

// The top row is y = 0, as the picture is seen.
int PrintPixel(const char* path, long x, long y)
{
    CxImage picture;
    if (!LoadPicture(picture, path))
        return 1;
    const long width = static_cast<long>(picture.GetWidth());
    const long height = static_cast<long>(picture.GetHeight());
    if (x < 0 || y < 0 || x >= width || y >= height) {
        std::fprintf(stderr, "%ld, %ld lies outside %ld x %ld\n", x, y, width, height);
        return 1;
    }
    const RGBQUAD colour = picture.GetPixelColor(x, height - 1 - y, false);
    std::printf("%ld %ld %d %d %d\n", width, height, colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    return 0;
}

// y counts from the top; an empty box without changes.
int PrintChangedBox(const char* beforePath, const char* afterPath, int tolerance)
{
    CxImage before;
    CxImage after;
    if (!LoadPicture(before, beforePath) || !LoadPicture(after, afterPath))
        return 1;
    const long width = static_cast<long>(before.GetWidth());
    const long height = static_cast<long>(before.GetHeight());
    if (width != static_cast<long>(after.GetWidth()) || height != static_cast<long>(after.GetHeight())) {
        std::fprintf(stderr, "the pictures differ in size\n");
        return 1;
    }
    long left = width, top = height, right = 0, bottom = 0, count = 0;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const RGBQUAD a = before.GetPixelColor(x, height - 1 - y, false);
            const RGBQUAD b = after.GetPixelColor(x, height - 1 - y, false);
            if (std::abs(a.rgbRed - b.rgbRed) <= tolerance && std::abs(a.rgbGreen - b.rgbGreen) <= tolerance
                && std::abs(a.rgbBlue - b.rgbBlue) <= tolerance)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
            ++count;
        }
    }
    std::printf("%ld %ld %ld %ld %ld\n", left, top, right, bottom, count);
    return 0;
}

// 320 × 240, the band 24 pixels wide: the editor stretches a frame over the whole picture.
int WriteFrame(const char* path)
{
    constexpr long kFrameWidth = 320;
    constexpr long kFrameHeight = 240;
    constexpr long kBand = 24;
    CxImage frame(kFrameWidth, kFrameHeight, 24, kImageTypeJpg);
    for (long y = 0; y < kFrameHeight; ++y) {
        for (long x = 0; x < kFrameWidth; ++x) {
            const bool band = x < kBand || y < kBand || x >= kFrameWidth - kBand || y >= kFrameHeight - kBand;
            frame.SetPixelColor(x, y, band ? RGB(20, 200, 40) : RGB(255, 255, 255));
        }
    }
    if (frame.Save(path, kImageTypeJpg))
        return 0;
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
}

bool InEllipse(long x, long y, long centreX, long centreY, long radiusX, long radiusY)
{
    const double dx = static_cast<double>(x - centreX) / static_cast<double>(radiusX);
    const double dy = static_cast<double>(y - centreY) / static_cast<double>(radiusY);
    return dx * dx + dy * dy <= 1.0;
}

int WriteRedEyes(const char* path)
{
    constexpr long kWidth = 640;
    constexpr long kHeight = 480;
    CxImage face(kWidth, kHeight, 24, kImageTypePng);
    for (long y = 0; y < kHeight; ++y) {
        for (long x = 0; x < kWidth; ++x) {
            COLORREF colour = RGB(120, 140, 170);
            if (InEllipse(x, y, 320, 150, 190, 150))
                colour = RGB(70, 45, 30); // hair
            if (InEllipse(x, y, 320, 260, 165, 200))
                colour = RGB(232, 188, 158); // skin
            for (const long eyeX : {255L, 385L}) {
                if (InEllipse(x, y, eyeX, 215, 38, 22))
                    colour = RGB(245, 245, 240);
                if (InEllipse(x, y, eyeX, 215, 14, 14))
                    colour = RGB(205, 25, 30);
            }
            if (InEllipse(x, y, 320, 350, 55, 18))
                colour = RGB(190, 50, 60);
            face.SetPixelColor(x, kHeight - 1 - y, colour);
        }
    }
    if (face.Save(path, kImageTypePng))
        return 0;
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--brightness")
        return PrintBrightness(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--pixel")
        return PrintPixel(argv[2], std::atol(argv[3]), std::atol(argv[4]));
    if (argc == 3 && std::string(argv[1]) == "--frame")
        return WriteFrame(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--red-eyes")
        return WriteRedEyes(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--changed")
        return PrintChangedBox(argv[2], argv[3], std::atoi(argv[4]));
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <count>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    constexpr long kWidth = 640;
    constexpr long kHeight = 480;
    for (int index = 0; index < count; ++index) {
        CxImage picture(kWidth, kHeight, 24, kImageTypeJpg);
        // A saturated diagonal band of a hue of its own, over a darker ground.
        const int hue = index * 97;
        for (long y = 0; y < kHeight; ++y) {
            for (long x = 0; x < kWidth; ++x) {
                const bool band = (x + y) / 80 % 2 == 0;
                const BYTE red = static_cast<BYTE>(band ? (hue * 3 + 200) % 256 : 30);
                const BYTE green = static_cast<BYTE>(band ? (hue * 5 + 40) % 256 : 60 + y % 40);
                const BYTE blue = static_cast<BYTE>(band ? (hue * 7 + 120) % 256 : 140);
                picture.SetPixelColor(x, y, RGB(red, green, blue));
            }
        }
        const std::string path = folder + "/picture-" + std::to_string(index + 1) + ".jpg";
        if (!picture.Save(path.c_str(), kImageTypeJpg)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
