#include "Gdi.h"

#include "DC.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

using mlt::gui::impl::GdiData;

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

std::shared_ptr<GdiData> CGdiObject::Data() const
{
    return m_data ? m_data : mlt::gui::impl::FindGdiObject(m_hObject);
}

void CGdiObject::Wrap(HGDIOBJ object)
{
    m_hObject = object;
    m_ownsHandle = false;
}

BOOL CGdiObject::Adopt(std::shared_ptr<GdiData> data)
{
    DeleteObject();
    if (!data)
        return FALSE;
    m_data = std::move(data);
    m_hObject = mlt::gui::impl::RegisterGdiObject(m_data);
    m_data->owner = this;
    m_ownsHandle = true;
    return TRUE;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    if (m_ownsHandle) {
        if (m_data)
            m_data->owner = nullptr;
        mlt::gui::impl::ReleaseGdiHandle(m_hObject);
    }
    m_hObject = nullptr;
    m_data.reset();
    return TRUE;
}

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

HGDIOBJ CGdiObject::Detach()
{
    const HGDIOBJ object = m_hObject;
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

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
    LPCTSTR faceName)
{
    LOGFONT logFont{height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet, outPrecision,
        clipPrecision, quality, pitchAndFamily, {}};
    if (faceName) {
        const std::u16string_view face(faceName);
        std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), logFont.lfFaceName);
    }
    return CreateFontIndirect(&logFont);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    return logFont && Adopt(mlt::gui::impl::MakeFont(*logFont));
}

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

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    if (width < 0 || height < 0)
        return FALSE;
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    return Adopt(mlt::gui::impl::MakeBitmap(std::move(image)));
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    const std::shared_ptr<GdiData> data = Data();
    if (!data || !info)
        return 0;
    *info = BITMAP{
        0, data->image.width(), data->image.height(), static_cast<LONG>(data->image.bytesPerLine()), 1, 32, nullptr};
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    const std::shared_ptr<GdiData> data = Data();
    return data ? CSize(data->image.width(), data->image.height()) : CSize();
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return dynamic_cast<CBitmap*>(mlt::gui::impl::ObjectOf(reinterpret_cast<HGDIOBJ>(bitmap)));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Adopt(mlt::gui::impl::MakeRegion(QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)))));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    // Row by row, the span left between the two corner ellipses; the last column and row stay outside.
    const int width = right - left - 1;
    const int height = bottom - top - 1;
    QRegion region;
    if (width > 0 && height > 0) {
        const double rx = std::min(ellipseWidth, width) / 2.0;
        const double ry = std::min(ellipseHeight, height) / 2.0;
        for (int row = 0; row < height; ++row) {
            const double centre = row + 0.5;
            double dy = 0;
            if (centre < ry)
                dy = ry - centre;
            else if (centre > height - ry)
                dy = centre - (height - ry);
            int inset = 0;
            if (dy > 0 && ry > 0)
                inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry)))));
            if (width - 2 * inset > 0)
                region += QRect(left + inset, top + row, width - 2 * inset, 1);
        }
    }
    return Adopt(mlt::gui::impl::MakeRegion(region));
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    const std::shared_ptr<GdiData> data = Data();
    return data && data->region.contains(QPoint(x, y));
}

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
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const auto data
        = mlt::gui::impl::LoadBitmapResource(module, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    return data ? reinterpret_cast<HBITMAP>(mlt::gui::impl::RegisterGdiObject(data)) : nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(object);
    if (!data)
        return FALSE;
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

HGDIOBJ GetStockObject(int object)
{
    static const HGDIOBJ white = Stock(mlt::gui::impl::MakeBrush(RGB(255, 255, 255)));
    static const HGDIOBJ black = Stock(mlt::gui::impl::MakeBrush(RGB(0, 0, 0)));
    static const HGDIOBJ hollow = [] {
        auto data = mlt::gui::impl::MakeBrush(0);
        data->hollow = true;
        return Stock(data);
    }();
    switch (object) {
    case WHITE_BRUSH:
        return white;
    case BLACK_BRUSH:
        return black;
    case NULL_BRUSH:
        return hollow;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return mlt::gui::impl::HandleOf(mlt::gui::impl::SystemFont().get());
    default:
        return nullptr;
    }
}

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
    default:
        return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int index)
{
    static std::mutex mutex;
    static std::unordered_map<int, HGDIOBJ> brushes;
    std::lock_guard lock(mutex);
    HGDIOBJ& brush = brushes[index];
    if (!brush)
        brush = Stock(mlt::gui::impl::MakeBrush(GetSysColor(index)));
    return reinterpret_cast<HBRUSH>(brush);
}

int GetSystemMetrics(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN:
        return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
        return screen ? screen->geometry().height() : 0;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    default:
        return 0;
    }
}
