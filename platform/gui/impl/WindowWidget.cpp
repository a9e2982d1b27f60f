/*
 * Turns toolkit events into window messages and copies the window's frame and client surfaces onto
 * the widget. A paint runs the window's own drawing first and then shows the resulting pixels,
 * each surface under its own mutex. A mouse event passes a running non-client drag, then a scroll
 * bar press, then the hit test, and what remains becomes a client or non-client message. The code
 * works on m_window, which Detach clears while toolkit events may still arrive, so it is tested
 * before use and again after window code has run.
 */
#include "impl/WindowWidget.h"

#include "DragDrop.h"
#include "Sync.h"
#include "WindowMessages.h"
#include "impl/FileTransfer.h"
#include "impl/KeyInput.h"
#include "impl/NonClient.h"
#include "impl/Presentation.h"
#include "impl/QtConvert.h"
#include "impl/ScrollBars.h"
#include "impl/Window.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

namespace mlt::gui::impl {

// Extra buttons and Alt have no bit here and are left out. The left button with Ctrl gives
// MK_LBUTTON | MK_CONTROL, 0x0001 | 0x0008 = 0x0009.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// The client message for a button action: WM_LBUTTONDOWN, WM_RBUTTONUP ...; 0 for other buttons.
UINT ClientMessage(Qt::MouseButton button, int action, bool doubleClicks)
{
    UINT base = 0;
    switch (button) {
    case Qt::LeftButton:
        base = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        base = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        base = WM_MBUTTONDOWN;
        break;
    default:
        return 0;
    }
    if (action == 2 && !doubleClicks)
        action = 0;
    // WM_LBUTTONDOWN is 0x0201, so action 1 gives 0x0202 (WM_LBUTTONUP) and action 2 gives 0x0203
    // (WM_LBUTTONDBLCLK). HandleMouse casts MouseAction to this number, so Down, Up and
    // DoubleClick must stay the first three enumerators in that order.
    return base + static_cast<UINT>(action); // down, up, double click follow each other
}

bool DispatchWheel(HWND window, const QWheelEvent& event)
{
    const QPoint global = event.globalPosition().toPoint();
    NoteInputState(static_cast<int>(event.buttons()), static_cast<int>(event.modifiers()));
    const WPARAM keys = MouseKeys(event.buttons(), event.modifiers());
    // Going through short keeps the sign in 16 bits: a turn of -120 becomes 0xFF88 in the high
    // word of wParam and reads back as -120.
    const auto delta = static_cast<WORD>(static_cast<short>(event.angleDelta().y()));
    // A wheel message carries the screen position, unlike the client mouse messages, so the point
    // is not converted.
    return DispatchQueued(MSG{window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), delta),
        MAKELPARAM(global.x(), global.y()), GetTickCount(), POINT{global.x(), global.y()}});
}

namespace {

DWORD MessageTime()
{
    return GetTickCount();
}

void PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ::PostMessage(window, message, wParam, lParam);
}

// Statics and labels never take the focus, nor do tooltips and menus; controls that take typed input take it
// from the keyboard too.
Qt::FocusPolicy FocusPolicyOf(const WindowClass& windowClass)
{
    if (windowClass.tooltip || windowClass.menu || windowClass.name == u"Static")
        return Qt::NoFocus;
    return windowClass.takesFocus ? Qt::StrongFocus : Qt::ClickFocus;
}

// Returns 0 for the other buttons, which HandleMouse takes as nothing to send. A right double
// click comes out as another WM_NCRBUTTONDOWN.
UINT NonClientMessage(Qt::MouseButton button, bool up, bool doubleClick)
{
    if (button == Qt::LeftButton)
        return up ? WM_NCLBUTTONUP : (doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN);
    if (button == Qt::RightButton)
        return up ? WM_NCRBUTTONUP : WM_NCRBUTTONDOWN;
    return 0;
}

// The enter, move and drop handlers share this test, so a drop is taken under the same conditions
// as the drag before it. A detached widget, missing data or a drag without file paths is refused.
bool AcceptsFiles(const Window* window, const QMimeData* data)
{
    return window && (window->exStyle.Get() & WS_EX_ACCEPTFILES) && data && !FilesOf(*data).paths.empty();
}

} // namespace

WindowWidget::WindowWidget(Window& window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_window(&window)
{
    // These two attributes tell the toolkit that paintEvent fills the background itself, so
    // nothing is erased before the surfaces are copied.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking the toolkit reports moves only while a button is held, and hover, cursor
    // and hot caption buttons would not follow a free pointer.
    setMouseTracking(true);
    setFocusPolicy(FocusPolicyOf(*window.windowClass));
}

// Defined here because the header only declares WindowScrollBarPress, and the unique_ptr needs the
// complete type to delete it.
WindowWidget::~WindowWidget() = default;

void WindowWidget::paintEvent(QPaintEvent* event)
{
    if (!m_window)
        return;
    Window& window = *m_window;
    // The paint code may destroy the window; this reference keeps the object valid until the end
    // of the function, whatever happens to m_window.
    const WindowPtr keep = window.shared_from_this();
    MatchSurfaceToScreen(window);
    window.inPaintEvent = true;
    // The frame first, as the desktop paints: what the client's paint draws in the frame stays.
    PaintFrame(window);
    PaintNow(window);
    window.inPaintEvent = false;
    if (!m_window)
        return;
    const QMargins insets = window.Insets();
    {
        QPainter painter(this);
        // With null insets there is no frame to copy and the client surface starts at the widget's
        // corner. With insets of 4 left and 23 top, client pixel (0, 0) lands at widget pixel (4,
        // 23).
        if (!insets.isNull()) {
            std::lock_guard lock(window.frameSurface->mutex);
            painter.drawImage(0, 0, window.frameSurface->image);
        }
        {
            std::lock_guard lock(window.surface->mutex);
            painter.drawImage(insets.left(), insets.top(), window.surface->image);
        }
        // The window's own scroll bars, in its non-client area.
        if (!insets.isNull())
            PaintWindowScrollBars(painter, window, m_scrollBarPress.get());
    }
    // Drawing that the paint handler did outside the area being shown now.
    const QRegion late = window.presentPending.translated(insets.left(), insets.top()) - event->region();
    // Painting is clipped to the event's region, so the rest needs another paint. A pending client
    // rectangle at (0, 0), 50 by 20, with insets 4 and 23 covers widget rows 23 to 42; if the
    // event covers rows 0 to 32, rows 33 to 42 are left in late.
    window.presentPending = QRegion();
    if (!late.isEmpty())
        update(late);
    // Comes after the painter's block, when the surfaces hold this paint's pixels: the shape is
    // computed from them and must follow every repaint.
    ApplyColourKey();
    m_painted = true;
    NoteWindowPainted();
}

// Builds the widget's mask from the painted pixels. It uses m_window without a test, so call it
// only while the window is attached, as paintEvent does.
void WindowWidget::ApplyColourKey()
{
    const LayeredAttributes layered = m_window->layered.Get();
    if (!HasRealWindows() || !isWindow() || !(m_window->exStyle.Get() & WS_EX_LAYERED)
        || !(layered.flags & LWA_COLORKEY))
        return;
    QImage whole(size(), QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        const QMargins insets = m_window->Insets();
        // Both mutexes stay held to the end of the block, the frame's taken first; keep that order
        // in code that needs the two together.
        std::lock_guard frameLock(m_window->frameSurface->mutex);
        painter.drawImage(0, 0, m_window->frameSurface->image);
        std::lock_guard lock(m_window->surface->mutex);
        painter.drawImage(insets.left(), insets.top(), m_window->surface->image);
    }
    // MaskOutColor marks the pixels that differ from the key, so the region has holes where the
    // key colour was painted.
    QRegion shape(QBitmap::fromImage(whole.createMaskFromColor(ToQRgb(layered.key), Qt::MaskOutColor)));
    // setMask replaces the widget's earlier mask, so a region set on the window must be cut in
    // again here or the colour key would undo it.
    if (const std::optional<QRegion> region = m_window->windowRegion.Get())
        shape &= *region;
    setMask(shape);
}

void WindowWidget::resizeEvent(QResizeEvent*)
{
    if (m_window)
        ApplyWidgetGeometry(*m_window);
}

void WindowWidget::moveEvent(QMoveEvent*)
{
    if (m_window)
        ApplyWidgetGeometry(*m_window);
}

void WindowWidget::FadeIn(int milliseconds)
{
    // A fade still running is brought to its end first, so two animations never drive the opacity
    // together.
    FinishFade();
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(m_opacity);
    m_fade->setDuration(milliseconds);
    // Set before the start so that the window does not show at its old opacity first. The
    // animation deletes itself when it stops, and the QPointer then turns null.
    setWindowOpacity(0.0);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void WindowWidget::FinishFade()
{
    // Moving to the full duration applies the end value and stops the animation.
    if (m_fade)
        m_fade->setCurrentTime(m_fade->duration());
}

void WindowWidget::BeginScrollBarPress(int bar, const QPoint& global)
{
    // One press runs at a time; a second one is ignored until HandleMouse has released the first.
    if (!m_window || m_scrollBarPress)
        return;
    auto press = std::make_unique<WindowScrollBarPress>(*m_window, bar, global);
    if (press->Active())
        m_scrollBarPress = std::move(press);
}

void WindowWidget::SetOpacity(double opacity)
{
    // Remembered because FadeIn takes it as the value to end at.
    m_opacity = opacity;
    if (!m_fade)
        setWindowOpacity(opacity);
}

void WindowWidget::mousePressEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseAction::Down);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseAction::Up);
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseAction::DoubleClick);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseAction::Move);
}

// Each stage may use the event up, so their order matters. The message goes to the window that the
// hit test settles on, which can be an ancestor of this widget's own window.
void WindowWidget::HandleMouse(QMouseEvent* event, MouseAction action)
{
    event->accept();
    const QPoint global = event->globalPosition().toPoint();
    // Noted before the early returns, so the button and modifier state stays current during drags
    // and scroll bar presses too.
    NoteInputState(static_cast<int>(event->buttons()), static_cast<int>(event->modifiers()));
    if (TrackNonClientDrag(action == MouseAction::Move, global))
        return;
    if (m_scrollBarPress) {
        if (action == MouseAction::Move) {
            m_scrollBarPress->Move(global);
        } else if (action == MouseAction::Up && event->button() == Qt::LeftButton) {
            // Moved out before Release, so that m_scrollBarPress is already empty if the release
            // runs window code that leads back here.
            const std::unique_ptr<WindowScrollBarPress> press = std::move(m_scrollBarPress);
            press->Release();
            update();
        }
        // While the bar is held the window gets no mouse messages, not even for the other buttons.
        return;
    }
    if (!m_window)
        return;
    // Walk up while the window is transparent for hit tests (a static without SS_NOTIFY): its parent gets it.
    WindowPtr window = m_window->shared_from_this();
    LRESULT hit = HTCLIENT;
    // A window with the capture gets the mouse wherever it is, so it is not hit-tested and hit
    // stays HTCLIENT. Otherwise a child answering HTTRANSPARENT hands over to its parent, which is
    // tested in turn; if that answers HTCLIENT, the loop ends with the parent as target.
    while (CaptureWindow() != window->handle) {
        hit = Deliver(*window, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        if (hit != HTTRANSPARENT || !window->IsChild())
            break;
        const WindowPtr parent = FindWindowPtr(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    // The hit test runs window code, which may have left the window without its object.
    if (!window->object.Get())
        return;
    // Relative to the window the walk ended at, not to this widget: the screen point (310, 250)
    // with a client origin of (300, 200) gives (10, 50).
    const QPoint client = global - ClientOriginOnScreen(*window);
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    UINT message = 0;
    WPARAM wParam = keys;
    LPARAM lParam = MAKELPARAM(client.x(), client.y());
    if (hit == HTCLIENT) {
        if (action == MouseAction::Move)
            message = WM_MOUSEMOVE;
        else
            message = ClientMessage(
                event->button(), static_cast<int>(action), (window->windowClass->style & CS_DBLCLKS) != 0);
    } else {
        message = action == MouseAction::Move
            ? WM_NCMOUSEMOVE
            : NonClientMessage(event->button(), action == MouseAction::Up, action == MouseAction::DoubleClick);
        // Non-client messages carry the hit code in place of the keys, and screen coordinates in
        // place of client ones.
        wParam = static_cast<WPARAM>(hit);
        lParam = MAKELPARAM(global.x(), global.y());
    }
    if (action == MouseAction::Move && hit == HTCLIENT && window->hotButton)
        DefaultNcMouseMove(*window, HTCLIENT); // the pointer left the caption buttons
    if (!message)
        return;
    // The window chooses its cursor before it sees the move or press itself; a release does not
    // ask.
    if (action != MouseAction::Up) {
        SetCursorTarget(this);
        Deliver(*window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window->handle),
            MAKELPARAM(static_cast<int>(hit), static_cast<int>(message)));
    }
    // Every move starts the wait again, so the hover comes only after the pointer has rested for
    // hoverTime. The timer belongs to the target window's widget, whose timerEvent receives it.
    if (message == WM_MOUSEMOVE && (window->trackFlags & TME_HOVER) && window->widget) {
        if (window->hoverTimer)
            window->widget->killTimer(window->hoverTimer);
        window->hoverTimer = window->widget->startTimer(static_cast<int>(window->hoverTime));
    }
    DispatchQueued(MSG{window->handle, message, wParam, lParam, MessageTime(), POINT{global.x(), global.y()}});
}

void WindowWidget::leaveEvent(QEvent*)
{
    if (m_window && m_window->hotButton)
        DefaultNcMouseMove(*m_window, HTNOWHERE);
    if (!m_window || !(m_window->trackFlags & TME_LEAVE))
        return;
    // A tracking request serves once: leaving ends the hover request as well, and the window must
    // ask again.
    m_window->trackFlags = 0;
    if (m_window->hoverTimer) {
        killTimer(m_window->hoverTimer);
        m_window->hoverTimer = 0;
    }
    PostToWindow(m_window->handle, WM_MOUSELEAVE, 0, 0);
}

void WindowWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (m_window)
        DispatchWheel(m_window->handle, *event);
}

void WindowWidget::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (m_window)
        DispatchKeyEvent(m_window->handle, *event);
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (m_window)
        DispatchKeyEvent(m_window->handle, *event);
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The window manager's close button: the window decides, as with any WM_CLOSE.
    event->ignore();
    if (m_window)
        Deliver(*m_window, WM_CLOSE);
}

bool WindowWidget::event(QEvent* event)
{
    // The base class calls the handlers above from here, and they may detach the window, so
    // m_window is tested only afterwards.
    const bool handled = QWidget::event(event);
    // The toolkit makes a top-level's native window again (for the web engine's surface): the new one lies above
    // the windows it owns.
    if (event->type() == QEvent::WinIdChange && m_window && isWindow() && internalWinId())
        RaiseOwnedWindows(*m_window);
    return handled;
}

void WindowWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (!m_window || !isWindow())
        return;
    if (event->type() == QEvent::ActivationChange)
        ApplyActivation(*m_window, isActiveWindow());
    else if (event->type() == QEvent::WindowStateChange)
        ApplyWindowState(*m_window);
}

void WindowWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsFiles(m_window, event->mimeData()))
        event->acceptProposedAction();
}

void WindowWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsFiles(m_window, event->mimeData()))
        event->acceptProposedAction();
}

void WindowWidget::dropEvent(QDropEvent* event)
{
    if (!AcceptsFiles(m_window, event->mimeData()))
        return;
    event->acceptProposedAction();
    const QMargins insets = m_window->Insets();
    // The drop position counts from the widget's corner, frame included: (50, 60) with insets 4
    // and 23 becomes client point (46, 37).
    const QPoint client = event->position().toPoint() - QPoint(insets.left(), insets.top());
    PostDroppedFiles(m_window->handle, FilesOf(*event->mimeData()).paths, POINT{client.x(), client.y()});
}

void WindowWidget::timerEvent(QTimerEvent* event)
{
    if (!m_window)
        return;
    Window& window = *m_window;
    if (event->timerId() == window.hoverTimer) {
        // Toolkit timers repeat, so the timer is stopped to give one hover per request; a pending
        // TME_LEAVE stays set.
        killTimer(window.hoverTimer);
        window.hoverTimer = 0;
        if (window.trackFlags & TME_HOVER) {
            window.trackFlags &= ~TME_HOVER;
            // A timer event has no position, so the pointer is read now.
            const QPoint client = QCursor::pos() - ClientOriginOnScreen(window);
            PostToWindow(window.handle, WM_MOUSEHOVER,
                MouseKeys(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
                MAKELPARAM(client.x(), client.y()));
        }
        return;
    }
    // Each entry pairs the window's own timer id, sent as wParam, with the toolkit's id, which is
    // what the event carries.
    for (const auto& timer : window.timers) {
        if (timer.second == event->timerId()) {
            Deliver(window, WM_TIMER, timer.first);
            // Returns at once because the handler may start or stop timers, which could invalidate
            // the iteration.
            return;
        }
    }
}

} // namespace mlt::gui::impl
