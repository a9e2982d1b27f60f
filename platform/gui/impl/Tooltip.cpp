// The tooltip class: tools are rectangles of windows with a text; the text shows near the pointer once it has
// rested on a tool, and goes when the pointer leaves the tool, a button is pressed, or after a while.

#include "Wnd.h"
#include "impl/CommonControls.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace mlt::gui::impl {
namespace {

// Timers of the tooltip window, with times in milliseconds: the wait before a text shows, the
// repeated look at whether the pointer is still on the tool, and the longest time a text stays.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kTrackTimer = 2;
constexpr UINT_PTR kPopTimer = 3;
constexpr UINT kInitialDelay = 500;
constexpr UINT kTrackPeriod = 100;
constexpr UINT kPopDelay = 5000;
constexpr int kPaddingX = 4;
constexpr int kPaddingY = 2;

struct Tool {
    HWND window;
    UINT_PTR id;
    CRect rect; // client coordinates of the window
    CString text;
};

// pending and shown are indexes into tools, with -1 for none. At most one of them is set at a
// time: a shown text is hidden before another tool becomes pending, and pending is cleared before
// its text shows.
struct TooltipState : ControlState {
    bool active = true;
    // Zero or less means no limit; a positive width in pixels wraps the text.
    int maxWidth = -1;
    std::vector<Tool> tools;
    int pending = -1; // the tool whose text shows when the initial timer fires
    int shown = -1;
};

// Window and id together name a tool; if two entries share them, the one added first is found.
int FindTool(const TooltipState& state, HWND window, UINT_PTR id)
{
    for (size_t i = 0; i < state.tools.size(); ++i) {
        if (state.tools[i].window == window && state.tools[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

int ToolAt(const TooltipState& state, HWND window, CPoint point)
{
    for (size_t i = 0; i < state.tools.size(); ++i) {
        if (state.tools[i].window == window && state.tools[i].rect.PtInRect(point))
            return static_cast<int>(i);
    }
    return -1;
}

// Measuring and painting both take their flags from here, so the text breaks the same way in both.
// Ampersands are shown as they are.
UINT TextFormat(const TooltipState& state)
{
    return DT_NOPREFIX | (state.maxWidth > 0 ? DT_WORDBREAK : 0);
}

void Hide(Window& window, TooltipState& state)
{
    state.shown = -1;
    window.object.Get()->KillTimer(kTrackTimer);
    window.object.Get()->KillTimer(kPopTimer);
    ShowWindowNow(window, false, false);
}

void CancelPending(Window& window, TooltipState& state)
{
    state.pending = -1;
    window.object.Get()->KillTimer(kInitialTimer);
}

void Show(Window& window, TooltipState& state, int tool)
{
    const CString& text = state.tools[static_cast<size_t>(tool)].text;
    CClientDC dc(window.object.Get());
    dc.SelectObject(ControlFontObject(window));
    CRect measured(0, 0, state.maxWidth > 0 ? state.maxWidth : 0x7FFF, 0);
    dc.DrawText(text, &measured, TextFormat(state) | DT_CALCRECT);
    // Padding on both sides and a frame of one pixel: a text of 100 by 16 makes a window of 110 by
    // 22.
    const QSize size(measured.Width() + 2 * kPaddingX + 2, measured.Height() + 2 * kPaddingY + 2);
    QPoint at = QCursor::pos() + QPoint(0, 21);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a screen 1920 wide starting at 0, right() is 1919, so a window 110 wide starts at
        // 1809 at most. The inner max keeps the upper bound from falling below the lower, which
        // std::clamp requires; a tip wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    // Paint takes the text from shown, so it is set before the window appears.
    state.shown = tool;
    SetWindowGeometry(window, QRect(at, size), true, true);
    ShowWindowNow(window, true, false);
    InvalidateWindow(window, true);
    window.object.Get()->SetTimer(kTrackTimer, kTrackPeriod);
    window.object.Get()->SetTimer(kPopTimer, kPopDelay);
}

// Reads the pointer itself rather than a message, so the tracking timer notices a departure that
// nobody relayed. A tool whose window is gone counts as left.
bool CursorOnTool(const Tool& tool)
{
    const WindowPtr owner = FindWindowPtr(tool.window);
    if (!owner)
        return false;
    const QPoint client = QCursor::pos() - ClientOriginOnScreen(*owner);
    return tool.rect.PtInRect(CPoint(client.x(), client.y()));
}

void Relay(Window& window, TooltipState& state, const MSG& msg)
{
    if (msg.message != WM_MOUSEMOVE) {
        // The range runs over the presses, releases and double clicks of the left, right and
        // middle buttons. Messages outside these cases change nothing.
        const bool ends = (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK)
            || msg.message == WM_MOUSELEAVE || msg.message == WM_NCMOUSEMOVE;
        if (ends) {
            CancelPending(window, state);
            if (state.shown >= 0)
                Hide(window, state);
        }
        return;
    }
    const int tool = ToolAt(state, msg.hwnd, CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
    if (tool < 0 || !state.active || state.tools[static_cast<size_t>(tool)].text.IsEmpty()) {
        CancelPending(window, state);
        if (state.shown >= 0)
            Hide(window, state);
        return;
    }
    // Moves within the same tool leave the timer alone, so the delay counts from entering the tool
    // and not from the last move.
    if (tool == state.shown || tool == state.pending)
        return;
    // Noted before Hide resets shown: going from a visible text straight to another tool waits 100
    // ms instead of 500.
    const bool switching = state.shown >= 0;
    if (switching)
        Hide(window, state);
    state.pending = tool;
    window.object.Get()->SetTimer(kInitialTimer, switching ? kTrackPeriod : kInitialDelay);
}

void Paint(Window& window, TooltipState& state)
{
    CPaintDC dc(window.object.Get());
    const QSize size = window.clientSize.Get();
    CRect client(0, 0, size.width(), size.height());
    // Filling everything and then all but the outermost pixel leaves a frame of one pixel.
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNSHADOW));
    client.DeflateRect(1, 1);
    dc.FillSolidRect(&client, GetSysColor(COLOR_INFOBK));
    if (state.shown < 0)
        return;
    dc.SelectObject(ControlFontObject(window));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    client.DeflateRect(kPaddingX, kPaddingY);
    dc.DrawText(state.tools[static_cast<size_t>(state.shown)].text, &client, TextFormat(state));
}

} // namespace

std::unique_ptr<ControlState> MakeTooltipState()
{
    return std::make_unique<TooltipState>();
}

LRESULT TooltipProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& state = window.ControlAs<TooltipState>();
    switch (message) {
    case TTM_ACTIVATE:
        state.active = wParam != 0;
        if (!state.active) {
            CancelPending(window, state);
            if (state.shown >= 0)
                Hide(window, state);
        }
        return 0;
    case TTM_ADDTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!info)
            return FALSE;
        state.tools.push_back(
            Tool{info->hwnd, info->uId, CRect(info->rect), info->lpszText ? CString(info->lpszText) : CString()});
        return TRUE;
    }
    case TTM_DELTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        const int tool = info ? FindTool(state, info->hwnd, info->uId) : -1;
        if (tool >= 0) {
            // Erasing shifts the indexes of the tools behind it, so both indexes are reset first,
            // even when they point at another tool.
            CancelPending(window, state);
            if (state.shown >= 0)
                Hide(window, state);
            state.tools.erase(state.tools.begin() + tool);
        }
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        const int tool = info ? FindTool(state, info->hwnd, info->uId) : -1;
        if (tool >= 0) {
            state.tools[static_cast<size_t>(tool)].text = info->lpszText ? CString(info->lpszText) : CString();
            // Show measures again, as the new text may need a window of another size.
            if (tool == state.shown)
                Show(window, state, tool);
        }
        return 0;
    }
    case TTM_GETTEXT: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        const int tool = info ? FindTool(state, info->hwnd, info->uId) : -1;
        if (!info || !info->lpszText || wParam == 0)
            return 0;
        const CString text = tool >= 0 ? state.tools[static_cast<size_t>(tool)].text : CString();
        // wParam counts the terminating zero too: with room for 10, at most 9 characters are
        // copied. An unknown tool gives an empty text.
        const int count = std::min(text.GetLength(), static_cast<int>(wParam) - 1);
        std::copy_n(text.GetString(), count, info->lpszText);
        info->lpszText[count] = 0;
        return count;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(state.tools.size());
    case TTM_SETMAXTIPWIDTH:
        return std::exchange(state.maxWidth, static_cast<int>(lParam));
    case TTM_RELAYEVENT:
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam))
            Relay(window, state, *msg);
        return 0;
    case WM_TIMER:
        if (wParam == kInitialTimer) {
            // The timer would go on firing; stopping it makes it a single delay.
            window.object.Get()->KillTimer(kInitialTimer);
            const int tool = std::exchange(state.pending, -1);
            if (tool >= 0 && state.active)
                Show(window, state, tool);
        } else if (wParam == kTrackTimer) {
            if (state.shown >= 0 && !CursorOnTool(state.tools[static_cast<size_t>(state.shown)]))
                Hide(window, state);
        } else if (wParam == kPopTimer && state.shown >= 0) {
            Hide(window, state);
        }
        return 0;
    case WM_NCHITTEST:
        // Mouse messages pass through to the window below, so the tip does not get between the
        // pointer and the tool.
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Paint(window, state);
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
