#pragma once
// CPictureHolder: a picture object holding a bitmap, which renders itself stretched into a rectangle of a DC.

#include "DC.h"
#include "WinUser.h"

#include <memory>

namespace mlt::gui::impl {
struct GdiData;
}

class CPictureHolder {
public:
    // A bitmap resource of the module of AfxGetResourceHandle; FALSE when it has none.
    BOOL CreateFromBitmap(UINT resourceId);
    // The picture keeps the bitmap's pixels; the handle stays the caller's. FALSE for no bitmap (or a DIB section).
    BOOL CreateFromBitmap(HBITMAP bitmap);
    BOOL IsEmpty() const { return m_picture == nullptr; }
    // Stretches the whole picture over the render rectangle, as the DC's stretch mode says; the bounds only
    // matter to pictures that are drawings.
    void Render(CDC* dc, const CRect& render, const CRect& bounds) const;

private:
    BOOL Hold(std::shared_ptr<mlt::gui::impl::GdiData> bitmap);

    std::shared_ptr<mlt::gui::impl::GdiData> m_picture;
};
