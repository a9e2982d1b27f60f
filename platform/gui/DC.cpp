// CDC: the drawing state (selected objects, colours, modes, origins, clipping), memory DCs and window DCs. The
// drawing itself is in DCShapes.cpp, DCBitmaps.cpp and DCText.cpp.

#include "DC.h"

#include "Wnd.h"
#include "impl/DcAccess.h"
#include "impl/DcState.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

using mlt::gui::impl::DcState;
using mlt::gui::impl::GdiData;

namespace mlt::gui::impl {

// A DC with no target counts as ratio 1, so callers can multiply by the result without a check.
qreal RatioOf(const DcState& state)
{
    TargetAccess target(state);
    const QImage* image = target.Image();
    return image ? image->devicePixelRatio() : 1.0;
}

QRect DeviceRect(const QRect& client, qreal ratio)
{
    if (ratio == 1.0)
        return client;
    // Edges are rounded, not widths, so rectangles that touch in client pixels still touch in
    // device pixels. At ratio 1.5, columns 1 to 3 become 2 to 5 (1.5 rounds to 2, and 4 * 1.5 - 1
    // is 5), and a neighbour starting at column 4 starts at 6. The + 1 and - 1 are there because
    // QRect's right and bottom are the last pixels inside.
    return QRect(QPoint(qRound(client.left() * ratio), qRound(client.top() * ratio)),
        QPoint(qRound((client.right() + 1) * ratio) - 1, qRound((client.bottom() + 1) * ratio) - 1));
}

QRegion DeviceRegion(const QRegion& client, qreal ratio)
{
    if (ratio == 1.0)
        return client;
    QRegion device;
    for (const QRect& part : client)
        device += DeviceRect(part, ratio);
    return device;
}

bool DrawsMonochrome(const DcState& state)
{
    return state.bitmap && state.bitmap->monochrome;
}

// The result is a reference, either into the state or to the static default, so it must not be
// held past a change of the selected brush.
const std::shared_ptr<GdiData>& BrushOf(const DcState& state)
{
    static const std::shared_ptr<GdiData> white = FindGdiObject(GetStockObject(WHITE_BRUSH));
    return state.brush ? state.brush : white;
}

const std::shared_ptr<GdiData>& PenOf(const DcState& state)
{
    static const std::shared_ptr<GdiData> black = FindGdiObject(GetStockObject(BLACK_PEN));
    return state.pen ? state.pen : black;
}

// Falls back to the same system font that GetCurrentFont reports when no font object is selected.
const std::shared_ptr<GdiData>& FontDataOf(const DcState& state)
{
    return state.font ? state.font : SystemFont();
}

// In client pixels. An unset clip means the whole image, while a clip that is set but empty means
// nothing is visible.
QRegion VisibleRegion(const DcState& state, const QImage& image)
{
    const QRegion whole(QRect(QPoint(0, 0), LogicalSize(image)));
    return state.clip ? whole & *state.clip : whole;
}

// Takes device pixels of an image with 32 bits a pixel, since each row is read as QRgb. Each pixel
// goes to white from grey 128 upwards and to black below. Pure green has grey 255 * 16 / 32 = 127
// and turns black; yellow has 215 and turns white.
void KeepMonochrome(QImage& image, const QRect& devicePixels)
{
    const QRect area = devicePixels & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] = qGray(line[x]) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
}

// Takes client pixels, so callers add the DC's offset first. A memory DC has no window and asks
// for nothing. The clip narrows the request only to its bounding rectangle, which may take in gaps
// between its parts.
void PresentDrawing(const DcState& state, const QRect& clientPixels)
{
    if (state.window)
        RequestPresent(
            state.window, state.clip ? state.clip->boundingRect() & clientPixels : clientPixels, state.wholeWindow);
}

namespace {

// The device pixels of a 32-bit image: the first row pixel by pixel, the others copied from it.
void FillDevicePixels(QImage& image, const QRect& area, QRgb colour)
{
    // The area must already lie inside the image, as nothing below checks bounds; an empty one has
    // no first row to copy from.
    if (area.isEmpty())
        return;
    // bits() detaches an image that shares its pixels, so it is called once, before any row
    // address is worked out. The stride is in bytes, hence the arithmetic on uchar before the
    // cast.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride) + area.left(); };
    std::fill_n(row(area.top()), area.width(), colour);
    for (int y = area.top() + 1; y <= area.bottom(); ++y)
        std::copy_n(row(area.top()), area.width(), row(y));
}

// Client pixels of a 32-bit image inside the DC's clipping.
void FillClientPixels(const DcState& state, QImage& image, const QRect& client, QRgb colour)
{
    const qreal ratio = image.devicePixelRatio();
    // Cutting to the image here is what keeps FillDevicePixels within its memory.
    const QRect device = DeviceRect(client, ratio) & image.rect();
    if (!state.clip) {
        FillDevicePixels(image, device, colour);
        return;
    }
    // The clip is intersected in client pixels and then scaled; the second intersection keeps the
    // scaled parts inside the image.
    for (const QRect& part : DeviceRegion(*state.clip & client, ratio) & device)
        FillDevicePixels(image, part, colour);
}

// In these two formats an opaque QRgb is stored as it is, so it can be written straight to memory:
// premultiplying by full alpha changes nothing.
bool HoldsPainterPixels(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

void FillOpaque(const DcState& state, const QRect& logical, QRgb colour)
{
    if (logical.isEmpty())
        return;
    // From here on the rectangle is in client pixels, the space of the clip and of PresentDrawing.
    const QRect client = logical.translated(state.Offset());
    {
        TargetAccess target(state);
        QImage* image = target.Image();
        if (!image)
            return;
        // Other formats are converted in place, so the target itself stays RGB32 afterwards.
        if (!HoldsPainterPixels(*image))
            *image = image->convertToFormat(QImage::Format_RGB32);
        // Reduced to black or white before the fill, so the pixels need no pass through
        // KeepMonochrome.
        if (DrawsMonochrome(state))
            colour = qGray(colour) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        // The alpha byte is forced to full, because a premultiplied image would otherwise hold a
        // colour with no matching alpha.
        FillClientPixels(state, *image, client, colour | 0xFF000000);
    }
    PresentDrawing(state, client);
}

// The direct fill for several rectangles of one colour. False means nothing has been drawn and the
// caller has to use a painter; true means the work is done. The bounds are logical and should
// cover all the rectangles, since they alone decide what is presented, once for the whole batch.
bool FillOpaqueAsPainter(
    const DcState& state, std::span<const QRect> logical, const QColor& colour, const QRect& bounds)
{
    {
        TargetAccess target(state);
        QImage* image = target.Image();
        if (!image)
            return true; // a painter would draw nothing either
        // Tested before the first fill, so a refusal never leaves a half-drawn batch.
        if (colour.alpha() != 255 || !HoldsPainterPixels(*image) || image->devicePixelRatio() != 1.0
            || DrawsMonochrome(state))
            return false;
        for (const QRect& rect : logical) {
            if (!rect.isEmpty())
                FillClientPixels(state, *image, rect.translated(state.Offset()), colour.rgb());
        }
    }
    PresentDrawing(state, bounds.translated(state.Offset()));
    return true;
}

} // namespace mlt::gui::impl

namespace {

// Without a DC to follow, memory DCs follow the screen.
qreal ScreenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// The single black pixel a memory DC holds while no bitmap is selected, so that it still has a
// target and a ratio. The size is rounded to whole device pixels: ratio 1.5 gives an image of 2 by
// 2.
std::shared_ptr<GdiData> DefaultBitmap(qreal ratio)
{
    QImage image(QSize(1, 1) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    return mlt::gui::impl::MakeBitmap(std::move(image));
}

// Client pixels the DC may draw on: its clipping, or its whole target.
QRegion EffectiveClip(const DcState& state)
{
    mlt::gui::impl::TargetAccess target(state);
    const QImage* image = target.Image();
    // With no target the region is empty, so PtVisible and RectVisible answer FALSE and the clip
    // functions store an empty clip, not an unset one.
    return image ? mlt::gui::impl::VisibleRegion(state, *image) : QRegion();
}

// Accepts corners in any order: (10, 5, 2, 1) becomes left 2, top 1, right 10, bottom 5.
QRect LogicalRect(int left, int top, int right, int bottom)
{
    return mlt::gui::impl::ToQRect(
        CRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)));
}

} // namespace

CDC::CDC() : m_state(std::make_unique<DcState>())
{
    // The handle is the object's own address, so it is good only while this CDC lives at that
    // address.
    m_hDC = reinterpret_cast<HDC>(this);
}

CDC::~CDC() = default;

// The reverse of the cast in the constructor, with no table lookup: the handle must be that of a
// live CDC, and null gives null.
CDC* CDC::FromHandle(HDC dc)
{
    return reinterpret_cast<CDC*>(dc);
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // Read before the state is reset, because the DC passed in may be this one.
    const qreal ratio = dc ? mlt::gui::impl::RatioOf(*dc->m_state) : ScreenRatio();
    *m_state = DcState();
    m_state->bitmap = DefaultBitmap(ratio);
    return TRUE;
}

// Drops the selected objects' shared data and every saved state; the CDC object and its handle
// stay.
BOOL CDC::DeleteDC()
{
    *m_state = DcState();
    m_saved.clear();
    return TRUE;
}

// Copies the whole state, clip and selections included. The result is the level counted from 1,
// which RestoreDC accepts.
int CDC::SaveDC()
{
    m_saved.push_back(*m_state);
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    const int count = static_cast<int>(m_saved.size());
    // Negative numbers count back from the latest save, positive ones name a level. With three
    // saved, -1 gives index 2 and 1 gives index 0; 0, 4 and -4 are refused and change nothing.
    const int index = savedDC < 0 ? count + savedDC : savedDC - 1;
    if (savedDC == 0 || index < 0 || index >= count)
        return FALSE;
    *m_state = m_saved[static_cast<size_t>(index)];
    // The restored level goes too, along with those saved after it: restoring level 1 empties the
    // stack.
    m_saved.resize(static_cast<size_t>(index));
    return TRUE;
}

// Points the DC at the window's surface and leaves colours, objects and clip alone. A window that
// is not found gives FALSE with the state untouched.
BOOL CDC::AttachWindow(HWND window, bool wholeWindow)
{
    const mlt::gui::impl::WindowPtr live = mlt::gui::impl::FindWindowPtr(window);
    if (!live)
        return FALSE;
    // A window without a non-client area is all client area.
    m_state->wholeWindow = wholeWindow && !live->Insets().isNull();
    m_state->surface = m_state->wholeWindow ? live->frameSurface : live->surface;
    m_state->window = window;
    return TRUE;
}

// Undoes only what AttachWindow set. The destructors below call it even when attaching failed,
// where the fields are simply cleared again.
void CDC::ReleaseWindow()
{
    m_state->surface.reset();
    m_state->window = nullptr;
    m_state->wholeWindow = false;
}

// Picks the overload by the object's real type. Null matches none and changes nothing, unlike a
// null passed to the typed overloads, which brings back the default.
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (auto* brush = dynamic_cast<CBrush*>(object))
        return SelectObject(brush);
    if (auto* pen = dynamic_cast<CPen*>(object))
        return SelectObject(pen);
    if (auto* font = dynamic_cast<CFont*>(object))
        return SelectObject(font);
    if (auto* bitmap = dynamic_cast<CBitmap*>(object))
        return SelectObject(bitmap);
    // A region becomes the clip by copy, so there is no earlier object to return.
    if (auto* region = dynamic_cast<CRgn*>(object))
        SelectClipRgn(region);
    return nullptr;
}

// The state shares the brush's data, so drawing keeps working if the CBrush goes away first;
// brushObject is a plain pointer kept only to be returned. Null, or a brush with no data, leaves
// nothing selected, and BrushOf then supplies white. A null result can be passed back here to
// restore that default.
CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* old = m_state->brushObject;
    m_state->brush = brush ? brush->Data() : nullptr;
    m_state->brushObject = m_state->brush ? brush : nullptr;
    return old;
}

// Works as for brushes, with PenOf's black pen as the default.
CPen* CDC::SelectObject(CPen* pen)
{
    CPen* old = m_state->penObject;
    m_state->pen = pen ? pen->Data() : nullptr;
    m_state->penObject = m_state->pen ? pen : nullptr;
    return old;
}

// Works as for brushes, with the system font as the default.
CFont* CDC::SelectObject(CFont* font)
{
    CFont* old = m_state->fontObject;
    m_state->font = font ? font->Data() : nullptr;
    m_state->fontObject = m_state->font ? font : nullptr;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (m_state->surface)
        return nullptr; // only memory DCs hold bitmaps
    CBitmap* old = m_state->bitmapObject;
    std::shared_ptr<GdiData> data = bitmap ? bitmap->Data() : nullptr;
    // The ratio is taken from the bitmap still selected, before it is replaced, so the default
    // pixel keeps the DC's scale. Null, or a bitmap with no data, ends up here as well.
    m_state->bitmap = data ? std::move(data) : DefaultBitmap(mlt::gui::impl::RatioOf(*m_state));
    // The pointer is recorded only if the data now selected has an owner.
    m_state->bitmapObject = bitmap && m_state->bitmap->owner ? bitmap : nullptr;
    return old;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL)
{
    CPalette* old = m_state->paletteObject;
    m_state->palette = palette ? palette->Data() : nullptr;
    m_state->paletteObject = m_state->palette ? palette : nullptr;
    return old;
}

UINT CDC::RealizePalette()
{
    // GetDeviceCaps reports 32 bits a pixel and no palette support, so no entries are mapped and
    // the count is 0.
    return 0;
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case RASTERCAPS:
        return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        // An index not listed reads as 0, the same as a capability that is absent.
        return 0;
    }
}

// Null comes back when the default was in use or when a region was selected, as well as for an
// object of no known kind.
HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    CGdiObject* selected = mlt::gui::impl::ObjectOf(object);
    CGdiObject* old = SelectObject(selected);
    return old ? old->GetSafeHandle() : nullptr;
}

CGdiObject* CDC::SelectStockObject(int object)
{
    return SelectObject(mlt::gui::impl::ObjectOf(GetStockObject(object)));
}

CFont* CDC::GetCurrentFont() const
{
    if (m_state->fontObject)
        return m_state->fontObject;
    return CFont::FromHandle(reinterpret_cast<HFONT>(mlt::gui::impl::HandleOf(mlt::gui::impl::SystemFont().get())));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return m_state->bitmapObject;
}

// Like the setters below it, returns the former value so that the caller can put it back after
// drawing.
COLORREF CDC::SetTextColor(COLORREF colour)
{
    return std::exchange(m_state->textColour, colour);
}

COLORREF CDC::GetTextColor() const
{
    return m_state->textColour;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    return std::exchange(m_state->bkColour, colour);
}

COLORREF CDC::GetBkColor() const
{
    return m_state->bkColour;
}

int CDC::SetBkMode(int mode)
{
    return std::exchange(m_state->bkMode, mode);
}

int CDC::GetBkMode() const
{
    return m_state->bkMode;
}

int CDC::SetStretchBltMode(int mode)
{
    return std::exchange(m_state->stretchMode, mode);
}

int CDC::GetStretchBltMode() const
{
    return m_state->stretchMode;
}

int CDC::SetPolyFillMode(int mode)
{
    return std::exchange(m_state->polyFillMode, mode);
}

int CDC::SetMapMode(int mode)
{
    // Only MM_TEXT: the program's pixels.
    return mode == MM_TEXT ? MM_TEXT : 0;
}

int CDC::GetMapMode() const
{
    return MM_TEXT;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return mlt::gui::impl::ExchangePoint(m_state->viewportOrg, x, y);
}

CPoint CDC::SetViewportOrg(POINT point)
{
    return SetViewportOrg(point.x, point.y);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const QPoint origin = m_state->viewportOrg;
    // Returns the origin before the move: from (10, 20), an offset of (5, -5) sets (15, 15) and
    // returns (10, 20).
    return SetViewportOrg(origin.x() + dx, origin.y() + dy);
}

CPoint CDC::GetViewportOrg() const
{
    return CPoint(m_state->viewportOrg.x(), m_state->viewportOrg.y());
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return mlt::gui::impl::ExchangePoint(m_state->windowOrg, x, y);
}

CPoint CDC::SetWindowOrg(POINT point)
{
    return SetWindowOrg(point.x, point.y);
}

CPoint CDC::GetWindowOrg() const
{
    return CPoint(m_state->windowOrg.x(), m_state->windowOrg.y());
}

// With MM_TEXT the only mapping mode, conversion is a shift and never a scale. With an offset of
// (10, 20), device point (15, 25) becomes logical (5, 5). A count of zero or less does nothing.
void CDC::DPtoLP(LPPOINT points, int count) const
{
    const QPoint offset = m_state->Offset();
    for (int i = 0; i < count; ++i) {
        points[i].x -= offset.x();
        points[i].y -= offset.y();
    }
}

void CDC::DPtoLP(LPRECT rect) const
{
    const QPoint offset = m_state->Offset();
    // The cast relies on CRect adding no data to RECT.
    static_cast<CRect*>(rect)->OffsetRect(-offset.x(), -offset.y());
}

// The exact inverse of DPtoLP under the same origins.
void CDC::LPtoDP(LPPOINT points, int count) const
{
    const QPoint offset = m_state->Offset();
    for (int i = 0; i < count; ++i) {
        points[i].x += offset.x();
        points[i].y += offset.y();
    }
}

void CDC::LPtoDP(LPRECT rect) const
{
    const QPoint offset = m_state->Offset();
    static_cast<CRect*>(rect)->OffsetRect(offset.x(), offset.y());
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    // The clip is stored in client pixels, so moving an origin later does not move it.
    const QRect area = LogicalRect(left, top, right, bottom).translated(m_state->Offset());
    // A DC without a clip starts from its whole target, so after this call the clip is always set,
    // even if empty.
    m_state->clip = EffectiveClip(*m_state) & area;
    return mlt::gui::impl::RegionKind(*m_state->clip);
}

int CDC::IntersectClipRect(LPCRECT rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

// Converts and stores as IntersectClipRect does, but cuts the rectangle out, which may leave a
// clip of several parts.
int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    const QRect area = LogicalRect(left, top, right, bottom).translated(m_state->Offset());
    m_state->clip = EffectiveClip(*m_state) - area;
    return mlt::gui::impl::RegionKind(*m_state->clip);
}

int CDC::ExcludeClipRect(LPCRECT rect)
{
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::SelectClipRgn(CRgn* region)
{
    return SelectClipRgn(region, RGN_COPY);
}

// The region is taken in client pixels with no offset added, unlike the rectangles of
// IntersectClipRect. Its shape is copied into the clip, so the CRgn may be changed or destroyed
// afterwards.
int CDC::SelectClipRgn(CRgn* region, int mode)
{
    const std::shared_ptr<GdiData> data = region ? region->Data() : nullptr;
    if (mode == RGN_COPY) {
        // A paint DC never draws outside what is being painted.
        if (data)
            m_state->clip = m_state->paintRegion ? *m_state->paintRegion & data->region : data->region;
        else
            m_state->clip = m_state->paintRegion;
        // Asks for the effective clip, since copying a null region outside painting leaves the
        // clip unset.
        return mlt::gui::impl::RegionKind(EffectiveClip(*m_state));
    }
    // Only RGN_COPY gives a null region a meaning, that of removing the program's clip; the other
    // modes need one to combine with.
    if (!data)
        return RGN_ERROR;
    const QRegion current = EffectiveClip(*m_state);
    switch (mode) {
    case RGN_AND:
        m_state->clip = current & data->region;
        break;
    case RGN_OR:
        m_state->clip = current | data->region;
        break;
    case RGN_XOR:
        m_state->clip = current ^ data->region;
        break;
    case RGN_DIFF:
        m_state->clip = current - data->region;
        break;
    default:
        // An unknown mode leaves before the clip has been touched.
        return RGN_ERROR;
    }
    // RGN_OR and RGN_XOR can add pixels outside the area being painted. If rows 0 to 9 are being
    // painted, adding rows 5 to 20 still leaves only 0 to 9.
    if (m_state->paintRegion)
        *m_state->clip &= *m_state->paintRegion;
    return mlt::gui::impl::RegionKind(*m_state->clip);
}

int CDC::OffsetClipRgn(int dx, int dy)
{
    // An unset clip stays unset, because it stands for the whole target and has no shape to move.
    if (m_state->clip)
        m_state->clip->translate(dx, dy);
    return mlt::gui::impl::RegionKind(EffectiveClip(*m_state));
}

int CDC::GetClipBox(LPRECT rect) const
{
    const QRegion visible = EffectiveClip(*m_state);
    // The box is returned in logical coordinates, hence the offset taken off. A null rectangle
    // still gets the region's kind as the result.
    if (rect)
        *rect = mlt::gui::impl::ToRect(visible.boundingRect().translated(-m_state->Offset()));
    return mlt::gui::impl::RegionKind(visible);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return EffectiveClip(*m_state).contains(QPoint(x, y) + m_state->Offset());
}

BOOL CDC::RectVisible(LPCRECT rect) const
{
    // Any overlap is enough; the rectangle need not be wholly visible.
    return rect
        && EffectiveClip(*m_state).intersects(
            LogicalRect(rect->left, rect->top, rect->right, rect->bottom).translated(m_state->Offset()));
}

CPaintDC::CPaintDC(CWnd* window)
{
    const mlt::gui::impl::WindowPtr live = window ? mlt::gui::impl::FindWindowPtr(window->GetSafeHwnd()) : nullptr;
    // On failure the window handle is not set and the DC has no surface from this call.
    if (!live || !AttachWindow(live->handle))
        return;
    m_hWnd = live->handle;
    // A copy, because the paint area is still needed once ValidateWindow has been given it.
    const QRegion region = live->updateRegion;
    // Kept apart from the clip, which the program may replace: SelectClipRgn uses it as the limit
    // that still holds.
    m_state->paintRegion = region;
    m_state->clip = region;
    m_rcPaint = mlt::gui::impl::ToRect(region.boundingRect());
    const bool erase = live->eraseNeeded;
    // Validation and the clearing of the erase flag come before the message, so whatever the
    // handler invalidates while erasing stays pending for the next paint.
    mlt::gui::impl::ValidateWindow(*live, region);
    live->eraseNeeded = false;
    // The handler draws through this DC, already clipped to the paint area. If it returns 0 the
    // background was not erased, and m_fErase tells the program to do it.
    if (erase)
        m_fErase = !mlt::gui::impl::Deliver(*live, WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC));
}

CPaintDC::~CPaintDC()
{
    ReleaseWindow();
}

CClientDC::CClientDC(CWnd* window)
{
    // The handle is set only once attaching has worked, so it also tells whether the DC has a
    // window.
    if (window && AttachWindow(window->GetSafeHwnd()))
        m_hWnd = window->GetSafeHwnd();
}

CClientDC::~CClientDC()
{
    ReleaseWindow();
}

CWindowDC::CWindowDC(CWnd* window)
{
    // Asks for the surface with the frame. For a window with no non-client area AttachWindow falls
    // back to the client surface, so the result matches a CClientDC.
    if (window && AttachWindow(window->GetSafeHwnd(), true))
        m_hWnd = window->GetSafeHwnd();
}

CWindowDC::~CWindowDC()
{
    ReleaseWindow();
}
