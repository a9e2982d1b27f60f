// The scroll bar control ("ScrollBar"): a bar over its whole client area that tells its parent what the user
// does with it.

#include "ScrollBar.h"
#include "impl/CommonControls.h"
#include "impl/DcAccess.h"
#include "impl/ScrollBars.h"

namespace mlt::gui::impl {
namespace scroll_bar {
namespace {

struct ScrollBarState;

bool IsVertical(const Window& window)
{
    return (window.style.Get() & SBS_VERT) != 0;
}

// The parent hears of every step; the thumb shows where it is dragged until the button goes up.
class ControlHost : public ScrollBarHost {
public:
    explicit ControlHost(HWND window) : m_window(window) {}

    std::optional<ScrollBarLayout> Layout() const override;
    void Send(UINT code, int position) override;
    void ShowTracking(ScrollPart pressed, std::optional<int> trackPos) override;

private:
    HWND m_window;
};

// The press holds a reference to the host, so the host is declared first: members are destroyed in
// reverse order and the press goes before what it refers to.
struct ScrollBarState : ControlState {
    ScrollBarValues values;
    ScrollPart pressed = ScrollPart::None;
    std::unique_ptr<ControlHost> host;
    std::unique_ptr<ScrollBarTracking> press;
};

// Computed afresh from the client rectangle, style and values at each call, so a resize or new
// values count from the next paint, move or repeat.
ScrollBarLayout LayoutOf(Window& window)
{
    return ScrollBarLayout(window.ClientRect(), IsVertical(window), window.ControlAs<ScrollBarState>().values);
}

std::optional<ScrollBarLayout> ControlHost::Layout() const
{
    const WindowPtr live = FindWindowPtr(m_window);
    return live ? std::optional(LayoutOf(*live)) : std::nullopt;
}

// Only tells the parent; the control's own position stays as it is until the parent sets it. WORD
// keeps the low 16 bits, so 70000 arrives as 4464. While the thumb is held the whole number can be
// read through SIF_TRACKPOS, because the tracking calls ShowTracking before it sends
// SB_THUMBTRACK.
void ControlHost::Send(UINT code, int position)
{
    const WindowPtr live = FindWindowPtr(m_window);
    if (!live)
        return;
    Deliver(live->parent, IsVertical(*live) ? WM_VSCROLL : WM_HSCROLL,
        MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)), reinterpret_cast<LPARAM>(m_window));
}

void ControlHost::ShowTracking(ScrollPart pressed, std::optional<int> trackPos)
{
    const WindowPtr live = FindWindowPtr(m_window);
    if (!live)
        return;
    auto& state = live->ControlAs<ScrollBarState>();
    state.pressed = pressed;
    state.values.tracking = trackPos.has_value();
    // Without a track position the thumb falls back to the stored position, which is wherever the
    // parent last put it.
    state.values.trackPos = trackPos.value_or(state.values.pos);
    InvalidateWindow(*live, false);
}

// The values change either way; the redraw flag decides only whether the bar is repainted. The
// returned position is the one after clamping.
int ApplyAndShow(Window& window, const SCROLLINFO& info, bool redraw)
{
    const int position = ApplyScrollInfo(window.ControlAs<ScrollBarState>().values, info);
    if (redraw)
        InvalidateWindow(window, false);
    return position;
}

void EndPress(Window& window)
{
    auto& state = window.ControlAs<ScrollBarState>();
    // The press leaves the state before Release sends its last codes. A WM_CAPTURECHANGED that
    // arrives meanwhile, or after the button went up, finds nothing to end, so SB_ENDSCROLL goes
    // out once per press.
    if (const std::unique_ptr<ScrollBarTracking> press = std::move(state.press))
        press->Release();
}

// SB_ENDSCROLL stands for "not a scroll key"; both key handlers test for it. Either pair of arrow
// keys works on either kind of bar.
UINT KeyCode(WPARAM key)
{
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        return SB_ENDSCROLL;
    }
}

} // namespace
} // namespace scroll_bar

std::unique_ptr<ControlState> MakeScrollBarState()
{
    return std::make_unique<scroll_bar::ScrollBarState>();
}

LRESULT ScrollBarProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace scroll_bar;
    auto& state = window.ControlAs<ScrollBarState>();
    // Made at the first message and kept; the mouse and key cases below dereference it without a
    // check.
    if (!state.host)
        state.host = std::make_unique<ControlHost>(window.handle);
    const auto infoOf = [](UINT mask, int position) {
        return SCROLLINFO{sizeof(SCROLLINFO), mask, 0, 0, 0, position, 0};
    };
    switch (message) {
    case SBM_SETPOS: {
        // The old position is the answer here and for the range messages, whereas
        // SBM_SETSCROLLINFO answers with the new one. With position 80 and no page, a new range of
        // 0 to 50 moves the position to 50 and returns 80.
        const int before = state.values.pos;
        ApplyAndShow(window, infoOf(SIF_POS, static_cast<int>(wParam)), lParam != 0);
        return before;
    }
    case SBM_GETPOS:
        return state.values.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int before = state.values.pos;
        SCROLLINFO info = infoOf(SIF_RANGE, 0);
        info.nMin = static_cast<int>(wParam);
        info.nMax = static_cast<int>(lParam);
        ApplyAndShow(window, info, message == SBM_SETRANGEREDRAW);
        return before;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = state.values.min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = state.values.max;
        return 0;
    case SBM_SETSCROLLINFO:
        return lParam ? ApplyAndShow(window, *reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0) : 0;
    case SBM_GETSCROLLINFO:
        if (!lParam)
            return FALSE;
        ReadScrollInfo(state.values, *reinterpret_cast<SCROLLINFO*>(lParam));
        return TRUE;
    case SBM_ENABLE_ARROWS:
        state.values.enabled = wParam != ESB_DISABLE_BOTH;
        InvalidateWindow(window, false);
        return TRUE;
    // Painting fills the whole bar with the track colour first, so erasing would only add flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        CPaintDC dc(window.object.Get());
        const ScrollBarLayout layout = LayoutOf(window);
        DcAccess::Draw(
            dc, window.ClientRect(), [&](QPainter& painter) { PaintScrollBar(painter, layout, state.pressed); });
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if ((window.style.Get() & WS_DISABLED) || state.press)
            return 0;
        // With the capture, moves and the button's release reach the control even when the pointer
        // has left it. It is taken before the tracking object exists because that constructor
        // already sends the first code.
        SetCaptureWindow(window.handle);
        auto press
            = std::make_unique<ScrollBarTracking>(*state.host, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        // The point may hit no part, as on a disabled bar or a track without a thumb. Then nothing
        // is kept and the capture is given back, provided it is still this window's.
        if (press->Active())
            state.press = std::move(press);
        else if (CaptureWindow() == window.handle)
            SetCaptureWindow(nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state.press)
            state.press->Move(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONUP:
        EndPress(window);
        if (CaptureWindow() == window.handle)
            SetCaptureWindow(nullptr);
        return 0;
    // Losing the capture to another window ends the press just as letting the button go does.
    case WM_CAPTURECHANGED:
        EndPress(window);
        return 0;
    case WM_KEYDOWN:
        if (KeyCode(wParam) != SB_ENDSCROLL)
            state.host->Send(KeyCode(wParam), 0);
        return 0;
    // Closes a series of key codes with SB_ENDSCROLL, as the end of a mouse press does.
    case WM_KEYUP:
        if (KeyCode(wParam) != SB_ENDSCROLL)
            state.host->Send(SB_ENDSCROLL, 0);
        return 0;
    case WM_ENABLE:
        InvalidateWindow(window, false);
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
