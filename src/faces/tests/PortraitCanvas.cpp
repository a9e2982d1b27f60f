/*
 * Fills a 24-bit canvas with one grey and copies each photograph into it, scaled to a square, row
 * by row at 3 bytes a pixel. Photographs are laid in list order, so a later one covers an earlier
 * one. The copy does not clip: each square must lie wholly inside the canvas.
 */
#include "PortraitCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace faces_test {

namespace {

constexpr BYTE kCanvasGrey = 200;

} // namespace

CxImage TestPhotograph(const char* name)
{
    CxImage picture;
    EXPECT_TRUE(picture.Load((std::string(MLT_FACES_TEST_DATA) + "/" + name).c_str(), kImageTypePng)) << name;
    return picture;
}

CxImage PortraitCanvas(int width, int height, const std::vector<PlacedPhotograph>& photographs)
{
    CxImage canvas(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = canvas.GetBits(static_cast<DWORD>(y));
        std::fill(row, row + 3 * width, kCanvasGrey);
    }
    for (const PlacedPhotograph& p : photographs) {
        CxImage photograph = TestPhotograph(p.name);
        EXPECT_TRUE(photograph.IppResize(p.side, p.side, kResampleLinear));
        // Rows are kept bottom-up.
        for (int y = 0; y < p.side; ++y) {
            // On a canvas 100 high with p.y = 10, the photograph's top row (y = 0) goes to stored
            // row 89.
            const BYTE* from = photograph.GetBits(static_cast<DWORD>(p.side - 1 - y));
            BYTE* to = canvas.GetBits(static_cast<DWORD>(height - 1 - (p.y + y))) + 3 * p.x;
            std::copy(from, from + 3 * p.side, to);
        }
    }
    return canvas;
}

} // namespace faces_test
