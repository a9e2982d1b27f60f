#pragma once
// The Qt widget of a window: shows the window's surface and turns the toolkit's events into the window's
// messages (paint, size, mouse, keys, focus, timers, close).

#include "WinUser.h"

#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <memory>

namespace mlt::gui::impl {

class Window;
class WindowScrollBarPress;

class WindowWidget : public QWidget {
public:
    WindowWidget(Window& window, QWidget* parent, Qt::WindowFlags flags);
    ~WindowWidget() override;
    // The window is gone: events are ignored from now on.
    void Detach() { m_window = nullptr; }
    Window* OwnWindow() const { return m_window; }
    void BeginCaptionDrag();
    // A press on one of the window's own scroll bars (SB_HORZ, SB_VERT): the bar follows the button until it
    // goes up.
    void BeginScrollBarPress(int bar, const QPoint& global);
    // A top-level window's fade from transparent to opaque, and its end at once.
    void FadeIn(int milliseconds);
    void FinishFade();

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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    enum class MouseAction { Down, Up, DoubleClick, Move };
    void HandleMouse(QMouseEvent* event, MouseAction action);
    void DrawEdges(QPainter& painter);

    Window* m_window;
    QPointer<QPropertyAnimation> m_fade;
    std::unique_ptr<WindowScrollBarPress> m_scrollBarPress;
    bool m_dragging = false;
    QPoint m_dragCursorStart;
    QPoint m_dragWindowStart;
};

} // namespace mlt::gui::impl
