/*
 * Keeps the pictures of an image list in shared data behind a handle, and lets CImageList objects
 * and the ImageList_ functions reach that data by looking the handle up on each call. Bitmaps are
 * cut into pieces of the list's size, their transparent pixels cleared, and the pieces appended;
 * icons are scaled to the size instead. Both ways of drawing end in DrawListImage, which works on
 * the data alone and needs no CImageList. The data points back to the object that owns it, or
 * holds a wrapper for a handle without an owner, so this link must be kept in step whenever a
 * handle is created, attached, detached or deleted.
 */
#include "ImageList.h"

#include "DC.h"
#include "impl/DcAccess.h"
#include "impl/GdiData.h"
#include "impl/HandleTable.h"
#include "impl/ImageLists.h"
#include "impl/QtConvert.h"

#include <QPainter>

#include <algorithm>
#include <functional>

using mlt::gui::impl::ImageListData;

namespace mlt::gui::impl {
namespace {

// Never destroyed: lists of global objects go during the program's static destruction.
HandleTable<HIMAGELIST, ImageListData>& ImageListHandles()
{
    static auto& table = *new HandleTable<HIMAGELIST, ImageListData>(0x30000);
    return table;
}

} // namespace

HIMAGELIST RegisterImageList(const std::shared_ptr<ImageListData>& data)
{
    return ImageListHandles().Register(data);
}

std::shared_ptr<ImageListData> FindImageList(HIMAGELIST list)
{
    return ImageListHandles().Find(list);
}

void ReleaseImageList(HIMAGELIST list)
{
    ImageListHandles().Release(list);
}

namespace {

// The mask of an image: black where the image is, white where it lets the background through.
QImage MaskOf(const QImage& image)
{
    QImage mask(image.size(), QImage::Format_RGB32);
    mask.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < image.height(); ++y) {
        // The rows are read as 32-bit pixels, so the image must be in a 32-bit format. Alpha sits
        // in the same bits whether the colours are premultiplied or not, so both kinds work. Alpha
        // 128 and up counts as image: 127 gives white, 128 black.
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            to[x] = qAlpha(from[x]) >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return mask;
}

} // namespace

// Returns false only for an index outside the list. The styles are tested in order: the mask alone
// ends the drawing, otherwise background, image and highlight are laid over one another.
bool DrawListImage(const ImageListData& list, int index, CDC& dc, QPoint at, UINT style)
{
    if (index < 0 || index >= static_cast<int>(list.images.size()))
        return false;
    const QImage& image = list.images[static_cast<size_t>(index)];
    const QRect area(at, list.size);
    DcAccess::Draw(dc, area, [&](QPainter& painter) {
        if (style & ILD_MASK) {
            painter.drawImage(area, MaskOf(image));
            return;
        }
        // Only a masked list that has a background colour fills here; an unmasked image goes
        // straight onto what is already there.
        if (list.masked && !(style & ILD_TRANSPARENT) && list.background != CLR_NONE)
            painter.fillRect(area, ToQColor(list.background));
        painter.drawImage(area, image);
        if (style & (ILD_SELECTED | ILD_FOCUS)) {
            // The highlight over the image's own pixels only.
            QImage tint = image;
            {
                // SourceIn keeps the alpha of the copy and replaces its colour, so transparent
                // pixels stay clear. The inner block ends this painter before the copy is drawn;
                // an image should not be read while a painter is still active on it.
                QPainter tinting(&tint);
                tinting.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tinting.fillRect(tint.rect(), ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
            }
            // Selected wins when both styles are given: half highlight, against a quarter for
            // focus alone.
            painter.setOpacity((style & ILD_SELECTED) ? 0.5 : 0.25);
            painter.drawImage(area, tint);
        }
    });
    return true;
}

} // namespace mlt::gui::impl

namespace {

std::shared_ptr<ImageListData> ListOf(HIMAGELIST list)
{
    return mlt::gui::impl::FindImageList(list);
}

// The images of a bitmap, cut into pieces of the list's width, with their transparent parts.
std::vector<QImage> Cut(
    const ImageListData& list, const QImage& bitmap, const std::function<bool(QRgb, QRgb)>& clear, const QImage& mask)
{
    std::vector<QImage> images;
    const qreal ratio = bitmap.devicePixelRatio();
    // The list's size is in logical pixels, the bitmap's width in device pixels. A 16x16 list and
    // a bitmap of ratio 2 give pieces of 32x32.
    const QSize piece = (QSizeF(list.size) * ratio).toSize();
    if (piece.isEmpty())
        return images;
    // Only whole pieces count. A bitmap 50 wide cut by 16 gives pieces at 0, 16 and 32; the last 2
    // columns are dropped. A null bitmap has width 0 and gives no pieces, which the callers report
    // as failure.
    for (int x = 0; x + piece.width() <= bitmap.width(); x += piece.width()) {
        // Plain ARGB rather than premultiplied, so that the colour test sees the pixel's real
        // colour and not one scaled by its alpha.
        QImage image = bitmap.copy(QRect(QPoint(x, 0), piece)).convertToFormat(QImage::Format_ARGB32);
        if (list.masked) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int column = 0; column < image.width(); ++column) {
                    // Coordinates past the mask's edge are held to its last column or row, so a
                    // smaller mask stretches its border over the rest. Without a mask the value is
                    // 0, which WithMask's test takes as black, so the pixel stays.
                    const QRgb maskPixel = mask.isNull()
                        ? 0
                        : mask.pixel(std::min(x + column, mask.width() - 1), std::min(y, mask.height() - 1));
                    if (clear(line[column], maskPixel))
                        line[column] = 0;
                }
            }
        }
        // Premultiplied is the form QPainter blends most directly; the conversion comes after the
        // pixels are cleared.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        images.push_back(std::move(image));
    }
    return images;
}

QImage BitmapImage(CBitmap* bitmap)
{
    const std::shared_ptr<mlt::gui::impl::GdiData> data = bitmap ? bitmap->Data() : nullptr;
    return data ? data->image : QImage();
}

// Returns the index of the first image added: two images appended to a list of three give 3. An
// empty vector is the failure sign of the functions that make images and becomes -1.
int Append(ImageListData& list, std::vector<QImage> images)
{
    if (images.empty())
        return -1;
    const int first = static_cast<int>(list.images.size());
    for (QImage& image : images)
        list.images.push_back(std::move(image));
    return first;
}

std::vector<QImage> WithMask(const ImageListData& list, CBitmap* bitmap, CBitmap* mask)
{
    return Cut(
        list, BitmapImage(bitmap), [](QRgb, QRgb maskPixel) { return qGray(maskPixel) >= 128; }, BitmapImage(mask));
}

std::vector<QImage> WithKey(const ImageListData& list, CBitmap* bitmap, COLORREF key)
{
    // The alpha byte is cut off on both sides, so a pixel matches by colour whatever its alpha.
    // With CLR_NONE the test below fails at once and no pixel is cleared.
    const QRgb keyRgb = mlt::gui::impl::ToQColor(key).rgb() & 0xFFFFFF;
    return Cut(
        list, BitmapImage(bitmap),
        [key, keyRgb](QRgb pixel, QRgb) { return key != CLR_NONE && (pixel & 0xFFFFFF) == keyRgb; }, QImage());
}

// The icon is stretched to the list's size without regard to its proportions, keeping its own
// pixel ratio. A handle that is unknown or not an icon gives a null image.
QImage IconImage(const ImageListData& list, HICON icon)
{
    const auto data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(icon));
    if (!data || data->kind != mlt::gui::impl::GdiData::Kind::Icon)
        return {};
    const qreal ratio = data->image.devicePixelRatio();
    QImage image
        = data->image.scaled((QSizeF(list.size) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

CImageList::~CImageList()
{
    DeleteImageList();
}

// The size is checked before the old list is deleted, so a refused call leaves the object as it
// was. The last two parameters are ignored, since the vector grows as needed.
BOOL CImageList::Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return FALSE;
    DeleteImageList();
    auto data = std::make_shared<ImageListData>();
    data->size = QSize(cx, cy);
    data->masked = (flags & ILC_MASK) != 0;
    data->owner = this;
    m_hImageList = mlt::gui::impl::RegisterImageList(data);
    m_owns = true;
    return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    const CSize size = bitmap.GetBitmapDimension();
    // The bitmap's height becomes the height of the images. A mask colour makes the list a masked
    // one; without that, Cut would skip the colour test.
    if (!Create(cx, size.cy, mask != CLR_NONE ? ILC_MASK : ILC_COLOR, 0, grow))
        return FALSE;
    return Add(&bitmap, mask) >= 0;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    if (m_owns) {
        // The data can outlive the handle while a caller still holds it, so its pointer to this
        // object is cleared first. A wrapper does not own its handle and only forgets it, so its
        // destruction, as part of the data's, releases nothing a second time.
        if (const auto data = ListOf(m_hImageList))
            data->owner = nullptr;
        mlt::gui::impl::ReleaseImageList(m_hImageList);
    }
    m_hImageList = nullptr;
    return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    const auto data = ListOf(list);
    // A stale handle is refused before the current list is given up.
    if (!data)
        return FALSE;
    DeleteImageList();
    m_hImageList = list;
    m_owns = true;
    data->owner = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    // The list stays registered, and releasing it passes to whoever takes the handle. The owner is
    // cleared only if it is this object, so detaching a wrapper does not cut off the real owner.
    if (const auto data = ListOf(m_hImageList); data && data->owner == this)
        data->owner = nullptr;
    return std::exchange(m_hImageList, nullptr);
}

CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    const auto data = ListOf(list);
    if (!data)
        return nullptr;
    if (data->owner)
        return data->owner;
    // The wrapper is made once and kept in the data, so repeated calls return the same object and
    // it lives no longer than the list's data. An owner attached later takes precedence over it.
    if (!data->wrapper) {
        data->wrapper = std::make_unique<CImageList>();
        data->wrapper->m_hImageList = list;
        data->wrapper->m_owns = false;
    }
    return data->wrapper.get();
}

int CImageList::GetImageCount() const
{
    const auto data = ListOf(m_hImageList);
    return data ? static_cast<int>(data->images.size()) : 0;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    const auto data = ListOf(m_hImageList);
    return data ? Append(*data, WithMask(*data, bitmap, mask)) : -1;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    const auto data = ListOf(m_hImageList);
    return data ? Append(*data, WithKey(*data, bitmap, mask)) : -1;
}

int CImageList::Add(HICON icon)
{
    const auto data = ListOf(m_hImageList);
    const QImage image = data ? IconImage(*data, icon) : QImage();
    return image.isNull() ? -1 : Append(*data, {image});
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask)
{
    const auto data = ListOf(m_hImageList);
    if (!data || index < 0 || index >= static_cast<int>(data->images.size()))
        return FALSE;
    // The bitmap is cut as in Add, but only the first piece is used; one narrower than an image
    // changes nothing.
    std::vector<QImage> images = WithMask(*data, bitmap, mask);
    if (images.empty())
        return FALSE;
    data->images[static_cast<size_t>(index)] = std::move(images.front());
    return TRUE;
}

int CImageList::Replace(int index, HICON icon)
{
    const auto data = ListOf(m_hImageList);
    const QImage image = data ? IconImage(*data, icon) : QImage();
    if (image.isNull())
        return -1;
    // An index of -1 appends the icon, as Add does. The icon has been checked by now, so a bad one
    // returns -1 either way.
    if (index == -1)
        return Append(*data, {image});
    if (index < 0 || index >= static_cast<int>(data->images.size()))
        return -1;
    data->images[static_cast<size_t>(index)] = image;
    return index;
}

BOOL CImageList::Remove(int index)
{
    const auto data = ListOf(m_hImageList);
    if (!data)
        return FALSE;
    if (index == -1) {
        data->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(data->images.size()))
        return FALSE;
    // Later images move down by one: after removing 1, the former image 2 is image 1, so indexes
    // kept elsewhere may need adjusting.
    data->images.erase(data->images.begin() + index);
    return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT style)
{
    const auto data = ListOf(m_hImageList);
    return data && dc && mlt::gui::impl::DrawListImage(*data, index, *dc, QPoint(point.x, point.y), style);
}

// Each call registers a new icon object under a handle of its own.
HICON CImageList::ExtractIcon(int index)
{
    const auto data = ListOf(m_hImageList);
    if (!data || index < 0 || index >= static_cast<int>(data->images.size()))
        return nullptr;
    return reinterpret_cast<HICON>(
        mlt::gui::impl::RegisterGdiObject(mlt::gui::impl::MakeIcon(data->images[static_cast<size_t>(index)])));
}

// Returns the previous colour. CLR_NONE can mean either that no colour was set or that there is no
// list.
COLORREF CImageList::SetBkColor(COLORREF colour)
{
    const auto data = ListOf(m_hImageList);
    return data ? std::exchange(data->background, colour) : CLR_NONE;
}

COLORREF CImageList::GetBkColor() const
{
    const auto data = ListOf(m_hImageList);
    return data ? data->background : CLR_NONE;
}

// Either pointer may be null when only one size is wanted. With a stale handle neither is written.
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    const auto data = mlt::gui::impl::FindImageList(list);
    if (!data)
        return FALSE;
    if (cx)
        *cx = data->size.width();
    if (cy)
        *cy = data->size.height();
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    const auto data = mlt::gui::impl::FindImageList(list);
    CDC* target = CDC::FromHandle(dc);
    return data && target && mlt::gui::impl::DrawListImage(*data, index, *target, QPoint(x, y), style);
}
