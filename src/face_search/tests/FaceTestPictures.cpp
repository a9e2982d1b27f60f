#include "FaceTestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mlt::test {

namespace {

constexpr BYTE kCanvasGrey = 200;

CxImage Photograph(const char* name)
{
    CxImage picture;
    EXPECT_TRUE(picture.Load((std::string(MLT_FACES_TEST_DATA) + "/" + name).c_str(), kImageTypePng)) << name;
    return picture;
}

} // namespace

CxImage Canvas(int width, int height, const std::vector<PlacedPhotograph>& photographs)
{
    CxImage canvas(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = canvas.GetBits(static_cast<DWORD>(y));
        std::fill(row, row + 3 * width, kCanvasGrey);
    }
    for (const PlacedPhotograph& p : photographs) {
        CxImage photograph = Photograph(p.name);
        EXPECT_TRUE(photograph.IppResize(p.side, p.side, kResampleLinear));
        // Rows are kept bottom-up.
        for (int y = 0; y < p.side; ++y) {
            const BYTE* from = photograph.GetBits(static_cast<DWORD>(p.side - 1 - y));
            BYTE* to = canvas.GetBits(static_cast<DWORD>(height - 1 - (p.y + y))) + 3 * p.x;
            std::copy(from, from + 3 * p.side, to);
        }
    }
    return canvas;
}

std::string JpegBytes(const CxImage& picture)
{
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_TRUE(picture.Encode(buffer, size, kImageTypeJpg));
    std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    CxImage::FreeMemory(buffer);
    return bytes;
}

std::string AstronautJpeg()
{
    return JpegBytes(Canvas(416, 416, {{"astronaut.png", 0, 0, 416}}));
}

CServiceDouble& FreshPictureServer()
{
    static CServiceDouble server;
    server.Reset();
    return server;
}

} // namespace mlt::test
