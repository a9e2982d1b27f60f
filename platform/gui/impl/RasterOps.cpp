#include "impl/RasterOps.h"

namespace mlt::gui::impl {

QRgb CombinePixel(BYTE table, QRgb pattern, QRgb source, QRgb destination)
{
    QRgb result = 0;
    for (int index = 0; index < 8; ++index) {
        if (!(table & (1 << index)))
            continue;
        result |= ((index & 4) ? pattern : ~pattern) & ((index & 2) ? source : ~source)
            & ((index & 1) ? destination : ~destination);
    }
    return result | 0xFF000000;
}

void ApplyRasterOp(
    QImage& target, const QRegion& devicePixels, DWORD rop, QRgb pattern, const QImage* source, QPoint sourceOrigin)
{
    const BYTE table = TruthTable(rop);
    const bool withSource = UsesSource(rop) && source;
    for (const QRect& part : devicePixels) {
        const QRect area = part & target.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
            const QRgb* sourceLine = nullptr;
            if (withSource) {
                const int row = y - sourceOrigin.y();
                if (row < 0 || row >= source->height())
                    continue;
                sourceLine = reinterpret_cast<const QRgb*>(source->constScanLine(row));
            }
            for (int x = area.left(); x <= area.right(); ++x) {
                QRgb sourcePixel = 0;
                if (sourceLine) {
                    const int column = x - sourceOrigin.x();
                    if (column < 0 || column >= source->width())
                        continue;
                    sourcePixel = sourceLine[column];
                }
                line[x] = CombinePixel(table, pattern, sourcePixel, line[x]);
            }
        }
    }
}

} // namespace mlt::gui::impl
