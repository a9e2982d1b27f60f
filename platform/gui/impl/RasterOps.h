#pragma once
// Raster operations: the result of each bit of pattern (P), source (S) and destination (D) is the bit of the
// operation's truth table (bits 16 to 23 of the code) at index P·4 + S·2 + D, for every bit of a pixel.

#include "WinTypes.h"

#include <QImage>
#include <QRegion>

namespace mlt::gui::impl {

constexpr BYTE TruthTable(DWORD rop)
{
    return static_cast<BYTE>((rop >> 16) & 0xFF);
}
constexpr bool UsesSource(DWORD rop)
{
    return ((TruthTable(rop) >> 2) ^ TruthTable(rop)) & 0x33;
}
constexpr bool UsesPattern(DWORD rop)
{
    return ((TruthTable(rop) >> 4) ^ TruthTable(rop)) & 0x0F;
}

// The operation on the three colours (red, green and blue bits alike; the result is opaque).
QRgb CombinePixel(BYTE table, QRgb pattern, QRgb source, QRgb destination);

// Applies the operation on the target's device pixels inside the region; the source (when the operation has
// one) holds the pixel for target pixel (x, y) at (x, y) − sourceOrigin.
void ApplyRasterOp(
    QImage& target, const QRegion& devicePixels, DWORD rop, QRgb pattern, const QImage* source, QPoint sourceOrigin);

} // namespace mlt::gui::impl
