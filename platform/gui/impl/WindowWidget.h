#pragma once
// The Qt widget of a window: shows the window's surface and turns the toolkit's events into the window's
// messages (paint, size, mouse, keys, focus, timers, close).

#include "WinUser.h"

#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <memory>

class QWheelEvent;

namespace mlt::gui::impl {

class Window;
class WindowScrollBarPress;

// Mouse messages of the toolkit's mouse events, for windows and hosted controls alike.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The client message for a button action (0 down, 1 up, 2 double click): WM_LBUTTONDOWN, WM_RBUTTONUP ...; 0 for
// other buttons. Without doubleClicks a double click is a press.
UINT ClientMessage(Qt::MouseButton button, int action, bool doubleClicks);
// WM_MOUSEWHEEL to the window; true when a message hook took it.
bool DispatchWheel(HWND window, const QWheelEvent& event);

class WindowWidget : public QWidget {
public:
    WindowWidget(Window& window, QWidget* parent, Qt::WindowFlags flags);
    ~WindowWidget() override;
    // The window is gone: events are ignored from now on.
    void Detach() { m_window = nullptr; }
    Window* OwnWindow() const { return m_window; }
    // A press on one of the window's own scroll bars (SB_HORZ, SB_VERT): the bar follows the button until it
    // goes up.
    void BeginScrollBarPress(int bar, const QPoint& global);
    // A top-level window's fade from transparent to opaque, and its end at once.
    void FadeIn(int milliseconds);
    void FinishFade();
    // The opacity of a layered window, applied after a fade.
    void SetOpacity(double opacity);
    // Whether the widget has drawn the window's pixels at least once.
    bool HasPainted() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    // Frames, a new native window, drag and drop.
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class MouseAction { Down, Up, DoubleClick, Move };
    void HandleMouse(QMouseEvent* event, MouseAction action);
    // The pixels of a colour-keyed layered window show nothing: the window's shape leaves them out.
    void ApplyColourKey();

    Window* m_window;
    QPointer<QPropertyAnimation> m_fade;
    std::unique_ptr<WindowScrollBarPress> m_scrollBarPress;
    double m_opacity = 1.0;
    bool m_painted = false;
};

} // namespace mlt::gui::impl
