/*
 * Decodes a picture file into memory, can scale it to the tile size, and paints it through the
 * global DrawDib handle. Load and ShrinkToTile both finish with ReadSize, so the cached width,
 * height and aspect follow the picture held. Until a picture has been loaded, SetRect and Draw
 * return FALSE and HitTest finds nothing.
 */
#include "BackgroundImageItem.h"

#include "DrawingGlobals.h"
#include "FileSystem.h"
#include "Gdi.h"
#include "Unicode.h"

#include <mutex>

namespace {

const COLORREF kSelectionFrame = RGB(255, 0, 0);
constexpr int kSelectionFrameWidth = 2;

} // namespace

BOOL CBackgroundImageItem::Load(const CString& path)
{
    if (!IsRegularFile(path))
        return FALSE;
    const std::string narrowPath = WideToUtf8(path);
    // Decoding into a local keeps a failed load from touching m_image; the members change only
    // once the picture is valid.
    CxImage picture;
    picture.Startup(kImageTypeJpg, narrowPath.c_str(), 0);
    if (!picture.Load(narrowPath.c_str(), kImageTypeJpg) || !picture.IsValid())
        return FALSE;
    m_image = std::move(picture);
    m_path = path;
    ReadSize();
    return TRUE;
}

void CBackgroundImageItem::ReadSize()
{
    m_width = static_cast<int>(m_image.GetWidth());
    m_height = static_cast<int>(m_image.GetHeight());
    m_aspect = m_height > 0 ? static_cast<float>(m_width) / static_cast<float>(m_height) : 0;
}

BOOL CBackgroundImageItem::ShrinkToTile()
{
    if (m_image.IsValid()) {
        const bool larger = m_width > kTileSide || m_height > kTileSide;
        m_image.IppResize(kTileSide, kTileSide, larger ? kResampleSuperSampling : kResampleLinear);
        ReadSize();
    }
    return TRUE;
}

BOOL CBackgroundImageItem::SetRect(int x, int y, int cx, int cy)
{
    if (!m_image.IsValid())
        return FALSE;
    m_x = x;
    m_y = y;
    m_cx = cx;
    m_cy = cy;
    return TRUE;
}

void CBackgroundImageItem::GetRect(RECT* rect) const
{
    *rect = RECT{m_x, m_y, m_x + m_cx, m_y + m_cy};
}

BOOL CBackgroundImageItem::HitTest(int x, int y) const
{
    return m_image.IsValid() && x >= m_x && x < m_x + m_cx && y >= m_y && y < m_y + m_cy;
}

BOOL CBackgroundImageItem::Draw(CDC* dc)
{
    if (!m_image.IsValid() || !dc)
        return FALSE;
    if (m_selected) {
        CPen frame(PS_SOLID, kSelectionFrameWidth, kSelectionFrame);
        CPen* oldPen = dc->SelectObject(&frame);
        CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
        // Drawn 2 pixels outside the tile, so the picture painted next does not cover the frame.
        dc->Rectangle(m_x - 2, m_y - 2, m_x + m_cx + 2, m_y + m_cy + 2);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    BOOL drawn = FALSE;
    {
        // Realizing the palette and drawing use the same global handle, so one lock spans both.
        std::lock_guard hold(g_paintLock);
        DrawDibRealize(g_drawDibHandle, *dc, TRUE);
        drawn = DrawDibDraw(
            g_drawDibHandle, *dc, m_x, m_y, m_cx, m_cy, m_image.GetDIB(), nullptr, 0, 0, -1, -1, DDF_BACKGROUNDPAL);
    }
    // Set even if DrawDibDraw failed; only the return value tells.
    m_drawn = TRUE;
    return drawn;
}
