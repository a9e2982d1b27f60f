#pragma once
// Drawing that the window classes do with pictures that have no handle any more (a static's bitmap).

#include "DC.h"

#include <QImage>
#include <QPoint>

namespace mlt::gui::impl {

struct DcAccess {
    static void DrawImage(CDC& dc, QPoint at, const QImage& image);
    static void StretchImage(CDC& dc, const QRect& target, const QImage& image, const QRect& source);
};

} // namespace mlt::gui::impl
