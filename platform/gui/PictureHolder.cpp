/*
 * Turns a bitmap resource or a bitmap handle into shared picture data through one common step,
 * Hold, and stretches that data into a rectangle of a DC on request.
 */
#include "PictureHolder.h"

#include "impl/DcAccess.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"

#include <utility>

BOOL CPictureHolder::CreateFromBitmap(UINT resourceId)
{
    return Hold(mlt::gui::impl::LoadBitmapResource(AfxGetResourceHandle(), resourceId));
}

BOOL CPictureHolder::CreateFromBitmap(HBITMAP bitmap)
{
    return Hold(mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(bitmap)));
}

BOOL CPictureHolder::Hold(std::shared_ptr<mlt::gui::impl::GdiData> bitmap)
{
    const bool drawable = bitmap && bitmap->kind == mlt::gui::impl::GdiData::Kind::Bitmap && !bitmap->image.isNull();
    // Data that cannot be drawn leaves the picture empty, so a failed call also drops the picture
    // held before.
    m_picture = drawable ? std::move(bitmap) : nullptr;
    return drawable;
}

void CPictureHolder::Render(CDC* dc, const CRect& render, const CRect&) const
{
    if (!dc || !m_picture)
        return;
    const QImage& image = m_picture->image;
    mlt::gui::impl::DcAccess::StretchImage(*dc, mlt::gui::impl::ToQRect(render), image, image.rect());
}
