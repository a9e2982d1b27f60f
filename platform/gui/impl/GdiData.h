#pragma once
// What the drawing objects hold, and the table that turns their handles back into them.

#include "Gdi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>

#include <memory>

namespace mlt::gui::impl {

struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

struct GdiData {
    enum class Kind { Brush, Font, Bitmap, Region };
    explicit GdiData(Kind k) : kind(k) {}

    const Kind kind;
    // Brush.
    QColor colour;
    bool hollow = false;
    // Font.
    QFont font;
    LOGFONT logFont{};
    FontMetrics metrics;
    // Bitmap (RGB32, or ARGB32 premultiplied when it carries alpha).
    QImage image;
    // Region.
    QRegion region;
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
// The object for a handle: its owner, or a wrapper that does not own it; null for a stale handle.
CGdiObject* ObjectOf(HGDIOBJ handle);
// The font of windows and DCs that were given none.
const std::shared_ptr<GdiData>& SystemFont();
// A bitmap resource decoded from the module; null when it has none.
std::shared_ptr<GdiData> LoadBitmapResource(HINSTANCE module, UINT id);

} // namespace mlt::gui::impl
