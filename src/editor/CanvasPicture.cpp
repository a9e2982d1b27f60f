/*
 * Keeps one picture with the rectangle it fills on the canvas, and loads, crops, fits, paints and
 * hit-tests it. The size is cached: RefreshSize has to follow a change of the picture, also one
 * made through Picture(), because FitToRect and Draw use the cached numbers. FitToRect takes
 * m_screenRect as the area and writes the fitted rectangle back into it, so the caller sets the
 * area anew before another fit.
 */
#include "CanvasPicture.h"

#include "DC.h"
#include "DrawDib.h"
#include "DrawingGlobals.h"
#include "FileSystem.h"
#include "Gdi.h"
#include "ImageTypes.h"
#include "Unicode.h"

#include <mutex>

namespace {

constexpr COLORREF kSelectedOutline = 0x0000FF;
constexpr COLORREF kOutline = 0xFEE400;
constexpr COLORREF kHandleOutline = 0xFFFF00;
constexpr int kHandleSide = 8;

} // namespace

int CCanvasPicture::HitTest(int x, int y) const
{
    // Both ends count: with the left edge at 100, x = 95 still hits and 94 does not.
    return x >= m_screenRect.left - kHitMargin && x <= m_screenRect.right + kHitMargin
        && y >= m_screenRect.top - kHitMargin && y <= m_screenRect.bottom + kHitMargin;
}

bool LoadPictureFile(const CString& path, CxImage& picture)
{
    if (!IsRegularFile(path))
        return false;
    CString extension = PathExtension(path);
    extension.MakeLower();
    // A name without an extension is loaded with kImageTypeNone, as it names no type.
    const DWORD type = extension.IsEmpty() ? kImageTypeNone : ImageTypeFromExtension(extension.View());
    const std::string nativePath = WideToUtf8(path);
    picture.Startup(type, nativePath.c_str(), 0);
    return picture.Load(nativePath.c_str(), type) && picture.IsValid();
}

int CCanvasPicture::Load(const CString& path)
{
    if (!LoadPictureFile(path, m_picture)) {
        // The failed load worked on m_picture itself, so the old picture cannot be relied on and
        // is dropped together with its path.
        Clear();
        return 0;
    }
    m_path = path;
    RefreshSize();
    return 1;
}

int CCanvasPicture::SetPicture(const CxImage& picture)
{
    // An invalid picture leaves the present one in place.
    if (!picture.IsValid())
        return 0;
    m_picture = picture;
    return RefreshSize();
}

int CCanvasPicture::Crop(const RECT& rect)
{
    // Checked again after the crop, which may leave no picture even when it reports success.
    if (!m_picture.IsValid() || !m_picture.Crop(rect) || !m_picture.IsValid())
        return 0;
    return RefreshSize();
}

int CCanvasPicture::RefreshSize()
{
    if (!m_picture.IsValid())
        return 0;
    m_width = m_picture.GetWidth();
    m_height = m_picture.GetHeight();
    m_halfWidth = m_width / 2;
    m_halfHeight = m_height / 2;
    m_aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
    return 1;
}

int CCanvasPicture::FitToRect()
{
    if (!m_picture.IsValid())
        return 0;
    const auto areaWidth = static_cast<float>(m_screenRect.right - m_screenRect.left);
    const auto areaHeight = static_cast<float>(m_screenRect.bottom - m_screenRect.top);
    const auto pictureWidth = static_cast<float>(m_width);
    const auto pictureHeight = static_cast<float>(m_height);
    float width = pictureWidth;
    float height = pictureHeight;
    if (areaWidth >= pictureWidth && areaHeight >= pictureHeight) {
        // A picture as wide or as high as the area takes the area's size.
        if (areaWidth <= pictureWidth || areaHeight <= pictureHeight) {
            width = areaWidth;
            height = areaHeight;
        }
    } else {
        // Tries the full height first and falls back to the full width. A 1600 x 900 picture in an
        // 800 x 600 area would be about 1067 wide, so it becomes 800 x 450, with 75 free above and
        // below.
        width = areaHeight * m_aspect;
        height = areaHeight;
        if (areaWidth < width) {
            width = areaWidth;
            height = areaWidth / m_aspect;
        }
    }
    m_scale = width / pictureWidth;
    const auto left = static_cast<LONG>((areaWidth - width) / 2 + static_cast<float>(m_screenRect.left));
    const auto top = static_cast<LONG>((areaHeight - height) / 2 + static_cast<float>(m_screenRect.top));
    // Right and bottom are counted from the left and top already cut to integers, so cutting those
    // does not change the size.
    const RECT fitted{left, top, static_cast<LONG>(width + static_cast<float>(left)),
        static_cast<LONG>(height + static_cast<float>(top))};
    // The drag start is set as well, so no rectangle from before the fit survives.
    m_fittedRect = m_screenRect = m_canvasRect = m_dragStartRect = fitted;
    return 1;
}

int CCanvasPicture::Draw(CDC& dc)
{
    if (!m_picture.IsValid())
        return 0;
    // The DrawDib handle is shared, so the lock covers both realizing the palette and drawing.
    const std::lock_guard hold(g_paintLock);
    DrawDibRealize(g_drawDibHandle, dc.GetSafeHdc(), TRUE);
    return DrawDibDraw(g_drawDibHandle, dc.GetSafeHdc(), m_screenRect.left, m_screenRect.top,
        m_screenRect.right - m_screenRect.left, m_screenRect.bottom - m_screenRect.top, m_picture.GetDIB(),
        m_picture.GetBits(0), 0, 0, static_cast<int>(m_width), static_cast<int>(m_height), DDF_BACKGROUNDPAL);
}

void CCanvasPicture::DrawFrame(CDC& dc) const
{
    CPen outline(PS_SOLID, 1, m_selected ? kSelectedOutline : kOutline);
    CPen* oldPen = dc.SelectObject(&outline);
    // A hollow brush leaves the picture inside the outline visible.
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Rectangle(&m_screenRect);
    // Declared outside the branch so that it lives until the old pen is selected back; a pen must
    // not be destroyed while the device context still uses it.
    CPen handlePen(PS_SOLID, 1, kHandleOutline);
    if (m_selected) {
        dc.SelectObject(&handlePen);
        dc.SelectStockObject(GRAY_BRUSH);
        const LONG middleX = (m_screenRect.left + m_screenRect.right) / 2;
        const LONG middleY = (m_screenRect.top + m_screenRect.bottom) / 2;
        // Centres of the handles in the middle of the edges; with a side of 8, a centre at 100
        // spans 96 to 104.
        const POINT centres[] = {{middleX, m_screenRect.top}, {middleX, m_screenRect.bottom},
            {m_screenRect.left, middleY}, {m_screenRect.right, middleY}};
        for (const POINT& centre : centres)
            dc.Rectangle(centre.x - kHandleSide / 2, centre.y - kHandleSide / 2, centre.x + kHandleSide / 2,
                centre.y + kHandleSide / 2);
    }
    // These were saved before the first selection, so they also replace the handle pen and the
    // grey brush.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The cached size and the rectangles stay as they were; the methods that use the size test the
// picture first.
void CCanvasPicture::Clear()
{
    m_picture.Destroy();
    m_path.Empty();
}
