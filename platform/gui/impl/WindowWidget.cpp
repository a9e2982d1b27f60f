#include "impl/WindowWidget.h"

#include "Sync.h"
#include "WindowMessages.h"
#include "impl/ScrollBars.h"
#include "impl/Window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

namespace mlt::gui::impl {
namespace {

UINT VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    return 0;
}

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
    return base + static_cast<UINT>(action); // down, up, double click follow each other
}

// The left button's state and where it went down, as the widgets saw it (also for events sent by tests).
bool g_leftButtonDown = false;
QPoint g_leftButtonDownAt;

DWORD MessageTime()
{
    return GetTickCount();
}

void PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ::PostMessage(window, message, wParam, lParam);
}

} // namespace

WindowWidget::WindowWidget(Window& window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_window(&window)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(window.windowClass->takesFocus ? Qt::StrongFocus : Qt::ClickFocus);
    if (window.windowClass->tooltip)
        setFocusPolicy(Qt::NoFocus);
}

WindowWidget::~WindowWidget() = default;

void WindowWidget::paintEvent(QPaintEvent* event)
{
    if (!m_window)
        return;
    Window& window = *m_window;
    const WindowPtr keep = window.shared_from_this();
    MatchSurfaceToScreen(window);
    window.inPaintEvent = true;
    PaintNow(window);
    window.inPaintEvent = false;
    if (!m_window)
        return;
    const QMargins insets = window.Insets();
    QPainter painter(this);
    {
        std::lock_guard lock(window.surface->mutex);
        painter.drawImage(insets.left(), insets.top(), window.surface->image);
    }
    if (!insets.isNull()) {
        DrawEdges(painter);
        PaintWindowScrollBars(painter, window, m_scrollBarPress.get());
    }
    // Drawing that the paint handler did outside the area being shown now.
    const QRegion late = window.presentPending.translated(insets.left(), insets.top()) - event->region();
    window.presentPending = QRegion();
    if (!late.isEmpty())
        update(late);
}

void WindowWidget::DrawEdges(QPainter& painter)
{
    const Window& window = *m_window;
    const QRect r = rect(); // right() and bottom() are the last pixels
    int offset = 0;
    const auto line = [&](COLORREF topLeft, COLORREF bottomRight) {
        const QRect edge = r.adjusted(offset, offset, -offset, -offset);
        painter.setPen(QColor(GetRValue(topLeft), GetGValue(topLeft), GetBValue(topLeft)));
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(QColor(GetRValue(bottomRight), GetGValue(bottomRight), GetBValue(bottomRight)));
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
        ++offset;
    };
    const DWORD exStyle = window.exStyle.Get();
    if (window.style.Get() & WS_BORDER)
        line(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    if (exStyle & WS_EX_CLIENTEDGE) {
        line(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        line(RGB(105, 105, 105), GetSysColor(COLOR_BTNFACE));
    }
    if (exStyle & WS_EX_STATICEDGE)
        line(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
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
    FinishFade();
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(milliseconds);
    setWindowOpacity(0.0);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void WindowWidget::FinishFade()
{
    if (m_fade)
        m_fade->setCurrentTime(m_fade->duration());
}

void WindowWidget::BeginScrollBarPress(int bar, const QPoint& global)
{
    if (!m_window || m_scrollBarPress)
        return;
    auto press = std::make_unique<WindowScrollBarPress>(*m_window, bar, global);
    if (press->Active())
        m_scrollBarPress = std::move(press);
}

void WindowWidget::BeginCaptionDrag()
{
    if (!g_leftButtonDown)
        return;
    m_dragging = true;
    m_dragCursorStart = g_leftButtonDownAt;
    m_dragWindowStart = pos();
    GrabPointer(this, true);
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

void WindowWidget::HandleMouse(QMouseEvent* event, MouseAction action)
{
    event->accept();
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::LeftButton && action != MouseAction::Move) {
        g_leftButtonDown = action != MouseAction::Up;
        g_leftButtonDownAt = global;
    }
    if (m_dragging) {
        if (action == MouseAction::Move) {
            move(m_dragWindowStart + (global - m_dragCursorStart));
        } else if (action == MouseAction::Up) {
            m_dragging = false;
            GrabPointer(this, false);
        }
        return;
    }
    if (m_scrollBarPress) {
        if (action == MouseAction::Move) {
            m_scrollBarPress->Move(global);
        } else if (action == MouseAction::Up && event->button() == Qt::LeftButton) {
            const std::unique_ptr<WindowScrollBarPress> press = std::move(m_scrollBarPress);
            press->Release();
            update();
        }
        return;
    }
    if (!m_window)
        return;
    // Walk up while the window is transparent for hit tests (a static without SS_NOTIFY): its parent gets it.
    WindowPtr window = m_window->shared_from_this();
    LRESULT hit = HTCLIENT;
    while (CaptureWindow() != window->handle) {
        hit = Deliver(*window, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        if (hit != HTTRANSPARENT || !window->IsChild())
            break;
        const WindowPtr parent = FindWindowPtr(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    if (!window->object.Get())
        return;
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
        // Only the left button works the non-client parts (the caption).
        if (action == MouseAction::Move)
            message = WM_NCMOUSEMOVE;
        else if (event->button() == Qt::LeftButton)
            message = action == MouseAction::Up ? WM_NCLBUTTONUP : WM_NCLBUTTONDOWN;
        wParam = static_cast<WPARAM>(hit);
        lParam = MAKELPARAM(global.x(), global.y());
    }
    if (!message)
        return;
    if (action != MouseAction::Up) {
        SetCursorTarget(this);
        Deliver(*window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window->handle),
            MAKELPARAM(static_cast<int>(hit), static_cast<int>(message)));
    }
    if (message == WM_MOUSEMOVE && (window->trackFlags & TME_HOVER) && window->widget) {
        if (window->hoverTimer)
            window->widget->killTimer(window->hoverTimer);
        window->hoverTimer = window->widget->startTimer(static_cast<int>(window->hoverTime));
    }
    DispatchQueued(MSG{window->handle, message, wParam, lParam, MessageTime(), POINT{global.x(), global.y()}});
}

void WindowWidget::leaveEvent(QEvent*)
{
    if (!m_window || !(m_window->trackFlags & TME_LEAVE))
        return;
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
    if (!m_window)
        return;
    const QPoint global = event->globalPosition().toPoint();
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    const auto delta = static_cast<WORD>(static_cast<short>(event->angleDelta().y()));
    DispatchQueued(MSG{m_window->handle, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), delta),
        MAKELPARAM(global.x(), global.y()), MessageTime(), POINT{global.x(), global.y()}});
}

void WindowWidget::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (!m_window)
        return;
    const HWND handle = m_window->handle;
    const POINT cursor{QCursor::pos().x(), QCursor::pos().y()};
    if (const UINT key = VirtualKeyOf(event->key()))
        DispatchQueued(MSG{handle, WM_KEYDOWN, key, 1, MessageTime(), cursor});
    for (const QChar ch : event->text()) {
        if (ch.unicode() >= 0x20 || ch == QChar('\r') || ch == QChar('\t') || ch == QChar('\x1b') || ch == QChar('\b'))
            DispatchQueued(MSG{handle, WM_CHAR, ch.unicode(), 1, MessageTime(), cursor});
    }
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (!m_window)
        return;
    if (const UINT key = VirtualKeyOf(event->key())) {
        const POINT cursor{QCursor::pos().x(), QCursor::pos().y()};
        DispatchQueued(MSG{m_window->handle, WM_KEYUP, key, 1, MessageTime(), cursor});
    }
}

void WindowWidget::focusInEvent(QFocusEvent*)
{
    if (m_window)
        Deliver(*m_window, WM_SETFOCUS);
}

void WindowWidget::focusOutEvent(QFocusEvent*)
{
    if (m_window)
        Deliver(*m_window, WM_KILLFOCUS);
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The window manager's close button: the window decides, as with any WM_CLOSE.
    event->ignore();
    if (m_window)
        Deliver(*m_window, WM_CLOSE);
}

void WindowWidget::timerEvent(QTimerEvent* event)
{
    if (!m_window)
        return;
    Window& window = *m_window;
    if (event->timerId() == window.hoverTimer) {
        killTimer(window.hoverTimer);
        window.hoverTimer = 0;
        if (window.trackFlags & TME_HOVER) {
            window.trackFlags &= ~TME_HOVER;
            const QPoint client = QCursor::pos() - ClientOriginOnScreen(window);
            PostToWindow(window.handle, WM_MOUSEHOVER,
                MouseKeys(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
                MAKELPARAM(client.x(), client.y()));
        }
        return;
    }
    for (const auto& timer : window.timers) {
        if (timer.second == event->timerId()) {
            Deliver(window, WM_TIMER, timer.first);
            return;
        }
    }
}

} // namespace mlt::gui::impl
