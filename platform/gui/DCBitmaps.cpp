// CDC: bitmaps, raster operations, blending, gradients, icons and pixels.

#include "DC.h"
#include "Dib.h"
#include "ResourceModule.h"

#include "impl/DcAccess.h"
#include "impl/DcState.h"
#include "impl/QtConvert.h"
#include "impl/RasterOps.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using mlt::gui::impl::DcAccess;
using mlt::gui::impl::DcState;
using mlt::gui::impl::GdiData;
using mlt::gui::impl::TargetAccess;
using mlt::gui::impl::ToQColor;

namespace {

// A rectangle of the framework's edges, whatever the signs of its sizes.
QRect Normalised(const CRect& rect)
{
    // Takes the smaller of the two coordinates as the near edge on both axes, so a negative size
    // covers the pixels on the other side of its start: PatBlt at x = 10 with width -4 spans 6 to
    // 10. Mirroring is lost here, so Blit works it out from the signs of the unsorted rectangles.
    return mlt::gui::impl::ToQRect(CRect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
        std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)));
}

QRgb White()
{
    return qRgb(255, 255, 255);
}

QRgb Black()
{
    return qRgb(0, 0, 0);
}

QRgb MonochromeOf(QRgb colour)
{
    // qGray weighs red, green and blue 11 : 16 : 5 out of 32, so pure green gives 127 and turns
    // black, while yellow gives 215 and turns white. The result is opaque black or white, with no
    // shades between.
    return qGray(colour) >= 128 ? White() : Black();
}

// The DC's pixels in the logical rectangle, as device pixels (outside its target: black). A whole bitmap is
// shared, not copied (a later drawing on either side copies it then): an offscreen picture the size of the screen
// goes to the window without a copy of its own.
QImage ReadPixels(const DcState& state, const QRect& logical)
{
    // The access object stays alive while its image is read; what is returned is a QImage of its
    // own, so callers can use the pixels after the access has ended.
    TargetAccess source(state);
    const QImage* image = source.Image();
    if (!image)
        return {};
    // The logical rectangle is shifted by the DC's origins first and scaled to device pixels
    // second. At a ratio of 2, a 10 x 10 rectangle yields 20 x 20 pixels.
    const QRect device = mlt::gui::impl::DeviceRect(logical.translated(state.Offset()), image->devicePixelRatio());
    // Sharing is limited to a DC without a window surface and to a rectangle that covers the
    // bitmap exactly. Anything else is cut out with copy, which also accepts a rectangle reaching
    // past the image and fills the excess with zeros.
    QImage pixels = !state.surface && device == image->rect() ? *image : image->copy(device);
    // With a ratio of 1 the image's size counts plain pixels, so later stretching and drawing do
    // not scale it a second time.
    pixels.setDevicePixelRatio(1);
    // Premultiplied alpha is kept for AlphaBlend. Other formats become RGB32, so callers meet 32
    // bits a pixel in either case.
    return pixels.format() == QImage::Format_ARGB32_Premultiplied ? pixels
                                                                  : pixels.convertToFormat(QImage::Format_RGB32);
}

// The source's pixels as they meet the target: a monochrome source takes the target's text colour for black
// and its background colour for white; a colour source meeting a monochrome target turns white where it has
// its own background colour and black elsewhere.
QImage SourcePixels(const DcState& source, const QRect& logical, const DcState& target)
{
    QImage pixels = ReadPixels(source, logical);
    const bool fromMonochrome = mlt::gui::impl::DrawsMonochrome(source);
    const bool toMonochrome = mlt::gui::impl::DrawsMonochrome(target);
    // Colours are translated when exactly one side is monochrome. Two monochrome or two colour DCs
    // pass the pixels through unchanged, and a null image goes back to the caller, which has to
    // test for it.
    if (pixels.isNull() || fromMonochrome == toMonochrome)
        return pixels;
    // The loop below reads and writes whole QRgb words, so the pixels must have 32 bits first. The
    // first scanLine call detaches them from a bitmap they may still share, which leaves the
    // source DC's bitmap untouched.
    pixels = pixels.convertToFormat(QImage::Format_RGB32);
    const QRgb foreground = ToQColor(target.textColour).rgb();
    const QRgb background = ToQColor(target.bkColour).rgb();
    // The key comes from the source DC's background colour, while the two replacement colours come
    // from the target DC. The top byte is masked off on both sides of the comparison, so alpha
    // plays no part in the match.
    const QRgb key = ToQColor(source.bkColour).rgb() & 0xFFFFFF;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // A monochrome source counts as black only where the three colour bytes are zero; any
            // other value takes the target's background colour.
            if (fromMonochrome)
                line[x] = (line[x] & 0xFFFFFF) ? background : foreground;
            else
                line[x] = (line[x] & 0xFFFFFF) == key ? White() : Black();
        }
    }
    return pixels;
}

// The source stretched to the size. One pixel stretched without smoothing is that pixel's colour all over: filled
// so, without a scaling's cost (a shadow blends a pixel of black over every line).
QImage Stretched(const QImage& source, const QSize& size, bool smooth)
{
    // Sizes are compared in device pixels, so a plain copy between DCs of the same ratio returns
    // here and shares the pixels.
    if (source.size() == size)
        return source;
    if (source.size() == QSize(1, 1) && source.depth() == 32 && !smooth) {
        QImage uniform(size, source.format());
        // The pixel is read as a raw 32-bit word and filled into an image of the same format, so
        // no colour conversion happens in between. The depth test above is what makes this cast
        // valid.
        uniform.fill(*reinterpret_cast<const QRgb*>(source.constBits()));
        return uniform;
    }
    return source.scaled(size, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

// An operation on the target's device pixels of the logical rectangle inside the DC's clipping:
// operate(target, device pixels, source, device rectangle), the source (of the rectangle's logical size)
// stretched over the rectangle, in the format given.
template <typename Operate>
void OnTargetPixels(const DcState& state, const QRect& logical, const QImage* source, bool smooth,
    QImage::Format format, Operate&& operate)
{
    // Clipping, presenting and the device rectangle below all work from this shifted rectangle,
    // not from the logical one the caller passed.
    const QRect client = logical.translated(state.Offset());
    {
        // The braces end the access to the target before PresentDrawing is called. When there is
        // no image, the return skips the presenting as well.
        TargetAccess target(state);
        QImage* image = target.Image();
        if (!image)
            return;
        const qreal ratio = image->devicePixelRatio();
        // The source is stretched to this device rectangle rather than to the logical size, so on
        // a scaled surface its pixels map straight to device pixels.
        const QRect device = mlt::gui::impl::DeviceRect(client, ratio);
        QImage stretched;
        if (source) {
            stretched = Stretched(*source, device.size(), smooth);
            // Without alpha, the colours count as they are stored, premultiplied or not.
            if (format == QImage::Format_RGB32 && stretched.format() == QImage::Format_ARGB32_Premultiplied)
                stretched.reinterpretAsFormat(QImage::Format_RGB32);
            else
                stretched = stretched.convertToFormat(format);
        }
        // The clipping is intersected with the device rectangle, so an operation that visits just
        // this region stays inside the stretched source, whose first pixel belongs at
        // device.topLeft().
        const QRegion visible
            = mlt::gui::impl::DeviceRegion(mlt::gui::impl::VisibleRegion(state, *image) & client, ratio) & device;
        // The operations handle pixels as 32-bit words. A target in another format is converted in
        // place, and thus stays in the new format afterwards.
        if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
            *image = image->convertToFormat(QImage::Format_RGB32);
        // The stretched pointer is null exactly when the caller gave no source. The source and the
        // visible region are both in device pixels by now, and the rectangle's corner ties them
        // together.
        operate(*image, visible, source ? &stretched : nullptr, device);
    }
    // Reports the whole rectangle, including parts the clipping left untouched.
    mlt::gui::impl::PresentDrawing(state, client);
}

// A raster operation with the DC's brush as the pattern.
void CombineOnTarget(const DcState& state, const QRect& logical, DWORD rop, const QImage* source, bool smooth)
{
    // A hollow brush has no colour, so it enters the operation as black, that is as zero bits. For
    // PATCOPY, PatBlt deals with a hollow brush itself and does not get here.
    const GdiData& brush = *mlt::gui::impl::BrushOf(state);
    QRgb pattern = brush.hollow ? Black() : brush.colour.rgb();
    // A monochrome target may hold only black and white, so the pattern is reduced before it is
    // combined. SourcePixels has already done the same for a colour source.
    if (mlt::gui::impl::DrawsMonochrome(state))
        pattern = MonochromeOf(pattern);
    OnTargetPixels(state, logical, source, smooth, QImage::Format_RGB32,
        [&](QImage& image, const QRegion& visible, const QImage* stretched, const QRect& device) {
            // The rectangle's corner is passed as the source's origin: the target pixel at
            // device.topLeft() meets pixel (0, 0) of the stretched source.
            mlt::gui::impl::ApplyRasterOp(image, visible, rop, pattern, stretched, device.topLeft());
        });
}

// The pixels DrawState and DrawIconEx draw: a bitmap's or an icon's, with alpha.
QImage ImageOfHandle(HGDIOBJ handle)
{
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(handle);
    if (!data || (data->kind != GdiData::Kind::Bitmap && data->kind != GdiData::Kind::Icon))
        return {};
    // An unknown handle, or one of another kind, gives a null image, which DrawStateImage answers
    // by drawing nothing. The fixed format matters because Silhouette reads the rows as
    // premultiplied 32-bit words.
    return data->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The shape of an image in one colour: its opaque pixels that are not light (the light ones are the
// background of a bitmap).
QImage Silhouette(const QImage& image, const QColor& colour)
{
    // The shape takes over the image's size and pixel ratio, so it can be drawn at the same
    // logical point in place of the image.
    QImage shape(image.size(), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(image.devicePixelRatio());
    const QRgb ink = colour.rgb();
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The alpha is divided out before the brightness is judged; a half-transparent white
            // would otherwise look grey and be taken for ink. For opaque pixels a grey of 191 is
            // kept and one of 192 is dropped. The output is either fully opaque or fully
            // transparent, so it is valid premultiplied data as it stands.
            const QRgb pixel = qUnpremultiply(from[x]);
            to[x] = qAlpha(pixel) >= 128 && qGray(pixel) < 192 ? ink : 0;
        }
    }
    return shape;
}

// DrawState's images: the top-left part of the given size (the whole image for an empty size), plain,
// disabled (embossed in the light and shadow colours) or as a silhouette.
void DrawStateImage(CDC& dc, const QImage& image, QPoint at, QSize size, UINT flags, const QColor& mono)
{
    if (image.isNull())
        return;
    const QSize shown = size.isEmpty() ? mlt::gui::impl::LogicalSize(image) : size;
    const qreal ratio = image.devicePixelRatio();
    // The size is logical and copy counts device pixels: 10 x 10 at a ratio of 2 takes 20 x 20
    // pixels. The intersection with the image's own rectangle means a larger size shows the whole
    // image unscaled and leaves the rest of the area alone.
    QImage piece = image.copy(QRect(QPoint(0, 0), (QSizeF(shown) * ratio).toSize()) & image.rect());
    // The ratio makes QPainter draw the piece at its logical size again.
    piece.setDevicePixelRatio(ratio);
    const QRect area(at, shown);
    // The area grows by one pixel to the right and below because the disabled look draws its
    // highlight at an offset of (1, 1); without that, the last column and row of the highlight
    // would lie outside the announced area.
    DcAccess::Draw(dc, area.adjusted(0, 0, 1, 1), [&](QPainter& painter) {
        if (flags & DSS_DISABLED) {
            // The highlight goes first and the shadow over it, so the light colour remains just
            // where the offset copy sticks out. The other order would bury the shadow.
            painter.drawImage(at + QPoint(1, 1), Silhouette(piece, ToQColor(GetSysColor(COLOR_3DHILIGHT))));
            painter.drawImage(at, Silhouette(piece, ToQColor(GetSysColor(COLOR_3DSHADOW))));
        } else if (flags & DSS_MONO) {
            painter.drawImage(at, Silhouette(piece, mono));
        } else {
            painter.drawImage(at, piece);
        }
    });
}

QColor MonoColour(const CDC& dc, HBRUSH brush)
{
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(brush));
    // A missing or hollow brush falls back to the DC's text colour, so a silhouette still has a
    // colour when no brush was given.
    return data && !data->hollow ? data->colour : ToQColor(dc.GetTextColor());
}

COLORREF Channel16(COLOR16 from, COLOR16 to, int step, int steps)
{
    // Interpolates the 16-bit channel and keeps its high byte. From 0x0000 to 0xFF00 in 4 steps
    // the results are 0, 63, 127 and 191: the end value is not reached, since step stays below
    // steps. The 64-bit product keeps a falling channel signed and leaves room for long shades.
    return static_cast<COLORREF>((from + (std::int64_t{to} - from) * step / steps) >> 8);
}

} // namespace

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    // There is no source DC to read from here, so an operation that needs one is refused. Blit
    // relies on the same test the other way round and sends source-free operations here.
    if (mlt::gui::impl::UsesSource(rop))
        return FALSE;
    const QRect area = Normalised(CRect(x, y, x + width, y + height));
    // These three do not depend on the destination's pixels, so a plain fill is enough. The
    // remaining operations have to read the target and go through CombineOnTarget.
    if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS) {
        QColor colour = rop == WHITENESS ? Qt::white : Qt::black;
        if (rop == PATCOPY) {
            const GdiData& brush = *mlt::gui::impl::BrushOf(*m_state);
            // Copying a hollow pattern leaves the target as it is and counts as success.
            if (brush.hollow)
                return TRUE;
            colour = brush.colour;
        }
        mlt::gui::impl::Paint(*m_state, area, [&](QPainter& painter) { painter.fillRect(area, colour); });
        return TRUE;
    }
    CombineOnTarget(*m_state, area, rop, nullptr, false);
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop)
{
    // Both rectangles get the same width and height, signs included, so the mirroring test in Blit
    // cancels out and a BitBlt does not mirror.
    return Blit(
        CRect(x, y, x + width, y + height), source, CRect(xSource, ySource, xSource + width, ySource + height), rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
    int sourceHeight, DWORD rop)
{
    return Blit(CRect(x, y, x + width, y + height), source,
        CRect(xSource, ySource, xSource + sourceWidth, ySource + sourceHeight), rop);
}

BOOL CDC::Blit(const CRect& target, CDC* source, const CRect& from, DWORD rop)
{
    // Operations such as DSTINVERT or PATCOPY do not need the source DC, so this comes before the
    // null test and they work with a null source. The signed width and height are passed on for
    // PatBlt to normalise.
    if (!mlt::gui::impl::UsesSource(rop))
        return PatBlt(target.left, target.top, target.Width(), target.Height(), rop);
    if (!source)
        return FALSE;
    const QRect to = Normalised(target);
    const QRect area = Normalised(from);
    // An empty rectangle on either side is a success with nothing drawn, which also keeps zero
    // sizes away from the scaling.
    if (to.isEmpty() || area.isEmpty())
        return TRUE;
    QImage pixels = SourcePixels(*source->m_state, area, *m_state);
    if (pixels.isNull())
        return FALSE;
    // An axis is mirrored when just one of its two sizes is negative. Width -20 from a source
    // width of 20 flips the picture; -20 from -20 does not, as the two flips cancel out.
    const bool mirrorX = (target.Width() < 0) != (from.Width() < 0);
    const bool mirrorY = (target.Height() < 0) != (from.Height() < 0);
    if (mirrorX || mirrorY)
        pixels = pixels.mirrored(mirrorX, mirrorY);
    const bool smooth = m_state->stretchMode == HALFTONE;
    // SRCCOPY is left to the painter below; other operations need the destination's bits and are
    // combined pixel by pixel.
    if (rop != SRCCOPY) {
        CombineOnTarget(*m_state, to, rop, &pixels, smooth);
        return TRUE;
    }
    mlt::gui::impl::Paint(*m_state, to, [&](QPainter& painter) {
        // Source mode replaces the destination's pixels, alpha included. The default mode would
        // blend a source that carries alpha, which a copy must not do.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(QRectF(to), pixels);
    });
    return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
    int sourceHeight, UINT transparentColour)
{
    if (!source)
        return FALSE;
    // The monochrome translation comes first, so the transparent colour is compared with the
    // colours as they would be drawn. ARGB32 supplies the alpha channel that the loop needs to
    // clear pixels.
    QImage pixels = SourcePixels(*source->m_state, QRect(xSource, ySource, sourceWidth, sourceHeight), *m_state)
                        .convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return FALSE;
    // A COLORREF keeps red in its low byte and a QRgb keeps blue there, so the key has to be
    // converted before it can be compared with stored pixels.
    const QRgb key = ToQColor(transparentColour).rgb() & 0xFFFFFF;
    for (int row = 0; row < pixels.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
        for (int column = 0; column < pixels.width(); ++column) {
            // Zero is transparent black. The painter's default mode blends, so these pixels leave
            // the destination showing.
            if ((line[column] & 0xFFFFFF) == key)
                line[column] = 0;
        }
    }
    const QRect area(x, y, width, height);
    // The key was removed at the source's own size, before any stretching, so stretching cannot
    // produce mixed colours that would escape the comparison.
    mlt::gui::impl::Paint(*m_state, area, [&](QPainter& painter) { painter.drawImage(QRectF(area), pixels); });
    return TRUE;
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
    int sourceHeight, BLENDFUNCTION blend)
{
    // Unlike StretchBlt, negative sizes are refused here instead of mirroring.
    if (!source || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0 || blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    // ReadPixels is used rather than SourcePixels: a monochrome source is blended as it is,
    // without taking the target's text and background colours.
    const QImage pixels = ReadPixels(*source->m_state, QRect(xSource, ySource, sourceWidth, sourceHeight));
    if (pixels.isNull())
        return FALSE;
    // Without AC_SRC_ALPHA the source counts as opaque, whatever its own alpha.
    const bool sourceAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    // The format decides how OnTargetPixels hands over the source: premultiplied pixels keep their
    // alpha, whereas RGB32 presents the stored colours as opaque. The two must agree with the
    // sourceAlpha flag given to BlendPixels.
    OnTargetPixels(*m_state, QRect(x, y, width, height), &pixels, m_state->stretchMode == HALFTONE,
        sourceAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
        [&](QImage& image, const QRegion& visible, const QImage* stretched, const QRect& device) {
            mlt::gui::impl::BlendPixels(
                image, visible, *stretched, device.topLeft(), blend.SourceConstantAlpha, sourceAlpha);
        });
    return TRUE;
}

BOOL CDC::GradientFill(const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount, ULONG mode)
{
    if (!vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    const bool horizontal = mode == GRADIENT_FILL_RECT_H;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
        // The indices come from the caller's mesh and are checked before the vertices are read.
        // Rectangles earlier in the mesh have been painted by the time a bad index returns FALSE.
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return FALSE;
        const TRIVERTEX& first = vertices[rects[i].UpperLeft];
        const TRIVERTEX& second = vertices[rects[i].LowerRight];
        const QRect area = Normalised(CRect(first.x, first.y, second.x, second.y));
        if (area.isEmpty())
            continue;
        // The colour of the vertex on the left (top) edge starts the shade; the far edge would have the other.
        const bool firstStarts = horizontal ? first.x <= second.x : first.y <= second.y;
        // The vertices may be given in either order. With first.x = 50 and second.x = 10 the
        // second one lies on the left, so its colour starts the shade.
        const TRIVERTEX& start = firstStarts ? first : second;
        const TRIVERTEX& end = firstStarts ? second : first;
        mlt::gui::impl::Paint(*m_state, area, [&](QPainter& painter) {
            const qreal ratio = painter.device()->devicePixelRatioF();
            // One step is taken per device pixel along the shade: 100 logical pixels at a ratio of
            // 1.5 give 150 steps. The lower bound of 1 keeps the image from being empty.
            const int steps = std::max(1, qRound((horizontal ? area.width() : area.height()) * ratio));
            QImage shade(horizontal ? QSize(steps, 1) : QSize(1, steps), QImage::Format_RGB32);
            // The strip is one pixel thick in either direction. An RGB32 row has no padding even
            // when it is a single pixel wide, so the vertical strip is contiguous too and one
            // pointer can run through both.
            auto* pixels = reinterpret_cast<QRgb*>(shade.bits());
            for (int step = 0; step < steps; ++step) {
                pixels[step] = qRgb(static_cast<int>(Channel16(start.Red, end.Red, step, steps)),
                    static_cast<int>(Channel16(start.Green, end.Green, step, steps)),
                    static_cast<int>(Channel16(start.Blue, end.Blue, step, steps)));
            }
            // The strip is stretched across the other axis, where the colour does not change.
            painter.drawImage(QRectF(area), shade);
        });
    }
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    // Zero for both sizes makes DrawIconEx use the icon's own logical size.
    return DrawIconEx(m_hDC, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL CDC::DrawIcon(POINT point, HICON icon)
{
    return DrawIcon(point.x, point.y, icon);
}

BOOL CDC::DrawState(CPoint point, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush)
{
    // The caller's flags carry the look (DSS_...), and the type bits are added here so that the
    // global function knows how to read the handle in its data argument.
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, point.x, point.y, size.cx, size.cy,
        flags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint point, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush)
{
    return DrawState(point, size, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, flags,
        brush ? static_cast<HBRUSH>(*brush) : nullptr);
}

BOOL CDC::DrawState(CPoint point, CSize size, HICON icon, UINT flags, HBRUSH brush)
{
    return ::DrawState(
        m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, point.x, point.y, size.cx, size.cy, flags | DST_ICON);
}

BOOL CDC::DrawState(
    CPoint point, CSize size, const CString& text, UINT flags, BOOL prefixText, int textLength, HBRUSH brush)
{
    // A length of zero or less stands for the whole text.
    CString shown = textLength > 0 ? text.Left(textLength) : text;
    CRect area(point, size);
    // DT_NOCLIP lets the text run past the rectangle, so a zero size still shows it. DT_NOPREFIX
    // keeps ampersands as characters when the caller wants no prefixes.
    const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP | (prefixText ? 0U : DT_NOPREFIX);
    const COLORREF textColour = GetTextColor();
    // With an opaque background, the second pass of the disabled look would paint over the
    // highlight drawn just before it. The mode and the text colour are both put back at the end.
    const int bkMode = SetBkMode(TRANSPARENT);
    if (flags & DSS_DISABLED) {
        CRect light = area;
        light.OffsetRect(1, 1);
        SetTextColor(GetSysColor(COLOR_3DHILIGHT));
        // The highlight is drawn one pixel down and right, and the common DrawText call below then
        // puts the shadow colour over it, the same order as in DrawStateImage.
        DrawText(shown, &light, format);
        SetTextColor(GetSysColor(COLOR_3DSHADOW));
    } else if (flags & DSS_MONO) {
        SetTextColor(mlt::gui::impl::ToColorRef(MonoColour(*this, brush).rgb()));
    }
    DrawText(shown, &area, format);
    SetTextColor(textColour);
    SetBkMode(bkMode);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    SetPixelV(x, y, colour);
    // Returns the colour asked for, not the one stored, and does so even for a point the clipping
    // leaves out.
    return colour;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF colour)
{
    const QRect pixel(x, y, 1, 1);
    mlt::gui::impl::Paint(*m_state, pixel, [&](QPainter& painter) { painter.fillRect(pixel, ToQColor(colour)); });
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    TargetAccess target(*m_state);
    const QImage* image = target.Image();
    if (!image)
        return 0xFFFFFFFF;
    // On a scaled surface one logical pixel covers several device pixels; the upper-left one
    // answers for it.
    const QPoint device
        = mlt::gui::impl::DeviceRect(QRect(QPoint(x, y) + m_state->Offset(), QSize(1, 1)), image->devicePixelRatio())
              .topLeft();
    // A point outside the target gives the same value as a missing image. It cannot be mistaken
    // for a colour, since a COLORREF from the image has a zero top byte.
    if (!image->valid(device))
        return 0xFFFFFFFF;
    return mlt::gui::impl::ToColorRef(image->pixel(device));
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info)
        return nullptr;
    const std::shared_ptr<GdiData> colour = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(info->hbmColor));
    const std::shared_ptr<GdiData> mask = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(info->hbmMask));
    // The colour bitmap is required and a monochrome icon made from a mask alone is refused. A
    // missing mask is accepted and leaves the colour bitmap's own alpha in force.
    if (!colour || colour->kind != GdiData::Kind::Bitmap)
        return nullptr;
    QImage image = colour->image.convertToFormat(QImage::Format_ARGB32);
    if (mask && mask->kind == GdiData::Kind::Bitmap) {
        // White in the mask lets the background show through.
        const QImage shape = mask->image.scaled(image.size()).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const auto* maskLine = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(maskLine[x]) >= 128)
                    line[x] = 0;
            }
        }
    }
    // The icon keeps the colour bitmap's pixel ratio and with it the same logical size.
    image.setDevicePixelRatio(colour->image.devicePixelRatio());
    return reinterpret_cast<HICON>(mlt::gui::impl::RegisterGdiObject(mlt::gui::impl::MakeIcon(image)));
}

HICON LoadIcon(HINSTANCE module, LPCTSTR name)
{
    // Icons are found by number in a given module; a null module or a name given as a string
    // yields null.
    if (!module || !IS_INTRESOURCE(name))
        return nullptr;
    const BinaryResource* resource
        = module->FindBinary(ResourceKind::Icon, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    QImage picture;
    // The decoding goes through Qt's ICO format handler. A resource that does not decode is
    // treated like one that does not exist.
    if (!resource
        || !picture.loadFromData(resource->bytes.data(), static_cast<int>(resource->bytes.size()), "ICO"))
        return nullptr;
    return reinterpret_cast<HICON>(mlt::gui::impl::RegisterGdiObject(
        mlt::gui::impl::MakeIcon(picture.convertToFormat(QImage::Format_ARGB32))));
}

HICON CopyIcon(HICON icon)
{
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(icon));
    if (!data || data->kind != GdiData::Kind::Icon)
        return nullptr;
    // The copy is registered as an object of its own, so destroying one handle leaves the other
    // usable.
    return reinterpret_cast<HICON>(mlt::gui::impl::RegisterGdiObject(mlt::gui::impl::MakeIcon(data->image)));
}

BOOL DestroyIcon(HICON icon)
{
    const auto handle = reinterpret_cast<HGDIOBJ>(icon);
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(handle);
    // The kind test keeps a brush or bitmap handle passed by mistake from being released here.
    if (!data || data->kind != GdiData::Kind::Icon)
        return FALSE;
    mlt::gui::impl::ReleaseGdiHandle(handle);
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags)
{
    CDC* target = CDC::FromHandle(dc);
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(icon));
    // DI_NORMAL is DI_IMAGE and DI_MASK together, so flags with neither bit have nothing to draw
    // and fail.
    if (!target || !data || data->kind != GdiData::Kind::Icon || !(flags & DI_NORMAL))
        return FALSE;
    const QSize own = mlt::gui::impl::LogicalSize(data->image);
    // Width and height fall back separately: cx = 32 with cy = 0 gives 32 by the icon's own
    // height.
    const QRect area(x, y, cx > 0 ? cx : own.width(), cy > 0 ? cy : own.height());
    QImage pixels = data->image;
    if ((flags & DI_NORMAL) == DI_IMAGE)
        pixels = pixels.convertToFormat(QImage::Format_RGB32); // without the mask: opaque
    else if ((flags & DI_NORMAL) == DI_MASK)
        pixels = Silhouette(pixels, Qt::black); // the mask ANDed: black where the icon is
    DcAccess::Draw(*target, area, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(area), pixels);
    });
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL DrawState(
    HDC dc, HBRUSH brush, DRAWSTATEPROC output, LPARAM data, WPARAM extra, int x, int y, int cx, int cy, UINT flags)
{
    CDC* target = CDC::FromHandle(dc);
    if (!target)
        return FALSE;
    // The low four bits hold the type of the data and the bits above them the look. The text
    // branch strips the type again before it calls the member function.
    const UINT kind = flags & 0x000F;
    switch (kind) {
    case DST_BITMAP:
    case DST_ICON:
        // A handle that is unknown or of the wrong kind arrives as a null image: nothing is drawn,
        // yet the result is still TRUE.
        DrawStateImage(*target, ImageOfHandle(reinterpret_cast<HGDIOBJ>(data)), QPoint(x, y), QSize(cx, cy), flags,
            MonoColour(*target, brush));
        return TRUE;
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        const auto* text = reinterpret_cast<LPCTSTR>(data);
        if (!text)
            return FALSE;
        // This overload draws the text itself instead of returning to the global function, so the
        // two do not call each other in a circle. The extra argument is the text's length, with 0
        // for the whole of it.
        return target->DrawState(CPoint(x, y), CSize(cx, cy), CString(text), flags & ~0x000FU, kind != DST_TEXT,
            static_cast<int>(extra), brush);
    }
    case DST_COMPLEX: {
        if (!output)
            return FALSE;
        // A drawing of the caller's own, with the origin at the point.
        target->SaveDC();
        // Moving the viewport origin lets the callback draw from (0, 0). Restoring also undoes
        // colours or objects the callback changed in the DC.
        target->OffsetViewportOrg(x, y);
        const BOOL drawn = output(dc, data, extra, cx, cy);
        target->RestoreDC(-1);
        return drawn;
    }
    default:
        return FALSE;
    }
}

void mlt::gui::impl::DcAccess::DrawImage(CDC& dc, QPoint at, const QImage& image)
{
    const QRect area(at, LogicalSize(image));
    // Default composition blends the image's alpha with the target, in contrast to StretchImage,
    // which replaces the pixels.
    Paint(*dc.m_state, area, [&](QPainter& painter) { painter.drawImage(at, image); });
}

void mlt::gui::impl::DcAccess::StretchImage(CDC& dc, const QRect& target, const QImage& image, const QRect& source)
{
    Paint(*dc.m_state, target, [&](QPainter& painter) {
        // Source mode makes this a copy, alpha included, as SRCCOPY requires.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, dc.m_state->stretchMode == HALFTONE);
        painter.drawImage(target, image, source);
    });
}

namespace {

#if defined(__x86_64__)
// Eight 24-bit pixels at a time when the processor has AVX2 (the program itself is built for the baseline): the
// count done. Each load takes 32 bytes, of which 24 are used, so the loop stops before the row's end.
__attribute__((target("avx2"))) int ReadSpan24Shuffled(const BYTE* pixel, int count, QRgb* out)
{
    // Each half gets the twelve bytes of its four pixels first, then every pixel is widened to its own word.
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    // In each half the shuffle takes bytes 0 to 11 and leaves a zero (index -1) in every fourth
    // byte for the alpha. The upper half starts at word 3, which is byte 12 and so the first byte
    // of pixel 4.
    const __m256i spread = _mm256_setr_epi8(
        0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000U));
    constexpr int kPixelsLoaded = 11; // 32 bytes reach into the eleventh pixel
    int x = 0;
    // Ten pixels are 30 bytes, too few for a 32-byte load, so at least eleven must remain although
    // just eight are converted. A row of 20 pixels gets two rounds (8 + 11 = 19 fits) and leaves
    // four for the caller.
    for (; x + kPixelsLoaded <= count; x += 8, pixel += 24) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel));
        const __m256i widened = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, halves), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(widened, opaque));
    }
    return x;
}

int ReadSpan24Vector(const BYTE* pixel, int count, QRgb* out)
{
    // The processor is asked once and the answer kept. A result of 0 means no pixel was converted,
    // and ReadSpan24 then does the whole span with words.
    static const bool vectors = __builtin_cpu_supports("avx2");
    return vectors ? ReadSpan24Shuffled(pixel, count, out) : 0;
}
#else
int ReadSpan24Vector(const BYTE*, int, QRgb*)
{
    return 0;
}
#endif

// The pixels of a packed bitmap where they lie (8 bits through the palette, 24 or 32 bits, BI_RGB; rows bottom
// up or, for a negative height, top down).
class PackedBitmap {
public:
    // Refers to the caller's bits and header without copying, so both must outlive the object. The
    // colour table is found by the header's stated size, which also suits headers longer than
    // BITMAPINFOHEADER. A null m_bits marks a bitmap that cannot be drawn; Valid() has to be
    // tested before any row is read.
    PackedBitmap(const void* bits, const BITMAPINFO* info)
        : m_bits(static_cast<const BYTE*>(bits)),
          m_width(info->bmiHeader.biWidth),
          m_height(std::abs(info->bmiHeader.biHeight)),
          m_bottomUp(info->bmiHeader.biHeight > 0),
          m_bitsPerPixel(info->bmiHeader.biBitCount),
          m_palette(reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize)),
          m_colours(info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : 256)
    {
        const bool drawn = m_bitsPerPixel == 8 || m_bitsPerPixel == 24 || m_bitsPerPixel == 32;
        if (info->bmiHeader.biCompression != BI_RGB || m_width <= 0 || m_height <= 0 || !drawn)
            m_bits = nullptr;
        m_stride = static_cast<std::size_t>(DibStride(m_width, m_bitsPerPixel));
    }

    bool Valid() const { return m_bits != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Row y counts from the top.
    const BYTE* Row(int y) const
    {
        // In a bottom-up bitmap of 10 rows, row 0 is the last one stored and begins at 9 strides.
        return m_bits + m_stride * static_cast<std::size_t>(m_bottomUp ? m_height - 1 - y : y);
    }
    QRgb Pixel(const BYTE* row, int x) const
    {
        if (m_bitsPerPixel == 8) {
            const BYTE index = row[x];
            // An index past the colour table reads as black. Without the test a small biClrUsed
            // would let it read whatever follows the table.
            const RGBQUAD colour = index < m_colours ? m_palette[index] : RGBQUAD{};
            return qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
        }
        return Direct(row + static_cast<std::size_t>(x) * static_cast<std::size_t>(m_bitsPerPixel / 8));
    }
    // The pixels of the row at the columns given.
    void Read(const BYTE* row, const int* columns, int count, QRgb* out) const
    {
        // The format is chosen once per run, outside the loops, instead of once per direct-colour
        // pixel.
        if (m_bitsPerPixel == 8) {
            for (int x = 0; x < count; ++x)
                out[x] = Pixel(row, columns[x]);
            return;
        }
        if (m_bitsPerPixel == 24) {
            for (int x = 0; x < count; ++x)
                out[x] = Direct(row + static_cast<std::ptrdiff_t>(columns[x]) * 3);
        } else {
            for (int x = 0; x < count; ++x)
                out[x] = Direct(row + static_cast<std::ptrdiff_t>(columns[x]) * 4);
        }
    }

    // The pixels of the row from column first on, in order.
    void ReadSpan(const BYTE* row, int first, int count, QRgb* out) const
    {
        if (m_bitsPerPixel == 8) {
            for (int x = 0; x < count; ++x)
                out[x] = Pixel(row, first + x);
        } else if (m_bitsPerPixel == 24) {
            ReadSpan24(row + static_cast<std::ptrdiff_t>(first) * 3, count, out);
        } else {
            ReadSpan32(row + static_cast<std::ptrdiff_t>(first) * 4, count, out);
        }
    }

private:
    static QRgb Direct(const BYTE* pixel) { return qRgb(pixel[2], pixel[1], pixel[0]); }
    static std::uint32_t Word(const BYTE* bytes)
    {
        std::uint32_t word = 0;
        // In 24-bit rows a pixel can begin at any address; memcpy reads the word without requiring
        // alignment.
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    // Stored blue, green, red, the bytes of a little-endian word are already a QRgb's low three bytes, so
    // whole words are moved instead of single bytes: three words hold four 24-bit pixels.
    static void ReadSpan24(const BYTE* pixel, int count, QRgb* out)
    {
        static_assert(std::endian::native == std::endian::little);
        constexpr QRgb kOpaque = 0xFF000000U;
        int x = ReadSpan24Vector(pixel, count, out);
        // Skips the pixels the vector version has done; x carries on from there as the index into
        // the output.
        pixel += static_cast<std::ptrdiff_t>(x) * 3;
        for (; x + 4 <= count; x += 4, pixel += 12) {
            const std::uint32_t first = Word(pixel);
            const std::uint32_t second = Word(pixel + 4);
            const std::uint32_t third = Word(pixel + 8);
            out[x] = kOpaque | (first & 0xFFFFFFU);
            // The twelve bytes are B0 G0 R0 B1, G1 R1 B2 G2, R2 B3 G3 R3. Pixel 1 therefore takes
            // its blue from the top of the first word and its green and red from the bottom of the
            // second; pixel 2 is split the same way between the second and third.
            out[x + 1] = kOpaque | first >> 24 | (second & 0xFFFFU) << 8;
            out[x + 2] = kOpaque | second >> 16 | (third & 0xFFU) << 16;
            out[x + 3] = kOpaque | third >> 8;
        }
        // The last one to three pixels are read byte by byte, because another set of three words
        // would reach past the span.
        for (; x < count; ++x, pixel += 3)
            out[x] = Direct(pixel);
    }
    static void ReadSpan32(const BYTE* pixel, int count, QRgb* out)
    {
        for (int x = 0; x < count; ++x, pixel += 4)
            out[x] = 0xFF000000U | Word(pixel);
    }

    const BYTE* m_bits;
    int m_width;
    int m_height;
    bool m_bottomUp;
    int m_bitsPerPixel;
    std::size_t m_stride = 0;
    const RGBQUAD* m_palette;
    DWORD m_colours;
};

QImage WholeImage(const PackedBitmap& bitmap)
{
    // Converts the entire bitmap, so StretchDIBits falls back on it just where QPainter has to do
    // the stretching.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const BYTE* row = bitmap.Row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x)
            out[x] = bitmap.Pixel(row, x);
    }
    return image;
}

// Stretches the source rectangle (rows counted from the top) over the target's device pixels, taking the
// nearest pixel, or copies it straight when it has the target's size: only the pixels shown are read, however
// large the bitmap.
void SampleOnTarget(const DcState& state, const QRect& logical, const PackedBitmap& bitmap, const QRect& source)
{
    // No source image is passed, so OnTargetPixels stretches nothing; the lambda reads the packed
    // bits straight into the target. The source rectangle must lie inside the bitmap, which
    // StretchDIBits checks beforehand.
    OnTargetPixels(state, logical, nullptr, false, QImage::Format_RGB32,
        [&](QImage& image, const QRegion& visible, const QImage*, const QRect& device) {
            // The comparison is with device pixels: on a scaled surface a bitmap drawn at its own
            // logical size still goes through the sampling below.
            if (source.size() == device.size()) {
                // One bitmap pixel to each device pixel: every run is a span of one row.
                const QPoint shift = source.topLeft() - device.topLeft();
                mlt::gui::impl::ForEachRun(
                    image, visible, nullptr, QPoint(), [&](QRgb* line, const QRgb*, int count, QPoint start) {
                        bitmap.ReadSpan(bitmap.Row(start.y() + shift.y()), start.x() + shift.x(), count, line);
                    });
                return;
            }
            std::vector<int> columns(static_cast<size_t>(device.width()));
            for (int x = 0; x < device.width(); ++x)
                columns[static_cast<size_t>(x)] = source.left() + x * source.width() / device.width();
            mlt::gui::impl::ForEachRun(
                image, visible, nullptr, QPoint(), [&](QRgb* line, const QRgb*, int count, QPoint start) {
                    const int row = source.top() + (start.y() - device.top()) * source.height() / device.height();
                    const BYTE* bits = bitmap.Row(row);
                    // A clipped run may begin in the middle of the rectangle, so the table is
                    // entered at the run's distance from the left edge.
                    bitmap.Read(bits, columns.data() + (start.x() - device.left()), count, line);
                });
        });
}

} // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
    int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    CDC* target = CDC::FromHandle(dc);
    if (!target || !info || !bits || rop != SRCCOPY)
        return 0;
    const PackedBitmap bitmap(bits, info);
    if (!bitmap.Valid())
        return 0;
    // The source rectangle's origin is the bitmap's lower left.
    const QRect source(xSource, bitmap.Height() - ySource - sourceHeight, sourceWidth, sourceHeight);
    const QRect destination(xDest, yDest, destWidth, destHeight);
    const bool inside = QRect(0, 0, bitmap.Width(), bitmap.Height()).contains(source);
    // Direct sampling reads without bounds checks and takes the nearest pixel. A source reaching
    // outside the bitmap or a HALFTONE stretch therefore goes through QPainter.
    if (!inside || destination.isEmpty() || mlt::gui::impl::DcAccess::State(*target).stretchMode == HALFTONE)
        mlt::gui::impl::DcAccess::StretchImage(*target, destination, WholeImage(bitmap), source);
    else
        SampleOnTarget(mlt::gui::impl::DcAccess::State(*target), destination, bitmap, source);
    return sourceHeight;
}

namespace {

// A packed bitmap's header and colour table, for a band of its lines.
struct BandInfo {
    // The table must directly follow the header: PackedBitmap looks for it biSize bytes after the
    // start, and SetDIBitsToDevice sets biSize to exactly the header's size.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

} // namespace

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSource, int ySource, UINT startScan,
    UINT lineCount, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!info || !bits || width == 0)
        return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Widened before abs, so the lowest 32-bit height does not overflow.
    const std::int64_t lines = std::abs(static_cast<std::int64_t>(header.biHeight));
    const bool whole = startScan == 0 && lineCount >= lines;
    if (!whole && header.biHeight < 0)
        return 0; // bands are of bottom-up bitmaps
    // The rectangle's rows that the given lines hold, counted from the bottom.
    const std::int64_t low = std::max<std::int64_t>({ySource, startScan, 0});
    const std::int64_t high
        = std::min<std::int64_t>({std::int64_t{ySource} + height, std::int64_t{startScan} + lineCount, lines});
    // Also returns when startScan lies at or past the last line, so the band's height computed
    // below is positive.
    if (low >= high)
        return 0;
    const BITMAPINFO* drawn = info;
    BandInfo band{};
    if (!whole) {
        band.header = header;
        band.header.biSize = sizeof(BITMAPINFOHEADER);
        // The bits begin at startScan, so the band is described as a small bitmap of its own, with
        // no more lines than the bitmap has left from there.
        band.header.biHeight = static_cast<LONG>(std::min<std::int64_t>(lineCount, lines - startScan));
        band.header.biSizeImage = 0;
        // Direct colour needs no table. For indexed pixels a biClrUsed of 0 means the full table
        // for the bit count, and the limit of 256 keeps the copy inside BandInfo.
        const DWORD colours = header.biBitCount > 8
            ? 0
            : std::min<DWORD>(header.biClrUsed ? header.biClrUsed : 1U << header.biBitCount, 256);
        band.header.biClrUsed = colours;
        // Reads from the original header's size, since the caller's header may be longer than the
        // one placed in the band.
        std::copy_n(reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + header.biSize), colours,
            band.colours);
        drawn = reinterpret_cast<const BITMAPINFO*>(&band);
    }
    const int rows = static_cast<int>(high - low);
    // The destination's top row belongs to the highest source row, so rows above the band push it
    // down: in the example for rows 40 to 60, the top is yDest + 0 + 100 - 60 = yDest + 40.
    // Successive bands thus land one above the other.
    const int top = yDest + static_cast<int>(std::int64_t{ySource} + height - high);
    // Within a band, rows count from its own first line, so row 40 of a band starting at 40
    // becomes 0.
    const int bandBottom = static_cast<int>(whole ? low : low - startScan);
    return StretchDIBits(dc, xDest, top, static_cast<int>(width), rows, xSource, bandBottom, static_cast<int>(width),
        rows, bits, drawn, usage, SRCCOPY);
}
