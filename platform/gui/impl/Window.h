#pragma once
// The live window behind an HWND: its class, styles, Qt widget, surface, update region, timers and the
// object it delivers messages to. Only the user-interface thread changes a Window. Other threads read its
// handle, class, id and parent (fixed when it is made), its published values (the snapshot that answers a
// worker's queries without waiting) and its surface (which carries its own lock); nothing else.

#include "CString.h"
#include "GdiData.h"
#include "WinUser.h"
#include "Wnd.h"
#include "impl/ScrollBars.h"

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

// A value of a window that only the user-interface thread changes and every thread may read.
template <typename T>
class Published {
public:
    Published() = default;
    explicit Published(T value) : m_value(std::move(value)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    T Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    // User-interface thread.
    void Set(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    template <typename Change>
    void Update(Change&& change)
    {
        std::lock_guard lock(m_mutex);
        change(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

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

// SetLayeredWindowAttributes of a window with WS_EX_LAYERED.
struct LayeredAttributes {
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0; // LWA_COLORKEY, LWA_ALPHA
};

struct WindowClass {
    std::u16string name;
    UINT style = 0; // CS_xxx
    HCURSOR cursor = nullptr; // null: the arrow
    HBRUSH background = nullptr; // null: WM_ERASEBKGND erases nothing
    WindowProcedure procedure = nullptr;
    std::unique_ptr<ControlState> (*makeState)() = nullptr;
    bool takesFocus = false;
    bool tooltip = false;
    bool dialog = false; // a dialog class ("#32770" or a copy of it)
    bool menu = false; // the pop-up window of a menu ("#32768")
    bool listHasScrollBars = false; // WS_HSCROLL and WS_VSCROLL are the dropped list's (a combo box), not the window's
};

const WindowClass* FindWindowClass(LPCTSTR name);
LPCTSTR RegisterWindowClass(UINT style, HCURSOR cursor, HBRUSH background);
// A class that behaves as the source under a name of its own; null when the name is taken.
const WindowClass* RegisterWindowClassCopy(const WindowClass& source, std::u16string_view name);
const WindowClass* FindWindowClassByProcedure(WindowProcedure procedure);

class Window : public std::enable_shared_from_this<Window> {
public:
    Window(HWND h, const WindowClass* c, UINT childId, HWND parentOrOwner, DWORD windowStyle, DWORD extendedStyle);

    bool IsChild() const { return (style.Get() & WS_CHILD) != 0; }
    // The non-client area around the client area: the edges of a child window, the frame of a top-level one, and
    // the window's own scroll bars.
    QMargins Insets() const;
    QRect ClientRect() const { return QRect(QPoint(0, 0), clientSize.Get()); }
    template <typename State>
    State& ControlAs()
    {
        return static_cast<State&>(*control);
    }

    // Fixed when the window is made.
    const HWND handle;
    const WindowClass* const windowClass;
    const UINT id;
    const HWND parent; // the parent of a child, the owner of a top-level window
    // Set before the window is registered. What it holds is the user-interface thread's, but for what is also
    // fixed when the window is made (a dialog's base units).
    std::unique_ptr<ControlState> control;

    // Published: what any thread may ask of the window.
    Published<DWORD> style;
    Published<DWORD> exStyle;
    Published<CString> text;
    Published<std::vector<HWND>> children; // children and owned windows, in creation order
    Published<CWnd*> object; // receives the messages
    // The widget's rectangle: in the parent's widget for a child, on the screen for a top-level window.
    Published<QRect> geometry;
    Published<QSize> clientSize;
    Published<std::optional<QRegion>> windowRegion;
    Published<std::shared_ptr<GdiData>> font;
    Published<WindowScrollBars> scrollBars;
    // Frames: a top-level window's non-client area as WM_NCCALCSIZE leaves it, and how it is layered.
    Published<QMargins> frameInsets;
    Published<LayeredAttributes> layered;
    Published<HMENU> menuBar;

    // The user-interface thread's own.
    WindowWidget* widget = nullptr;
    std::unique_ptr<CWnd> plainObject; // the object of a window nobody created or subclassed
    const std::shared_ptr<Surface> surface = std::make_shared<Surface>();
    QRegion updateRegion;
    bool eraseNeeded = false;
    bool inPaintEvent = false;
    QRegion presentPending;
    std::map<UINT_PTR, int> timers; // the program's id -> the toolkit's id
    DWORD trackFlags = 0;
    UINT hoverTime = 0;
    int hoverTimer = 0;
    bool destroyed = false;
    int messagesBeingHandled = 0; // nested deliveries of its messages now on the stack
    // Frames: the whole window's pixels (non-client area and client area, for WM_NCPAINT and CWindowDC), what
    // of it waits for WM_NCPAINT, and the caption button under the pointer or held down.
    const std::shared_ptr<Surface> frameSurface = std::make_shared<Surface>();
    bool frameInvalid = true;
    bool frameActive = false;
    LRESULT hotButton = 0;
    LRESULT pressedButton = 0;
    int openMenuBarItem = -1; // the menu bar item whose pop-up is open
    bool placing = false; // SetWindowPos is moving the window: it sent WM_WINDOWPOSCHANGING itself
    bool layerChangesState = false; // the window layer, not the window manager, changes its state
};

using WindowPtr = std::shared_ptr<Window>;

// The registry of live windows; safe on every thread.
WindowPtr FindWindowPtr(HWND handle);
bool WindowExists(HWND handle);
std::vector<WindowPtr> TopLevelWindows();

// Creation (user-interface thread): the object receives the window's messages from WM_CREATE on; null makes a
// window with a plain CWnd. Returns null when WM_CREATE refused or the class is unknown.
// A modal window blocks every other window from its first message on.
enum class Modality { Modeless, Modal };
HWND CreateWindowFor(CWnd* object, CREATESTRUCT cs, std::unique_ptr<ControlState> extraState = nullptr,
    Modality modality = Modality::Modeless);
void DestroyWindowNow(Window& window);
// The same, but not under a message of the window or of a window it takes with it: a lock wait inside one of
// its messages may run another thread's destroy, which then happens once that message has returned.
void DestroyWindowOnceIdle(Window& window);

// Message delivery on the user-interface thread: to the attached object's WindowProc.
LRESULT Deliver(Window& window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT Deliver(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The class's default handling (what CWnd::DefWindowProc calls).
LRESULT CallClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefaultProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
// A message of the queue or of input: first the PreTranslateMessage of the window and its parents; true when
// one of them took it.
bool DispatchQueued(MSG msg);

// Painting.
void InvalidateWindow(Window& window, const QRegion& region, bool erase);
void InvalidateWindow(Window& window, bool erase);
void ValidateWindow(Window& window, const QRegion& region);
// Sends WM_PAINT when part of the window waits to be painted.
void PaintNow(Window& window);
// Gives the surface the device pixel ratio of the window's screen when it has changed.
void MatchSurfaceToScreen(Window& window);
// Shows the surface's pixels of the rectangle (client coordinates, or window coordinates for the whole-window
// surface) on screen; from any thread.
void RequestPresent(HWND window, const QRect& rect, bool wholeWindow = false);
// Puts the window's top-level window on the screen as it is now, without going back to the loop.
void PresentNow(Window& window);

// Geometry (client coordinates of the parent for children, screen coordinates for top-level windows); the
// queries read published values and work on every thread.
QRect WindowRectInParent(const Window& window);
QPoint ClientOriginOnScreen(const Window& window);
QRect WindowRectOnScreen(const Window& window);
void SetWindowGeometry(Window& window, const QRect& rect, bool move, bool size);
// The widget was moved or resized (by SetWindowPos, a window manager, a drag): publishes it and sends
// WM_SIZE and WM_MOVE for what changed.
void ApplyWidgetGeometry(Window& window);
void ShowWindowNow(Window& window, bool show, bool activate);
// A top-level window on top of the others, its shown owned windows still above it.
void RaiseTopLevel(Window& window);
// The shown owned windows of the window above it again. Without a window manager the X server keeps no owned
// window above its owner: a native window made later (the owner's made again for the web engine) or raised
// later would cover it, and take its clicks.
void RaiseOwnedWindows(const Window& owner);
// Applies a style change: the frame of a top-level window, the edges of a child.
void ApplyStyle(Window& window);
bool IsVisibleNow(const Window& window);

// Mouse capture, the focus window and the window that handles WM_SETCURSOR now. Capture and focus are
// published: any thread may ask for them.
HWND CaptureWindow();
void SetCaptureWindow(HWND window);
HWND FocusWindow();
void SetFocusWindow(HWND window);
void SetCursorTarget(QWidget* widget);
QWidget* CursorTarget();
// The toolkit's pointer grab and window shape, where the platform has them (the offscreen platform of the
// tests has neither: there the window layer keeps the shape for pictures of the window only).
bool HasRealWindows();
void GrabPointer(QWidget* widget, bool grab);
void ShapeWidget(QWidget* widget, const QRegion* region);

} // namespace mlt::gui::impl
