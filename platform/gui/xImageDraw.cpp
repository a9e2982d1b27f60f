// CxImage's drawing calls: the image library knows no device contexts, so its pictures are drawn here, where
// DCs live.

#include "DC.h"
#include "Dib.h"
#include "xImage.h"

#include "impl/DcAccess.h"
#include "impl/QtConvert.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <vector>

namespace {

// How the picture's alpha reaches the drawing.
enum class AlphaUse { Ignore, Blend, Cut };

// Leaves rgbReserved out: in the key that byte is a flag, which ToQImage reads as "there is a key"
// when it is 0.
bool IsTransparentColour(const RGBQUAD& colour, const RGBQUAD& key)
{
    return colour.rgbBlue == key.rgbBlue && colour.rgbGreen == key.rgbGreen && colour.rgbRed == key.rgbRed;
}

// The picture as the toolkit's image, rows from the top. With Cut, every pixel is either left out (alpha 0, or
// the file's transparent colour) or fully opaque.
QImage ToQImage(const CxImage& picture, AlphaUse alphaUse)
{
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    const std::vector<BYTE>& alpha = picture.GetAlphaValues();
    const RGBQUAD key = picture.GetTransRGB();
    const bool keyed = alphaUse == AlphaUse::Cut && key.rgbReserved == 0;
    // An image without alpha values still needs an alpha channel when a key colour will cut pixels
    // out of it.
    const bool withAlpha = alphaUse != AlphaUse::Ignore && (!alpha.empty() || keyed);
    QImage image(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const BITMAPINFOHEADER* header = picture.GetDIB();
    // The block is header, colour table, pixels, one after another. With a 40-byte header and 256
    // colours of 4 bytes the pixels begin at byte 1064. biClrUsed has to hold the real number of
    // entries, as the place of the pixels is worked out from it.
    const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    const bool indexed = picture.GetBpp() == 8;
    const BYTE* bits = reinterpret_cast<const BYTE*>(palette) + header->biClrUsed * sizeof(RGBQUAD);
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and the
    // row 16.
    const std::ptrdiff_t stride = DibStride(width, static_cast<int>(picture.GetBpp()));
    for (int y = 0; y < height; ++y) {
        // The block stores its bottom row first and QImage its top row: of 3 rows, y 0 reads
        // stored row 2. The alpha values run the same way up but have no padding, so their rows
        // are width bytes apart, not stride.
        const int stored = height - 1 - y;
        const BYTE* row = bits + stored * stride;
        const BYTE* alphaRow = alpha.empty() ? nullptr : alpha.data() + static_cast<std::size_t>(stored) * width;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Whatever is not 8 bits deep is read as 3 bytes a pixel: blue, green, red.
            const RGBQUAD colour = indexed ? palette[row[x]] : RGBQUAD{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0};
            int a = alphaRow ? alphaRow[x] : 255;
            // Cut knows no half-transparent pixels: alpha 1 becomes 255, and only alpha 0 or the
            // key colour gives 0.
            if (alphaUse == AlphaUse::Cut)
                a = (a == 0 || (keyed && IsTransparentColour(colour, key))) ? 0 : 255;
            out[x] = qRgba(colour.rgbRed, colour.rgbGreen, colour.rgbBlue, withAlpha ? a : 255);
        }
    }
    return image;
}

// A negative width or height stands for the picture's own, each side by itself: a 40 × 30 picture
// with cx 80 and cy -1 gets 80 × 30, not 80 × 60. Zero stays zero and makes an empty target, for
// which PaintPicture draws nothing.
QRect TargetRect(const CxImage& picture, long x, long y, long cx, long cy)
{
    return QRect(static_cast<int>(x), static_cast<int>(y),
        static_cast<int>(cx < 0 ? static_cast<long>(picture.GetWidth()) : cx),
        static_cast<int>(cy < 0 ? static_cast<long>(picture.GetHeight()) : cy));
}

// Paints the picture over the target rectangle, blending its alpha (Blend, Cut) or replacing what is there.
long PaintPicture(const CxImage& picture, HDC dc, const QRect& target, AlphaUse alphaUse, const RECT* clip, bool smooth)
{
    CDC* destination = CDC::FromHandle(dc);
    if (!destination || !picture.IsValid() || target.isEmpty())
        return 0;
    const QImage image = ToQImage(picture, alphaUse);
    if (image.isNull())
        return 0;
    mlt::gui::impl::DcAccess::Draw(*destination, target, [&](QPainter& painter) {
        // Intersecting can only narrow a clip the painter already has, never widen it.
        if (clip)
            painter.setClipRect(mlt::gui::impl::ToQRect(CRect(*clip)), Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        if (alphaUse == AlphaUse::Ignore)
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, image);
    });
    return 1;
}

} // namespace

// Returns 1 when the picture was painted and 0 when there was nothing to paint or nowhere to paint
// it.
long CxImage::Draw(HDC dc, long x, long y, long cx, long cy, const RECT* clip, bool smooth) const
{
    if (!IsValid())
        return 0;
    return PaintPicture(*this, dc, TargetRect(*this, x, y, cx, cy), AlphaUse::Blend, clip, smooth);
}

long CxImage::Draw(HDC dc, const RECT& rect, const RECT* clip, bool smooth) const
{
    return Draw(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, clip, smooth);
}

// Draws without smoothing: interpolating would mix left-out pixels with their neighbours and bring
// back the half-transparent edges that Cut removes.
long CxImage::Draw2(HDC dc, long x, long y, long cx, long cy) const
{
    if (!IsValid())
        return 0;
    return PaintPicture(*this, dc, TargetRect(*this, x, y, cx, cy), AlphaUse::Cut, nullptr, false);
}

long CxImage::Draw2(HDC dc, const RECT& rect) const
{
    return Draw2(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Ignores alpha and the key colour, and passes cx and cy on as they are, so a negative size does
// not mean the picture's own here. Success gives a count of rows rather than the 1 that Draw
// returns.
long CxImage::Stretch(HDC dc, long x, long y, long cx, long cy, DWORD rop) const
{
    CDC* destination = CDC::FromHandle(dc);
    if (!destination || !IsValid())
        return 0;
    const int width = static_cast<int>(GetWidth());
    const int height = static_cast<int>(GetHeight());
    const auto* info = reinterpret_cast<const BITMAPINFO*>(GetDIB());
    if (rop == SRCCOPY) {
        // A plain copy needs no conversion: the block's own header and pixels go straight to the
        // call.
        return StretchDIBits(dc, static_cast<int>(x), static_cast<int>(y), static_cast<int>(cx), static_cast<int>(cy),
            0, 0, width, height, m_dib.Bits(), info, DIB_RGB_COLORS, rop);
    }
    // Other raster operations go through a bitmap of the picture.
    const QImage image = ToQImage(*this, AlphaUse::Ignore);
    // Rows of a 32-bit QImage are exactly width × 4 bytes, with no padding, so constBits() can
    // fill a 32-bit bitmap of the same size as it stands.
    CBitmap bitmap;
    CDC memory;
    if (image.isNull() || !bitmap.CreateBitmap(width, height, 1, 32, image.constBits())
        || !memory.CreateCompatibleDC(destination))
        return 0;
    CBitmap* old = memory.SelectObject(&bitmap);
    const BOOL drawn = destination->StretchBlt(static_cast<int>(x), static_cast<int>(y), static_cast<int>(cx),
        static_cast<int>(cy), &memory, 0, 0, width, height, rop);
    // The bitmap leaves the memory DC before the two are destroyed at the end of the function.
    memory.SelectObject(old);
    return drawn ? height : 0;
}

long CxImage::Stretch(HDC dc, const RECT& rect, DWORD rop) const
{
    return Stretch(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, rop);
}
