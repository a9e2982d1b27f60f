#pragma once
// What a dialog and a form view share of a dialog template: its font, the base units that turn dialog units into
// pixels, and the controls it lists, created as children of a window that already exists.

#include "ResourceModule.h"
#include "impl/GdiData.h"

#include <memory>

namespace mlt::gui::impl {

// Held by a window made from a template for as long as it lives: the font's handle serves WM_GETFONT.
class TemplateMetrics {
public:
    explicit TemplateMetrics(const DialogTemplate& dialog);
    TemplateMetrics(const TemplateMetrics&) = delete;
    TemplateMetrics& operator=(const TemplateMetrics&) = delete;
    ~TemplateMetrics();

    CRect ToPixels(int x, int y, int cx, int cy) const;
    HGDIOBJ FontHandle() const { return m_fontHandle; }

private:
    std::shared_ptr<GdiData> m_font;
    HGDIOBJ m_fontHandle = nullptr;
    bool m_ownsFontHandle = false; // the handle was made for this template's windows
    int m_baseUnitX = 0; // pixels per 4 horizontal dialog units
    int m_baseUnitY = 0; // pixels per 8 vertical dialog units
};

// Creates the template's controls in the window, each with the template font and a static's picture.
void CreateTemplateControls(HWND window, HINSTANCE module, const DialogTemplate& dialog, const TemplateMetrics& metrics);

} // namespace mlt::gui::impl
