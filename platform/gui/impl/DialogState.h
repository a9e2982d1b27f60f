#pragma once
// What a dialog's window keeps: its template font and the dialog base units taken from it.

#include "impl/Window.h"

namespace mlt::gui::impl {

struct DialogState : ControlState {
    DialogState() = default;
    DialogState(const DialogState&) = delete;
    DialogState& operator=(const DialogState&) = delete;
    ~DialogState() override
    {
        if (ownFontHandle)
            ReleaseGdiHandle(ownFontHandle);
    }

    std::shared_ptr<GdiData> font;
    HGDIOBJ ownFontHandle = nullptr; // the template font's handle, made for this dialog
    int baseUnitX = 0; // pixels per 4 horizontal dialog units
    int baseUnitY = 0; // pixels per 8 vertical dialog units
};

} // namespace mlt::gui::impl
