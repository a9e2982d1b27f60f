// The slider ("msctls_trackbar32"): a thumb on a channel between a minimum and a maximum. The user moves it by
// dragging, by clicking beside it (a page at a time while the button is held) and by keys; the parent hears of
// each step with WM_HSCROLL or WM_VSCROLL (TB_xxx codes, lParam the slider).

#include "DC.h"
#include "impl/CommonControls.h"
#include "impl/DcAccess.h"
#include "impl/QtConvert.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <set>

namespace mlt::gui::impl {
namespace trackbar {
namespace {

constexpr int kThumbLength = 11; // along the channel
constexpr int kThumbBreadth = 19;
constexpr int kChannelThickness = 4;
constexpr int kTickLength = 3;
constexpr int kFirstRepeatMs = 350;
constexpr int kRepeatMs = 100;

// A press sets either dragging or paging and the release clears both, so a held button either
// moves the thumb with the pointer or pages towards it.
struct TrackbarState : ControlState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int line = 1;
    int page = 20;
    int frequency = 1;
    std::set<int> tics;
    bool dragging = false;
    int grip = 0; // where the thumb was taken, from its centre
    QPoint pressedAt; // a press beside the thumb pages towards it while the button is held
    bool paging = false;
    QTimer repeat;
};

TrackbarState& StateOf(Window& window)
{
    return window.ControlAs<TrackbarState>();
}

bool Vertical(const Window& window)
{
    return (window.style.Get() & TBS_VERT) != 0;
}

int Length(Window& window)
{
    const QRect client = window.ClientRect();
    return Vertical(window) ? client.height() : client.width();
}

int Along(Window& window, QPoint point)
{
    return Vertical(window) ? point.y() : point.x();
}

// The channel, across the control where the thumb's middle runs, as long as the thumb's centre travels.
QRect ChannelRect(Window& window)
{
    const QRect client = window.ClientRect();
    // Half a thumb and two pixels stay free at each end, so the thumb fits inside at both
    // extremes: a control 200 long gets a channel of 186 pixels from 7 on. A control too short for
    // that still gets a length of one.
    const int start = kThumbLength / 2 + 2;
    const int length = std::max(Length(window) - 2 * start, 1);
    const int breadth = Vertical(window) ? client.width() : client.height();
    // At most 25 pixels of the breadth count, the thumb with ticks on both sides, so a broader
    // control keeps its channel near the top or left: 30 pixels give an offset of 10.
    const int across = (std::min(breadth, kThumbBreadth + 2 * kTickLength) - kChannelThickness) / 2;
    return Vertical(window) ? QRect(across, start, kChannelThickness, length)
                            : QRect(start, across, length, kChannelThickness);
}

// The last channel pixel belongs to max, hence length - 1. With a range of 0 to 100 and a channel
// of 186 pixels from 7, position 50 gives 50 * 185 / 100 = 92, so pixel 99. The product is taken
// in 64 bits against overflow, and span is at least one so that an empty range does not divide by
// zero.
int PixelOf(Window& window, int position)
{
    const TrackbarState& state = StateOf(window);
    const QRect channel = ChannelRect(window);
    const int start = Vertical(window) ? channel.top() : channel.left();
    const int length = Vertical(window) ? channel.height() : channel.width();
    const int span = std::max(state.max - state.min, 1);
    return start + static_cast<int>(static_cast<long long>(position - state.min) * (length - 1) / span);
}

// Goes the other way from PixelOf and rounds to the nearest position by adding half the length:
// pixel 99 of that channel gives (92 * 100 + 92) / 185 = 50. A pointer beyond the channel counts
// as at its nearer end.
int PositionAt(Window& window, int pixel)
{
    const TrackbarState& state = StateOf(window);
    const QRect channel = ChannelRect(window);
    const int start = Vertical(window) ? channel.top() : channel.left();
    const int length = std::max((Vertical(window) ? channel.height() : channel.width()) - 1, 1);
    const long long offset = std::clamp(pixel - start, 0, length);
    return state.min + static_cast<int>((offset * (state.max - state.min) + length / 2) / length);
}

// Both thumb sizes are odd, so its centre falls exactly on the pixel of the position; ButtonDown
// measures the grip from there.
QRect ThumbRect(Window& window)
{
    const QRect channel = ChannelRect(window);
    const int centre = PixelOf(window, StateOf(window).pos);
    const QPoint middle = channel.center();
    return Vertical(window)
        ? QRect(middle.x() - kThumbBreadth / 2, centre - kThumbLength / 2, kThumbBreadth, kThumbLength)
        : QRect(centre - kThumbLength / 2, middle.y() - kThumbBreadth / 2, kThumbLength, kThumbBreadth);
}

// Callers that move the thumb set the position first, so a parent that asks with TBM_GETPOS
// already gets the new one. The position itself travels only with the two thumb codes, cut to 16
// bits; the other codes carry zero.
void Tell(Window& window, UINT code)
{
    const int pos = StateOf(window).pos;
    const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    Deliver(window.parent, Vertical(window) ? WM_VSCROLL : WM_HSCROLL,
        MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(thumb ? pos : 0)),
        reinterpret_cast<LPARAM>(window.handle));
}

// Redraws but does not tell the parent, so TBM_SETPOS stays silent; the result says whether
// anything changed. If max lies below min the position becomes min, as std::clamp needs ordered
// bounds.
bool SetPosition(Window& window, int position)
{
    TrackbarState& state = StateOf(window);
    const int clamped = std::clamp(position, state.min, std::max(state.min, state.max));
    if (clamped == state.pos)
        return false;
    state.pos = clamped;
    InvalidateWindow(window, true);
    return true;
}

// A page towards the pointer, while the thumb has not reached it.
void PageTowards(Window& window)
{
    TrackbarState& state = StateOf(window);
    const int target = Along(window, state.pressedAt);
    const int centre = PixelOf(window, state.pos);
    // Within 5 pixels of its centre the thumb has reached the pointer; stopping the timer ends the
    // paging for this press, as only ButtonDown starts it.
    if (std::abs(target - centre) <= kThumbLength / 2) {
        state.repeat.stop();
        return;
    }
    const bool up = target < centre;
    SetPosition(window, state.pos + (up ? -state.page : state.page));
    Tell(window, up ? TB_PAGEUP : TB_PAGEDOWN);
}

void ButtonDown(Window& window, QPoint point)
{
    TrackbarState& state = StateOf(window);
    TakeFocus(window);
    SetCaptureWindow(window.handle);
    const QRect thumb = ThumbRect(window);
    if (thumb.contains(point)) {
        state.dragging = true;
        // Taken at 102 with the thumb's centre at 99, the grip is 3; MouseMove subtracts it so
        // that the thumb does not jump to the pointer.
        state.grip = Along(window, point) - Along(window, thumb.center());
        return;
    }
    state.paging = true;
    state.pressedAt = point;
    // Started before the first page, since PageTowards stops the timer at once when the press lies
    // level with the thumb but outside its breadth.
    StartRepeating(state.repeat, window.handle, kFirstRepeatMs, kRepeatMs, PageTowards);
    PageTowards(window);
}

void MouseMove(Window& window, QPoint point)
{
    TrackbarState& state = StateOf(window);
    if (state.paging)
        state.pressedAt = point;
    if (!state.dragging)
        return;
    // Several pixels can fall on one position; the parent hears only of real changes.
    if (SetPosition(window, PositionAt(window, Along(window, point) - state.grip)))
        Tell(window, TB_THUMBTRACK);
}

void ButtonUp(Window& window)
{
    TrackbarState& state = StateOf(window);
    // The flags are cleared before the capture is released and the parent told, so that code
    // running from those calls finds no press in progress.
    const bool dragged = std::exchange(state.dragging, false);
    const bool paged = std::exchange(state.paging, false);
    state.repeat.stop();
    if (CaptureWindow() == window.handle)
        SetCaptureWindow(nullptr);
    if (!dragged && !paged)
        return;
    if (dragged)
        Tell(window, TB_THUMBPOSITION);
    Tell(window, TB_ENDTRACK);
    NotifyParent(window, NM_RELEASEDCAPTURE);
}

// The code and new position of a key, or none for other keys.
std::optional<std::pair<UINT, int>> KeyStep(Window& window, WPARAM key)
{
    // The targets may lie outside the range; SetPosition brings them back. Up and left lower the
    // position in both orientations.
    const TrackbarState& state = StateOf(window);
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        return std::pair(TB_LINEUP, state.pos - state.line);
    case VK_RIGHT:
    case VK_DOWN:
        return std::pair(TB_LINEDOWN, state.pos + state.line);
    case VK_PRIOR:
        return std::pair(TB_PAGEUP, state.pos - state.page);
    case VK_NEXT:
        return std::pair(TB_PAGEDOWN, state.pos + state.page);
    case VK_HOME:
        return std::pair(TB_TOP, state.min);
    case VK_END:
        return std::pair(TB_BOTTOM, state.max);
    default:
        return std::nullopt;
    }
}

// With automatic ticks, a range of 0 to 100 and a frequency of 20 give 0, 100, 20, 40, 60 and 80:
// the ends come first and the loop stays strictly between them.
std::vector<int> TicPositions(Window& window)
{
    const TrackbarState& state = StateOf(window);
    std::vector<int> positions{state.min, state.max};
    if (window.style.Get() & TBS_AUTOTICKS) {
        for (int at = state.min + state.frequency; at < state.max; at += std::max(state.frequency, 1))
            positions.push_back(at);
    }
    positions.insert(positions.end(), state.tics.begin(), state.tics.end());
    return positions;
}

void Paint(Window& window)
{
    CPaintDC dc(window.object.Get());
    const QRect client = window.ClientRect();
    // The parent may supply the background brush; a null answer falls back to the face colour.
    const auto brush = reinterpret_cast<HBRUSH>(Deliver(
        window.parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(window.handle)));
    dc.FillRect(ToRect(client), brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    const DWORD style = window.style.Get();
    const bool enabled = !(style & WS_DISABLED);
    const QRect channel = ChannelRect(window);
    const QRect thumb = ThumbRect(window);
    DcAccess::Draw(dc, client, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(214, 214, 214));
        painter.setBrush(QColor(231, 234, 234));
        // Half a pixel inwards puts the outline on pixel centres, so that it stays sharp with
        // antialiasing.
        painter.drawRoundedRect(QRectF(channel).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (!(style & TBS_NOTICKS)) {
            painter.setPen(QColor(160, 160, 160));
            for (const int at : TicPositions(window)) {
                const int pixel = PixelOf(window, at);
                // With neither style set the ticks lie below or to the right; TBS_TOP moves them
                // to the other side and TBS_BOTH draws both. They hang from the thumb's edges
                // across the channel, which do not change with the position.
                const bool before = (style & (TBS_TOP | TBS_BOTH)) != 0;
                const bool after = !(style & TBS_TOP) || (style & TBS_BOTH);
                if (Vertical(window)) {
                    if (before)
                        painter.drawLine(thumb.left() - kTickLength, pixel, thumb.left() - 2, pixel);
                    if (after)
                        painter.drawLine(thumb.right() + 2, pixel, thumb.right() + kTickLength, pixel);
                } else {
                    if (before)
                        painter.drawLine(pixel, thumb.top() - kTickLength, pixel, thumb.top() - 2);
                    if (after)
                        painter.drawLine(pixel, thumb.bottom() + 2, pixel, thumb.bottom() + kTickLength);
                }
            }
        }
        if (!(style & TBS_NOTHUMB)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(enabled ? ToQColor(GetSysColor(COLOR_HIGHLIGHT)) : QColor(204, 204, 204));
            painter.drawRoundedRect(QRectF(thumb), 3, 3);
        }
    });
    if (FocusWindow() == window.handle) {
        CRect focus = ToRect(client);
        dc.DrawFocusRect(focus);
    }
}

// Writes one end through the pointer and pulls the position back into the range: at 80 in 0 to
// 100, a new maximum of 50 makes it 50. The parent is not told.
LRESULT SetRangeEnd(Window& window, int* end, int value, bool redraw)
{
    *end = value;
    TrackbarState& state = StateOf(window);
    state.pos = std::clamp(state.pos, state.min, std::max(state.min, state.max));
    if (redraw)
        InvalidateWindow(window, true);
    return 0;
}

} // namespace
} // namespace trackbar

std::unique_ptr<ControlState> MakeTrackbarState()
{
    return std::make_unique<trackbar::TrackbarState>();
}

LRESULT TrackbarProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace trackbar;
    TrackbarState& state = StateOf(window);
    const auto value = static_cast<int>(lParam);
    if (HandleHeldButton(window, message, lParam, {ButtonDown, MouseMove, ButtonUp}))
        return 0;
    switch (message) {
    case TBM_GETPOS:
        return state.pos;
    case TBM_SETPOS:
        SetPosition(window, value);
        return 0;
    case TBM_GETRANGEMIN:
        return state.min;
    case TBM_GETRANGEMAX:
        return state.max;
    case TBM_SETRANGE:
        // min is written first so that the clamping in SetRangeEnd sees both new ends. The cast to
        // short keeps the sign: a word of 0xFFF6 means -10.
        state.min = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        return SetRangeEnd(window, &state.max, static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))), wParam);
    case TBM_SETRANGEMIN:
        return SetRangeEnd(window, &state.min, value, wParam);
    case TBM_SETRANGEMAX:
        return SetRangeEnd(window, &state.max, value, wParam);
    case TBM_SETPAGESIZE:
        return std::exchange(state.page, value);
    case TBM_GETPAGESIZE:
        return state.page;
    case TBM_SETLINESIZE:
        return std::exchange(state.line, value);
    case TBM_GETLINESIZE:
        return state.line;
    case TBM_SETTICFREQ:
        state.frequency = std::max(static_cast<int>(wParam), 1);
        InvalidateWindow(window, true);
        return 0;
    case TBM_SETTIC:
        // Both ends have their ticks already, so only positions strictly between them are taken.
        if (value <= state.min || value >= state.max)
            return FALSE;
        state.tics.insert(value);
        InvalidateWindow(window, true);
        return TRUE;
    case TBM_CLEARTICS:
        state.tics.clear();
        if (wParam)
            InvalidateWindow(window, true);
        return 0;
    case TBM_GETNUMTICS:
        return (window.style.Get() & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(TicPositions(window).size());
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam)
                = ToRect(message == TBM_GETTHUMBRECT ? ThumbRect(window) : ChannelRect(window));
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_KEYDOWN:
        if (const auto step = KeyStep(window, wParam); step && !(window.style.Get() & WS_DISABLED)) {
            SetPosition(window, step->second);
            Tell(window, step->first);
        }
        return 0;
    case WM_KEYUP:
        // Releasing one of these keys closes the run of steps that holding it made.
        if (KeyStep(window, wParam))
            Tell(window, TB_ENDTRACK);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // The focus rectangle and the thumb's colour depend on these states.
        InvalidateWindow(window, true);
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
