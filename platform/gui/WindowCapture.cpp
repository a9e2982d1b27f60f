/*
 * Turns a live window into a plain array of ARGB pixels that can be read one by one or written as
 * a PNG. CaptureWindow does its work on the user-interface thread: it flushes pending painting
 * down the window tree, grabs the widget, cuts the result to the window's shape and copies it into
 * a CWindowImage. The order matters, since shaping edits the grabbed pixels. The finished image
 * holds its own copy and no longer depends on the window.
 */
#include "WindowCapture.h"

#include "WindowSystem.h"
#include "impl/NonClient.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <functional>

// argb must hold width * height pixels, row by row: the readers check coordinates against the
// dimensions, not the vector's size.
CWindowImage::CWindowImage(int width, int height, std::vector<std::uint32_t> argb)
    : m_width(width),
      m_height(height),
      m_pixels(std::move(argb))
{}

COLORREF CWindowImage::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return RGB(0, 0, 0);
    // Row-major index: with a width of 10, (3, 2) reads element 23.
    return mlt::gui::impl::ToColorRef(
        m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)]);
}

BYTE CWindowImage::GetAlpha(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return static_cast<BYTE>(
        qAlpha(m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)]));
}

bool CWindowImage::SavePng(const CString& path) const
{
    if (IsEmpty())
        return false;
    // The QImage borrows m_pixels without copying, so the vector must stay unchanged until save
    // returns.
    const QImage image(
        reinterpret_cast<const uchar*>(m_pixels.data()), m_width, m_height, m_width * 4, QImage::Format_ARGB32);
    return image.save(mlt::gui::impl::ToQString(path), "PNG");
}

namespace {

// Sends the WM_PAINT the window and its children wait for, so that the picture shows their latest state.
void PaintAll(const mlt::gui::impl::Window& window)
{
    // Held for the whole call, because painting runs window code that may destroy windows;
    // children are looked up afresh for the same reason.
    const mlt::gui::impl::WindowPtr keep = mlt::gui::impl::FindWindowPtr(window.handle);
    if (!keep)
        return;
    mlt::gui::impl::PaintFrame(*keep);
    mlt::gui::impl::PaintNow(*keep);
    for (const HWND child : keep->children.Get()) {
        const auto childWindow = mlt::gui::impl::FindWindowPtr(child);
        if (childWindow && childWindow->IsChild())
            PaintAll(*childWindow);
    }
}

// What of the window shows: nothing outside its window region; a layered window at its opacity, and nothing
// where it has its colour key.
void ApplyWindowShape(const mlt::gui::impl::Window& window, QImage& image)
{
    const std::optional<QRegion> region = window.windowRegion.Get();
    const bool layered = (window.exStyle.Get() & WS_EX_LAYERED) && !window.IsChild();
    if (!region && !layered)
        return;
    const mlt::gui::impl::LayeredAttributes look = layered ? window.layered.Get() : mlt::gui::impl::LayeredAttributes{};
    // Without LWA_ALPHA the factor is 255, which leaves each pixel's own alpha as it was.
    const int alpha = (look.flags & LWA_ALPHA) ? look.alpha : 255;
    const QRgb key = mlt::gui::impl::ToQRgb(look.key) & 0xFFFFFF;
    // The region is in the program's pixels, the picture in the screen's.
    const qreal ratio = image.devicePixelRatio();
    const auto inRegion = [&](int x, int y) {
        return region->contains(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio)));
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The key is compared without the alpha byte. A cut pixel becomes 0, so its colour is
            // lost too.
            if ((region && !inRegion(x, y)) || ((look.flags & LWA_COLORKEY) && (line[x] & 0xFFFFFF) == key))
                line[x] = 0;
            else
                line[x] = (line[x] & 0xFFFFFF) | (static_cast<QRgb>(qAlpha(line[x]) * alpha / 255) << 24);
        }
    }
}

} // namespace

CWindowImage CaptureWindow(HWND window)
{
    return mlt::gui::CallOnUiThread([&]() -> CWindowImage {
        const auto live = mlt::gui::impl::FindWindowPtr(window);
        if (!live || !live->widget)
            return {};
        PaintAll(*live);
        // ARGB32 is not premultiplied, so ApplyWindowShape can change alpha without touching the
        // colour bits.
        QImage image = live->widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ApplyWindowShape(*live, image);
        std::vector<std::uint32_t> pixels(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            std::copy_n(line, image.width(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width());
        }
        return CWindowImage(image.width(), image.height(), std::move(pixels));
    });
}

bool SaveWindowImage(HWND window, const CString& path)
{
    // A stale handle gives an empty image, for which SavePng returns false.
    return CaptureWindow(window).SavePng(path);
}
