#pragma once
// CDibSection: a device-independent section bitmap with its palette, for pictures the program changes pixel by
// pixel (the rippling water of the about box). It is made from packed rows or from a picture rendered at a size,
// and drawn at its own size. Its rows run bottom-up: row 0 of the pixels is the bottom line drawn.

#include "BitmapTypes.h"
#include "DC.h"
#include "Gdi.h"
#include "Object.h"
#include "PictureHolder.h"

class CDibSection : public CObject {
public:
    CDibSection() = default;

    // A section like the header (its colour table follows it) holding the pixels. FALSE, leaving the bitmap
    // empty, when either is null or the section cannot be made.
    BOOL Create(const BITMAPINFOHEADER* header, const void* pixels);
    // The picture rendered at width × height into a new 32-bit section (B, G, R, 0), upright when drawn.
    BOOL CaptureWindow(const CPictureHolder* picture, int width, int height);
    // Draws the whole bitmap with its top left at (x, y), realising the palette first on a palette device (as a
    // background palette when asked). Returns the lines drawn, 0 without a section.
    int Draw(CDC* dc, int x, int y, BOOL background = FALSE);

    BOOL IsEmpty() const { return m_pixels == nullptr; }
    int GetWidth() const { return m_info.header.biWidth; }
    int GetHeight() const;
    // The pixel rows, bottom row first, each padded to 4 bytes; null when empty.
    void* GetBits() const { return m_pixels; }
    const BITMAPINFO* GetBitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(&m_info); }
    // 2, 16 or 256 for 1, 4 or 8 bits a pixel, else 0.
    int GetColourCount() const { return m_colourCount; }
    const CPalette& GetPalette() const { return m_palette; }

private:
    static constexpr UINT kColourUse = DIB_RGB_COLORS;

    void Clear();
    BOOL MakeSection();
    void BuildPalette();

    CBitmap m_section;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } m_info{};
    void* m_pixels = nullptr;
    int m_colourCount = 0;
    CPalette m_palette;
};
