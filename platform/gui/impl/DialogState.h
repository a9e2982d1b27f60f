#pragma once
// What a dialog's window keeps: its template font and the dialog base units taken from it.

#include "impl/TemplateControls.h"
#include "impl/Window.h"

namespace mlt::gui::impl {

struct DialogState : ControlState {
    explicit DialogState(const DialogTemplate& dialog) : metrics(dialog) {}

    const TemplateMetrics metrics;
};

} // namespace mlt::gui::impl
