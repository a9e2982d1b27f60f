#pragma once
// The window layer's way into a DC: drawing of its own controls with the toolkit's painter, and pictures that
// have no handle any more (a static's bitmap).

#include "DC.h"
#include "impl/DcState.h"

#include <QImage>
#include <QPoint>

namespace mlt::gui::impl {

struct DcAccess {
    static DcState& State(CDC& dc) { return *dc.m_state; }
    // Draws with a painter in the DC's logical coordinates, clipped as the DC is; the bounds are shown on
    // screen afterwards when the DC draws on a window.
    template <typename Drawing>
    static void Draw(CDC& dc, const QRect& bounds, Drawing&& drawing)
    {
        Paint(*dc.m_state, bounds, std::forward<Drawing>(drawing));
    }
    static void DrawImage(CDC& dc, QPoint at, const QImage& image);
    static void StretchImage(CDC& dc, const QRect& target, const QImage& image, const QRect& source);
};

} // namespace mlt::gui::impl
