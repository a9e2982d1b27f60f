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

// Visits the runs of the region inside both images: the target's pixels of the run and the source's pixels
// under them (null without a source), the run's length and where it starts in the target.
template <typename Visit>
void ForEachRun(QImage& target, const QRegion& devicePixels, const QImage* source, QPoint sourceOrigin, Visit&& visit)
{
    for (const QRect& part : devicePixels) {
        QRect area = part & target.rect();
        if (source)
            area &= source->rect().translated(sourceOrigin);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb* from = source ? reinterpret_cast<const QRgb*>(source->constScanLine(y - sourceOrigin.y()))
                    + (area.left() - sourceOrigin.x())
                                      : nullptr;
            visit(
                reinterpret_cast<QRgb*>(target.scanLine(y)) + area.left(), from, area.width(), QPoint(area.left(), y));
        }
    }
}

// The operation on the three colours (red, green and blue bits alike; the result is opaque).
QRgb CombinePixel(BYTE table, QRgb pattern, QRgb source, QRgb destination);

// Applies the operation on the target's device pixels inside the region; the source (when the operation has
// one) holds the pixel for target pixel (x, y) at (x, y) − sourceOrigin.
void ApplyRasterOp(
    QImage& target, const QRegion& devicePixels, DWORD rop, QRgb pattern, const QImage* source, QPoint sourceOrigin);

// Blends the source over the target's pixels inside the region, as AlphaBlend does: each source colour scaled
// by the constant alpha, and the target by what is left of the (premultiplied) source alpha, or of the constant
// alpha alone when the source's own does not count.
void BlendPixels(QImage& target, const QRegion& devicePixels, const QImage& source, QPoint sourceOrigin,
    BYTE constantAlpha, bool sourceAlpha);

} // namespace mlt::gui::impl
