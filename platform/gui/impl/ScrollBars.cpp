/*
 * Holds the value arithmetic, geometry, painting and held-button behaviour that scroll bars share,
 * then applies them to the bars in a window's non-client area. Values pass through
 * ApplyScrollInfo, which keeps page and position within the range; a ScrollBarLayout turns them
 * into pixels, and both painting and hit testing read that layout. ScrollBarTracking runs one
 * press and reaches the bar only through its ScrollBarHost, asking for a new layout at each step
 * because the owner may have changed the values in between. For a window's own bars,
 * WindowScrollBarPress supplies the host and converts screen points to widget coordinates. The
 * last functions change the stored values and styles, show or hide bars, and move a window's
 * pixels.
 */
#include "impl/ScrollBars.h"

#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdint>

namespace mlt::gui::impl {
namespace {

constexpr int kThickness = 17; // SM_CXVSCROLL, SM_CYHSCROLL
// Keeps the thumb large enough to grab when the page is a tiny part of the range.
constexpr int kShortestThumb = 8;
// The first repeat waits longer than the later ones, so that a short click gives a single step.
constexpr int kFirstRepeatMs = 350;
constexpr int kRepeatMs = 50;

const QColor kTrack(240, 240, 240);
const QColor kTrackPressed(218, 218, 218);
const QColor kThumb(205, 205, 205);
const QColor kThumbPressed(166, 166, 166);
const QColor kArrow(96, 96, 96);
const QColor kArrowDisabled(191, 191, 191);

// Serves arrows and track only. The thumb has its own codes, sent by Move and Release.
UINT CodeOf(ScrollPart part)
{
    switch (part) {
    case ScrollPart::LineUp:
        return SB_LINEUP;
    case ScrollPart::PageUp:
        return SB_PAGEUP;
    case ScrollPart::PageDown:
        return SB_PAGEDOWN;
    case ScrollPart::LineDown:
        return SB_LINEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

// a × b / c without overflow, rounded to the nearest.
int Scale(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // Adding half the divisor rounds to the nearest for operands that are not negative: 150 × 10 /
    // 101 becomes (1500 + 50) / 101 = 15, where plain division gives 14. A zero divisor yields 0.
    return c ? static_cast<int>((a * b + c / 2) / c) : 0;
}

void PaintArrow(QPainter& painter, const QRect& box, ScrollPart part, bool vertical, bool enabled)
{
    const QPoint centre = box.center();
    // A 17 by 17 box gives half = 4: for the upward arrow the centre is 8, the tip lies at 6 and
    // the base at 10, running from 4 to 12. The lower bound of 1 keeps a shape in very small
    // boxes.
    const int half = std::max(1, std::min(box.width(), box.height()) / 4);
    const bool towardsStart = part == ScrollPart::LineUp;
    QPolygon triangle;
    if (vertical) {
        const int tip = towardsStart ? centre.y() - half / 2 : centre.y() + half / 2;
        const int base = towardsStart ? tip + half : tip - half;
        triangle << QPoint(centre.x(), tip) << QPoint(centre.x() - half, base) << QPoint(centre.x() + half, base);
    } else {
        const int tip = towardsStart ? centre.x() - half / 2 : centre.x() + half / 2;
        const int base = towardsStart ? tip + half : tip - half;
        triangle << QPoint(tip, centre.y()) << QPoint(base, centre.y() - half) << QPoint(base, centre.y() + half);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? kArrow : kArrowDisabled);
    painter.drawPolygon(triangle);
}

} // namespace

// With the range 0 to 100 and a page of 10 the last position is 100 - 9 = 91, where the page ends
// exactly at the maximum. Pages 0 and 1 both leave the full 100.
int ScrollLimit(const ScrollBarValues& values)
{
    const int lastPage = values.page > 0 ? static_cast<int>(values.page) - 1 : 0;
    return std::max(values.min, values.max - lastPage);
}

// The order matters: the page is cut to the new range and the position to the limit that range and
// page give. So a call without SIF_POS can still move the position: at 91 in 0 to 100, raising the
// page from 10 to 20 lowers the limit to 81 and the position with it.
int ApplyScrollInfo(ScrollBarValues& values, const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        values.min = info.nMin;
        values.max = info.nMax;
    }
    if (info.fMask & SIF_PAGE)
        values.page = info.nPage;
    // Counted in 64 bits because a range across all of int does not fit in 32. A maximum below the
    // minimum gives a span of 0, hence page 0 and a position held at the minimum.
    const std::int64_t span = std::max<std::int64_t>(0, std::int64_t{values.max} - values.min + 1);
    values.page = static_cast<UINT>(std::min<std::int64_t>(values.page, span));
    if (info.fMask & SIF_POS)
        values.pos = info.nPos;
    // ScrollLimit is at least the minimum, which std::clamp needs of its bounds.
    values.pos = std::clamp(values.pos, values.min, ScrollLimit(values));
    return values.pos;
}

// Fields the mask does not name keep what the caller had in them. Outside a drag the track
// position reads as the plain position.
void ReadScrollInfo(const ScrollBarValues& values, SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = values.min;
        info.nMax = values.max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = values.page;
    if (info.fMask & SIF_POS)
        info.nPos = values.pos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = values.tracking ? values.trackPos : values.pos;
}

bool NeedsScrolling(const ScrollBarValues& values)
{
    // In the range 0 to 100 a page of 101 leaves the limit at 0 and nothing to scroll; a page of
    // 100 leaves one step.
    return ScrollLimit(values) > values.min;
}

// Works along the bar in offsets from its own start, so one calculation serves both directions.
// Take a vertical bar 17 wide and 184 high, range 0 to 100, page 10, position 91: the arrows take
// 17 each, the track runs from 17 to 167, the thumb is 15 long and starts at 17 + 135 = 152,
// ending exactly at the track's end.
ScrollBarLayout::ScrollBarLayout(const QRect& bar, bool vertical, const ScrollBarValues& values)
    : m_bar(bar),
      m_vertical(vertical),
      m_values(values)
{
    const int length = vertical ? bar.height() : bar.width();
    const int thickness = vertical ? bar.width() : bar.height();
    // Arrows are square until the bar is too short for two of them; then they share it, 10 each
    // for a length of 20, and no track is left.
    m_arrow = std::min(thickness, length / 2);
    m_trackStart = m_arrow;
    m_trackEnd = length - m_arrow;
    const int track = m_trackEnd - m_trackStart;
    // A thumb length of 0 means "no thumb" to the rest of the class: thumb and page parts are then
    // empty and cannot be hit.
    if (!values.enabled || !NeedsScrolling(values) || track <= 0)
        return;
    const std::int64_t range = std::int64_t{values.max} - values.min + 1;
    // Without a page there is no proportion to show, so the thumb is a square.
    m_thumbLength = values.page ? std::max(kShortestThumb, Scale(track, values.page, range)) : thickness;
    if (m_thumbLength > track) {
        m_thumbLength = 0;
        return;
    }
    const int span = ScrollLimit(values) - values.min;
    // During a drag the thumb is drawn at the dragged position, even if the owner has not taken it
    // over yet.
    const int position = (values.tracking ? values.trackPos : values.pos) - values.min;
    m_thumbStart = m_trackStart + Scale(track - m_thumbLength, std::clamp(position, 0, span), span);
}

// Covers the offsets from the first up to, but not including, the second, across the bar's full
// thickness.
QRect ScrollBarLayout::Span(int from, int to) const
{
    if (to <= from)
        return {};
    return m_vertical ? QRect(m_bar.left(), m_bar.top() + from, m_bar.width(), to - from)
                      : QRect(m_bar.left() + from, m_bar.top(), to - from, m_bar.height());
}

// With a thumb, the five parts lie end to end without overlapping, so the order in which PartAt
// tries them does not affect its answer.
QRect ScrollBarLayout::PartRect(ScrollPart part) const
{
    switch (part) {
    case ScrollPart::LineUp:
        return Span(0, m_arrow);
    case ScrollPart::LineDown:
        return Span(m_trackEnd, m_trackEnd + m_arrow);
    case ScrollPart::PageUp:
        return m_thumbLength ? Span(m_trackStart, m_thumbStart) : QRect();
    case ScrollPart::Thumb:
        return m_thumbLength ? Span(m_thumbStart, m_thumbStart + m_thumbLength) : QRect();
    case ScrollPart::PageDown:
        return m_thumbLength ? Span(m_thumbStart + m_thumbLength, m_trackEnd) : QRect();
    default:
        return {};
    }
}

ScrollPart ScrollBarLayout::PartAt(const QPoint& point) const
{
    if (!m_values.enabled || !m_bar.contains(point))
        return ScrollPart::None;
    for (const ScrollPart part :
        {ScrollPart::LineUp, ScrollPart::LineDown, ScrollPart::Thumb, ScrollPart::PageUp, ScrollPart::PageDown}) {
        if (PartRect(part).contains(point))
            return part;
    }
    return ScrollPart::None;
}

// The reverse of the constructor's thumb placement, for a start given in the same coordinates as
// the bar's rectangle. In the example there, with the bar at 0, a thumb starting at 85 is 68 into
// a room of 135 and stands for (68 × 91 + 67) / 135 = 46. Without a thumb or room to move it, the
// stored position is the answer.
int ScrollBarLayout::PositionAt(int thumbStart) const
{
    const int room = m_trackEnd - m_trackStart - m_thumbLength;
    if (!m_thumbLength || room <= 0)
        return m_values.pos;
    const int origin = m_vertical ? m_bar.top() : m_bar.left();
    const int offset = std::clamp(thumbStart - origin - m_trackStart, 0, room);
    return m_values.min + Scale(offset, ScrollLimit(m_values) - m_values.min, room);
}

void PaintScrollBar(QPainter& painter, const ScrollBarLayout& layout, ScrollPart pressed)
{
    // Arrows also turn grey when the range fits the page, though the enabled flag is still set.
    const bool enabled = layout.Values().enabled && NeedsScrolling(layout.Values());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(layout.Bar(), kTrack);
    for (const ScrollPart page : {ScrollPart::PageUp, ScrollPart::PageDown}) {
        if (pressed == page)
            painter.fillRect(layout.PartRect(page), kTrackPressed);
    }
    for (const ScrollPart arrow : {ScrollPart::LineUp, ScrollPart::LineDown}) {
        const QRect box = layout.PartRect(arrow);
        if (pressed == arrow)
            painter.fillRect(box, kTrackPressed);
        PaintArrow(painter, box, arrow, layout.Vertical(), enabled);
    }
    const QRect thumb = layout.PartRect(ScrollPart::Thumb);
    if (!thumb.isEmpty()) {
        const QRect inset = layout.Vertical() ? thumb.adjusted(2, 0, -2, 0) : thumb.adjusted(0, 2, 0, -2);
        painter.fillRect(inset, pressed == ScrollPart::Thumb ? kThumbPressed : kThumb);
    }
    painter.restore();
}

// Leaves the part at None when there is no bar or nothing under the point; the caller finds that
// out with Active. A press on the thumb sends no code yet, only the later moves and the release
// do.
ScrollBarTracking::ScrollBarTracking(ScrollBarHost& host, const QPoint& press) : m_host(host), m_point(press)
{
    const std::optional<ScrollBarLayout> layout = host.Layout();
    if (!layout)
        return;
    m_part = layout->PartAt(press);
    if (m_part == ScrollPart::None)
        return;
    if (m_part == ScrollPart::Thumb) {
        // ThumbStart counts from the bar's start while the press is in outer coordinates, so the
        // bar's origin is added. A press at 92 on a thumb at 85 gives a grip of 7, which Move
        // subtracts so that the thumb does not jump to the pointer.
        m_grip = layout->Along(press) - (layout->Along(layout->Bar().topLeft()) + layout->ThumbStart());
        m_trackPos = layout->Values().pos;
        m_host.ShowTracking(m_part, m_trackPos);
        return;
    }
    m_host.ShowTracking(m_part, std::nullopt);
    QObject::connect(&m_repeat, &QTimer::timeout, [this] { Repeat(); });
    m_repeat.start(kFirstRepeatMs);
    // Sent last, when the part, its pressed look and the timer are already set up.
    m_host.Send(CodeOf(m_part), 0);
}

// The timer keeps running while the pointer is off the part, so the codes resume once it is back
// over it. It stops at the release or when the bar is gone.
void ScrollBarTracking::Repeat()
{
    m_repeat.setInterval(kRepeatMs);
    const std::optional<ScrollBarLayout> layout = m_host.Layout();
    if (!layout) {
        m_repeat.stop();
        return;
    }
    // The track repeats until the thumb has reached the pointer.
    if (layout->PartAt(m_point) == m_part)
        m_host.Send(CodeOf(m_part), 0);
}

void ScrollBarTracking::Move(const QPoint& point)
{
    // Stored first, since Repeat tests this point at its next tick.
    m_point = point;
    if (m_part == ScrollPart::None)
        return;
    const std::optional<ScrollBarLayout> layout = m_host.Layout();
    if (!layout)
        return;
    if (m_part != ScrollPart::Thumb) {
        // Off the part only the pressed look goes; m_part stays, so the press is not over.
        m_host.ShowTracking(layout->PartAt(point) == m_part ? m_part : ScrollPart::None, std::nullopt);
        return;
    }
    const int position = layout->PositionAt(layout->Along(point) - m_grip);
    // Several pixels can stand for one position; the owner hears only of changes.
    if (position == m_trackPos)
        return;
    m_trackPos = position;
    m_host.ShowTracking(m_part, m_trackPos);
    m_host.Send(SB_THUMBTRACK, m_trackPos);
}

// The thumb's final position goes out while tracking still shows it. Ending the tracking then puts
// the thumb at the owner's stored position, so an owner that did not take the new one over sees it
// spring back.
void ScrollBarTracking::Release()
{
    if (m_part == ScrollPart::None)
        return;
    m_repeat.stop();
    // Cleared before anything is sent, so a second Release, even from within one of these sends,
    // does nothing.
    const ScrollPart part = std::exchange(m_part, ScrollPart::None);
    if (part == ScrollPart::Thumb)
        m_host.Send(SB_THUMBPOSITION, m_trackPos);
    m_host.ShowTracking(ScrollPart::None, std::nullopt);
    m_host.Send(SB_ENDSCROLL, 0);
}

// A window's own bars.

namespace {

QRect ClientRectInWidget(const Window& window)
{
    const QMargins insets = window.Insets();
    return QRect(QPoint(insets.left(), insets.top()), window.clientSize.Get());
}

bool Shown(const Window& window, int bar)
{
    // For such a window class the style bits do not count: no room, rectangle or hit is given to
    // bars here.
    if (window.windowClass && window.windowClass->listHasScrollBars)
        return false;
    return (window.style.Get() & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

} // namespace

QMargins ScrollBarMargins(const Window& window)
{
    return QMargins(0, 0, Shown(window, SB_VERT) ? kThickness : 0, Shown(window, SB_HORZ) ? kThickness : 0);
}

QRect WindowScrollBarRect(const Window& window, int bar)
{
    if (!Shown(window, bar))
        return {};
    // QRect::right() is the last column inside, so one more is the first column beyond the client
    // area. Each bar is only as long as the client area; the square where two would meet belongs
    // to ScrollBarCorner.
    const QRect client = ClientRectInWidget(window);
    return bar == SB_VERT ? QRect(client.right() + 1, client.top(), kThickness, client.height())
                          : QRect(client.left(), client.bottom() + 1, client.width(), kThickness);
}

QRect ScrollBarCorner(const Window& window)
{
    if (!Shown(window, SB_VERT) || !Shown(window, SB_HORZ))
        return {};
    const QRect client = ClientRectInWidget(window);
    return QRect(client.right() + 1, client.bottom() + 1, kThickness, kThickness);
}

LRESULT ScrollBarHitTest(const Window& window, const QPoint& screen)
{
    const QMargins insets = window.Insets();
    // Subtracting the client origin gives client coordinates; adding the insets gives widget
    // coordinates, in which the bar rectangles are kept. The corner between the bars counts as
    // HTCLIENT.
    const QPoint local = screen - ClientOriginOnScreen(window) + QPoint(insets.left(), insets.top());
    if (WindowScrollBarRect(window, SB_VERT).contains(local))
        return HTVSCROLL;
    if (WindowScrollBarRect(window, SB_HORZ).contains(local))
        return HTHSCROLL;
    return HTCLIENT;
}

// Looks the window up by handle at each step, as it may be gone by then. If the bar is hidden
// during a press its rectangle is empty, no part is hit and the repeated codes cease.
class WindowScrollBarPress::Host : public ScrollBarHost {
public:
    Host(HWND window, int bar) : m_window(window), m_bar(bar) {}

    std::optional<ScrollBarLayout> Layout() const override
    {
        const WindowPtr live = FindWindowPtr(m_window);
        if (!live)
            return std::nullopt;
        return ScrollBarLayout(WindowScrollBarRect(*live, m_bar), m_bar == SB_VERT, live->scrollBars.Get()[m_bar]);
    }

    void Send(UINT code, int position) override
    {
        Deliver(m_window, m_bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
            MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)));
    }

    void ShowTracking(ScrollPart pressed, std::optional<int> trackPos) override
    {
        m_pressed = pressed;
        const WindowPtr live = FindWindowPtr(m_window);
        if (!live)
            return;
        // The track position goes into the window's stored values, where painting and
        // ReadScrollInfo find it; the pressed part stays in this object.
        live->scrollBars.Update([&](WindowScrollBars& bars) {
            bars[m_bar].tracking = trackPos.has_value();
            bars[m_bar].trackPos = trackPos.value_or(bars[m_bar].pos);
        });
        if (live->widget)
            live->widget->update(WindowScrollBarRect(*live, m_bar));
    }

    ScrollPart Pressed() const { return m_pressed; }

private:
    HWND m_window;
    int m_bar;
    ScrollPart m_pressed = ScrollPart::None;
};

WindowScrollBarPress::WindowScrollBarPress(const Window& window, int bar, const QPoint& screen)
    : m_window(window.handle),
      m_bar(bar),
      m_host(std::make_unique<Host>(window.handle, bar))
{
    // Built in the body, after the host it refers to, and its constructor may already send a code.
    // The host is also declared before it and so outlives it.
    m_tracking = std::make_unique<ScrollBarTracking>(*m_host, ToWidget(screen));
}

// Defined here because destroying the unique_ptr needs the complete Host, which the header only
// declares.
WindowScrollBarPress::~WindowScrollBarPress() = default;

QPoint WindowScrollBarPress::ToWidget(const QPoint& screen) const
{
    const WindowPtr live = FindWindowPtr(m_window);
    if (!live)
        return {};
    const QMargins insets = live->Insets();
    return screen - ClientOriginOnScreen(*live) + QPoint(insets.left(), insets.top());
}

ScrollPart WindowScrollBarPress::Pressed() const
{
    return m_host->Pressed();
}

void WindowScrollBarPress::Move(const QPoint& screen)
{
    m_tracking->Move(ToWidget(screen));
}

void WindowScrollBarPress::Release()
{
    m_tracking->Release();
}

void PaintWindowScrollBars(QPainter& painter, const Window& window, const WindowScrollBarPress* press)
{
    const WindowScrollBars bars = window.scrollBars.Get();
    for (const int bar : {SB_HORZ, SB_VERT}) {
        const QRect rect = WindowScrollBarRect(window, bar);
        if (rect.isEmpty())
            continue;
        const ScrollPart pressed = press && press->Bar() == bar ? press->Pressed() : ScrollPart::None;
        PaintScrollBar(painter, ScrollBarLayout(rect, bar == SB_VERT, bars[bar]), pressed);
    }
    const QRect corner = ScrollBarCorner(window);
    if (!corner.isEmpty())
        painter.fillRect(corner, kTrack);
}

namespace {

void SetShown(Window& window, int bar, bool show)
{
    const DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // Without a change there is no new geometry, so a WM_SIZE handler that sets the same scroll
    // values again does not start another round.
    if (((window.style.Get() & flag) != 0) == show)
        return;
    // Must precede the geometry: ScrollBarMargins reads the style to tell how much room the bars
    // take.
    window.style.Update([&](DWORD& style) { style = show ? (style | flag) : (style & ~flag); });
    // The client area grows or shrinks by the bar: WM_SIZE and a repaint follow.
    ApplyWidgetGeometry(window);
    if (window.widget)
        window.widget->update();
}

void RepaintBar(Window& window, int bar)
{
    if (window.widget)
        window.widget->update(WindowScrollBarRect(window, bar));
}

} // namespace

// Showing or hiding a bar can bring a WM_SIZE whose handler sets the values again, so this happens
// after the update, on a copy. A range that fits its page hides the bar, or with
// SIF_DISABLENOSCROLL leaves it shown but disabled. A call that sets only the position of such a
// range leaves the bar's visibility alone.
int SetWindowScrollInfo(Window& window, int bar, const SCROLLINFO& info, bool redraw)
{
    ScrollBarValues values;
    window.scrollBars.Update([&](WindowScrollBars& bars) {
        ApplyScrollInfo(bars[bar], info);
        const bool needed = NeedsScrolling(bars[bar]);
        if (needed || (info.fMask & SIF_DISABLENOSCROLL))
            bars[bar].enabled = needed;
        values = bars[bar];
    });
    const bool needed = NeedsScrolling(values);
    if (needed || (info.fMask & SIF_DISABLENOSCROLL))
        SetShown(window, bar, true);
    else if (info.fMask & (SIF_RANGE | SIF_PAGE))
        SetShown(window, bar, false);
    if (redraw)
        RepaintBar(window, bar);
    return values.pos;
}

void ShowWindowScrollBar(Window& window, int bar, bool show)
{
    SetShown(window, bar, show);
}

// The flag holds until SetWindowScrollInfo next finds something to scroll, or is given
// SIF_DISABLENOSCROLL, and sets it anew.
void EnableWindowScrollBar(Window& window, int bar, bool enable)
{
    window.scrollBars.Update([&](WindowScrollBars& bars) { bars[bar].enabled = enable; });
    RepaintBar(window, bar);
}

// For a client area of 100 by 100 and dy = -10, the target is rows 0 to 89, filled from rows 10 to
// 99, and rows 90 to 99 come back as uncovered. They are not added to the update region here; that
// is left to the caller.
QRegion ScrollWindowArea(Window& window, int dx, int dy, const QRect& scroll, const QRect& clip, bool children)
{
    const QRect client = window.ClientRect();
    const QRect area = (scroll.isEmpty() ? client : scroll) & client;
    const QRect bounds = (clip.isEmpty() ? client : clip) & client;
    const QRect source = area & bounds;
    const QRect target = source.translated(dx, dy) & bounds;
    {
        Surface& surface = *window.surface;
        std::lock_guard lock(surface.mutex);
        if (!target.isEmpty() && !surface.image.isNull()) {
            const qreal ratio = surface.image.devicePixelRatio();
            // Rounds the edges, not the sizes, so rectangles that touch still touch in device
            // pixels: at a ratio of 1.5 one ending before row 3 stops at device row 4 and the next
            // starts at 5.
            const auto device = [ratio](const QRect& r) {
                return QRect(QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                    QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
            };
            const QRect from = device(target.translated(-dx, -dy));
            // Source and target usually overlap in the same image, so the pixels are copied out
            // before they are drawn back.
            QImage moved = surface.image.copy(from);
            moved.setDevicePixelRatio(1);
            QPainter painter(&surface.image);
            painter.resetTransform();
            // Replaces the target pixels, alpha included, instead of blending with the old ones.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // Cancels the scale the painter takes from the image's pixel ratio; from here on
            // coordinates are device pixels, as the copy with ratio 1 needs.
            painter.scale(1 / ratio, 1 / ratio);
            painter.drawImage(device(target).topLeft(), moved);
        }
    }
    // What waited to be painted moves with the pixels; what the pixels left is uncovered.
    const QRegion waiting = window.updateRegion & source;
    window.updateRegion -= source;
    window.updateRegion += waiting.translated(dx, dy) & bounds;
    QRegion uncovered = QRegion(area & bounds) - QRegion(target);
    if (children) {
        for (const HWND child : window.children.Get()) {
            const WindowPtr childWindow = FindWindowPtr(child);
            if (!childWindow || !childWindow->IsChild())
                continue;
            const QRect rect = WindowRectInParent(*childWindow);
            // Without a scroll rectangle every child moves; with one, those that touch it, and
            // they move whole.
            if (scroll.isEmpty() || area.intersects(rect))
                SetWindowGeometry(*childWindow, rect.translated(dx, dy), true, false);
        }
    }
    RequestPresent(window.handle, area & bounds);
    return uncovered;
}

} // namespace mlt::gui::impl
