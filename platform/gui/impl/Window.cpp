/*
 * Puts HWND-style windows on top of Qt widgets. A locked registry maps each handle to a shared
 * Window, and messages pass through Deliver to the WindowProc of the attached CWnd, with
 * CallClassProcedure as the route to the class's own handling. Geometry requests go to the widget
 * first, then ApplyWidgetGeometry reads them back, publishes them and announces what changed.
 * Invalid areas gather in the update region until PaintNow sends WM_PAINT. Each delivery is
 * counted on its window, so that DestroyWindowOnceIdle can put a destroy off until no message of
 * the window, or of those below it, is still on the stack.
 */
#include "impl/Window.h"

#include "Sync.h"
#include "impl/HostedControl.h"
#include "impl/Idle.h"
#include "impl/MenuData.h"
#include "impl/MessageQueue.h"
#include "impl/NonClient.h"
#include "impl/WindowWidget.h"
#include "impl/WndAccess.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace mlt::gui::impl {
namespace {

// The mutex guards both the map and the handle counter. The map holds shared pointers, so a window
// already looked up outlives its removal for as long as the caller keeps the pointer.
struct Registry {
    std::mutex mutex;
    std::unordered_map<HWND, WindowPtr> windows;
    std::uintptr_t lastHandle = 0x10000;
};

// Never destroyed, so that global window objects can still look up their windows during static destruction.
Registry& TheRegistry()
{
    static Registry& registry = *new Registry;
    return registry;
}

std::atomic<HWND> g_capture{nullptr};
// Destroys that wait for a message of their window, or of a window they take with them, to return.
std::vector<HWND> g_destroysOnceIdle;
std::atomic<HWND> g_focus{nullptr};
// A QPointer turns null when the widget is deleted, so CursorTarget does not return a dangling
// pointer.
QPointer<QWidget> g_cursorTarget;

// The counter only goes up, in steps of 4: the first window gets 0x10004, the next 0x10008. A
// destroyed window's handle is not handed out again, so a stale handle finds nothing, and sorting
// by handle gives creation order.
HWND NewHandle()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.lastHandle += 4;
    return reinterpret_cast<HWND>(registry.lastHandle);
}

// Every top-level window is frameless: its caption and borders are its own non-client area.
Qt::WindowFlags TopLevelFlags(const Window& window)
{
    // Tooltip and menu classes are settled before the extended style is read, so WS_EX_TOOLWINDOW
    // and WS_EX_TOPMOST have no effect on them.
    if (window.windowClass->tooltip)
        return Qt::ToolTip | Qt::FramelessWindowHint;
    if (window.windowClass->menu)
        return Qt::Popup | Qt::FramelessWindowHint;
    const DWORD exStyle = window.exStyle.Get();
    Qt::WindowFlags flags = Qt::Window;
    if (exStyle & WS_EX_TOOLWINDOW)
        flags = Qt::Tool;
    else if (window.windowClass->dialog)
        flags = Qt::Dialog;
    // Added after the choice above, which assigns the whole value and would drop it.
    flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// The surface holds the client area at the screen's device pixel ratio; drawing on it stays in logical units.
void ResizeSurface(Window& window, QSize size)
{
    const qreal ratio = window.widget ? window.widget->devicePixelRatioF() : 1.0;
    Surface& surface = *window.surface;
    std::lock_guard lock(surface.mutex);
    const QSize logical = size.expandedTo(QSize(0, 0));
    // A client area of 200 by 100 at ratio 1.5 gets an image of 300 by 150 pixels. An empty client
    // area gives a null image, on which no painter may be opened; hence the test below.
    QImage image(logical * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(240, 240, 240));
    // The old picture is kept at the top left, so the area that remains shows its former content
    // until it is painted again. The painter's block ends before the image is moved away, as a
    // painter must not outlive its device.
    if (!surface.image.isNull() && !image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, surface.image);
    }
    surface.image = std::move(image);
}

// Applies the widget's current size as the client size: surface, WM_SIZE, repaint.
void ApplyClientSize(Window& window, QSize windowSize)
{
    const QMargins insets = window.Insets();
    const QSize client(std::max(0, windowSize.width() - insets.left() - insets.right()),
        std::max(0, windowSize.height() - insets.top() - insets.bottom()));
    // Compares client sizes, not window sizes: a change of insets alone gets past this test, while
    // a call that changes nothing sends no WM_SIZE.
    if (client == window.clientSize.Get())
        return;
    // The new size is published and the surface and hosted control are adjusted before WM_SIZE, so
    // its handler can measure and draw at the new size.
    window.clientSize.Set(client);
    ResizeSurface(window, client);
    if (auto* hosted = dynamic_cast<HostedControl*>(window.control.get()))
        hosted->Place(window);
    Deliver(window, WM_SIZE, SizeKind(window), MAKELPARAM(client.width(), client.height()));
    InvalidateWindow(window, true);
}

// WM_MOVE names where the client area now begins: on the screen, or in the parent's client area.
void DeliverMove(Window& window)
{
    // A child at (10, 20) in its parent's client area, with insets of 1 at the left and top,
    // reports (11, 21).
    const QMargins insets = window.Insets();
    const QPoint origin = WindowRectInParent(window).topLeft() + QPoint(insets.left(), insets.top());
    Deliver(window, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
}

// Asks the target first, then each parent, up to and including the first window that is not a
// child; the owner of a top-level window is not asked. Each step looks the handle up again,
// because a PreTranslateMessage may have destroyed windows. A window that is gone or has no object
// ends the walk.
bool PreTranslateChain(MSG& msg)
{
    for (HWND handle = msg.hwnd; handle;) {
        const WindowPtr window = FindWindowPtr(handle);
        CWnd* object = window ? window->object.Get() : nullptr;
        if (!object)
            return false;
        if (object->PreTranslateMessage(&msg))
            return true;
        if (!window->IsChild())
            return false;
        handle = window->parent;
    }
    return false;
}

// The children list also holds owned windows, which DestroyWindowNow takes down too, so one busy
// window anywhere below makes the whole tree busy.
bool IsHandlingMessage(const Window& window)
{
    if (window.messagesBeingHandled > 0)
        return true;
    for (const HWND child : window.children.Get()) {
        const WindowPtr childWindow = FindWindowPtr(child);
        if (childWindow && IsHandlingMessage(*childWindow))
            return true;
    }
    return false;
}

void DestroyIdleWindows()
{
    // Destroying a window delivers messages, and the end of each may call this function again. The
    // flag makes those nested calls return, and the outer loop starts over instead.
    static bool running = false;
    if (running)
        return;
    running = true;
    for (size_t i = 0; i < g_destroysOnceIdle.size();) {
        const WindowPtr window = FindWindowPtr(g_destroysOnceIdle[i]);
        if (window && IsHandlingMessage(*window)) {
            ++i;
            continue;
        }
        // Taken off the list before the destroy, whose messages may change the list. A handle
        // whose window is already gone is simply dropped here.
        g_destroysOnceIdle.erase(g_destroysOnceIdle.begin() + static_cast<std::ptrdiff_t>(i));
        if (window) {
            DestroyWindowNow(*window);
            i = 0; // its last messages may have let others go
        }
    }
    running = false;
}

// A message of the window on the stack for the object's lifetime.
class MessageBeingHandled {
public:
    explicit MessageBeingHandled(Window& window) : m_window(window) { ++m_window.messagesBeingHandled; }
    ~MessageBeingHandled()
    {
        // Only the outermost delivery brings the count to zero. The pending windows are then all
        // checked again, since the window that became idle may be a child of one that waits.
        if (--m_window.messagesBeingHandled == 0 && !g_destroysOnceIdle.empty())
            DestroyIdleWindows();
    }
    MessageBeingHandled(const MessageBeingHandled&) = delete;
    MessageBeingHandled& operator=(const MessageBeingHandled&) = delete;

private:
    Window& m_window;
};

} // namespace

Window::Window(HWND h, const WindowClass* c, UINT childId, HWND parentOrOwner, DWORD windowStyle, DWORD extendedStyle)
    : handle(h),
      windowClass(c),
      id(childId),
      parent(parentOrOwner),
      style(windowStyle),
      exStyle(extendedStyle)
{}

// The edges of a child add up: WS_EX_CLIENTEDGE with WS_BORDER gives 2 + 1 = 3 on each side, so a
// child of 200 by 100 without scroll bars has a client area of 194 by 94. For a window without
// WS_CHILD these styles are not looked at; its published frame insets count instead.
QMargins Window::Insets() const
{
    const DWORD windowStyle = style.Get();
    if (!(windowStyle & WS_CHILD))
        return frameInsets.Get() + ScrollBarMargins(*this);
    const DWORD extendedStyle = exStyle.Get();
    int edge = 0;
    if (extendedStyle & WS_EX_CLIENTEDGE)
        edge += 2;
    if (extendedStyle & WS_EX_STATICEDGE)
        edge += 1;
    if (windowStyle & WS_BORDER)
        edge += 1;
    return QMargins(edge, edge, edge, edge) + ScrollBarMargins(*this);
}

// The pointer is copied under the lock, so the window stays valid for the caller even if it is
// destroyed right afterwards. A null or unknown handle gives null.
WindowPtr FindWindowPtr(HWND handle)
{
    if (!handle)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.windows.find(handle);
    return found != registry.windows.end() ? found->second : nullptr;
}

bool WindowExists(HWND handle)
{
    return FindWindowPtr(handle) != nullptr;
}

std::vector<WindowPtr> TopLevelWindows()
{
    std::vector<WindowPtr> windows;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        for (const auto& entry : registry.windows) {
            if (!entry.second->IsChild())
                windows.push_back(entry.second);
        }
    }
    // The map has no order of its own; ascending handles are creation order. Sorting needs no
    // lock, because the list holds its own references and handles are constant.
    std::sort(
        windows.begin(), windows.end(), [](const WindowPtr& a, const WindowPtr& b) { return a->handle < b->handle; });
    return windows;
}

// Builds the window, registers it, attaches the object, makes the widget and only then sends the
// first messages. The result is null for an unknown class, for a child without a living parent,
// when WM_CREATE answers -1, and when a handler destroys the window during these messages.
HWND CreateWindowFor(CWnd* object, CREATESTRUCT cs, std::unique_ptr<ControlState> extraState, Modality modality)
{
    const WindowClass* windowClass = FindWindowClass(cs.lpszClass);
    if (!windowClass)
        return nullptr;
    const WindowPtr parent = FindWindowPtr(cs.hwndParent);
    // Only a child needs its parent. A top-level window whose owner is not found is made without
    // an owner.
    if ((cs.style & WS_CHILD) && !parent)
        return nullptr;

    // For a child, hMenu carries the control id rather than a menu.
    const UINT id = (cs.style & WS_CHILD) ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cs.hMenu)) : 0;
    // WS_VISIBLE is held back until the end. ShowWindowNow sets it, and would return without
    // showing anything if it found it set already.
    const auto window = std::make_shared<Window>(NewHandle(), windowClass, id, parent ? parent->handle : nullptr,
        static_cast<DWORD>(cs.style) & ~WS_VISIBLE, cs.dwExStyle);
    window->text.Set(cs.lpszName ? CString(cs.lpszName) : CString());
    // A top-level window's id is its menu bar.
    if (!(cs.style & WS_CHILD) && MenuExists(static_cast<HMENU>(cs.hMenu)))
        window->menuBar.Set(static_cast<HMENU>(cs.hMenu));
    if (extraState)
        window->control = std::move(extraState);
    else if (windowClass->makeState)
        window->control = windowClass->makeState();
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        registry.windows.emplace(window->handle, window);
    }
    // A window made without an object owns a plain CWnd. DestroyWindowNow tells it apart from a
    // caller's object and does not call PostNcDestroy on it.
    if (!object) {
        window->plainObject = std::make_unique<CWnd>();
        object = window->plainObject.get();
    }
    CWndAccess::Attach(*object, window->handle);
    window->object.Set(object);

    // A child lies inside its parent's widget. An owned window hangs on the top-level widget
    // around its owner, even when the owner given is itself a child.
    QWidget* parentWidget = nullptr;
    if (parent && parent->widget)
        parentWidget = window->IsChild() ? static_cast<QWidget*>(parent->widget) : parent->widget->window();
    // The widget belongs to the window: deleted when the window is destroyed (or with its parent's widget).
    window->widget = new WindowWidget(*window, parentWidget, window->IsChild() ? Qt::Widget : TopLevelFlags(*window));
    // A child the toolkit was not told to hide would show with its parent.
    if (window->IsChild())
        window->widget->hide();
    // Before anything can show the window, which may happen in any of its first messages.
    if (modality == Modality::Modal)
        window->widget->setWindowModality(Qt::ApplicationModal);
    QRect rect(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
    if (auto* hosted = dynamic_cast<HostedControl*>(window->control.get()))
        rect.setSize(hosted->SizeFor(rect.size()));
    // The position given counts from the parent's client area, but the widget's from the parent
    // widget's corner. With parent insets of 4 left and 30 top, (10, 20) becomes (14, 50).
    if (window->IsChild()) {
        const QMargins parentInsets = parent->Insets();
        window->widget->setGeometry(rect.translated(parentInsets.left(), parentInsets.top()));
    } else {
        window->widget->setGeometry(rect);
    }
    window->geometry.Set(window->widget->geometry());
    RecalcFrame(*window);
    ResizeFrameSurface(*window);
    if (window->exStyle.Get() & WS_EX_ACCEPTFILES)
        window->widget->setAcceptDrops(true);
    const QMargins insets = window->Insets();
    // Set directly rather than through ApplyClientSize, which would send WM_SIZE ahead of
    // WM_CREATE.
    window->clientSize.Set(QSize(std::max(0, rect.width() - insets.left() - insets.right()),
        std::max(0, rect.height() - insets.top() - insets.bottom())));
    ResizeSurface(*window, window->clientSize.Get());
    // Owned windows are listed as well as children, so both are destroyed with this window.
    if (parent)
        parent->children.Update([&](std::vector<HWND>& children) { children.push_back(window->handle); });
    if (auto* hosted = dynamic_cast<HostedControl*>(window->control.get()))
        hosted->Create(*window, cs);

    cs.hInstance = AfxGetResourceHandle();
    if (Deliver(*window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindowNow(*window);
        return nullptr;
    }
    // DestroyWindowNow clears the object, so a null here means that the WM_CREATE handler
    // destroyed the window. The local shared pointer keeps the Window itself valid for these
    // tests.
    if (!window->object.Get())
        return nullptr;
    const QSize client = window->clientSize.Get();
    // Sent even though the size has not changed since it was set above, so a handler gets its
    // first layout. If this destroys the window, the later Deliver calls do nothing, as there is
    // no object left.
    Deliver(*window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
    DeliverMove(*window);
    if (window->object.Get() && (cs.style & WS_VISIBLE))
        ShowWindowNow(*window, true, !(cs.dwExStyle & WS_EX_TOOLWINDOW));
    return window->object.Get() ? window->handle : nullptr;
}

// The window gets WM_DESTROY before its children and owned windows go, and WM_NCDESTROY after. For
// a parent P with a child C the order is P WM_DESTROY, C WM_DESTROY, C WM_NCDESTROY, P
// WM_NCDESTROY. The handle can still be looked up until the last of these has returned.
void DestroyWindowNow(Window& window)
{
    if (window.destroyed)
        return;
    // Set before any message goes out, so a handler that destroys the window again returns at
    // once.
    window.destroyed = true;
    // The registry may hold the last other reference, and it is erased below while this function
    // still uses the window.
    const WindowPtr keep = window.shared_from_this();
    // Given up while the window is still registered and attached, so that it receives its
    // WM_CAPTURECHANGED.
    if (g_capture == window.handle)
        SetCaptureWindow(nullptr);
    Deliver(window, WM_DESTROY);
    // Get returns a copy, so children may remove themselves from the published list during the
    // loop. The lookup skips those that an earlier destroy has already taken along.
    for (const HWND child : window.children.Get()) {
        if (const WindowPtr childWindow = FindWindowPtr(child))
            DestroyWindowNow(*childWindow);
    }
    if (window.widget) {
        for (const auto& timer : window.timers)
            window.widget->killTimer(timer.second);
        if (window.hoverTimer)
            window.widget->killTimer(window.hoverTimer);
    }
    window.timers.clear();
    if (const HMENU menu = window.menuBar.Get()) {
        window.menuBar.Set(nullptr);
        DestroyMenuTree(menu); // a window takes its menu bar with it
    }
    Deliver(window, WM_NCDESTROY);

    if (const WindowPtr parent = FindWindowPtr(window.parent))
        parent->children.Update([&](std::vector<HWND>& children) { std::erase(children, window.handle); });
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        registry.windows.erase(window.handle);
    }
    if (window.widget) {
        // The widget is cut off from the Window first, because it lives on until the event loop
        // deletes it. An immediate delete could pull it from under one of its own events.
        window.widget->Detach();
        window.widget->hide();
        window.widget->deleteLater();
        window.widget = nullptr;
    }
    // The window lets go of the object before PostNcDestroy, in which an object commonly deletes
    // itself. Nothing may touch the object after that call.
    CWnd* object = window.object.Get();
    window.object.Set(nullptr);
    if (object) {
        CWndAccess::Detach(*object);
        if (object != window.plainObject.get())
            CWndAccess::PostNcDestroy(*object);
    }
}

void DestroyWindowOnceIdle(Window& window)
{
    if (!IsHandlingMessage(window)) {
        DestroyWindowNow(window);
        return;
    }
    // Listed once, and by handle rather than pointer: if the window is destroyed another way in
    // the meantime, the lookup in DestroyIdleWindows finds nothing and drops the entry.
    if (std::find(g_destroysOnceIdle.begin(), g_destroysOnceIdle.end(), window.handle) == g_destroysOnceIdle.end())
        g_destroysOnceIdle.push_back(window.handle);
}

LRESULT Deliver(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = window.object.Get();
    if (!object)
        return 0;
    // Declared before the counter object and so released after it: the count is lowered, and
    // waiting destroys may run, while the Window still exists. Without it a handler that destroys
    // the window would leave the counter a dead reference.
    const WindowPtr keep = window.shared_from_this();
    const MessageBeingHandled handling(window);
    return CWndAccess::WindowProc(*object, message, wParam, lParam);
}

LRESULT Deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WindowPtr window = FindWindowPtr(handle);
    return window ? Deliver(*window, message, wParam, lParam) : 0;
}

LRESULT CallClassProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WindowPtr window = FindWindowPtr(handle);
    if (!window)
        return 0;
    const WindowProcedure procedure = window->windowClass->procedure;
    return procedure ? procedure(*window, message, wParam, lParam) : DefaultProcedure(*window, message, wParam, lParam);
}

// True means only that a PreTranslateMessage took the message. False covers both a message that
// was delivered and one whose window no longer exists.
bool DispatchQueued(MSG msg)
{
    NoteActivity();
    if (!WindowExists(msg.hwnd))
        return false;
    if (PreTranslateChain(msg))
        return true;
    // Delivered by handle, not by a kept pointer, so a window destroyed during PreTranslateMessage
    // gets nothing more.
    Deliver(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    return false;
}

void InvalidateWindow(Window& window, const QRegion& region, bool erase)
{
    const QRegion inside = region & window.ClientRect();
    if (inside.isEmpty())
        return;
    // The update region is in client coordinates; the widget is told the same area shifted by the
    // insets. An erase request sticks: a later call with erase false does not take it back, and
    // only ValidateWindow clears it here, once the region is empty.
    window.updateRegion += inside;
    window.eraseNeeded = window.eraseNeeded || erase;
    if (window.widget) {
        const QMargins insets = window.Insets();
        window.widget->update(inside.translated(insets.left(), insets.top()));
    }
}

void InvalidateWindow(Window& window, bool erase)
{
    InvalidateWindow(window, QRegion(window.ClientRect()), erase);
}

void ValidateWindow(Window& window, const QRegion& region)
{
    window.updateRegion -= region;
    if (window.updateRegion.isEmpty())
        window.eraseNeeded = false;
}

void MatchSurfaceToScreen(Window& window)
{
    if (!window.widget)
        return;
    {
        // The lock ends with this block because ResizeSurface takes the same mutex, which is not
        // recursive; calling it from inside would deadlock.
        std::lock_guard lock(window.surface->mutex);
        if (window.surface->image.devicePixelRatio() == window.widget->devicePixelRatioF())
            return;
    }
    // The window went to a screen of another scale: everything is drawn again at the new one.
    ResizeSurface(window, window.clientSize.Get());
    ResizeFrameSurface(window);
    InvalidateWindow(window, true);
}

void PaintNow(Window& window)
{
    if (!window.updateRegion.isEmpty())
        Deliver(window, WM_PAINT);
}

void RequestPresent(HWND handle, const QRect& rect, bool wholeWindow)
{
    // A worker passes on the handle, not the Window, and the lookup happens on the user-interface
    // thread, since the window may be gone by the time the task runs.
    if (!IsUiThread()) {
        PostTask([handle, rect, wholeWindow] { RequestPresent(handle, rect, wholeWindow); });
        return;
    }
    const WindowPtr window = FindWindowPtr(handle);
    if (!window || !window->widget)
        return;
    const QMargins insets = window->Insets();
    // The whole-window surface of a window without a non-client area is its client surface.
    const bool frame = wholeWindow && !insets.isNull();
    // Both cases end in widget coordinates. With insets of 4 left and 30 top, the client rectangle
    // (0, 0, 50, 20) becomes (4, 30, 50, 20), while a whole-window rectangle is already relative
    // to the widget.
    const QRect inside = frame ? rect & window->widget->rect() : rect & window->ClientRect();
    if (inside.isEmpty())
        return;
    const QRect onWidget = frame ? inside : inside.translated(insets.left(), insets.top());
    // Inside a paint event the area is collected instead of asking for another update. It is
    // stored in client coordinates, so a piece of the frame may have negative ones: (0, 0) with
    // insets of 4 and 30 is kept as (-4, -30).
    if (window->inPaintEvent) {
        window->presentPending += onWidget.translated(-insets.left(), -insets.top());
        return;
    }
    window->widget->update(onWidget);
}

void PresentNow(Window& window)
{
    auto* topLevel = window.widget ? dynamic_cast<WindowWidget*>(window.widget->window()) : nullptr;
    if (!topLevel || !topLevel->isVisible())
        return;
    topLevel->FinishFade();
    // A new window shows once the window system has exposed it, which this thread learns from its events; a
    // bounded wait, so nothing that opens a modal loop starts meanwhile.
    constexpr auto kLongest = std::chrono::milliseconds(500);
    const mlt::detail::BoundedWaitScope bounded;
    const auto deadline = std::chrono::steady_clock::now() + kLongest;
    // Input events stay queued, so no click or key is handled in the middle of the caller's work.
    // When the time runs out without an exposure, the repaint below is still made.
    while (!(topLevel->windowHandle() && topLevel->windowHandle()->isExposed())
        && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    topLevel->repaint();
}

// The published rectangle of a child counts from the parent widget's corner; taking off the
// parent's insets makes it relative to the parent's client area. SetWindowGeometry adds the same
// insets back.
QRect WindowRectInParent(const Window& window)
{
    QRect rect = window.geometry.Get();
    if (window.IsChild()) {
        if (const WindowPtr parent = FindWindowPtr(window.parent)) {
            const QMargins insets = parent->Insets();
            rect.translate(-insets.left(), -insets.top());
        }
    }
    return rect;
}

// Adds up the offsets through the parents. With a top-level client area at (104, 130), a child at
// (10, 20) with insets of 1 starts at (115, 151).
QPoint ClientOriginOnScreen(const Window& window)
{
    const QMargins insets = window.Insets();
    const QPoint own = WindowRectInParent(window).topLeft() + QPoint(insets.left(), insets.top());
    if (window.IsChild()) {
        if (const WindowPtr parent = FindWindowPtr(window.parent))
            return ClientOriginOnScreen(*parent) + own;
    }
    return own;
}

QRect WindowRectOnScreen(const Window& window)
{
    QRect rect = WindowRectInParent(window);
    if (window.IsChild()) {
        if (const WindowPtr parent = FindWindowPtr(window.parent))
            rect.translate(ClientOriginOnScreen(*parent));
    }
    return rect;
}

void SetWindowGeometry(Window& window, const QRect& rect, bool move, bool size)
{
    if (!window.widget)
        return;
    const QRect current = WindowRectInParent(window);
    QSize targetSize = size ? rect.size().expandedTo(QSize(0, 0)) : current.size();
    if (auto* hosted = dynamic_cast<HostedControl*>(window.control.get()); hosted && size)
        targetSize = hosted->SizeFor(targetSize);
    const QRect target(move ? rect.topLeft() : current.topLeft(), targetSize);
    // Compared after the hosted control has had its say on the size, so a request that it turns
    // back into the present size counts as no change.
    if (target == current)
        return;
    QRect widgetRect = target;
    if (window.IsChild()) {
        if (const WindowPtr parent = FindWindowPtr(window.parent)) {
            const QMargins insets = parent->Insets();
            widgetRect.translate(insets.left(), insets.top());
        }
    }
    window.widget->setGeometry(widgetRect);
    // Reads the geometry back from the widget, so what is published is what the toolkit made of
    // the request.
    ApplyWidgetGeometry(window);
}

void ApplyWidgetGeometry(Window& window)
{
    if (!window.widget)
        return;
    const QRect before = window.geometry.Get();
    const QRect now = window.widget->geometry();
    if (now != before && !window.placing) {
        // A move or resize the window did not ask for (the window manager, a drag) is announced all the same.
        WINDOWPOS position{window.handle, nullptr, now.x(), now.y(), now.width(), now.height(), SWP_NOZORDER};
        // The widget has already moved, and what a handler writes into the structure is not read
        // back.
        Deliver(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    }
    // Published before the messages below, because DeliverMove works out its position from this
    // value.
    window.geometry.Set(now);
    // The frame comes before ApplyClientSize, which subtracts the insets from the new size.
    if (now.size() != before.size()) {
        RecalcFrame(window);
        ResizeFrameSurface(window);
    }
    // Called even when the window's size is the same, because a style change may have altered the
    // insets.
    ApplyClientSize(window, now.size());
    if (now.topLeft() != before.topLeft())
        DeliverMove(window);
    if (now != before && !window.IsChild() && IsVisibleNow(window))
        ApplyFullScreen(window);
}

void ShowWindowNow(Window& window, bool show, bool activate)
{
    const bool visible = (window.style.Get() & WS_VISIBLE) != 0;
    if (show == visible || !window.widget)
        return;
    if (show) {
        window.style.Update([](DWORD& style) { style |= WS_VISIBLE; });
        Deliver(window, WM_SHOWWINDOW, TRUE);
        // The handler of WM_SHOWWINDOW may have destroyed the window, which leaves the widget
        // null. The hiding branch tests for the same reason.
        if (!window.widget)
            return;
        window.widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        ApplySizeLimits(window);
        ApplyFullScreen(window);
        window.widget->show();
        // An owned window comes above its owner when shown, whatever the X server stacked since it was made.
        if (!window.IsChild() && window.parent)
            RaiseTopLevel(window);
        InvalidateFrame(window);
        InvalidateWindow(window, true);
    } else {
        window.style.Update([](DWORD& style) { style &= ~WS_VISIBLE; });
        Deliver(window, WM_SHOWWINDOW, FALSE);
        if (window.widget)
            window.widget->hide();
    }
}

void RaiseTopLevel(Window& window)
{
    if (!window.widget)
        return;
    window.widget->raise();
    RaiseOwnedWindows(window);
}

void RaiseOwnedWindows(const Window& owner)
{
    // Raises in creation order, each window followed by those it owns: if A owns B and B owns C,
    // then C ends on top. A hidden window is skipped along with whatever it owns.
    for (const HWND handle : owner.children.Get()) {
        const WindowPtr owned = FindWindowPtr(handle);
        if (owned && !owned->IsChild() && owned->widget && (owned->style.Get() & WS_VISIBLE))
            RaiseTopLevel(*owned);
    }
}

void ApplyStyle(Window& window)
{
    if (!window.widget)
        return;
    if (!window.IsChild()) {
        const Qt::WindowFlags flags = TopLevelFlags(window);
        if (flags != window.widget->windowFlags()) {
            // Changing the flags hides a Qt widget, so one that was visible has to be shown again.
            const bool visible = window.widget->isVisible();
            window.widget->setWindowFlags(flags);
            if (visible)
                window.widget->show();
        }
        RecalcFrame(window);
        ApplySizeLimits(window);
    }
    window.widget->setAcceptDrops((window.exStyle.Get() & WS_EX_ACCEPTFILES) != 0);
    ResizeFrameSurface(window);
    // Picks up changed insets: a child of 100 by 50 that gains WS_BORDER keeps its rectangle, but
    // its client area shrinks to 98 by 48 and WM_SIZE is sent.
    ApplyWidgetGeometry(window);
    InvalidateFrame(window);
    InvalidateWindow(window, true);
}

// Goes by the style bits, not the widget's state. A child needs every parent up to the top-level
// window to be visible, and counts as hidden when its parent is gone; an owner's visibility does
// not matter.
bool IsVisibleNow(const Window& window)
{
    if (!(window.style.Get() & WS_VISIBLE))
        return false;
    if (!window.IsChild())
        return true;
    const WindowPtr parent = FindWindowPtr(window.parent);
    return parent && IsVisibleNow(*parent);
}

HWND CaptureWindow()
{
    return g_capture;
}

void SetCaptureWindow(HWND handle)
{
    // Exchanged before anything is sent, so a WM_CAPTURECHANGED handler that asks CaptureWindow
    // already sees the new owner. Setting the same window again does nothing.
    const HWND old = g_capture.exchange(handle);
    if (old == handle)
        return;
    if (const WindowPtr oldWindow = FindWindowPtr(old)) {
        if (oldWindow->widget)
            GrabPointer(oldWindow->widget, false);
        Deliver(*oldWindow, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    }
    if (const WindowPtr window = FindWindowPtr(handle)) {
        // A window that is not visible still becomes the capture window, but without the toolkit's
        // grab.
        if (window->widget && window->widget->isVisible())
            GrabPointer(window->widget, true);
    }
}

HWND FocusWindow()
{
    return g_focus;
}

// Only records the handle; no focus message is sent from here.
void SetFocusWindow(HWND window)
{
    g_focus = window;
}

bool HasRealWindows()
{
    // Worked out at the first call and kept from then on, so that call must come after the
    // QGuiApplication exists.
    static const bool real = QGuiApplication::platformName() != QStringLiteral("offscreen")
        && QGuiApplication::platformName() != QStringLiteral("minimal");
    return real;
}

void ShapeWidget(QWidget* widget, const QRegion* region)
{
    if (!HasRealWindows() || !widget)
        return;
    if (region)
        widget->setMask(*region);
    else
        widget->clearMask();
}

void GrabPointer(QWidget* widget, bool grab)
{
    if (!HasRealWindows() || !widget)
        return;
    if (grab)
        widget->grabMouse();
    else
        widget->releaseMouse();
}

void SetCursorTarget(QWidget* widget)
{
    g_cursorTarget = widget;
}

QWidget* CursorTarget()
{
    return g_cursorTarget;
}

} // namespace mlt::gui::impl
