#pragma once
// The non-client model of the window layer. Top-level windows are frameless toolkit windows; what the
// desktop would draw around them (caption, borders, caption buttons) is the window's own non-client area:
// WM_NCCALCSIZE sizes it, WM_NCPAINT paints it (the default draws a plain caption and border), WM_NCHITTEST
// names its parts, and the parts' default handling moves and resizes the window through the window manager,
// minimises, maximises, restores and closes it. Children keep their edges (WS_BORDER, WS_EX_CLIENTEDGE ...)
// in the same model.

#include "impl/Window.h"

#include <QPoint>

namespace mlt::gui::impl {

// Sizes (pixels) of the default non-client parts.
constexpr int kSizingFrame = 4;
constexpr int kDialogFrame = 3;
constexpr int kCaptionHeight = 26;
constexpr int kToolCaptionHeight = 20;
constexpr int kCaptionButtonWidth = 34;
constexpr int kMenuBarHeight = 22;

// WM_NCCALCSIZE: the frame of a top-level window is what its handler leaves around the client rectangle.
void RecalcFrame(Window& window);
// The default answer: the client rectangle inside the borders, caption and edges the styles ask for.
void DefaultNcCalcSize(const Window& window, RECT& rect);

// The band of the menu bar of a top-level window with a menu (window coordinates); empty without one.
QRect MenuBarRect(const Window& window, QSize size);

// The window's whole surface shows its frame; WM_NCPAINT fills it when it waits to be painted.
void InvalidateFrame(Window& window);
void PaintFrame(Window& window);
void DefaultNcPaint(Window& window);
// Sizes the whole-window surface to the window (after a move, resize or frame change).
void ResizeFrameSurface(Window& window);

LRESULT DefaultNcHitTest(const Window& window, QPoint screen);
LRESULT DefaultNcButtonDown(Window& window, LRESULT hit, QPoint pressedAt);
LRESULT DefaultNcButtonUp(Window& window, LRESULT hit);
LRESULT DefaultNcDoubleClick(Window& window, LRESULT hit);
LRESULT DefaultNcMouseMove(Window& window, LRESULT hit);
LRESULT DefaultSysCommand(Window& window, WPARAM command, LPARAM lParam);
LRESULT DefaultNcActivate(Window& window, bool active);
// Alt with a character, and F10, ask the top-level window for its menu bar (SC_KEYMENU).
LRESULT DefaultSystemKey(Window& window, UINT message, WPARAM key);

// ShowWindow's commands on the window's state (minimised, maximised, restored, hidden).
void ApplyShowCommand(Window& window, int command);
// The toolkit changed the window's state (the layer itself or the window manager): styles and WM_SIZE follow.
void ApplyWindowState(Window& window);
// The kind of WM_SIZE the window's state gives (SIZE_RESTORED, SIZE_MAXIMIZED, SIZE_MINIMIZED).
UINT SizeKind(const Window& window);
// The window became active or inactive: WM_NCACTIVATE and WM_ACTIVATE.
void ApplyActivation(Window& window, bool active);
HWND ActiveWindow();

// WM_GETMINMAXINFO, with the default limits filled in.
MINMAXINFO QueryMinMaxInfo(Window& window);
// A resizable top-level window keeps its tracking limits in the toolkit, so the window manager honours them.
void ApplySizeLimits(Window& window);
// A captionless top-level window that covers a whole screen is shown full screen.
void ApplyFullScreen(Window& window);

// A sizing border or corner (HTLEFT ... HTBOTTOMRIGHT, HTGROWBOX).
bool IsSizingHit(LRESULT hit);
// A press on the caption or a sizing part moves or resizes the top-level window once the pointer moves with
// the button down: through the window manager, or by the layer where there is none (offscreen).
void StartNonClientDrag(Window& window, LRESULT hit, QPoint pressedAt);
// While such a drag runs, the mouse events of every window come here first: true when the drag took this one.
bool TrackNonClientDrag(bool move, QPoint global);

} // namespace mlt::gui::impl
