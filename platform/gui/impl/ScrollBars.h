#pragma once
// Scroll bars drawn by the window layer: a window's own bars (in its non-client area) and the scroll bar
// control share their values, the layout of arrows, track and thumb, the painting and what a held button
// does: the codes sent while it is held, thumb tracking, and the end of it.

#include "WinUser.h"

#include <QMargins>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <memory>
#include <optional>

class QPainter;

namespace mlt::gui::impl {

class Window;

// One bar's values, as SCROLLINFO names them.
struct ScrollBarValues {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    bool enabled = true;
};

// A window's own bars; the window shows a bar while its style has WS_HSCROLL or WS_VSCROLL.
struct WindowScrollBars {
    // A window's bars start with the range 0 to 100.
    ScrollBarValues bars[2] = {{0, 100}, {0, 100}};
    ScrollBarValues& operator[](int bar) { return bars[bar == SB_VERT ? 1 : 0]; }
    const ScrollBarValues& operator[](int bar) const { return bars[bar == SB_VERT ? 1 : 0]; }
};

// The largest position the thumb reaches: the maximum less the page (plus one), never below the minimum.
int ScrollLimit(const ScrollBarValues& values);
// Takes the fields the mask names and keeps the position within the range; returns the position.
int ApplyScrollInfo(ScrollBarValues& values, const SCROLLINFO& info);
void ReadScrollInfo(const ScrollBarValues& values, SCROLLINFO& info);
// A range wider than the page: there is something to scroll.
bool NeedsScrolling(const ScrollBarValues& values);

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Where arrows, track and thumb lie in a bar's rectangle.
class ScrollBarLayout {
public:
    ScrollBarLayout(const QRect& bar, bool vertical, const ScrollBarValues& values);

    bool Vertical() const { return m_vertical; }
    const QRect& Bar() const { return m_bar; }
    const ScrollBarValues& Values() const { return m_values; }
    QRect PartRect(ScrollPart part) const;
    ScrollPart PartAt(const QPoint& point) const;
    // The pixel along the bar where the thumb starts, and the position a thumb starting at a pixel stands for.
    int ThumbStart() const { return m_thumbStart; }
    int PositionAt(int thumbStart) const;
    // The coordinate along the bar.
    int Along(const QPoint& point) const { return m_vertical ? point.y() : point.x(); }

private:
    QRect Span(int from, int to) const;

    QRect m_bar;
    bool m_vertical;
    ScrollBarValues m_values;
    int m_arrow = 0; // length of each arrow button
    int m_trackStart = 0;
    int m_trackEnd = 0;
    int m_thumbStart = 0;
    int m_thumbLength = 0;
};

// Draws a bar: arrows, track and thumb, the pressed part darker, a disabled bar without thumb.
void PaintScrollBar(QPainter& painter, const ScrollBarLayout& layout, ScrollPart pressed);

// What a bar's owner does for a held button: where the bar is now, sending the codes, showing the thumb.
class ScrollBarHost {
public:
    virtual ~ScrollBarHost() = default;
    // The bar as it is now (the owner may move the thumb between two steps); none when it is gone.
    virtual std::optional<ScrollBarLayout> Layout() const = 0;
    virtual void Send(UINT code, int position) = 0;
    // The thumb follows the pointer (a track position) or goes back to the position (none).
    virtual void ShowTracking(ScrollPart pressed, std::optional<int> trackPos) = 0;
};

// A held button on a bar: the first code at the press; arrows and track repeat while the button stays over
// them; the thumb follows the pointer with SB_THUMBTRACK; the release sends SB_THUMBPOSITION (thumb) and
// SB_ENDSCROLL.
class ScrollBarTracking {
public:
    ScrollBarTracking(ScrollBarHost& host, const QPoint& press);
    ScrollBarTracking(const ScrollBarTracking&) = delete;
    ScrollBarTracking& operator=(const ScrollBarTracking&) = delete;

    bool Active() const { return m_part != ScrollPart::None; }
    ScrollPart Part() const { return m_part; }
    void Move(const QPoint& point);
    void Release();

private:
    void Repeat();

    ScrollBarHost& m_host;
    ScrollPart m_part = ScrollPart::None;
    QPoint m_point;
    int m_grip = 0; // where the thumb was taken, from its start
    int m_trackPos = 0;
    QTimer m_repeat;
};

// A window's own bars in its widget's coordinates: the rectangle of a bar (empty while it is hidden) and the
// corner between two bars.
QRect WindowScrollBarRect(const Window& window, int bar);
QRect ScrollBarCorner(const Window& window);
// The room the shown bars take beside the client area.
QMargins ScrollBarMargins(const Window& window);
// HTHSCROLL or HTVSCROLL over a shown bar, else HTCLIENT (screen coordinates).
LRESULT ScrollBarHitTest(const Window& window, const QPoint& screen);
// A press on one of a window's own bars, held by its widget until the button goes up.
class WindowScrollBarPress {
public:
    WindowScrollBarPress(const Window& window, int bar, const QPoint& screen);
    ~WindowScrollBarPress();
    WindowScrollBarPress(const WindowScrollBarPress&) = delete;
    WindowScrollBarPress& operator=(const WindowScrollBarPress&) = delete;

    bool Active() const { return m_tracking->Active(); }
    int Bar() const { return m_bar; }
    ScrollPart Pressed() const;
    void Move(const QPoint& screen);
    void Release();

private:
    class Host;
    QPoint ToWidget(const QPoint& screen) const;

    HWND m_window;
    int m_bar;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<ScrollBarTracking> m_tracking;
};

// Draws the shown bars (the pressed one with its pressed part) and the corner between them.
void PaintWindowScrollBars(QPainter& painter, const Window& window, const WindowScrollBarPress* press);

// User-interface thread: a window's bar takes the values; shows or hides it (the client area changes) as the
// range needs; repaints it when asked.
int SetWindowScrollInfo(Window& window, int bar, const SCROLLINFO& info, bool redraw);
void ShowWindowScrollBar(Window& window, int bar, bool show);
void EnableWindowScrollBar(Window& window, int bar, bool enable);

// Moves the pixels of the scroll rectangle (the client area when empty) by (dx, dy) inside the clip rectangle
// and returns the area they uncovered; children inside the rectangle move with them when asked.
QRegion ScrollWindowArea(Window& window, int dx, int dy, const QRect& scroll, const QRect& clip, bool children);

} // namespace mlt::gui::impl
