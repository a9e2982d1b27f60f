#pragma once
// The live window behind an HWND: its class, styles, Qt widget, surface, update region, timers and the
// object it delivers messages to. Only the user-interface thread touches a Window, except for its handle and
// its surface (which carries its own lock).

#include "CString.h"
#include "GdiData.h"
#include "WinUser.h"
#include "Wnd.h"

#include <QImage>
#include <QMargins>
#include <QRegion>
#include <QSize>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace mlt::gui::impl {

class Window;
class WindowWidget;

// The client area's pixels. Drawing from any thread takes the lock; the widget shows them.
struct Surface {
    std::mutex mutex;
    QImage image;
};

// Data of a window class's own behaviour (a button's pushed state, a static's bitmap ...).
struct ControlState {
    virtual ~ControlState() = default;
};

using WindowProcedure = LRESULT (*)(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

struct WindowClass {
    std::u16string name;
    UINT style = 0; // CS_xxx
    HCURSOR cursor = nullptr; // null: the arrow
    HBRUSH background = nullptr; // null: WM_ERASEBKGND erases nothing
    WindowProcedure procedure = nullptr;
    std::unique_ptr<ControlState> (*makeState)() = nullptr;
    bool takesFocus = false;
    bool tooltip = false;
};

const WindowClass* FindWindowClass(LPCTSTR name);
LPCTSTR RegisterWindowClass(UINT style, HCURSOR cursor, HBRUSH background);

class Window : public std::enable_shared_from_this<Window> {
public:
    explicit Window(HWND h) : handle(h) {}

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    // The non-client edges a child window draws around its client area.
    QMargins Insets() const;
    QSize ClientSize() const { return clientSize; }
    template <typename State>
    State& ControlAs()
    {
        return static_cast<State&>(*control);
    }

    const HWND handle;
    const WindowClass* windowClass = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    CString text;
    HWND parent = nullptr; // the parent of a child, the owner of a top-level window
    std::vector<HWND> children; // children and owned windows, in creation order
    WindowWidget* widget = nullptr;
    CWnd* object = nullptr; // receives the messages
    std::unique_ptr<CWnd> plainObject; // the object of a window nobody created or subclassed
    const std::shared_ptr<Surface> surface = std::make_shared<Surface>();
    QSize clientSize;
    QRegion updateRegion;
    bool eraseNeeded = false;
    bool inPaintEvent = false;
    QRegion presentPending;
    std::shared_ptr<GdiData> font;
    std::map<UINT_PTR, int> timers; // the program's id -> the toolkit's id
    std::optional<QRegion> windowRegion;
    std::unique_ptr<ControlState> control;
    DWORD trackFlags = 0;
    UINT hoverTime = 0;
    int hoverTimer = 0;
    bool destroyed = false;
};

using WindowPtr = std::shared_ptr<Window>;

// The registry of live windows; safe on every thread.
WindowPtr FindWindowPtr(HWND handle);
bool WindowExists(HWND handle);
std::vector<WindowPtr> TopLevelWindows();

// Creation (user-interface thread): the object receives the window's messages from WM_CREATE on; null makes a
// window with a plain CWnd. Returns null when WM_CREATE refused or the class is unknown.
HWND CreateWindowFor(CWnd* object, CREATESTRUCT cs, std::unique_ptr<ControlState> extraState = nullptr);
void DestroyWindowNow(Window& window);

// Message delivery on the user-interface thread: to the attached object's WindowProc.
LRESULT Deliver(Window& window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT Deliver(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The class's default handling (what CWnd::DefWindowProc calls).
LRESULT CallClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefaultProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
// A message of the queue or of input: first the PreTranslateMessage of the window and its parents.
void DispatchQueued(MSG msg);

// Painting.
void InvalidateWindow(Window& window, const QRegion& region, bool erase);
void InvalidateWindow(Window& window, bool erase);
void ValidateWindow(Window& window, const QRegion& region);
// Sends WM_PAINT when part of the window waits to be painted.
void PaintNow(Window& window);
// Shows the surface's pixels of the rectangle (client coordinates) on screen; from any thread.
void RequestPresent(HWND window, const QRect& rect);

// Geometry (client coordinates of the parent for children, screen coordinates for top-level windows).
QRect WindowRectInParent(const Window& window);
QPoint ClientOriginOnScreen(const Window& window);
void SetWindowGeometry(Window& window, const QRect& rect, bool move, bool size);
// The toolkit gave the window's widget a new size (a window manager's resize).
void ApplyWidgetSize(Window& window, QSize size);
void ShowWindowNow(Window& window, bool show, bool activate);
// Applies a style change: the frame of a top-level window, the edges of a child.
void ApplyStyle(Window& window);
bool IsVisibleNow(const Window& window);

// Mouse capture and the window that handles WM_SETCURSOR now.
HWND CaptureWindow();
void SetCaptureWindow(HWND window);
void SetCursorTarget(QWidget* widget);
QWidget* CursorTarget();
void StartCaptionDrag(Window& window);
// The toolkit's pointer grab and window shape, where the platform has them (the offscreen platform of the
// tests has neither: there the window layer keeps the shape for pictures of the window only).
bool HasRealWindows();
void GrabPointer(QWidget* widget, bool grab);
void ShapeWidget(QWidget* widget, const QRegion* region);

} // namespace mlt::gui::impl
