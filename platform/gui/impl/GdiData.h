#pragma once
// What the drawing objects hold, and the table that turns their handles back into them.

#include "BitmapTypes.h"
#include "Gdi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <vector>

namespace mlt::gui::impl {

struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// A DIB section's pixels: packed rows (bottom-up for a positive height) the program reads and writes in place.
struct DibSection {
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> colours;
    std::vector<BYTE> bits;
};

struct GdiData {
    enum class Kind { Brush, Font, Bitmap, Region, Pen, Icon, Palette };
    explicit GdiData(Kind k) : kind(k) {}

    const Kind kind;
    // Brush and pen.
    QColor colour;
    bool hollow = false; // a null brush or pen draws nothing
    // Pen.
    int penStyle = 0;
    int penWidth = 1;
    // Font.
    QFont font;
    LOGFONT logFont{};
    FontMetrics metrics;
    std::uint64_t serial = 0; // tells this font from one made later at the same address
    // Bitmap (RGB32, or ARGB32 premultiplied when it carries alpha), at the device pixel ratio of the DC it was
    // made compatible with; a monochrome bitmap holds only black and white. Icon: ARGB32 premultiplied.
    QImage image;
    bool monochrome = false;
    std::unique_ptr<DibSection> section; // a DIB section, whose image stays null
    // Region.
    QRegion region;
    // Palette.
    std::vector<PALETTEENTRY> paletteEntries;
    // The object that owns the handle, if any; else FromHandle makes a wrapper that never deletes it.
    CGdiObject* owner = nullptr;
    std::unique_ptr<CGdiObject> wrapper;
};

// A new handle for the data; the handle finds it until ReleaseGdiHandle.
HGDIOBJ RegisterGdiObject(const std::shared_ptr<GdiData>& data);
std::shared_ptr<GdiData> FindGdiObject(HGDIOBJ handle);
// The handle of data that has one; null otherwise.
HGDIOBJ HandleOf(const GdiData* data);
void ReleaseGdiHandle(HGDIOBJ handle);

std::shared_ptr<GdiData> MakeBrush(COLORREF colour);
std::shared_ptr<GdiData> MakeFont(const LOGFONT& logFont);
std::shared_ptr<GdiData> MakeBitmap(QImage image);
std::shared_ptr<GdiData> MakeRegion(QRegion region);
std::shared_ptr<GdiData> MakePen(int style, int width, COLORREF colour);
std::shared_ptr<GdiData> MakeIcon(const QImage& image);
// NULLREGION, SIMPLEREGION or COMPLEXREGION, as the region calls answer.
int RegionKind(const QRegion& region);
// A bitmap's or icon's size in logical pixels (what the program sees), whatever its device pixel ratio.
QSize LogicalSize(const QImage& image);
// The object for a handle: its owner, or a wrapper that does not own it; null for a stale handle.
CGdiObject* ObjectOf(HGDIOBJ handle);
// The font of windows and DCs that were given none.
const std::shared_ptr<GdiData>& SystemFont();
// A bitmap resource decoded from the module; null when it has none.
std::shared_ptr<GdiData> LoadBitmapResource(HINSTANCE module, UINT id);

} // namespace mlt::gui::impl
