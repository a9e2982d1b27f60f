#include "DC.h"

#include "Sync.h"
#include "Wnd.h"
#include "impl/DcAccess.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

using mlt::gui::impl::GdiData;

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
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    std::optional<QRegion> clip; // device coordinates
};

} // namespace mlt::gui::impl

namespace {

using mlt::gui::impl::DcState;
using mlt::gui::impl::ToQColor;
using mlt::gui::impl::ToQString;

std::shared_ptr<GdiData> DefaultBitmap()
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::black);
    return mlt::gui::impl::MakeBitmap(std::move(image));
}

std::shared_ptr<GdiData> DefaultBrush()
{
    return mlt::gui::impl::FindGdiObject(GetStockObject(WHITE_BRUSH));
}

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

// One drawing operation: a painter on the target with the DC's clipping; the bounds (device coordinates)
// are shown on screen afterwards when the target is a window.
template <typename Draw>
void Paint(const DcState& state, const QRect& bounds, Draw&& draw)
{
    {
        TargetAccess target(state);
        QImage* image = target.Image();
        if (!image)
            return;
        QPainter painter(image);
        if (state.clip)
            painter.setClipRegion(*state.clip);
        draw(painter);
    }
    if (state.window)
        mlt::gui::impl::RequestPresent(
            state.window, state.clip ? state.clip->boundingRect() & bounds : bounds, state.wholeWindow);
}

const mlt::gui::impl::FontMetrics& MetricsOf(const DcState& state)
{
    return (state.font ? state.font : mlt::gui::impl::SystemFont())->metrics;
}

const QFont& FontOf(const DcState& state)
{
    return (state.font ? state.font : mlt::gui::impl::SystemFont())->font;
}

int TextWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::lround(QFontMetricsF(font).horizontalAdvance(text)));
}

// "&&" stays a single "&"; a lone "&" (the mnemonic mark) goes.
QString WithoutPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar('&')) {
            if (i + 1 < text.size() && text[i + 1] == QChar('&'))
                out += QChar('&');
            ++i;
            if (i < text.size() && text[i] != QChar('&'))
                out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// Splits a paragraph into lines no wider than the width, breaking where line breaking allows (between CJK
// characters, after blanks); a word wider than the width gets a line of its own.
QStringList WrapParagraph(const QString& paragraph, const QFont& font, int width)
{
    QStringList lines;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    qsizetype lineStart = 0;
    qsizetype lastBreak = -1;
    for (qsizetype position = finder.toNextBoundary(); position != -1; position = finder.toNextBoundary()) {
        const QString candidate = paragraph.mid(lineStart, position - lineStart);
        if (TextWidth(font, candidate.trimmed()) > width && lastBreak > lineStart) {
            lines << paragraph.mid(lineStart, lastBreak - lineStart);
            lineStart = lastBreak;
        }
        lastBreak = position;
    }
    lines << paragraph.mid(lineStart);
    for (QString& line : lines) {
        while (line.endsWith(QChar(' ')))
            line.chop(1);
    }
    return lines;
}

} // namespace

CDC::CDC() : m_state(std::make_unique<DcState>())
{
    m_hDC = reinterpret_cast<HDC>(this);
}

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC dc)
{
    return reinterpret_cast<CDC*>(dc);
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    *m_state = DcState();
    m_state->bitmap = DefaultBitmap();
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    *m_state = DcState();
    return TRUE;
}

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

void CDC::ReleaseWindow()
{
    m_state->surface.reset();
    m_state->window = nullptr;
    m_state->wholeWindow = false;
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (auto* brush = dynamic_cast<CBrush*>(object))
        return SelectObject(brush);
    if (auto* font = dynamic_cast<CFont*>(object))
        return SelectObject(font);
    if (auto* bitmap = dynamic_cast<CBitmap*>(object))
        return SelectObject(bitmap);
    if (auto* region = dynamic_cast<CRgn*>(object))
        SelectClipRgn(region);
    return nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* old = m_state->brushObject;
    m_state->brush = brush ? brush->Data() : nullptr;
    m_state->brushObject = m_state->brush ? brush : nullptr;
    return old;
}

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
    m_state->bitmap = data ? std::move(data) : DefaultBitmap();
    m_state->bitmapObject = bitmap && m_state->bitmap->owner ? bitmap : nullptr;
    return old;
}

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

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, colour);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour)
{
    // As the framework does it, through the background colour, which keeps the new colour.
    m_state->bkColour = colour;
    const QRect area(x, y, width, height);
    Paint(*m_state, area, [&](QPainter& painter) { painter.fillRect(area, ToQColor(colour)); });
}

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    FillRect(rect, brush ? static_cast<HBRUSH>(*brush) : nullptr);
}

void CDC::FillRect(LPCRECT rect, HBRUSH brush)
{
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(brush));
    if (!rect || !data || data->kind != GdiData::Kind::Brush || data->hollow)
        return;
    const QRect area = mlt::gui::impl::ToQRect(*rect);
    Paint(*m_state, area, [&](QPainter& painter) { painter.fillRect(area, data->colour); });
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    QColor colour;
    if (rop == PATCOPY) {
        const std::shared_ptr<GdiData> brush = m_state->brush ? m_state->brush : DefaultBrush();
        if (brush->hollow)
            return TRUE;
        colour = brush->colour;
    } else if (rop == WHITENESS) {
        colour = Qt::white;
    } else if (rop == BLACKNESS) {
        colour = Qt::black;
    } else {
        return FALSE;
    }
    const QRect area = QRect(x, y, width, height).normalized();
    Paint(*m_state, area, [&](QPainter& painter) { painter.fillRect(area, colour); });
    return TRUE;
}

namespace {

// A copy of the source DC's pixels in the rectangle (a copy, so that a DC can copy onto itself).
QImage CopyFrom(const DcState& state, const QRect& rect)
{
    TargetAccess source(state);
    const QImage* image = source.Image();
    return image ? image->copy(rect) : QImage();
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop)
{
    if (rop != SRCCOPY)
        return PatBlt(x, y, width, height, rop);
    if (!source)
        return FALSE;
    const QImage pixels = CopyFrom(*source->m_state, QRect(xSource, ySource, width, height));
    if (pixels.isNull())
        return FALSE;
    const QRect area(x, y, width, height);
    Paint(*m_state, area, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), pixels);
    });
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
    int sourceHeight, DWORD rop)
{
    if (!source || rop != SRCCOPY)
        return FALSE;
    const QImage pixels = CopyFrom(*source->m_state, QRect(xSource, ySource, sourceWidth, sourceHeight));
    if (pixels.isNull())
        return FALSE;
    const QRect area(x, y, width, height);
    Paint(*m_state, area, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_state->stretchMode == HALFTONE);
        painter.drawImage(area, pixels);
    });
    return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
    int sourceHeight, UINT transparentColour)
{
    if (!source)
        return FALSE;
    QImage pixels = CopyFrom(*source->m_state, QRect(xSource, ySource, sourceWidth, sourceHeight))
                        .convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return FALSE;
    const QRgb key = qRgb(GetRValue(transparentColour), GetGValue(transparentColour), GetBValue(transparentColour));
    for (int row = 0; row < pixels.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
        for (int column = 0; column < pixels.width(); ++column) {
            if ((line[column] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[column] = 0;
        }
    }
    if (pixels.width() != width || pixels.height() != height)
        pixels = pixels.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRect area(x, y, width, height);
    Paint(*m_state, area, [&](QPainter& painter) { painter.drawImage(area.topLeft(), pixels); });
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    const QString line = ToQString(text);
    const QFont& font = FontOf(*m_state);
    const auto& metrics = MetricsOf(*m_state);
    const QRect area(x, y, TextWidth(font, line), metrics.height);
    Paint(*m_state, area, [&](QPainter& painter) {
        if (m_state->bkMode == OPAQUE)
            painter.fillRect(area, ToQColor(m_state->bkColour));
        painter.setFont(font);
        painter.setPen(ToQColor(m_state->textColour));
        painter.drawText(QPointF(x, y + metrics.ascent), line);
    });
    return TRUE;
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    if (!rect)
        return 0;
    const QFont& font = FontOf(*m_state);
    const auto& metrics = MetricsOf(*m_state);
    QString content = ToQString(text);
    if (!(format & DT_NOPREFIX))
        content = WithoutPrefixes(content);
    if (format & DT_EXPANDTABS)
        content.replace(QChar('\t'), QStringLiteral("        "));
    const QRect box = mlt::gui::impl::ToQRect(*rect);

    QStringList lines;
    if (format & DT_SINGLELINE) {
        content.remove(QChar('\r'));
        content.remove(QChar('\n'));
        lines << content;
    } else {
        content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        content.replace(QChar('\r'), QChar('\n'));
        for (const QString& paragraph : content.split(QChar('\n')))
            lines << ((format & DT_WORDBREAK) ? WrapParagraph(paragraph, font, box.width()) : QStringList{paragraph});
    }
    const int lineHeight = metrics.height;
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, TextWidth(font, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int top = box.top();
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = box.top() + (box.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = box.bottom() + 1 - lineHeight;
    }
    Paint(*m_state, box, [&](QPainter& painter) {
        if (!(format & DT_NOCLIP))
            painter.setClipRect(box, Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(ToQColor(m_state->textColour));
        int y = top;
        for (const QString& line : lines) {
            const int width = TextWidth(font, line);
            int x = box.left();
            if (format & DT_CENTER)
                x = box.left() + (box.width() - width) / 2;
            else if (format & DT_RIGHT)
                x = box.right() + 1 - width;
            if (m_state->bkMode == OPAQUE)
                painter.fillRect(QRect(x, y, width, lineHeight), ToQColor(m_state->bkColour));
            painter.drawText(QPointF(x, y + metrics.ascent), line);
            y += lineHeight;
        }
    });
    return textHeight;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return CSize(TextWidth(FontOf(*m_state), ToQString(text)), MetricsOf(*m_state).height);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!metrics)
        return FALSE;
    const auto& font = MetricsOf(*m_state);
    const std::shared_ptr<GdiData>& data = m_state->font ? m_state->font : mlt::gui::impl::SystemFont();
    *metrics = TEXTMETRIC{font.height, font.ascent, font.descent, 0, 0, font.aveCharWidth, font.maxCharWidth,
        data->logFont.lfWeight ? data->logFont.lfWeight : FW_NORMAL};
    return TRUE;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    const QRect area(QPoint(left, top), QPoint(right - 1, bottom - 1));
    m_state->clip = m_state->clip ? (*m_state->clip & area) : QRegion(area);
    return m_state->clip->isEmpty() ? 1 : 2;
}

int CDC::SelectClipRgn(CRgn* region)
{
    const std::shared_ptr<GdiData> data = region ? region->Data() : nullptr;
    if (data)
        m_state->clip = data->region;
    else
        m_state->clip.reset();
    return 2;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    TargetAccess target(*m_state);
    const QImage* image = target.Image();
    if (!image || !image->valid(x, y))
        return 0xFFFFFFFF;
    return mlt::gui::impl::ToColorRef(image->pixel(x, y));
}

CPaintDC::CPaintDC(CWnd* window)
{
    const mlt::gui::impl::WindowPtr live = window ? mlt::gui::impl::FindWindowPtr(window->GetSafeHwnd()) : nullptr;
    if (!live || !AttachWindow(live->handle))
        return;
    m_hWnd = live->handle;
    const QRegion region = live->updateRegion;
    m_state->clip = region;
    m_rcPaint = mlt::gui::impl::ToRect(region.boundingRect());
    const bool erase = live->eraseNeeded;
    mlt::gui::impl::ValidateWindow(*live, region);
    live->eraseNeeded = false;
    if (erase)
        m_fErase = !mlt::gui::impl::Deliver(*live, WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC));
}

CPaintDC::~CPaintDC()
{
    ReleaseWindow();
}

CClientDC::CClientDC(CWnd* window)
{
    if (window && AttachWindow(window->GetSafeHwnd()))
        m_hWnd = window->GetSafeHwnd();
}

CClientDC::~CClientDC()
{
    ReleaseWindow();
}

CWindowDC::CWindowDC(CWnd* window)
{
    if (window && AttachWindow(window->GetSafeHwnd(), true))
        m_hWnd = window->GetSafeHwnd();
}

CWindowDC::~CWindowDC()
{
    ReleaseWindow();
}

void mlt::gui::impl::DcAccess::DrawImage(CDC& dc, QPoint at, const QImage& image)
{
    const QRect area(at, image.size());
    Paint(*dc.m_state, area, [&](QPainter& painter) { painter.drawImage(at, image); });
}

void mlt::gui::impl::DcAccess::StretchImage(CDC& dc, const QRect& target, const QImage& image, const QRect& source)
{
    Paint(*dc.m_state, target, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, dc.m_state->stretchMode == HALFTONE);
        painter.drawImage(target, image, source);
    });
}

namespace {

// The pixels of a packed bitmap, top row first; null for a layout this window layer does not draw.
QImage DibPixels(const void* bits, const BITMAPINFO* info)
{
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int bpp = header.biBitCount;
    if (!bits || header.biCompression != BI_RGB || width <= 0 || height <= 0 || (bpp != 8 && bpp != 24 && bpp != 32))
        return {};
    const std::size_t stride = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
    const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + header.biSize);
    const DWORD colours = header.biClrUsed ? header.biClrUsed : 256;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const BYTE*>(bits)
            + stride * static_cast<std::size_t>(header.biHeight < 0 ? y : height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bpp == 8) {
                const BYTE index = row[x];
                const RGBQUAD colour = index < colours ? palette[index] : RGBQUAD{};
                out[x] = qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
            } else {
                const BYTE* pixel = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8);
                out[x] = qRgb(pixel[2], pixel[1], pixel[0]);
            }
        }
    }
    return image;
}

} // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
    int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    CDC* target = CDC::FromHandle(dc);
    if (!target || !info || rop != SRCCOPY)
        return 0;
    const QImage pixels = DibPixels(bits, info);
    if (pixels.isNull())
        return 0;
    // The source rectangle's origin is the bitmap's lower left.
    const QRect source(xSource, pixels.height() - ySource - sourceHeight, sourceWidth, sourceHeight);
    mlt::gui::impl::DcAccess::StretchImage(*target, QRect(xDest, yDest, destWidth, destHeight), pixels, source);
    return sourceHeight;
}
