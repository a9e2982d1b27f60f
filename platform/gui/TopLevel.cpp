// Top-level windows: their state (minimised, maximised, placement), activation, menu bar, layered look, and the
// pointer's visibility; and the CWnd operations over them.

#include "DragDrop.h"
#include "FrameWnd.h"
#include "Menu.h"
#include "UiThread.h"
#include "WindowSystem.h"
#include "Wnd.h"
#include "impl/MenuData.h"
#include "impl/NonClient.h"
#include "impl/QtConvert.h"
#include "impl/WindowCalls.h"
#include "impl/WindowWidget.h"

#include <QApplication>
#include <QGuiApplication>

#include <atomic>

using mlt::gui::impl::Change;
using mlt::gui::impl::Query;
using mlt::gui::impl::Window;
using mlt::gui::impl::WindowPtr;

namespace {

// The display count, shared by all callers of ShowCursor; atomic because ShowCursor may run on a
// worker thread.
std::atomic<int> g_cursorCount{0};

// The pointer shows while the display count is 0 or more: a blank cursor over everything while it is not.
void ApplyCursorVisibility(bool show)
{
    // The toolkit keeps override cursors on a stack, so each set needs exactly one restore.
    // ShowCursor keeps the two paired by calling this only when the count crosses between 0 and
    // -1.
    const auto apply = [show] {
        if (show)
            QGuiApplication::restoreOverrideCursor();
        else
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    };
    // Override cursors belong to the UI thread. From a worker the change is posted, so it may take
    // effect after ShowCursor has returned.
    if (IsUiThread())
        apply();
    else
        mlt::gui::PostToUiThread(apply);
}

bool HasStyle(HWND window, DWORD bits)
{
    return (Query(window, DWORD{0}, [](const Window& live) { return live.style.Get(); }) & bits) != 0;
}

// Climbs from a window to the first one that is not a child and stops there, so an owner is not
// followed. Null when the window, or a parent on the way, is not found.
WindowPtr TopLevelOf(HWND window)
{
    WindowPtr live = mlt::gui::impl::FindWindowPtr(window);
    while (live && live->IsChild())
        live = mlt::gui::impl::FindWindowPtr(live->parent);
    return live;
}

void SendToDescendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool deep)
{
    // A copy of the list, because a handler may create or destroy windows while the loop sends.
    const std::vector<HWND> children
        = Query(window, std::vector<HWND>(), [](const Window& live) { return live.children.Get(); });
    for (const HWND child : children) {
        if (!(Query(child, DWORD{0}, [](const Window& live) { return live.style.Get(); }) & WS_CHILD))
            continue; // owned windows are not descendants
        ::SendMessage(child, message, wParam, lParam);
        // Goes deeper only after the child has handled the message. The list of grandchildren is
        // read at that point, so it reflects what the handler changed.
        if (deep)
            SendToDescendants(child, message, wParam, lParam, deep);
    }
}

} // namespace

int ShowCursor(BOOL show)
{
    const int count = show ? ++g_cursorCount : --g_cursorCount;
    // Only the step across the boundary touches the pointer. From 0, two hides give -1 (blanked)
    // and -2 (nothing); two shows then give -1 (nothing) and 0 (restored).
    if (count == (show ? 0 : -1))
        ApplyCursorVisibility(show != FALSE);
    return count;
}

BOOL IsIconic(HWND window)
{
    return HasStyle(window, WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window)
{
    return HasStyle(window, WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND window)
{
    // Tests the strict ancestors: a window is not its own child. The loop ends at the first window
    // that is not a child, so a top-level window is not counted as a child of its owner.
    for (WindowPtr live = mlt::gui::impl::FindWindowPtr(window); live && live->IsChild();
         live = mlt::gui::impl::FindWindowPtr(live->parent)) {
        if (live->parent == parent)
            return TRUE;
    }
    return FALSE;
}

// Takes screen coordinates. Widgets without a window of their own are passed over on the way up;
// null when no widget in the chain has one.
HWND WindowFromPoint(POINT point)
{
    // A hosted control (an edit, a combo box) is a toolkit widget inside its window's widget.
    for (QWidget* widget = QApplication::widgetAt(point.x, point.y); widget; widget = widget->parentWidget()) {
        if (const auto* own = dynamic_cast<mlt::gui::impl::WindowWidget*>(widget); own && own->OwnWindow())
            return own->OwnWindow()->handle;
    }
    return nullptr;
}

HWND GetActiveWindow()
{
    return mlt::gui::impl::ActiveWindow();
}

// Gives the same answer as GetActiveWindow; the two are not told apart here.
HWND GetForegroundWindow()
{
    return mlt::gui::impl::ActiveWindow();
}

BOOL SetForegroundWindow(HWND window)
{
    // A child cannot be activated by itself, so the request goes to the top-level window that
    // holds it.
    const WindowPtr frame = TopLevelOf(window);
    return frame && Change(frame->handle, [](Window& live) {
        if (!live.widget)
            return;
        mlt::gui::impl::RaiseTopLevel(live);
        live.widget->activateWindow();
    });
}

BOOL ShowWindow(HWND window, int command)
{
    // Read before the command is applied: the result is the visibility before the call, not
    // success or failure.
    const BOOL wasVisible = HasStyle(window, WS_VISIBLE) ? TRUE : FALSE;
    Change(window, [command](Window& live) { mlt::gui::impl::ApplyShowCommand(live, command); });
    return wasVisible;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    if (!placement)
        return FALSE;
    // Where a maximised or minimised window goes back to is the toolkit's: asked on its thread.
    return mlt::gui::CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = mlt::gui::impl::FindWindowPtr(window);
        if (!live || !live->widget)
            return FALSE;
        const DWORD style = live->style.Get();
        // Only a top-level window that is maximised or minimised has a separate rectangle to go
        // back to. Otherwise the present rectangle is the normal one, relative to the parent for a
        // child.
        const bool changed = !live->IsChild() && (style & (WS_MAXIMIZE | WS_MINIMIZE));
        const QRect normal = changed ? live->widget->normalGeometry() : mlt::gui::impl::WindowRectInParent(*live);
        placement->flags = 0;
        // Order matters: hidden wins over the other states, and minimised over maximised. A
        // maximised window that is then minimised, with both bits set, reports SW_SHOWMINIMIZED.
        placement->showCmd = !(style & WS_VISIBLE) ? SW_HIDE
            : (style & WS_MINIMIZE)                ? SW_SHOWMINIMIZED
            : (style & WS_MAXIMIZE)                ? SW_SHOWMAXIMIZED
                                                   : SW_SHOWNORMAL;
        // -1, -1 stands for no position set.
        placement->ptMinPosition = POINT{-1, -1};
        placement->ptMaxPosition = POINT{-1, -1};
        placement->rcNormalPosition = mlt::gui::impl::ToRect(normal);
        return TRUE;
    });
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    if (!placement)
        return FALSE;
    // Copied so that the change does not depend on the caller's structure.
    const WINDOWPLACEMENT wanted = *placement;
    return Change(window, [wanted](Window& live) {
        // The window goes back to its normal state first, so that the rectangle is applied to that
        // state and not to a maximised or minimised one. The wanted state comes last, on top of
        // the new rectangle.
        if (live.style.Get() & (WS_MAXIMIZE | WS_MINIMIZE))
            mlt::gui::impl::ApplyShowCommand(live, SW_SHOWNORMAL);
        mlt::gui::impl::SetWindowGeometry(live, mlt::gui::impl::ToQRect(wanted.rcNormalPosition), true, true);
        mlt::gui::impl::ApplyShowCommand(live, static_cast<int>(wanted.showCmd));
    });
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    // The window must already have WS_EX_LAYERED; the attributes are refused without it.
    if (!(Query(window, DWORD{0}, [](const Window& live) { return live.exStyle.Get(); }) & WS_EX_LAYERED))
        return FALSE;
    return Change(window, [key, alpha, flags](Window& live) {
        // Stored before the widget is looked at, so GetLayeredWindowAttributes can report them for
        // a child or a window without a widget, although nothing is applied there.
        live.layered.Set(mlt::gui::impl::LayeredAttributes{key, alpha, flags});
        if (!live.widget || live.IsChild())
            return;
        // Alpha 0 to 255 becomes opacity 0.0 to 1.0: 51 gives 0.2. Without LWA_ALPHA the alpha
        // value is ignored and the window is opaque.
        live.widget->SetOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
        // With no colour key, the widget's shape is put back to the window region, or to no shape
        // when there is none.
        if (!(flags & LWA_COLORKEY)) {
            const std::optional<QRegion> region = live.windowRegion.Get();
            mlt::gui::impl::ShapeWidget(live.widget, region ? &*region : nullptr);
        }
        live.widget->update();
    });
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    // Empty when the window lacks WS_EX_LAYERED, which makes the call fail. Each output pointer
    // may be null and is then skipped.
    const std::optional<mlt::gui::impl::LayeredAttributes> layered
        = Query(window, std::optional<mlt::gui::impl::LayeredAttributes>(), [](const Window& live) {
              return (live.exStyle.Get() & WS_EX_LAYERED) ? std::optional(live.layered.Get()) : std::nullopt;
          });
    if (!layered)
        return FALSE;
    if (key)
        *key = layered->key;
    if (alpha)
        *alpha = layered->alpha;
    if (flags)
        *flags = layered->flags;
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    return Query(
        window, HMENU{nullptr}, [](const Window& live) { return live.IsChild() ? nullptr : live.menuBar.Get(); });
}

BOOL SetMenu(HWND window, HMENU menu)
{
    // A null menu is allowed and takes the menu bar away; any other handle must name a live menu.
    if (menu && !mlt::gui::impl::MenuExists(menu))
        return FALSE;
    return Change(window, [menu](Window& live) {
        if (live.IsChild() || live.menuBar.Get() == menu)
            return;
        live.menuBar.Set(menu);
        // The open item was an index into the old menu, so it is reset before the frame is worked
        // out anew with the menu just stored.
        live.openMenuBarItem = -1;
        mlt::gui::impl::ApplyStyle(live);
    });
}

BOOL DrawMenuBar(HWND window)
{
    return Change(window, [](Window& live) { mlt::gui::impl::InvalidateFrame(live); });
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    return ::GetWindowPlacement(m_hWnd, placement);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return ::SetWindowPlacement(m_hWnd, placement);
}

CWnd* CWnd::GetTopLevelParent() const
{
    // For a window that is itself top-level this is the window's own object.
    const WindowPtr frame = TopLevelOf(m_hWnd);
    return frame ? frame->object.Get() : nullptr;
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    ::DragAcceptFiles(m_hWnd, accept);
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags)
{
    return ::SetLayeredWindowAttributes(m_hWnd, key, alpha, flags);
}

CMenu* CWnd::GetMenu() const
{
    const HMENU menu = ::GetMenu(m_hWnd);
    return menu ? CMenu::FromHandle(menu) : nullptr;
}

BOOL CWnd::SetMenu(CMenu* menu)
{
    return ::SetMenu(m_hWnd, menu ? menu->GetSafeHmenu() : nullptr);
}

void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    // The window itself does not get the message, only its children and, with deep, theirs.
    SendToDescendants(m_hWnd, message, wParam, lParam, deep != FALSE);
}
