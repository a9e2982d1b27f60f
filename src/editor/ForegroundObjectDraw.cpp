// Drawing a cut-out on the canvas: the rendering, keyed on white, then the frame.

#include "ForegroundObject.h"

#include "DC.h"
#include "MessageDlg.h"
#include "WindowSystem.h"

#include <cstddef>

namespace {

constexpr COLORREF kKeyWhite = RGB(255, 255, 255);
constexpr COLORREF kSelectedFrame = RGB(255, 0, 0);
constexpr COLORREF kFrame = RGB(0, 228, 254);
constexpr int kFramePenWidth = 2;
constexpr UINT kMessageBoxOk = 0;
// The outline's dashes, in points.
constexpr std::size_t kOutlineRun = 5;

int WidthOf(const RECT& rect)
{
    return rect.right - rect.left;
}

int HeightOf(const RECT& rect)
{
    return rect.bottom - rect.top;
}

// The picture goes through a bitmap at its own size first, so that the keyed copy stretches what it shows.
// Its colours are copied as stored: an alpha channel must not turn the white background into something else.
void PaintKeyedOnWhite(CDC& dc, const CxImage& picture, const RECT& frame)
{
    if (!picture.IsValid())
        return;
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, width, height))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    picture.Stretch(memory.GetSafeHdc(), 0, 0, width, height);
    dc.TransparentBlt(frame.left, frame.top, WidthOf(frame), HeightOf(frame), &memory, 0, 0, width, height, kKeyWhite);
    memory.SelectObject(old);
}

void OutlineFrame(CDC& dc, const RECT& frame, bool selected)
{
    const int saved = dc.SaveDC();
    CPen pen(PS_SOLID, kFramePenWidth, selected ? kSelectedFrame : kFrame);
    dc.SelectObject(&pen);
    dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Rectangle(&frame);
    dc.RestoreDC(saved);
}

} // namespace

bool CForegroundObject::Draw(CDC* dc)
{
    if (!m_renderedWhitened && !WhitenBackground()) {
        // Not inside the paint: a modal box there would paint, fail and ask again.
        if (!m_drawErrorShown) {
            m_drawErrorShown = true;
            mlt::gui::PostToUiThread([] { ShowMessageBox(CString(u"Debug Errors!"), kMessageBoxOk, false); });
        }
        return false;
    }
    m_renderedWhitened = true;
    PaintKeyedOnWhite(*dc, m_rendered, m_frame);
    OutlineFrame(*dc, m_frame, m_selected);
    return true;
}

void CForegroundObject::DrawOutline(CDC& dc, POINT origin, bool startWhite) const
{
    if (m_outline.size() < 2)
        return;
    const auto onCanvas = [this](LONG value, LONG offset) {
        return static_cast<int>(m_scale * static_cast<float>(value)) + static_cast<int>(offset);
    };
    for (std::size_t index = 0; index < m_outline.size(); ++index) {
        const bool white = ((index / kOutlineRun) % 2 == 0) == startWhite;
        dc.SetPixelV(onCanvas(m_outline[index].x, origin.x), onCanvas(m_outline[index].y, origin.y),
            white ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
}
