#pragma once
// The tree's in-place label editor: a hosted one-line edit (window class "MltLabelEdit") over the label. It
// ends with Enter (accepted), Escape (cancelled) or when it loses the focus (accepted), and tells its owner
// once. Its window text is what the user typed. The layer's own edit control may take its place later: the
// tree needs only the window, its text and the end.

#include "CString.h"
#include "WinUser.h"
#include "impl/Window.h"

#include <QRect>

#include <functional>

namespace mlt::gui::impl {

using LabelEditEnd = std::function<void(bool accepted)>;

// A child of the owner at the rectangle (owner's client coordinates), with the text selected and the focus.
HWND OpenLabelEditor(HWND owner, const QRect& rect, const CString& text, HGDIOBJ font, LabelEditEnd end);

LRESULT LabelEditProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeLabelEditState();

} // namespace mlt::gui::impl
