#pragma once
// A memory DC drawing on a bitmap of its own, for tests that check the pixels a drawing call leaves.

#include "DC.h"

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

} // namespace mlt::test
