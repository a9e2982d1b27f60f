// The up-down control ("msctls_updown32"): two arrow buttons that step a position within a range, once per
// click and again and again while an arrow is held. With UDS_SETBUDDYINT its buddy shows the position, and a
// step starts from what the user typed there.

#include "DC.h"
#include "impl/CommonControls.h"
#include "impl/DcAccess.h"
#include "impl/QtConvert.h"

#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <string>

namespace mlt::gui::impl {
namespace updown {
namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 80;
constexpr COLORREF kFrame = RGB(172, 172, 172);
constexpr COLORREF kPressedFace = RGB(204, 228, 247);

enum class Arrow { None, Up, Down };

struct UpDownState : ControlState {
    int lower = 0;
    int upper = 100;
    int pos = 0;
    HWND buddy = nullptr;
    Arrow held = Arrow::None;
    bool pointerOnHeld = false;
    bool stepped = false; // a step was told since the button went down
    QTimer repeat;
};

UpDownState& StateOf(Window& window)
{
    return window.ControlAs<UpDownState>();
}

bool Horizontal(const Window& window)
{
    return (window.style.Get() & UDS_HORZ) != 0;
}

int Clamped(const UpDownState& state, int position)
{
    return std::clamp(position, std::min(state.lower, state.upper), std::max(state.lower, state.upper));
}

// The up arrow is the upper half, or the right half of a horizontal control.
QRect ArrowRect(Window& window, Arrow arrow)
{
    const QRect client = window.ClientRect();
    if (Horizontal(window)) {
        const int half = client.width() / 2;
        return arrow == Arrow::Up ? QRect(half, 0, client.width() - half, client.height())
                                  : QRect(0, 0, half, client.height());
    }
    const int half = client.height() / 2;
    return arrow == Arrow::Up ? QRect(0, 0, client.width(), half)
                              : QRect(0, half, client.width(), client.height() - half);
}

Arrow ArrowAt(Window& window, QPoint point)
{
    if (ArrowRect(window, Arrow::Up).contains(point))
        return Arrow::Up;
    return ArrowRect(window, Arrow::Down).contains(point) ? Arrow::Down : Arrow::None;
}

bool SetsBuddyText(Window& window)
{
    const UpDownState& state = StateOf(window);
    return (window.style.Get() & UDS_SETBUDDYINT) && state.buddy && WindowExists(state.buddy);
}

// The whole number the buddy shows, if it shows one.
std::optional<int> BuddyNumber(Window& window)
{
    const WindowPtr buddy = FindWindowPtr(StateOf(window).buddy);
    if (!buddy)
        return std::nullopt;
    const CString text = buddy->text.Get();
    std::string digits;
    for (int at = 0; at < text.GetLength(); ++at) {
        const char16_t c = text[at];
        if (c > 0x7F)
            return std::nullopt;
        digits.push_back(static_cast<char>(c));
    }
    const auto first = digits.find_first_not_of(' ');
    const auto last = digits.find_last_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    int value = 0;
    const char* end = digits.data() + last + 1;
    const auto [stop, error] = std::from_chars(digits.data() + first, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

void ShowInBuddy(Window& window)
{
    if (!SetsBuddyText(window))
        return;
    CString text;
    text.Format(u"%d", StateOf(window).pos);
    Deliver(StateOf(window).buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
}

// What the user typed into the buddy is where a step starts from.
void TakeBuddyNumber(Window& window)
{
    if (!SetsBuddyText(window))
        return;
    if (const std::optional<int> typed = BuddyNumber(window))
        StateOf(window).pos = Clamped(StateOf(window), *typed);
}

// The control sits on the buddy's right (left) edge, as tall as it; the buddy gives up the room.
void AlignWithBuddy(Window& window)
{
    const DWORD style = window.style.Get();
    const WindowPtr buddy = FindWindowPtr(StateOf(window).buddy);
    if (!buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || buddy->parent != window.parent)
        return;
    const QRect buddyRect = WindowRectInParent(*buddy);
    const int width = WindowRectInParent(window).width();
    QRect own(0, buddyRect.top(), width, buddyRect.height());
    QRect rest = buddyRect;
    if (style & UDS_ALIGNRIGHT) {
        rest.setRight(buddyRect.right() - width);
        own.moveLeft(rest.right() + 1);
    } else {
        rest.setLeft(buddyRect.left() + width);
        own.moveLeft(buddyRect.left());
    }
    SetWindowGeometry(*buddy, rest, true, true);
    SetWindowGeometry(window, own, true, true);
}

void Tell(Window& window, UINT code)
{
    const WPARAM wParam
        = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(code == SB_THUMBPOSITION ? StateOf(window).pos : 0));
    Deliver(
        window.parent, Horizontal(window) ? WM_HSCROLL : WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(window.handle));
}

// One step of the held arrow, unless the parent refuses it or the position stands at the end of the range.
void Step(Window& window, Arrow arrow)
{
    UpDownState& state = StateOf(window);
    TakeBuddyNumber(window);
    const int towardsUpper = state.upper >= state.lower ? 1 : -1;
    const int delta = arrow == Arrow::Up ? towardsUpper : -towardsUpper;
    NMUPDOWN change{};
    change.iPos = state.pos;
    change.iDelta = delta;
    if (NotifyParent(window, UDN_DELTAPOS, change) != 0)
        return;
    int next = state.pos + change.iDelta;
    const int low = std::min(state.lower, state.upper);
    const int high = std::max(state.lower, state.upper);
    if (next < low || next > high) {
        if (!(window.style.Get() & UDS_WRAP))
            next = Clamped(state, next);
        else
            next = next < low ? high : low;
    }
    if (next == state.pos)
        return;
    state.pos = next;
    ShowInBuddy(window);
    state.stepped = true;
    Tell(window, SB_THUMBPOSITION);
}

void ButtonDown(Window& window, QPoint point)
{
    UpDownState& state = StateOf(window);
    const Arrow arrow = ArrowAt(window, point);
    if (arrow == Arrow::None)
        return;
    SetCaptureWindow(window.handle);
    state.held = arrow;
    state.pointerOnHeld = true;
    state.stepped = false;
    InvalidateWindow(window, false);
    StartRepeating(state.repeat, window.handle, kFirstRepeatMs, kRepeatMs, [](Window& live) {
        const UpDownState& liveState = StateOf(live);
        if (liveState.pointerOnHeld)
            Step(live, liveState.held);
    });
    Step(window, arrow);
}

void MouseMove(Window& window, QPoint point)
{
    UpDownState& state = StateOf(window);
    if (state.held == Arrow::None)
        return;
    const bool onHeld = ArrowAt(window, point) == state.held;
    if (onHeld != state.pointerOnHeld) {
        state.pointerOnHeld = onHeld;
        InvalidateWindow(window, false);
    }
}

void ButtonUp(Window& window)
{
    UpDownState& state = StateOf(window);
    if (state.held == Arrow::None)
        return;
    state.held = Arrow::None;
    state.repeat.stop();
    if (CaptureWindow() == window.handle)
        SetCaptureWindow(nullptr);
    InvalidateWindow(window, false);
    if (std::exchange(state.stepped, false))
        Tell(window, SB_ENDSCROLL);
}

void PaintArrow(QPainter& painter, const QRect& button, Arrow arrow, bool horizontal)
{
    const QPoint centre = button.center();
    const int size = std::max(std::min(button.width() / 4, button.height() / 3), 2);
    QPolygon triangle;
    if (horizontal) {
        const int tip = arrow == Arrow::Up ? size : -size;
        triangle << QPoint(centre.x() + tip / 2, centre.y()) << QPoint(centre.x() - tip / 2, centre.y() - size)
                 << QPoint(centre.x() - tip / 2, centre.y() + size);
    } else {
        const int tip = arrow == Arrow::Up ? -size : size;
        triangle << QPoint(centre.x(), centre.y() + tip / 2) << QPoint(centre.x() - size, centre.y() - tip / 2)
                 << QPoint(centre.x() + size, centre.y() - tip / 2);
    }
    painter.drawPolygon(triangle);
}

void Paint(Window& window)
{
    const UpDownState& state = StateOf(window);
    CPaintDC dc(window.object.Get());
    const bool enabled = !(window.style.Get() & WS_DISABLED);
    for (const Arrow arrow : {Arrow::Up, Arrow::Down}) {
        const QRect button = ArrowRect(window, arrow);
        const bool pressed = state.held == arrow && state.pointerOnHeld;
        dc.FillSolidRect(ToRect(button), pressed ? kPressedFace : GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(ToRect(button), kFrame, kFrame);
        DcAccess::Draw(dc, button, [&](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT)));
            PaintArrow(painter, button, arrow, Horizontal(window));
        });
    }
}

LRESULT SetBuddy(Window& window, HWND buddy)
{
    UpDownState& state = StateOf(window);
    const HWND previous = std::exchange(state.buddy, buddy);
    // The buddy keeps its text until a step or the program sets the position.
    AlignWithBuddy(window);
    return reinterpret_cast<LRESULT>(previous);
}

// The sibling made just before the control.
HWND PreviousSibling(Window& window)
{
    const WindowPtr parent = FindWindowPtr(window.parent);
    if (!parent)
        return nullptr;
    const std::vector<HWND> siblings = parent->children.Get();
    const auto self = std::find(siblings.begin(), siblings.end(), window.handle);
    return self == siblings.begin() ? nullptr : *std::prev(self);
}

} // namespace
} // namespace updown

std::unique_ptr<ControlState> MakeUpDownState()
{
    return std::make_unique<updown::UpDownState>();
}

LRESULT UpDownProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace updown;
    UpDownState& state = StateOf(window);
    if (HandleHeldButton(window, message, lParam, {ButtonDown, MouseMove, ButtonUp}))
        return 0;
    switch (message) {
    case WM_CREATE:
        if (window.style.Get() & UDS_AUTOBUDDY)
            SetBuddy(window, PreviousSibling(window));
        return 0;
    case UDM_SETRANGE:
        state.lower = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        state.upper = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        state.pos = Clamped(state, state.pos);
        return 0;
    case UDM_SETRANGE32:
        state.lower = static_cast<int>(wParam);
        state.upper = static_cast<int>(lParam);
        state.pos = Clamped(state, state.pos);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(state.upper), static_cast<WORD>(state.lower));
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = state.lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = state.upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = state.pos;
        state.pos = Clamped(state, message == UDM_SETPOS ? static_cast<short>(lParam) : static_cast<int>(lParam));
        ShowInBuddy(window);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        bool failed = false;
        if (SetsBuddyText(window)) {
            const std::optional<int> typed = BuddyNumber(window);
            failed = !typed;
            if (typed)
                state.pos = Clamped(state, *typed);
        }
        if (message == UDM_GETPOS)
            return MAKELONG(static_cast<WORD>(state.pos), failed ? 1 : 0);
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = failed;
        return state.pos;
    }
    case UDM_SETBUDDY:
        return SetBuddy(window, reinterpret_cast<HWND>(wParam));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(state.buddy);
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ENABLE:
        InvalidateWindow(window, false);
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
