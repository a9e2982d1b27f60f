/*
 * Wraps drawing objects as handles over shared GdiData records. The Create and Load methods build
 * a record and pass it to Adopt, which registers it for a handle and points the record's owner
 * back at the object. Queries and region edits reach the record through Data(), and both ways of
 * deleting, from the object or from the bare handle, end in the same release. Stock objects and
 * system colour brushes are made on first use and then shared by handle. The system colours come
 * from a fixed table, while screen sizes and the double-click time are asked of Qt, so those need
 * a running QGuiApplication.
 */
#include "Gdi.h"

#include "DC.h"
#include "impl/DcAccess.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"

#include <QPolygon>

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

using mlt::gui::impl::GdiData;

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

// An owning object answers from its own record; a wrapper holds none, so its handle is looked up
// again on each call. The returned shared pointer keeps the record alive while the caller works on
// it.
std::shared_ptr<GdiData> CGdiObject::Data() const
{
    return m_data ? m_data : mlt::gui::impl::FindGdiObject(m_hObject);
}

// Leaves m_data as it is, so anything held before must be released first, as UseStockObject does;
// otherwise Data() would go on answering with the old record.
void CGdiObject::Wrap(HGDIOBJ object)
{
    m_hObject = object;
    m_ownsHandle = false;
}

// The old contents go before the new record is checked, so a null record returns FALSE and leaves
// the object empty rather than as it was.
BOOL CGdiObject::Adopt(std::shared_ptr<GdiData> data)
{
    DeleteObject();
    if (!data)
        return FALSE;
    m_data = std::move(data);
    m_hObject = mlt::gui::impl::RegisterGdiObject(m_data);
    // The back pointer lets the free DeleteObject find this object when it is given only the
    // handle.
    m_data->owner = this;
    // An earlier Wrap may have left this false, and then the new handle would never be released.
    m_ownsHandle = true;
    return TRUE;
}

// Wrapping rather than adopting keeps the shared handle from being released with this object. An
// index GetStockObject does not know gives a null handle and FALSE.
BOOL CGdiObject::UseStockObject(int object)
{
    DeleteObject();
    Wrap(GetStockObject(object));
    return m_hObject != nullptr;
}

// An empty object returns FALSE, so a second call is harmless. A wrapper only forgets its handle,
// yet still returns TRUE.
BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    if (m_ownsHandle) {
        // Other shared pointers may keep the record alive after this object is gone, so the back
        // pointer must be cleared or it would dangle.
        if (m_data)
            m_data->owner = nullptr;
        mlt::gui::impl::ReleaseGdiHandle(m_hObject);
    }
    m_hObject = nullptr;
    m_data.reset();
    return TRUE;
}

// Only a registered handle can be attached. With any other the call returns FALSE, and the former
// contents are already gone by then.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    DeleteObject();
    std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(object);
    if (!data)
        return FALSE;
    m_data = std::move(data);
    m_hObject = object;
    m_data->owner = this;
    m_ownsHandle = true;
    return TRUE;
}

// Releases nothing: the handle stays registered and whoever receives it has to delete it.
HGDIOBJ CGdiObject::Detach()
{
    const HGDIOBJ object = m_hObject;
    // Another object may have attached the same handle since and become its owner; the check
    // leaves that link alone.
    if (m_data && m_data->owner == this)
        m_data->owner = nullptr;
    m_hObject = nullptr;
    m_data.reset();
    return object;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    return Adopt(mlt::gui::impl::MakeBrush(colour));
}

// Makes a separate brush of the current colour instead of sharing the one from GetSysColorBrush,
// so this object can own and delete it.
BOOL CBrush::CreateSysColorBrush(int index)
{
    return CreateSolidBrush(GetSysColor(index));
}

BOOL CBrush::CreateStockObject(int object)
{
    return UseStockObject(object);
}

// The cast gives null when the handle belongs to an object of another class, such as a pen. The
// other FromHandle methods work the same way.
CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return dynamic_cast<CBrush*>(mlt::gui::impl::ObjectOf(reinterpret_cast<HGDIOBJ>(brush)));
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    return Adopt(mlt::gui::impl::MakePen(style, width, colour));
}

BOOL CPen::CreateStockObject(int object)
{
    return UseStockObject(object);
}

CPen* CPen::FromHandle(HPEN pen)
{
    return dynamic_cast<CPen*>(mlt::gui::impl::ObjectOf(reinterpret_cast<HGDIOBJ>(pen)));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
    LPCTSTR faceName)
{
    LOGFONT logFont{height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet, outPrecision,
        clipPrecision, quality, pitchAndFamily, {}};
    // The array starts out zeroed and at most 31 characters are copied, so a longer name is cut
    // and the terminator remains. A null name leaves the face empty.
    if (faceName) {
        const std::u16string_view face(faceName);
        std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), logFont.lfFaceName);
    }
    return CreateFontIndirect(&logFont);
}

// A null pointer returns FALSE before Adopt runs, so the current font is kept.
BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    return logFont && Adopt(mlt::gui::impl::MakeFont(*logFont));
}

// A pointSize of 90 gives 90 * 96 / 720 = 12 and so a height of -12; 95 gives 12.67, rounded to
// -13. The DC is ignored, so its own resolution has no influence.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC*)
{
    // Tenths of a point at 96 dots per inch, as a character height.
    const int height = -static_cast<int>(std::lround(pointSize * 96.0 / 720.0));
    return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, faceName);
}

int CFont::GetLogFont(LOGFONT* logFont) const
{
    const std::shared_ptr<GdiData> data = Data();
    if (!data || !logFont)
        return 0;
    *logFont = data->logFont;
    return static_cast<int>(sizeof(LOGFONT));
}

CFont* CFont::FromHandle(HFONT font)
{
    return dynamic_cast<CFont*>(mlt::gui::impl::ObjectOf(reinterpret_cast<HGDIOBJ>(font)));
}

BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    return Adopt(mlt::gui::impl::LoadBitmapResource(AfxGetResourceHandle(), resourceId));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // Refused before Adopt, so the object keeps the bitmap it has. Zero is allowed and becomes one
    // pixel below.
    if (width < 0 || height < 0)
        return FALSE;
    qreal ratio = 1.0;
    bool monochrome = false;
    if (dc) {
        const mlt::gui::impl::DcState& state = mlt::gui::impl::DcAccess::State(*dc);
        ratio = mlt::gui::impl::RatioOf(state);
        // Only a bitmap made monochrome makes its DC's compatible bitmaps monochrome; a fresh memory DC's own
        // bitmap does not, so that bitmaps made for it have colour.
        monochrome = mlt::gui::impl::DrawsMonochrome(state) && state.bitmapObject;
    }
    // The image is sized in device pixels: 100 by 50 at a ratio of 1.5 makes 150 by 75. Setting
    // the ratio on it afterwards lets it still count as 100 by 50 in logical units.
    QImage image(QSize(std::max(width, 1), std::max(height, 1)) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::black);
    auto data = mlt::gui::impl::MakeBitmap(std::move(image));
    // The image itself is 32-bit either way; this flag is what makes GetBitmap report one bit a
    // pixel.
    data->monochrome = monochrome;
    return Adopt(std::move(data));
}

namespace {

QImage MonochromeImage(int width, int height, const BYTE* bits)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!bits)
        return image;
    // Rows are padded to 16 bits: a width of 20 gives (20 + 15) / 16 = 2 words, so 4 bytes.
    const int stride = ((width + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit. For x = 10 this tests byte 1 of the row with
            // 0x80 >> 2 = 0x20.
            if (bits[y * stride + x / 8] & (0x80 >> (x % 8)))
                line[x] = qRgb(255, 255, 255);
        }
    }
    return image;
}

// B, G, R and a fourth byte; the fourth counts as alpha when any pixel has one.
QImage ColourImage(int width, int height, const BYTE* bits)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!bits)
        return image;
    bool alpha = false;
    // Stops at the first non-zero fourth byte. Callers that leave that byte unused at 0 thus get
    // an opaque bitmap instead of an invisible one.
    for (int i = 0; i < width * height && !alpha; ++i)
        alpha = bits[i * 4 + 3] != 0;
    // The replacement image is not filled, because the loop below writes every pixel of it.
    if (alpha)
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = bits + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
            // With alpha in use, each colour is capped by it: a red of 200 under an alpha of 128
            // is stored as 128. Without alpha, 255 leaves the colours as they are.
            const int a = alpha ? pixel[3] : 255;
            // Premultiplied colours never exceed their alpha.
            line[x] = qRgba(std::min<int>(pixel[2], a), std::min<int>(pixel[1], a), std::min<int>(pixel[0], a), a);
        }
    }
    return image;
}

} // namespace

// Sizes and formats outside these are refused with the current bitmap kept. Null bits are allowed
// and reach the helpers, which then return their black image.
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
        return FALSE;
    const auto* bytes = static_cast<const BYTE*>(bits);
    auto data = mlt::gui::impl::MakeBitmap(
        bitsPerPixel == 1 ? MonochromeImage(width, height, bytes) : ColourImage(width, height, bytes));
    data->monochrome = bitsPerPixel == 1;
    return Adopt(std::move(data));
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    const std::shared_ptr<GdiData> data = Data();
    if (!data || !info)
        return 0;
    // A DIB section reports its real format and a pointer into the record's own storage, which is
    // valid only while that record lives.
    if (const mlt::gui::impl::DibSection* section = data->section.get()) {
        const BITMAPINFOHEADER& header = section->header;
        // DIB rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8,
        // so 32 bytes. The height may be negative in the header, the mark of top-down rows, hence
        // the absolute value below.
        const LONG stride = static_cast<LONG>((static_cast<DWORD>(header.biWidth) * header.biBitCount + 31) / 32 * 4);
        *info = BITMAP{0, header.biWidth, std::abs(header.biHeight), stride, 1, header.biBitCount,
            const_cast<BYTE*>(section->bits.data())};
        return static_cast<int>(sizeof(BITMAP));
    }
    // Logical size, so that a bitmap made for a high-density DC reports the size its creator asked
    // for and not its device pixels.
    const QSize size = mlt::gui::impl::LogicalSize(data->image);
    const WORD bits = data->monochrome ? 1 : 32;
    // The same row layout that CreateBitmap reads: a width of 20 gives 4 bytes in monochrome and
    // 80 in colour. The pixel pointer stays null, so these bits cannot be reached through the
    // structure.
    const LONG stride = data->monochrome ? ((size.width() + 15) / 16) * 2 : size.width() * 4;
    *info = BITMAP{0, size.width(), size.height(), stride, 1, bits, nullptr};
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    const std::shared_ptr<GdiData> data = Data();
    if (!data)
        return CSize();
    const QSize size = mlt::gui::impl::LogicalSize(data->image);
    return CSize(size.width(), size.height());
}

BOOL CPalette::CreatePalette(const LOGPALETTE* logPalette)
{
    if (!logPalette || logPalette->palNumEntries == 0)
        return FALSE;
    auto data = std::make_shared<GdiData>(GdiData::Kind::Palette);
    // The structure declares one entry but palNumEntries are read, so the caller must have
    // allocated room for all of them.
    data->paletteEntries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    return Adopt(std::move(data));
}

int CPalette::GetEntryCount() const
{
    const std::shared_ptr<GdiData> data = Data();
    return data ? static_cast<int>(data->paletteEntries.size()) : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
{
    const std::shared_ptr<GdiData> data = Data();
    if (!data || !entries || start >= data->paletteEntries.size())
        return 0;
    // The check of start above keeps this unsigned subtraction from wrapping. With 256 entries,
    // start 250 and count 10, 6 are copied.
    const UINT copied = std::min<UINT>(count, static_cast<UINT>(data->paletteEntries.size()) - start);
    std::copy_n(data->paletteEntries.begin() + start, copied, entries);
    return copied;
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return dynamic_cast<CBitmap*>(mlt::gui::impl::ObjectOf(reinterpret_cast<HGDIOBJ>(bitmap)));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    // A QRect made from two points includes both, so 1 is taken off to keep right and bottom
    // outside: 0, 0, 10, 10 covers pixels 0 to 9. The elliptic region and SetRectRgn do the same.
    return Adopt(mlt::gui::impl::MakeRegion(QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)))));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    // Row by row, the span left between the two corner ellipses; the last column and row stay outside.
    const int width = right - left - 1;
    const int height = bottom - top - 1;
    // Stays empty when the rectangle is too small, and is still passed to Adopt, so such a size is
    // not treated as an error.
    QRegion region;
    if (width > 0 && height > 0) {
        // Capping the ellipse at the region's size keeps the corners from overlapping; at the cap
        // they meet in the middle.
        const double rx = std::min(ellipseWidth, width) / 2.0;
        const double ry = std::min(ellipseHeight, height) / 2.0;
        for (int row = 0; row < height; ++row) {
            // Each row is measured at its middle. dy is how far that lies beyond the centre line
            // of the nearer corner ellipse, and stays 0 in the straight part between.
            const double centre = row + 0.5;
            double dy = 0;
            if (centre < ry)
                dy = ry - centre;
            else if (centre > height - ry)
                dy = centre - (height - ry);
            int inset = 0;
            // The ellipse equation solved for the row. With both radii 4, row 0 has dy = 3.5 and
            // an inset of 4 - 4 * 0.484 = 2.06, rounded to 2; row 3 has dy = 0.5 and an inset of
            // 0. The max keeps the root's argument from going negative.
            if (dy > 0 && ry > 0)
                inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry)))));
            if (width - 2 * inset > 0)
                region += QRect(left + inset, top + row, width - 2 * inset, 1);
        }
    }
    return Adopt(mlt::gui::impl::MakeRegion(region));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect)
{
    return rect && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return Adopt(
        mlt::gui::impl::MakeRegion(QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), QRegion::Ellipse)));
}

// Fewer than three points enclose nothing and are refused. Any mode other than WINDING fills
// odd-even, which leaves the middle of a five-pointed star drawn in one stroke empty where WINDING
// fills it.
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 3)
        return FALSE;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    return Adopt(mlt::gui::impl::MakeRegion(QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill)));
}

// This object must already hold a region, since the result is written into its record and the
// handle stays the same. It may also be one of the operands, because each result is worked out
// before it is assigned.
int CRgn::CombineRgn(const CRgn* first, const CRgn* second, int mode)
{
    const std::shared_ptr<GdiData> target = Data();
    const std::shared_ptr<GdiData> a = first ? first->Data() : nullptr;
    const std::shared_ptr<GdiData> b = second ? second->Data() : nullptr;
    // Only RGN_COPY can do without a second region.
    if (!target || !a || (mode != RGN_COPY && !b))
        return RGN_ERROR;
    switch (mode) {
    case RGN_AND:
        target->region = a->region & b->region;
        break;
    case RGN_OR:
        target->region = a->region | b->region;
        break;
    case RGN_XOR:
        target->region = a->region ^ b->region;
        break;
    case RGN_DIFF:
        target->region = a->region - b->region;
        break;
    case RGN_COPY:
        target->region = a->region;
        break;
    // An unknown mode leaves the target region unchanged.
    default:
        return RGN_ERROR;
    }
    return mlt::gui::impl::RegionKind(target->region);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    const std::shared_ptr<GdiData> data = Data();
    if (!data)
        return RGN_ERROR;
    data->region.translate(dx, dy);
    return mlt::gui::impl::RegionKind(data->region);
}

// Changes the record in place, so everyone using the handle sees the new shape. Without a region
// it does nothing, unlike CreateRectRgn, which registers a new one.
void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    if (const std::shared_ptr<GdiData> data = Data())
        data->region = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

BOOL CRgn::RectInRegion(LPCRECT rect) const
{
    const std::shared_ptr<GdiData> data = Data();
    return data && rect && data->region.intersects(mlt::gui::impl::ToQRect(*rect));
}

// Objects without a region never compare equal, not even to each other; two empty regions do.
BOOL CRgn::EqualRgn(const CRgn* other) const
{
    const std::shared_ptr<GdiData> a = Data();
    const std::shared_ptr<GdiData> b = other ? other->Data() : nullptr;
    return a && b && a->region == b->region;
}

CRgn* CRgn::FromHandle(HRGN region)
{
    return dynamic_cast<CRgn*>(mlt::gui::impl::ObjectOf(reinterpret_cast<HGDIOBJ>(region)));
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    const std::shared_ptr<GdiData> data = Data();
    return data && data->region.contains(QPoint(x, y));
}

// Returns 0 without a region or a rectangle to fill, 1 for an empty region and 2 for any other,
// whatever its shape.
int CRgn::GetRgnBox(LPRECT rect) const
{
    const std::shared_ptr<GdiData> data = Data();
    if (!data || !rect)
        return 0;
    *rect = mlt::gui::impl::ToRect(data->region.boundingRect());
    return data->region.isEmpty() ? 1 : 2;
}

HBITMAP LoadBitmap(HINSTANCE module, LPCTSTR name)
{
    // Only numeric ids packed into the pointer are accepted; a real string name returns null.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const auto data
        = mlt::gui::impl::LoadBitmapResource(module, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    // The record gets no owner here, so the free DeleteObject releases the handle directly.
    return data ? reinterpret_cast<HBITMAP>(mlt::gui::impl::RegisterGdiObject(data)) : nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(object);
    if (!data)
        return FALSE;
    // Going through the owner makes the object forget its handle too; otherwise it would keep a
    // stale one and release it again in its destructor.
    if (data->owner)
        return data->owner->DeleteObject();
    mlt::gui::impl::ReleaseGdiHandle(object);
    return TRUE;
}

namespace {

// Objects that live as long as the program and are never deleted.
HGDIOBJ Stock(const std::shared_ptr<GdiData>& data)
{
    return mlt::gui::impl::RegisterGdiObject(data);
}

} // namespace

// The first call builds all the brushes and pens, whichever is asked for, and later calls return
// the same handles. The language makes the initialisation of these statics thread-safe.
HGDIOBJ GetStockObject(int object)
{
    static const HGDIOBJ white = Stock(mlt::gui::impl::MakeBrush(RGB(255, 255, 255)));
    static const HGDIOBJ lightGrey = Stock(mlt::gui::impl::MakeBrush(RGB(192, 192, 192)));
    static const HGDIOBJ grey = Stock(mlt::gui::impl::MakeBrush(RGB(128, 128, 128)));
    static const HGDIOBJ darkGrey = Stock(mlt::gui::impl::MakeBrush(RGB(64, 64, 64)));
    static const HGDIOBJ black = Stock(mlt::gui::impl::MakeBrush(RGB(0, 0, 0)));
    // An ordinary brush record whose hollow flag is set before it is registered.
    static const HGDIOBJ hollow = [] {
        auto data = mlt::gui::impl::MakeBrush(0);
        data->hollow = true;
        return Stock(data);
    }();
    static const HGDIOBJ whitePen = Stock(mlt::gui::impl::MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
    static const HGDIOBJ blackPen = Stock(mlt::gui::impl::MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
    static const HGDIOBJ nullPen = Stock(mlt::gui::impl::MakePen(PS_NULL, 1, RGB(0, 0, 0)));
    switch (object) {
    case WHITE_BRUSH:
        return white;
    case LTGRAY_BRUSH:
        return lightGrey;
    case GRAY_BRUSH:
        return grey;
    case DKGRAY_BRUSH:
        return darkGrey;
    case BLACK_BRUSH:
        return black;
    case NULL_BRUSH:
        return hollow;
    case WHITE_PEN:
        return whitePen;
    case BLACK_PEN:
        return blackPen;
    case NULL_PEN:
        return nullPen;
    // Both ids give the same font, which is asked for on each call instead of being kept in a
    // static here.
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return mlt::gui::impl::HandleOf(mlt::gui::impl::SystemFont().get());
    default:
        return nullptr;
    }
}

UINT GetDoubleClickTime()
{
    return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// The colours do not follow the desktop's theme. An unknown index gives black, which cannot be
// told from a real black such as COLOR_WINDOWTEXT.
COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(100, 100, 100);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_INFOTEXT:
        return RGB(51, 51, 51);
    case COLOR_INFOBK:
        return RGB(255, 255, 231);
    case COLOR_SCROLLBAR:
        return RGB(240, 240, 240);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    case COLOR_HOTLIGHT:
        return RGB(0, 102, 204);
    default:
        return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int index)
{
    static std::mutex mutex;
    static std::unordered_map<int, HGDIOBJ> brushes;
    // Held over both lookup and insertion, since an insertion may rearrange the map under another
    // thread.
    std::lock_guard lock(mutex);
    // A new index inserts a null handle, so each brush is made once. Callers must not delete the
    // brush they get: the map would go on handing out the released handle.
    HGDIOBJ& brush = brushes[index];
    if (!brush)
        brush = Stock(mlt::gui::impl::MakeBrush(GetSysColor(index)));
    return reinterpret_cast<HBRUSH>(brush);
}

// Only the work area is answered, and data must then point to a RECT. Any other action, or the
// lack of a primary screen, returns FALSE and leaves data untouched.
BOOL SystemParametersInfo(UINT action, UINT, void* data, UINT)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (action != SPI_GETWORKAREA || !data || !screen)
        return FALSE;
    *static_cast<RECT*>(data) = mlt::gui::impl::ToRect(screen->availableGeometry());
    return TRUE;
}

// Screen sizes are those of the primary screen in Qt's device-independent pixels, or 0 when there
// is none. The other metrics are fixed numbers that do not follow the widget style.
int GetSystemMetrics(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN:
        return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
        return screen ? screen->geometry().height() : 0;
    // The available geometry leaves out areas the desktop reserves, such as a task bar, so this
    // can be smaller than SM_CXSCREEN.
    case SM_CXFULLSCREEN:
        return screen ? screen->availableGeometry().width() : 0;
    case SM_CYFULLSCREEN:
        return screen ? screen->availableGeometry().height() : 0;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return 17;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    default:
        return 0;
    }
}
