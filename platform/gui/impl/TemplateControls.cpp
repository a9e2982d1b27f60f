/*
 * Turns a dialog template into child controls of an existing window. The template's font, or the
 * system font when none is named, is measured for the base units that scale each item's rectangle
 * to pixels. The metrics must outlive the controls, which are sent its font handle: the destructor
 * releases that handle if it was registered here.
 */
#include "impl/TemplateControls.h"

#include "impl/Window.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <string>

namespace mlt::gui::impl {
namespace {

// a × b / c rounded half away from zero, as the system's MulDiv.
int ScaleRounded(int a, int b, int c)
{
    return c ? static_cast<int>(std::lround(static_cast<double>(a) * b / c)) : 0;
}

std::shared_ptr<GdiData> TemplateFont(const DialogTemplate& dialog)
{
    if (dialog.fontName.empty())
        return SystemFont();
    LOGFONT logFont{};
    // A negative height asks for the character height without internal leading: 9 points give 9 *
    // 96 / 72 = 12, stored as -12.
    logFont.lfHeight = -ScaleRounded(dialog.pointSize, 96, 72);
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // One unit stays free, so the zeroed structure ends a cut name with its null.
    std::copy_n(dialog.fontName.begin(), std::min<size_t>(dialog.fontName.size(), LF_FACESIZE - 1), logFont.lfFaceName);
    return MakeFont(logFont);
}

} // namespace

TemplateMetrics::TemplateMetrics(const DialogTemplate& dialog) : m_font(TemplateFont(dialog))
{
    // The base units: the average width of the Latin letters, and the character height.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int extent = static_cast<int>(std::lround(QFontMetricsF(m_font->font).horizontalAdvance(letters)));
    // The extent covers 52 letters, so dividing by 26 gives twice the average, halved with
    // rounding: 338 gives 13, then 7.
    m_baseUnitX = (extent / 26 + 1) / 2;
    m_baseUnitY = m_font->metrics.height;
    m_fontHandle = HandleOf(m_font.get());
    if (!m_fontHandle) {
        m_fontHandle = RegisterGdiObject(m_font);
        m_ownsFontHandle = true;
    }
}

TemplateMetrics::~TemplateMetrics()
{
    if (m_ownsFontHandle)
        ReleaseGdiHandle(m_fontHandle);
}

CRect TemplateMetrics::ToPixels(int x, int y, int cx, int cy) const
{
    // Edges are scaled, not sizes, so touching items still touch in pixels. With a base unit of 6,
    // x = 1 and cx = 1 give edges 2 and 3.
    return CRect(ScaleRounded(x, m_baseUnitX, 4), ScaleRounded(y, m_baseUnitY, 8),
        ScaleRounded(x + cx, m_baseUnitX, 4), ScaleRounded(y + cy, m_baseUnitY, 8));
}

void CreateTemplateControls(HWND window, HINSTANCE module, const DialogTemplate& dialog, const TemplateMetrics& metrics)
{
    const HGDIOBJ fontHandle = metrics.FontHandle();
    for (const DialogItemTemplate& item : dialog.items) {
        const std::u16string className(item.className);
        const std::u16string text(item.text);
        const CRect itemRect = metrics.ToPixels(item.x, item.y, item.cx, item.cy);
        // The structure takes height before width and top before left, and a child's ID travels in
        // the menu field.
        const CREATESTRUCT controlCs{nullptr, module, reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.id)),
            window, itemRect.Height(), itemRect.Width(), itemRect.top, itemRect.left,
            static_cast<LONG>(item.style | WS_CHILD), text.c_str(), className.c_str(), item.exStyle};
        const HWND control = CreateWindowFor(nullptr, controlCs);
        if (!control)
            continue;
        Deliver(control, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle), FALSE);
        if (item.imageId) {
            // The static keeps the picture; its handle is not needed beyond handing it over.
            if (const auto image = LoadBitmapResource(module, item.imageId)) {
                const HGDIOBJ handle = RegisterGdiObject(image);
                Deliver(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(handle));
                ReleaseGdiHandle(handle);
            }
        }
    }
}

} // namespace mlt::gui::impl
