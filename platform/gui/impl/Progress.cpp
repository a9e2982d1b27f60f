// The progress bar ("msctls_progress32"): how far a position has come between a minimum and a maximum, as a
// smooth bar (PBS_SMOOTH) or as blocks, across or (PBS_VERTICAL) up.

#include "DC.h"
#include "impl/CommonControls.h"
#include "impl/QtConvert.h"

#include <algorithm>

namespace mlt::gui::impl {
namespace progress {
namespace {

constexpr COLORREF kDefaultBar = RGB(6, 176, 37);
constexpr int kBlockGap = 2;
constexpr COLORREF kFrame = RGB(188, 188, 188);

// The control's data, with the values a new bar starts with. SetPosition is the only writer of pos
// and keeps it at min or above, and at max or below unless max lies under min.
struct ProgressState : ControlState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int step = 10;
    // CLR_DEFAULT stands for no colour chosen; Paint puts the built-in colour in its place, so
    // sending CLR_DEFAULT brings that back.
    COLORREF bar = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;
};

ProgressState& StateOf(Window& window)
{
    return window.ControlAs<ProgressState>();
}

LRESULT SetPosition(Window& window, int position)
{
    ProgressState& state = StateOf(window);
    const int old = state.pos;
    // std::clamp needs an upper bound no lower than the lower one. With max under min both bounds
    // become min, and the bar shows empty.
    state.pos = std::clamp(position, state.min, std::max(state.min, state.max));
    if (state.pos != old)
        InvalidateWindow(window, false);
    return old;
}

LRESULT SetRange(Window& window, int min, int max)
{
    ProgressState& state = StateOf(window);
    // The answer has 16 bits for each limit, so wider limits set by PBM_SETRANGE32 come back cut.
    const LRESULT old = MAKELPARAM(state.min, state.max);
    state.min = min;
    state.max = max;
    // Runs after the new limits are stored, so that the old position is pulled inside them.
    SetPosition(window, state.pos);
    // An unchanged position still fills another share of the new range, which SetPosition alone
    // would not repaint.
    InvalidateWindow(window, false);
    return old;
}

void Paint(Window& window)
{
    const ProgressState& state = StateOf(window);
    CPaintDC dc(window.object.Get());
    const QRect client = window.ClientRect();
    dc.Draw3dRect(ToRect(client), kFrame, kFrame);
    // The bar runs inside the frame.
    const QRect track = client.adjusted(1, 1, -1, -1);
    dc.FillSolidRect(ToRect(track), state.background == CLR_DEFAULT ? RGB(230, 230, 230) : state.background);
    const bool vertical = (window.style.Get() & PBS_VERTICAL) != 0;
    const int length = vertical ? track.height() : track.width();
    // At least 1, so that an empty range does not divide by zero.
    const int span = std::max(state.max - state.min, 1);
    // Multiplied in 64 bits, since position times length can pass an int. Position 50 of 0 to 100
    // on a track of 198 pixels fills 99.
    const int filled = static_cast<int>(static_cast<long long>(state.pos - state.min) * length / span);
    const COLORREF bar = state.bar == CLR_DEFAULT ? kDefaultBar : state.bar;
    // Takes distances from the bar's start. Upright bars measure from below, and the 1 is there
    // because QRect's bottom is the last row inside.
    const auto fill = [&](int from, int to) {
        if (vertical)
            dc.FillSolidRect(track.left(), track.bottom() + 1 - to, track.width(), to - from, bar);
        else
            dc.FillSolidRect(track.left() + from, track.top(), to - from, track.height(), bar);
    };
    if (window.style.Get() & PBS_SMOOTH) {
        fill(0, filled);
        return;
    }
    // Blocks of two thirds the bar's breadth, only whole ones.
    const int block = std::max((vertical ? track.width() : track.height()) * 2 / 3, 2);
    // A track 18 high has blocks of 12 every 14 pixels; with 99 filled, the seventh ends at 96 and
    // an eighth, ending at 110, is left out.
    for (int at = 0; at + block <= filled; at += block + kBlockGap)
        fill(at, at + block);
}

} // namespace
} // namespace progress

std::unique_ptr<ControlState> MakeProgressState()
{
    return std::make_unique<progress::ProgressState>();
}

LRESULT ProgressProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace progress;
    ProgressState& state = StateOf(window);
    switch (message) {
    case PBM_SETRANGE:
        return SetRange(
            window, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    case PBM_SETRANGE32:
        return SetRange(window, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
            *range = PBRANGE{state.min, state.max};
        // The pointer is optional; a nonzero wParam asks for the lower limit as the result, zero
        // for the upper.
        return wParam ? state.min : state.max;
    case PBM_SETPOS:
        return SetPosition(window, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return SetPosition(window, state.pos + static_cast<int>(wParam));
    case PBM_GETPOS:
        return state.pos;
    case PBM_SETSTEP:
        return std::exchange(state.step, static_cast<int>(wParam));
    case PBM_STEPIT: {
        // Past the maximum the bar starts again from the minimum.
        const int next = state.pos + state.step;
        const int span = std::max(state.max - state.min, 1);
        // The overshoot carries over: at 95 of 0 to 100, a step of 10 gives 105 and lands on 5.
        // Exactly 100 stays, so a full bar can be seen. A negative step stops at the minimum
        // through SetPosition's clamp.
        return SetPosition(window, next > state.max ? state.min + (next - state.min) % span : next);
    }
    case PBM_SETBARCOLOR:
        InvalidateWindow(window, false);
        return static_cast<LRESULT>(std::exchange(state.bar, static_cast<COLORREF>(lParam)));
    case PBM_SETBKCOLOR:
        InvalidateWindow(window, false);
        return static_cast<LRESULT>(std::exchange(state.background, static_cast<COLORREF>(lParam)));
    case WM_ERASEBKGND:
        // Paint covers the frame and the whole track itself, so erasing first would only add
        // flicker.
        return TRUE;
    case WM_PAINT:
        Paint(window);
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
