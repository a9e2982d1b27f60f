#include "impl/RasterOps.h"

namespace mlt::gui::impl {
namespace {

BYTE Mix(int value)
{
    return static_cast<BYTE>((value + 127) / 255);
}

} // namespace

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
    const QImage* used = UsesSource(rop) ? source : nullptr;
    ForEachRun(target, devicePixels, used, sourceOrigin, [&](QRgb* line, const QRgb* from, int count, QPoint) {
        for (int x = 0; x < count; ++x)
            line[x] = CombinePixel(table, pattern, from ? from[x] : 0, line[x]);
    });
}

void BlendPixels(QImage& target, const QRegion& devicePixels, const QImage& source, QPoint sourceOrigin,
    BYTE constantAlpha, bool sourceAlpha)
{
    const int constant = constantAlpha;
    ForEachRun(target, devicePixels, &source, sourceOrigin, [&](QRgb* line, const QRgb* from, int count, QPoint) {
        for (int x = 0; x < count; ++x) {
            const QRgb s = from[x];
            const QRgb d = line[x];
            const int keep = 255 - (sourceAlpha ? Mix(qAlpha(s) * constant) : constant);
            line[x] = qRgb(Mix(qRed(s) * constant + qRed(d) * keep), Mix(qGreen(s) * constant + qGreen(d) * keep),
                Mix(qBlue(s) * constant + qBlue(d) * keep));
        }
    });
}

} // namespace mlt::gui::impl
