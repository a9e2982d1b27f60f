#pragma once
// What a device context holds, and how its drawing operations reach the pixels: a painter on the DC's target
// (a window's surface or the selected bitmap) in the DC's logical coordinates, clipped as the DC is clipped.
//
// Coordinates: the program's logical units (moved by the viewport and window origins) become the client
// area's pixels, in which clip regions are kept. The target itself may hold more device pixels per client
// pixel (a surface at the screen's device pixel ratio): the painter maps those, so the program never sees them.

#include "Gdi.h"
#include "impl/GdiData.h"
#include "impl/Window.h"

#include <QPainter>
#include <QRegion>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

class CBitmap;
class CBrush;
class CFont;
class CPalette;
class CPen;

namespace mlt::gui::impl {

struct DcState {
    std::shared_ptr<Surface> surface; // a window DC draws here
    HWND window = nullptr;
    bool wholeWindow = false; // the surface is the window's non-client one
    std::shared_ptr<GdiData> bitmap; // a memory DC draws here
    CBitmap* bitmapObject = nullptr;
    std::shared_ptr<GdiData> font;
    CFont* fontObject = nullptr;
    std::shared_ptr<GdiData> brush;
    CBrush* brushObject = nullptr;
    std::shared_ptr<GdiData> pen;
    CPen* penObject = nullptr;
    std::shared_ptr<GdiData> palette;
    CPalette* paletteObject = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    std::optional<QRegion> clip; // client pixels
    std::optional<QRegion> paintRegion; // a paint DC's update region, which its clipping never leaves
    QPoint viewportOrg;
    QPoint windowOrg;
    QPoint position; // the current position of MoveTo and LineTo, logical

    // Logical units to client pixels.
    QPoint Offset() const { return viewportOrg - windowOrg; }
};

// The image a DC draws into, with the lock that guards it.
class TargetAccess {
public:
    explicit TargetAccess(const DcState& state)
    {
        if (state.surface) {
            m_lock = std::unique_lock(state.surface->mutex);
            m_image = &state.surface->image;
        } else if (state.bitmap) {
            m_image = &state.bitmap->image;
        }
    }
    QImage* Image() const { return m_image && !m_image->isNull() ? m_image : nullptr; }

private:
    std::unique_lock<std::mutex> m_lock;
    QImage* m_image = nullptr;
};

// Sets a point of the state and returns the one before, as the framework's setters do.
inline CPoint ExchangePoint(QPoint& field, int x, int y)
{
    const QPoint old = std::exchange(field, QPoint(x, y));
    return CPoint(old.x(), old.y());
}

// Device pixels per client pixel of the DC's target.
qreal RatioOf(const DcState& state);
// The device pixels of client pixels on a target of the ratio (edges rounded alike, so neighbours meet).
QRect DeviceRect(const QRect& client, qreal ratio);
QRegion DeviceRegion(const QRegion& client, qreal ratio);
bool DrawsMonochrome(const DcState& state);
// The selected objects, or the DC's defaults.
const std::shared_ptr<GdiData>& BrushOf(const DcState& state);
const std::shared_ptr<GdiData>& PenOf(const DcState& state);
const std::shared_ptr<GdiData>& FontDataOf(const DcState& state);
// Client pixels of the target inside the DC's clipping (device pixels of the target when scaled by its ratio).
QRegion VisibleRegion(const DcState& state, const QImage& image);
// After drawing on a monochrome bitmap every pixel is black or white again.
void KeepMonochrome(QImage& image, const QRect& devicePixels);
// Shows what a window DC drew (client pixels) on screen.
void PresentDrawing(const DcState& state, const QRect& clientPixels);
// Fills the logical rectangle inside the DC's clipping with an opaque colour, straight into the target's pixels
// (the colour's nearest of black and white on a monochrome bitmap).
void FillOpaque(const DcState& state, const QRect& logical, QRgb colour);
// Fills the logical rectangles inside the DC's clipping with an opaque colour straight into the target's pixels,
// exactly as a painter's fills would, and shows the bounds (logical). False, with nothing drawn, where a painter's
// pixels could differ: a colour with alpha, a target of another format, of scaled pixels, or monochrome.
bool FillOpaqueAsPainter(
    const DcState& state, std::span<const QRect> logical, const QColor& colour, const QRect& bounds);

// One drawing operation: a painter on the target, in logical coordinates, clipped as the DC is; the bounds
// (logical) are shown on screen afterwards when the target is a window.
template <typename Draw>
void Paint(const DcState& state, const QRect& bounds, Draw&& draw)
{
    const QRect client = bounds.translated(state.Offset());
    {
        TargetAccess target(state);
        QImage* image = target.Image();
        if (!image)
            return;
        {
            QPainter painter(image);
            if (state.clip)
                painter.setClipRegion(*state.clip);
            painter.translate(state.Offset());
            draw(painter);
        }
        if (state.bitmap && state.bitmap->monochrome)
            KeepMonochrome(*image, DeviceRect(client, image->devicePixelRatio()).adjusted(-1, -1, 1, 1));
    }
    PresentDrawing(state, client);
}

} // namespace mlt::gui::impl
