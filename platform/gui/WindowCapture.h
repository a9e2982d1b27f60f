#pragma once
// Pictures of windows as they are shown: for tests that check pixels, and for people who want to look at a
// dialog (SaveWindowImage writes a PNG).

#include "CString.h"
#include "WinTypes.h"

#include <cstdint>
#include <vector>

class CWindowImage {
public:
    CWindowImage() = default;
    CWindowImage(int width, int height, std::vector<std::uint32_t> argb);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsEmpty() const { return m_pixels.empty(); }
    // Outside the picture: black.
    COLORREF GetPixel(int x, int y) const;
    // 0 where the window's region or its colour key cuts the window away; inside, a layered window's opacity
    // (255 for others).
    BYTE GetAlpha(int x, int y) const;
    bool SavePng(const CString& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels; // 0xAARRGGBB, row by row
};

// The window with its children after all pending painting (its frame too), transparent outside its window
// region and as translucent as a layered window.
CWindowImage CaptureWindow(HWND window);
bool SaveWindowImage(HWND window, const CString& path);
