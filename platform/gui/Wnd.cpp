/*
 * Implements CWnd and the handle-based window functions on top of live Window records. Reads
 * mostly go through Query and changes through Change or CallOnUiThread, which look the handle up
 * again, so a handle whose window has gone yields a default result. An incoming message enters
 * WindowProc, goes to OnWndMsg for the message map or for reflection to the child control that
 * sent it, and if unhandled ends in the class procedure through DefWindowProc. Default() replays
 * the message recorded by WindowProc. A window has one bound object at a time, and that object's
 * m_hWnd must agree with the window's object field.
 */
#include "Wnd.h"

#include "CmdUI.h"
#include "ScrollBar.h"
#include "UiThread.h"
#include "WindowMessages.h"
#include "WindowSystem.h"
#include "impl/GdiData.h"
#include "impl/MenuData.h"
#include "impl/MessageQueue.h"
#include "impl/NonClient.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"
#include "impl/WindowCalls.h"
#include "impl/WindowWidget.h"
#include "impl/WndAccess.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

using mlt::gui::CallOnUiThread;
using mlt::gui::impl::Change;
using mlt::gui::impl::FindWindowPtr;
using mlt::gui::impl::Query;
using mlt::gui::impl::Window;
using mlt::gui::impl::WindowPtr;

namespace {

// The message each thread's innermost WindowProc is handling, for Default().
thread_local const MessageParams* t_currentMessage = nullptr;

// Makes a message current for a scope and puts the previous one back at its end. Messages nest,
// since a handler can send another message, so without the restore a Default() call after the
// inner message would replay the wrong one.
class CurrentMessage {
public:
    // Keeps the address, not a copy, so the parameters must outlive this object.
    explicit CurrentMessage(const MessageParams& params) : m_outer(t_currentMessage) { t_currentMessage = &params; }
    ~CurrentMessage() { t_currentMessage = m_outer; }
    CurrentMessage(const CurrentMessage&) = delete;
    CurrentMessage& operator=(const CurrentMessage&) = delete;

private:
    const MessageParams* m_outer;
};

// DCs handed out by GetDC until ReleaseDC.
std::mutex g_dcMutex;
// Owns the DCs, so the pointer GetDC returns stays valid until ReleaseDC erases its entry. The
// list is shared by all threads, hence the mutex.
std::vector<std::unique_ptr<CDC>> g_windowDcs;

// Gives the object bound to the handle now, either a subclassing CWnd or the window's own plain
// object, and null when there is no such window.
CWnd* ObjectOf(HWND handle)
{
    return Query(handle, static_cast<CWnd*>(nullptr), [](const Window& window) { return window.object.Get(); });
}

// The z-order place of SetWindowPos: above or behind a sibling, the top, the bottom, or above every window.
void SetZOrder(Window& window, HWND insertAfter)
{
    // These two markers change the topmost bit, not just the order. The style is applied again
    // only if the bit really flips, but the window is raised in both cases, also for
    // HWND_NOTOPMOST.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        const bool topmost = insertAfter == HWND_TOPMOST;
        if (((window.exStyle.Get() & WS_EX_TOPMOST) != 0) != topmost) {
            window.exStyle.Update(
                [topmost](DWORD& style) { style = topmost ? (style | WS_EX_TOPMOST) : (style & ~WS_EX_TOPMOST); });
            mlt::gui::impl::ApplyStyle(window);
        }
        mlt::gui::impl::RaiseTopLevel(window);
        return;
    }
    if (!window.widget)
        return;
    if (insertAfter == HWND_BOTTOM) {
        window.widget->lower();
        return;
    }
    // Stacking under another widget works between siblings alone, so the parents are compared. A
    // handle that names no live sibling, such as HWND_TOP, falls through to raising the window.
    const WindowPtr after = FindWindowPtr(insertAfter);
    if (after && after->widget && after->widget->parentWidget() == window.widget->parentWidget())
        window.widget->stackUnder(after->widget);
    else if (window.IsChild())
        window.widget->raise();
    else
        mlt::gui::impl::RaiseTopLevel(window);
}

// Carries out SetWindowPos in a fixed order: ask the window, then frame style, geometry, z-order,
// and visibility last, so that a window being shown appears at its new place.
void SetPosition(Window& window, HWND insertAfter, const QRect& rect, UINT flags)
{
    if (!window.widget)
        return;
    // The window may change where it goes (the painted frame reshapes its region for the new size here).
    WINDOWPOS position{window.handle, insertAfter, rect.x(), rect.y(), rect.width(), rect.height(), flags};
    // The handler gets a pointer to the local structure and may edit it in place.
    if (!(flags & SWP_NOSENDCHANGING))
        mlt::gui::impl::Deliver(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    // The handler ran arbitrary code and may have taken the window's widget away, so the check is
    // made again.
    if (!window.widget)
        return;
    // From here on the edited values count, not the arguments: if the handler changes cx from 300
    // to 320, the window becomes 320 wide, and a flag it sets is obeyed too.
    flags = position.flags;
    const QRect target(position.x, position.y, position.cx, position.cy);
    window.placing = true;
    if (flags & SWP_FRAMECHANGED)
        mlt::gui::impl::ApplyStyle(window);
    mlt::gui::impl::SetWindowGeometry(window, target, !(flags & SWP_NOMOVE), !(flags & SWP_NOSIZE));
    window.placing = false;
    if (!(flags & SWP_NOZORDER) && window.widget)
        SetZOrder(window, position.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW)
        mlt::gui::impl::ShowWindowNow(window, true, !(flags & SWP_NOACTIVATE));
    // Comes after the show step, so a request with both flags ends hidden.
    if (flags & SWP_HIDEWINDOW)
        mlt::gui::impl::ShowWindowNow(window, false, false);
}

// Shared by ModifyStyle and ModifyStyleEx; the member pointer picks which of the two style words
// is edited. Removal comes before addition, so a bit named in both ends up set.
BOOL ModifyStyleOf(HWND handle, mlt::gui::impl::Published<DWORD> Window::*style, DWORD remove, DWORD add, UINT flags)
{
    const std::optional<DWORD> before = Query(
        handle, std::optional<DWORD>(), [&](const Window& window) { return std::optional((window.*style).Get()); });
    // Returns FALSE for a missing window and also when nothing would change. With style
    // 0x50000000, adding WS_VISIBLE (0x10000000) gives the same value, so no change is made and
    // flags are not acted on.
    if (!before || ((*before & ~remove) | add) == *before)
        return FALSE;
    // The new value is computed again from the current one, because the style may have changed
    // between the query above and this call.
    Change(handle, [=](Window& window) {
        (window.*style).Update([&](DWORD& value) { value = (value & ~remove) | add; });
        // The added flags keep position, size, order and activation as they are, so the null
        // handle and empty rectangle are placeholders. What remains is what the caller asked for,
        // such as SWP_FRAMECHANGED.
        if (flags)
            SetPosition(window, nullptr, QRect(), flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    return TRUE;
}

// Relies on the colour messages having consecutive numbers from WM_CTLCOLORMSGBOX to
// WM_CTLCOLORSTATIC.
bool IsCtlColor(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// A message the parent hands back to the control that sent it; FALSE when the control leaves it to the parent.
BOOL ReflectToControl(const CWnd* parent, HWND control, const MessageParams& message, LRESULT* result)
{
    // A handle with no object, or one that names the parent itself, is not reflected. The second
    // test keeps a window from being treated as its own child.
    CWnd* child = CWnd::FromHandle(control);
    if (!child || child == parent)
        return FALSE;
    return CWndAccess::OnChildNotify(*child, message.message, message.wParam, message.lParam, result);
}

// Applies the flags to the window, then to its child windows, and paints last. Children recurse
// with the same flags, so with RDW_UPDATENOW they are painted before their parent.
void Redraw(Window& window, const QRegion& area, UINT flags)
{
    if (flags & RDW_INVALIDATE)
        mlt::gui::impl::InvalidateWindow(window, area, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        mlt::gui::impl::ValidateWindow(window, area);
    if (flags & RDW_ALLCHILDREN) {
        // A child gets its whole client area, not the part of the parent's area that covers it.
        // Entries that are not child windows are skipped.
        for (const HWND child : window.children.Get()) {
            const WindowPtr childWindow = FindWindowPtr(child);
            if (childWindow && childWindow->IsChild())
                Redraw(*childWindow, QRegion(childWindow->ClientRect()), flags);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        mlt::gui::impl::PaintNow(window);
}

} // namespace

namespace mlt::gui::msg {

CDC* DcOf(WPARAM wParam)
{
    return CDC::FromHandle(reinterpret_cast<HDC>(wParam));
}

CWnd* WndOf(std::uintptr_t handle)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(handle));
}

CScrollBar* ScrollBarOf(LPARAM lParam)
{
    // The handlers' parameter is typed as a scroll bar but carries whichever control scrolled (sliders too), and
    // handlers cast it to their control: no checked downcast may be made here.
    return reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
}

} // namespace mlt::gui::msg

// CWnd's own map has no entries. The On... handlers below therefore run when a derived class's map
// names them or a derived handler calls its base version; a message that no map lists goes on to
// DefWindowProc.
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::CWnd(PlaceTag, HWND place)
{
    m_hWnd = place;
}

const CWnd CWnd::wndTop(PlaceTag{}, HWND_TOP);
const CWnd CWnd::wndBottom(PlaceTag{}, HWND_BOTTOM);
const CWnd CWnd::wndTopMost(PlaceTag{}, HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(PlaceTag{}, HWND_NOTOPMOST);

// Destroying the object destroys its window. By now the derived parts are gone and virtual calls
// resolve to CWnd, so a class that needs its own handlers during destruction must call
// DestroyWindow in its own destructor or earlier. UnsubclassWindow clears the handle and so keeps
// the window alive.
CWnd::~CWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

void CWnd::AttachHandle(HWND window)
{
    m_hWnd = window;
}

// The pointer is borrowed: it may be the plain object that the window itself holds, so callers
// must not delete it or keep it beyond the window.
CWnd* CWnd::FromHandle(HWND window)
{
    return ObjectOf(window);
}

// Runs on the user-interface thread while the caller waits, which is why the lambda may capture
// the arguments by reference.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
    UINT id, void* param)
{
    return CallOnUiThread([&]() -> BOOL {
        // An object holds one window at most; a second creation fails and leaves the first alone.
        if (m_hWnd)
            return FALSE;
        // The control id travels in the menu slot, and height comes before width. A rectangle with
        // left 10, top 20, right 110, bottom 70 gives height 50, width 100, y 20, x 10.
        CREATESTRUCT cs{param, AfxGetResourceHandle(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)),
            parent ? parent->GetSafeHwnd() : nullptr, rect.bottom - rect.top, rect.right - rect.left, rect.top,
            rect.left, static_cast<LONG>(style), windowName, className ? className : u"MltWnd", exStyle};
        // The structure goes by reference, so an override can change class, style or size before
        // the window exists. Returning FALSE cancels with nothing to undo.
        if (!PreCreateWindow(cs))
            return FALSE;
        return mlt::gui::impl::CreateWindowFor(this, cs) != nullptr;
    });
}

BOOL CWnd::Create(
    LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* param)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, param);
}

BOOL CWnd::DestroyWindow()
{
    // The global qualifier matters: without it the method would call itself.
    return ::DestroyWindow(m_hWnd);
}

// Moves a live window from its plain object to this one. It fails when the window is gone, when
// this object already has a window, or when another object has already taken the window over.
BOOL CWnd::SubclassWindow(HWND window)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(window);
        if (!live || m_hWnd || live->object.Get() != live->plainObject.get())
            return FALSE;
        // The plain object must give up the handle, or its destructor would destroy the window
        // that now belongs to this object.
        live->plainObject->m_hWnd = nullptr;
        AttachHandle(window);
        // Done last, so that this object already has its handle when messages start to reach it.
        live->object.Set(this);
        return TRUE;
    });
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item && SubclassWindow(item->GetSafeHwnd());
}

// Reverses SubclassWindow: the plain object takes the window back and this object can be deleted
// without destroying it. Null means that this object was not the one bound to the window.
HWND CWnd::UnsubclassWindow()
{
    return CallOnUiThread([&]() -> HWND {
        const HWND window = m_hWnd;
        const WindowPtr live = FindWindowPtr(window);
        if (!live || live->object.Get() != this || !live->plainObject)
            return nullptr;
        live->object.Set(live->plainObject.get());
        live->plainObject->m_hWnd = window;
        m_hWnd = nullptr;
        return window;
    });
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

DWORD CWnd::GetStyle() const
{
    return Query(m_hWnd, DWORD{0}, [](const Window& window) { return window.style.Get(); });
}

DWORD CWnd::GetExStyle() const
{
    return Query(m_hWnd, DWORD{0}, [](const Window& window) { return window.exStyle.Get(); });
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyleOf(m_hWnd, &Window::style, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyleOf(m_hWnd, &Window::exStyle, remove, add, flags);
}

int CWnd::GetDlgCtrlID() const
{
    return Query(m_hWnd, 0, [](const Window& window) { return static_cast<int>(window.id); });
}

CWnd* CWnd::GetParent() const
{
    return ObjectOf(::GetParent(m_hWnd));
}

// Searches direct children, not grandchildren, and returns the first match when ids are repeated.
// Owned windows in the list are passed over by the IsChild test.
CWnd* CWnd::GetDlgItem(int id) const
{
    return Query(m_hWnd, static_cast<CWnd*>(nullptr), [id](const Window& window) -> CWnd* {
        for (const HWND child : window.children.Get()) {
            const WindowPtr item = FindWindowPtr(child);
            if (item && item->IsChild() && static_cast<int>(item->id) == id)
                return item->object.Get();
        }
        return nullptr;
    });
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* button = GetDlgItem(id))
        button->SendMessage(BM_SETCHECK, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* button = GetDlgItem(id);
    return button ? static_cast<UINT>(button->SendMessage(BM_GETCHECK)) : 0;
}

// Both ends are included. With first 10, last 12 and check 11, buttons 10 and 12 are cleared and
// 11 is set; a check outside the range clears them all. Ids without a control are ignored.
void CWnd::CheckRadioButton(int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

// Returns 0 when none is checked, so a group should not use 0 as a button id. A button in any
// state other than BST_CHECKED does not count.
int CWnd::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id) {
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    }
    return 0;
}

void CWnd::SetWindowText(LPCTSTR text)
{
    // The text is copied into the closure, so the change does not depend on the caller's buffer,
    // and null becomes an empty string. Going through WM_SETTEXT lets the window's own handler see
    // the new text.
    Change(m_hWnd, [text = CString(text ? text : u"")](Window& window) {
        mlt::gui::impl::Deliver(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
    });
}

// Reads the window's published text without sending a message, so a handler for WM_GETTEXT is not
// consulted. A missing window gives an empty string.
void CWnd::GetWindowText(CString& text) const
{
    text = Query(m_hWnd, CString(), [](const Window& window) { return window.text.Get(); });
}

int CWnd::GetWindowTextLength() const
{
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // The handle is taken here so that the closure does not touch the CFont object. A null font is
    // sent as a zero handle.
    const auto handle = reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr);
    Change(m_hWnd, [handle, redraw](Window& window) { mlt::gui::impl::Deliver(window, WM_SETFONT, handle, redraw); });
}

HICON CWnd::SetIcon(HICON icon, BOOL)
{
    const std::shared_ptr<mlt::gui::impl::GdiData> picture
        = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(icon));
    if (picture && picture->kind == mlt::gui::impl::GdiData::Kind::Icon) {
        // The image is captured by value, so the icon handle is not needed when the change runs. A
        // handle that is unknown or of another kind leaves the window's icon as it was.
        Change(m_hWnd, [image = picture->image](Window& window) {
            if (window.widget)
                window.widget->setWindowIcon(QIcon(QPixmap::fromImage(image)));
        });
    }
    return nullptr;
}

CFont* CWnd::GetFont() const
{
    // A worker gets the font the window was last given; the window itself answers on its own thread.
    if (IsUiThread())
        return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
    // The shared pointer keeps the font data alive while its handle is looked up, even if the
    // window is given another font meanwhile.
    const std::shared_ptr<mlt::gui::impl::GdiData> font = Query(
        m_hWnd, std::shared_ptr<mlt::gui::impl::GdiData>(), [](const Window& window) { return window.font.Get(); });
    return CFont::FromHandle(reinterpret_cast<HFONT>(font ? mlt::gui::impl::HandleOf(font.get()) : nullptr));
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    *rect = Query(m_hWnd, CRect(),
        [](const Window& window) { return mlt::gui::impl::ToRect(mlt::gui::impl::WindowRectOnScreen(window)); });
}

void CWnd::GetClientRect(LPRECT rect) const
{
    *rect = Query(m_hWnd, CRect(), [](const Window& window) { return mlt::gui::impl::ToRect(window.ClientRect()); });
}

// Adds the screen position of the client area's corner. For a missing window that origin is (0,
// 0), so the point comes back unchanged.
void CWnd::ClientToScreen(LPPOINT point) const
{
    const QPoint origin
        = Query(m_hWnd, QPoint(), [](const Window& window) { return mlt::gui::impl::ClientOriginOnScreen(window); });
    point->x += origin.x();
    point->y += origin.y();
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    CPoint origin;
    ClientToScreen(&origin);
    static_cast<CRect*>(rect)->OffsetRect(origin.x, origin.y);
}

// Finds the client origin by converting a zero point, then subtracts it. With the origin at (100,
// 50), screen point (130, 70) becomes (30, 20). This relies on a new CPoint starting at zero.
void CWnd::ScreenToClient(LPPOINT point) const
{
    CPoint origin;
    ClientToScreen(&origin);
    point->x -= origin.x;
    point->y -= origin.y;
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    CPoint origin;
    ClientToScreen(&origin);
    static_cast<CRect*>(rect)->OffsetRect(-origin.x, -origin.y);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    // SWP_NOZORDER makes the null insert-after handle irrelevant; without it the window would be
    // raised.
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // The handle is read before the change is handed over, so the closure does not use the
    // caller's CWnd. A null pointer acts as the top place unless SWP_NOZORDER is set.
    const HWND after = insertAfter ? insertAfter->GetSafeHwnd() : nullptr;
    return Change(m_hWnd, [=](Window& window) { SetPosition(window, after, QRect(x, y, cx, cy), flags); });
}

// Moves the window without resizing it. A child is centred in its owner's client area, in client
// coordinates; a top-level window is centred over its visible owner or else the primary screen, in
// screen coordinates.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    const HWND alternate = alternateOwner ? alternateOwner->GetSafeHwnd() : nullptr;
    Change(m_hWnd, [alternate](Window& window) {
        const QRect own = mlt::gui::impl::WindowRectInParent(window);
        QRect area;
        WindowPtr owner = FindWindowPtr(alternate ? alternate : window.parent);
        // Owners are top-level windows: a window made over a child window belongs to the child's frame.
        while (!window.IsChild() && owner && owner->IsChild())
            owner = FindWindowPtr(owner->parent);
        if (window.IsChild() && owner) {
            area = owner->ClientRect();
        } else if (owner && mlt::gui::impl::IsVisibleNow(*owner)) {
            area = mlt::gui::impl::WindowRectOnScreen(*owner);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            area = screen->geometry();
        }
        // Builds a rectangle of the window's size and shifts it. A 200 by 100 window over an owner
        // at (100, 100) sized 600 by 400 lands at (300, 250).
        QRect centred(QPoint(0, 0), own.size());
        centred.moveCenter(area.center());
        mlt::gui::impl::SetWindowGeometry(window, centred, true, false);
    });
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    // Read before the change, because the return value tells whether the window was disabled
    // beforehand, not whether the call succeeded.
    const BOOL wasDisabled = (GetStyle() & WS_DISABLED) != 0;
    Change(m_hWnd, [on = enable != FALSE](Window& window) {
        // Asking for the state the window already has sends no WM_ENABLE.
        if (((window.style.Get() & WS_DISABLED) == 0) == on)
            return;
        window.style.Update([on](DWORD& style) { style = on ? (style & ~WS_DISABLED) : (style | WS_DISABLED); });
        if (window.widget)
            window.widget->setEnabled(on);
        // Sent after the style bit and the widget are updated, so the handler sees the new state.
        mlt::gui::impl::Deliver(window, WM_ENABLE, on);
    });
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw)
{
    // Stays empty for a null or unknown handle, which removes the window's shape. Otherwise the
    // region is copied, and later edits to the caller's region do not affect the window.
    std::optional<QRegion> shape;
    if (const auto data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(region)))
        shape = data->region;
    return Change(m_hWnd, [shape, redraw](Window& window) {
        window.windowRegion.Set(shape);
        mlt::gui::impl::ShapeWidget(window.widget, shape ? &*shape : nullptr);
        if (redraw)
            mlt::gui::impl::InvalidateWindow(window, true);
    });
}

int CWnd::GetWindowRgn(HRGN region) const
{
    const std::optional<QRegion> shape
        = Query(m_hWnd, std::optional<QRegion>(), [](const Window& window) { return window.windowRegion.Get(); });
    const auto data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(region));
    if (!data || !shape)
        return 0;
    // Overwrites the caller's region in place, so the handle must already name a GDI object. The
    // result is 0 for no shape or a bad handle, 1 for an empty shape and 2 for any other.
    data->region = *shape;
    return shape->isEmpty() ? 1 : 2;
}

CWnd* CWnd::SetFocus()
{
    // Read first, since the change below may move the focus and the caller wants the previous
    // holder.
    CWnd* old = GetFocus();
    Change(m_hWnd, [](Window& window) {
        if (window.widget)
            window.widget->setFocus(Qt::OtherFocusReason);
    });
    return old;
}

CWnd* CWnd::GetFocus()
{
    return ObjectOf(mlt::gui::impl::FocusWindow());
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    Change(m_hWnd, [](Window& window) { mlt::gui::impl::SetCaptureWindow(window.handle); });
    return old;
}

CWnd* CWnd::GetCapture()
{
    return ObjectOf(mlt::gui::impl::CaptureWindow());
}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    // Null stands for the whole window: a square of 0x7FFF (32767) units from the client origin.
    // The area is built before the change is handed over, so the caller's rectangle is not needed
    // afterwards.
    const QRegion area(mlt::gui::impl::ToQRect(rect ? CRect(*rect) : CRect(0, 0, 0x7FFF, 0x7FFF)));
    Change(m_hWnd, [area, erase](Window& window) { mlt::gui::impl::InvalidateWindow(window, area, erase != FALSE); });
}

void CWnd::ValidateRect(LPCRECT rect)
{
    const QRegion area(mlt::gui::impl::ToQRect(rect ? CRect(*rect) : CRect(0, 0, 0x7FFF, 0x7FFF)));
    Change(m_hWnd, [area](Window& window) { mlt::gui::impl::ValidateWindow(window, area); });
}

void CWnd::UpdateWindow()
{
    Change(m_hWnd, [](Window& window) { mlt::gui::impl::PaintNow(window); });
}

// The rectangle wins when both it and a region are given. With neither, or with a region object
// that has no data, the whole window is meant.
BOOL CWnd::RedrawWindow(LPCRECT update, CRgn* updateRegion, UINT flags)
{
    QRegion area(0, 0, 0x7FFF, 0x7FFF);
    if (update)
        area = QRegion(mlt::gui::impl::ToQRect(*update));
    else if (updateRegion) {
        if (const auto data = updateRegion->Data())
            area = data->region;
    }
    return Change(m_hWnd, [area, flags](Window& window) { Redraw(window, area, flags); });
}

CDC* CWnd::GetDC()
{
    // The DC is made before the lock is taken, so its constructor does not run with the mutex
    // held.
    auto dc = std::make_unique<CClientDC>(this);
    CDC* handed = dc.get();
    std::lock_guard lock(g_dcMutex);
    g_windowDcs.push_back(std::move(dc));
    return handed;
}

int CWnd::ReleaseDC(CDC* dc)
{
    std::lock_guard lock(g_dcMutex);
    // Matches by address. A pointer that GetDC did not hand out, or that was already released,
    // gives 0 and is never dereferenced.
    const auto found = std::find_if(
        g_windowDcs.begin(), g_windowDcs.end(), [dc](const std::unique_ptr<CDC>& held) { return held.get() == dc; });
    if (found == g_windowDcs.end())
        return 0;
    g_windowDcs.erase(found);
    return 1;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*)(HWND, UINT, UINT_PTR, DWORD))
{
    const BOOL exists = Change(m_hWnd, [id, elapse](Window& window) {
        if (!window.widget)
            return;
        // Setting an id again replaces its timer. The old toolkit timer must be stopped first:
        // once the map entry is overwritten, its number is lost and KillTimer could no longer
        // reach it.
        if (const auto found = window.timers.find(id); found != window.timers.end())
            window.widget->killTimer(found->second);
        // An interval of 0 is raised to 1 millisecond, because the toolkit fires a zero timer on
        // each pass of its event loop.
        window.timers[id] = window.widget->startTimer(static_cast<int>(std::max<UINT>(elapse, 1)));
    });
    return exists ? id : 0;
}

// The result tells whether the window was reached, not whether the timer existed; an unknown id is
// ignored.
BOOL CWnd::KillTimer(UINT_PTR id)
{
    return Change(m_hWnd, [id](Window& window) {
        const auto found = window.timers.find(id);
        if (found == window.timers.end())
            return;
        if (window.widget)
            window.widget->killTimer(found->second);
        window.timers.erase(found);
    });
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

// Entry point for a message to this object. OnWndMsg has the first say, and its FALSE sends the
// message on to the class procedure.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const MessageParams params{message, wParam, lParam};
    // Declared after params so that it is destroyed first; the thread's record never points at
    // parameters that are gone.
    const CurrentMessage current(params);
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Passes the message to the procedure of the window's class, bypassing the message map. Handlers
// use this, often through Default(), to get the built-in behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return mlt::gui::impl::CallClassProcedure(m_hWnd, message, wParam, lParam);
}

// Decides who handles a message. TRUE means that handling is finished and *result holds the
// answer; FALSE makes WindowProc fall back to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        // A local result keeps a partly handled notification from leaking a value into *result
        // when nobody claims it.
        LRESULT notifyResult = 0;
        if (!OnNotify(wParam, lParam, &notifyResult))
            return FALSE;
        *result = notifyResult;
        return TRUE;
    }
    // Owner-drawn menu items draw and measure themselves through their menu's object; owner-drawn list items
    // through their control's.
    if ((message == WM_DRAWITEM || message == WM_MEASUREITEM) && mlt::gui::impl::RouteMenuOwnerDraw(message, lParam)) {
        *result = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        const auto* measureItem = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        // The measure request carries a control id but no window handle, so the control is found
        // by id. The draw request below has the handle and uses that.
        CWnd* control = measureItem ? GetDlgItem(static_cast<int>(measureItem->CtlID)) : nullptr;
        if (control && control->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
    }
    if (message == WM_DRAWITEM) {
        // Owner-drawn controls draw themselves: the parent hands the request back to the control's object.
        const auto* drawItem = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (drawItem && ReflectToControl(this, drawItem->hwndItem, MessageParams{message, wParam, lParam}, result))
            return TRUE;
    }
    const bool ctlColor = IsCtlColor(message);
    // All colour messages share the single WM_CTLCOLOR map entry. The original message number is
    // still passed to the handler, so it can tell a static from an edit.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(ctlColor ? WM_CTLCOLOR : message, 0, 0);
    if (!entry) {
        // A parent without colours of its own lets the control choose them.
        return ctlColor
            && ReflectToControl(this, reinterpret_cast<HWND>(lParam), MessageParams{message, wParam, lParam}, result);
    }
    *result = entry->pfn(*this, MessageParams{message, wParam, lParam});
    return TRUE;
}

// Splits wParam into id and code: 0x000103E8 is id 1000 with code 1. A zero lParam means a menu or
// accelerator; otherwise it is the handle of the control that sent the command.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (lParam == 0) {
        // A menu item or an accelerator: not carried out when its update handler disables it now.
        if (id == 0)
            return FALSE;
        // A disabled command counts as handled: TRUE stops it here, and it does not reach the
        // class procedure.
        if (!IsCommandEnabled(*this, id))
            return TRUE;
        // Replaces the high word, so one CN_COMMAND map entry serves menu items and accelerators
        // alike.
        code = CN_COMMAND;
    } else {
        LRESULT ignored = 0;
        // The control gets the first chance at its own notification, and the parent's map is
        // searched only if it declines. The value goes unused because OnWndMsg answers a handled
        // WM_COMMAND with 0.
        if (ReflectToControl(this, reinterpret_cast<HWND>(lParam), MessageParams{WM_COMMAND, wParam, lParam}, &ignored))
            return TRUE;
    }
    return OnCmdMsg(id, code);
}

// Offers the notification to the sending control first, then looks in this window's map for the
// pair of code and sender id. A null header is left unhandled.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (ReflectToControl(this, header->hwndFrom, MessageParams{WM_NOTIFY, wParam, lParam}, result))
        return TRUE;
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (!entry)
        return FALSE;
    // A map entry takes one lParam, so the header and the result address travel together in this
    // structure. It lives on the stack, so a handler must not keep its address.
    mlt::gui::msg::NotifyCall call{header, result};
    entry->pfn(*this, MessageParams{WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&call)});
    return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Looks for the control's own handler of a message that was sent to its parent. WM_REFLECT_BASE
// shifts the numbers, so reflected entries cannot be confused with those for messages that the
// control receives as a parent itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        // The entry's return value decides: zero means that the control has looked at the command
        // but leaves it to the parent.
        if (!entry || !entry->pfn(*this, MessageParams{message, wParam, lParam}))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* entry
            = header ? FindMessageEntry(WM_REFLECT_BASE + WM_NOTIFY, header->code, 0) : nullptr;
        if (!entry)
            return FALSE;
        mlt::gui::msg::NotifyCall call{header, result};
        // The return value tells whether the parent is skipped; the answer to the notification is
        // separate and is written through call.
        return entry->pfn(*this, MessageParams{message, wParam, reinterpret_cast<LPARAM>(&call)}) ? TRUE : FALSE;
    }
    const bool ctlColor = IsCtlColor(message);
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_REFLECT_BASE + (ctlColor ? WM_CTLCOLOR : message), 0, 0);
    if (!entry)
        return FALSE;
    const LRESULT reflected = entry->pfn(*this, MessageParams{message, wParam, lParam});
    if (ctlColor && !reflected)
        return FALSE; // no brush of its own: the parent decides
    *result = reflected;
    return TRUE;
}

void CWnd::PostNcDestroy() {}

// Replays the message as it arrived. Changes a handler made to its by-value arguments are not
// seen. The record belongs to the thread, not the object, so call this inside the handler of the
// window whose message is current; with no current message the result is 0.
LRESULT CWnd::Default()
{
    const MessageParams* current = t_currentMessage;
    return current ? DefWindowProc(current->message, current->wParam, current->lParam) : 0;
}

// This handler and the similar ones below ignore their decoded arguments, because Default() uses
// the recorded raw parameters. Passing altered values to a base handler therefore does not alter
// what the class procedure receives.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}

LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnClose()
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseHover(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseLeave()
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

// Reached when a derived parent with a WM_CTLCOLOR entry calls its base. The control is asked
// first, with the raw message so that its kind is kept; if it supplies no brush, the class
// procedure chooses.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* window, UINT)
{
    const MessageParams* current = t_currentMessage;
    LRESULT brush = 0;
    if (current && window && ReflectToControl(this, window->GetSafeHwnd(), *current, &brush))
        return reinterpret_cast<HBRUSH>(brush);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

// Frames, keyboard, menus and drag and drop.

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}

UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}

void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    Default();
}

void CWnd::OnNcPaint()
{
    Default();
}

BOOL CWnd::OnNcActivate(BOOL)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}

// SetPosition reads its WINDOWPOS back after this message, so an override steers the move by
// writing to the structure.
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}

void CWnd::OnMove(int, int)
{
    Default();
}

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}

LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*)
{
    return Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT)
{
    Default();
}

void CWnd::OnDropFiles(HDROP)
{
    Default();
}

LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background)
{
    return mlt::gui::impl::RegisterWindowClass(classStyle, cursor, background);
}

// Runs the call later on the user-interface thread with the window's object. FALSE means that it
// was not queued.
BOOL PostWindowCall(HWND window, std::function<void(CWnd& object)> call)
{
    if (!mlt::gui::impl::WindowExists(window))
        return FALSE;
    const bool posted = mlt::gui::impl::PostTask([window, call = std::move(call)] {
        // Looked up again when the task runs. If the window has gone by then, the call is dropped
        // although TRUE was returned; if it was subclassed meanwhile, the new object receives the
        // call.
        if (CWnd* object = ObjectOf(window))
            call(*object);
    });
    return posted ? TRUE : FALSE;
}

// A null name matches anything, so two nulls return the first top-level window. Both comparisons
// need the full, exact text.
HWND FindWindow(LPCTSTR className, LPCTSTR windowName)
{
    for (const WindowPtr& window : mlt::gui::impl::TopLevelWindows()) {
        if (className && window->windowClass->name != std::u16string_view(className))
            continue;
        if (windowName && window->text.Get() != CString(windowName))
            continue;
        return window->handle;
    }
    return nullptr;
}

HWND GetParent(HWND window)
{
    // For a top-level window this field holds the owner, so the result is not necessarily a window
    // that contains this one.
    return Query(window, HWND{nullptr}, [](const Window& live) { return live.parent; });
}

BOOL IsWindowVisible(HWND window)
{
    return Query(window, FALSE, [](const Window& live) -> BOOL { return mlt::gui::impl::IsVisibleNow(live); });
}

BOOL IsWindowEnabled(HWND window)
{
    // Looks at the window's own style bit; a disabled parent does not change the answer.
    return Query(window, FALSE, [](const Window& live) -> BOOL { return !(live.style.Get() & WS_DISABLED); });
}

BOOL DestroyWindow(HWND window)
{
    // Waited for: the window's object may go as soon as this returns, unless a worker's destroy found one of the
    // window's messages being handled (a lock wait inside it ran the call); the window goes once it returns.
    const bool fromWorker = !IsUiThread();
    // The thread test above has to come before this call, because inside the lambda the current
    // thread is the user-interface thread.
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(window);
        if (!live)
            return FALSE;
        if (fromWorker)
            mlt::gui::impl::DestroyWindowOnceIdle(*live);
        else
            mlt::gui::impl::DestroyWindowNow(*live);
        return TRUE;
    });
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track)
        return FALSE;
    // Copied so that the change does not refer to the caller's structure.
    const TRACKMOUSEEVENT request = *track;
    return Change(request.hwndTrack, [request](Window& window) {
        if (!window.widget)
            return;
        if (request.dwFlags & TME_CANCEL) {
            window.trackFlags &= ~request.dwFlags;
            return;
        }
        // Requests add up: asking for WM_MOUSELEAVE tracking does not cancel an earlier hover
        // request.
        window.trackFlags |= request.dwFlags & (TME_HOVER | TME_LEAVE);
        if (request.dwFlags & TME_HOVER) {
            // HOVER_DEFAULT becomes 400 milliseconds, and 0 is raised to 1.
            window.hoverTime = request.dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(request.dwHoverTime, 1);
            // A new hover request restarts the wait; without stopping the old timer, two would run
            // and the number of the first would be lost.
            if (window.hoverTimer)
                window.widget->killTimer(window.hoverTimer);
            window.hoverTimer = window.widget->startTimer(static_cast<int>(window.hoverTime));
        }
    });
}

// A worker queues the release and does not wait, so for it TRUE can come back while the capture is
// still held.
BOOL ReleaseCapture()
{
    if (IsUiThread())
        mlt::gui::impl::SetCaptureWindow(nullptr);
    else
        mlt::gui::impl::PostTask([] { mlt::gui::impl::SetCaptureWindow(nullptr); });
    return TRUE;
}

BOOL AnimateWindow(HWND window, DWORD milliseconds, DWORD flags)
{
    return Change(window, [milliseconds, flags](Window& live) {
        if (!live.widget)
            return;
        const bool show = !(flags & AW_HIDE);
        // Fading needs a blended show of a top-level window with a positive time on a display with
        // real windows. AW_BLEND with 200 fades in; adding AW_HIDE hides the window at once.
        if (show && (flags & AW_BLEND) && !live.IsChild() && milliseconds > 0 && mlt::gui::impl::HasRealWindows()) {
            // The window is up at once and fades in over the time; nothing waits for the fade.
            live.widget->FadeIn(static_cast<int>(milliseconds));
            mlt::gui::impl::ShowWindowNow(live, true, true);
            return;
        }
        mlt::gui::impl::ShowWindowNow(live, show, true);
    });
}

BOOL PresentWindowNow(HWND window)
{
    return Change(window, [](Window& live) { mlt::gui::impl::PresentNow(live); });
}
