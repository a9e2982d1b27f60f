#pragma once
// The video library's bitmap drawing calls: packed device-independent bitmaps drawn onto a DC, stretched by
// taking the nearest pixel. Surfaces here are true colour, so there is no palette to realise.

#include "BitmapTypes.h"
#include "WinUser.h"

struct DrawDibTag;
using HDRAWDIB = DrawDibTag*;

constexpr UINT DDF_BACKGROUNDPAL = 0x200;

HDRAWDIB DrawDibOpen();
BOOL DrawDibClose(HDRAWDIB drawDib);
// Returns the number of palette entries that changed: always 0.
UINT DrawDibRealize(HDRAWDIB drawDib, HDC dc, BOOL background);
// Draws the source rectangle of the bitmap (rows counted from the top; a source width or height of -1 means the
// whole bitmap) into the destination rectangle (-1: the source's size). Null bits: the pixels follow the header
// and its colour table. FALSE when there was nothing to draw.
BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDest, int yDest, int destWidth, int destHeight,
    const BITMAPINFOHEADER* header, const void* bits, int xSource, int ySource, int sourceWidth, int sourceHeight,
    UINT flags);
