#pragma once
// A memory DC drawing on a bitmap of its own, for tests that check the pixels a drawing call leaves.

#include "DC.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace mlt::test {

class CTestCanvas {
public:
    CTestCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    CTestCanvas(const CTestCanvas&) = delete;
    CTestCanvas& operator=(const CTestCanvas&) = delete;
    ~CTestCanvas();

    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // With MLT_SCREENSHOT_DIR set, writes the canvas to <dir>/<name>.png.
    void Save(const char* name) const;

    CDC dc;
    CBitmap bitmap;

private:
    int m_width;
    int m_height;
    CBitmap* m_old = nullptr;
};

// Colours tests draw with.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A colour as a 32-bit pixel of a bitmap: B, G, R, 0.
constexpr DWORD PixelOf(COLORREF colour)
{
    return static_cast<DWORD>(GetBValue(colour)) | static_cast<DWORD>(GetGValue(colour)) << 8
        | static_cast<DWORD>(GetRValue(colour)) << 16;
}

// The header of a packed bitmap of BI_RGB pixels.
BITMAPINFOHEADER PackedHeader(LONG width, LONG height, WORD bitCount, DWORD coloursUsed = 0);

// A pixel a canvas should show.
struct Spot {
    int x;
    int y;
    COLORREF colour;
};

// Success when the canvas shows every spot; otherwise each spot it does not show, with what it shows there.
::testing::AssertionResult Shows(const CTestCanvas& canvas, std::initializer_list<Spot> spots);

} // namespace mlt::test
