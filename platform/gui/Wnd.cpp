#include "Wnd.h"

#include "WindowMessages.h"
#include "WindowSystem.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <vector>

using mlt::gui::CallOnUiThread;
using mlt::gui::impl::FindWindowPtr;
using mlt::gui::impl::WindowPtr;

namespace {

// The message each thread's innermost WindowProc is handling, for Default().
thread_local const MessageParams* t_currentMessage = nullptr;

class CurrentMessage {
public:
    explicit CurrentMessage(const MessageParams& params) : m_outer(t_currentMessage) { t_currentMessage = &params; }
    ~CurrentMessage() { t_currentMessage = m_outer; }
    CurrentMessage(const CurrentMessage&) = delete;
    CurrentMessage& operator=(const CurrentMessage&) = delete;

private:
    const MessageParams* m_outer;
};

// DCs handed out by GetDC until ReleaseDC.
std::mutex g_dcMutex;
std::vector<std::unique_ptr<CDC>> g_windowDcs;

CWnd* ObjectOf(HWND handle)
{
    const WindowPtr window = FindWindowPtr(handle);
    return window ? window->object : nullptr;
}

QRect ScreenRect(const mlt::gui::impl::Window& window)
{
    QRect rect = mlt::gui::impl::WindowRectInParent(window);
    if (window.IsChild()) {
        if (const WindowPtr parent = FindWindowPtr(window.parent))
            rect.translate(mlt::gui::impl::ClientOriginOnScreen(*parent));
    }
    return rect;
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

} // namespace mlt::gui::msg

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

void CWnd::AttachHandle(HWND window)
{
    m_hWnd = window;
}

CWnd* CWnd::FromHandle(HWND window)
{
    return CallOnUiThread([&] { return ObjectOf(window); });
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
    UINT id, void* param)
{
    return CallOnUiThread([&]() -> BOOL {
        if (m_hWnd)
            return FALSE;
        CREATESTRUCT cs{param, AfxGetResourceHandle(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)),
            parent ? parent->GetSafeHwnd() : nullptr, rect.bottom - rect.top, rect.right - rect.left, rect.top,
            rect.left, static_cast<LONG>(style), windowName, className ? className : u"MltWnd", exStyle};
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
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND window)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(window);
        if (!live || m_hWnd || live->object != live->plainObject.get())
            return FALSE;
        live->plainObject->m_hWnd = nullptr;
        AttachHandle(window);
        live->object = this;
        return TRUE;
    });
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item && SubclassWindow(item->GetSafeHwnd());
}

HWND CWnd::UnsubclassWindow()
{
    return CallOnUiThread([&]() -> HWND {
        const HWND window = m_hWnd;
        const WindowPtr live = FindWindowPtr(window);
        if (!live || live->object != this || !live->plainObject)
            return nullptr;
        live->object = live->plainObject.get();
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
    return CallOnUiThread([&]() -> DWORD {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        return live ? live->style : 0;
    });
}

DWORD CWnd::GetExStyle() const
{
    return CallOnUiThread([&]() -> DWORD {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        return live ? live->exStyle : 0;
    });
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return FALSE;
        const DWORD style = (live->style & ~remove) | add;
        if (style == live->style)
            return FALSE;
        live->style = style;
        if (flags)
            SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    });
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return FALSE;
        const DWORD style = (live->exStyle & ~remove) | add;
        if (style == live->exStyle)
            return FALSE;
        live->exStyle = style;
        if (flags)
            SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    });
}

int CWnd::GetDlgCtrlID() const
{
    return CallOnUiThread([&]() -> int {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        return live ? static_cast<int>(live->id) : 0;
    });
}

CWnd* CWnd::GetParent() const
{
    return CallOnUiThread([&]() -> CWnd* {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        return live ? ObjectOf(live->parent) : nullptr;
    });
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return CallOnUiThread([&]() -> CWnd* {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return nullptr;
        for (const HWND child : live->children) {
            const WindowPtr item = FindWindowPtr(child);
            if (item && item->IsChild() && static_cast<int>(item->id) == id)
                return item->object;
        }
        return nullptr;
    });
}

CWnd* CWnd::GetTopLevelParent() const
{
    return CallOnUiThread([&]() -> CWnd* {
        WindowPtr live = FindWindowPtr(m_hWnd);
        while (live && live->IsChild())
            live = FindWindowPtr(live->parent);
        return live ? live->object : nullptr;
    });
}

void CWnd::SetWindowText(LPCTSTR text)
{
    CallOnUiThread([&] { mlt::gui::impl::Deliver(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); });
}

void CWnd::GetWindowText(CString& text) const
{
    text = CallOnUiThread([&]() -> CString {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        return live ? live->text : CString();
    });
}

int CWnd::GetWindowTextLength() const
{
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    const LRESULT font = ::SendMessage(m_hWnd, WM_GETFONT, 0, 0);
    return CFont::FromHandle(reinterpret_cast<HFONT>(font));
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    *rect = CallOnUiThread([&]() -> CRect {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        return live ? mlt::gui::impl::ToRect(ScreenRect(*live)) : CRect();
    });
}

void CWnd::GetClientRect(LPRECT rect) const
{
    *rect = CallOnUiThread([&]() -> CRect {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        return live ? CRect(0, 0, live->clientSize.width(), live->clientSize.height()) : CRect();
    });
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    const CPoint origin = CallOnUiThread([&]() -> CPoint {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        const QPoint p = live ? mlt::gui::impl::ClientOriginOnScreen(*live) : QPoint();
        return CPoint(p.x(), p.y());
    });
    point->x += origin.x;
    point->y += origin.y;
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    CPoint origin;
    ClientToScreen(&origin);
    static_cast<CRect*>(rect)->OffsetRect(origin.x, origin.y);
}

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
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live || !live->widget)
            return FALSE;
        if (flags & SWP_FRAMECHANGED)
            mlt::gui::impl::ApplyStyle(*live);
        mlt::gui::impl::SetWindowGeometry(*live, QRect(x, y, cx, cy), !(flags & SWP_NOMOVE), !(flags & SWP_NOSIZE));
        if (!(flags & SWP_NOZORDER) && live->widget) {
            const WindowPtr after = insertAfter ? FindWindowPtr(insertAfter->GetSafeHwnd()) : nullptr;
            if (after && after->widget && after->widget->parentWidget() == live->widget->parentWidget())
                live->widget->stackUnder(after->widget);
            else
                live->widget->raise();
        }
        if (flags & SWP_SHOWWINDOW)
            mlt::gui::impl::ShowWindowNow(*live, true, !(flags & SWP_NOACTIVATE));
        if (flags & SWP_HIDEWINDOW)
            mlt::gui::impl::ShowWindowNow(*live, false, false);
        return TRUE;
    });
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    CallOnUiThread([&] {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return;
        const QRect own = mlt::gui::impl::WindowRectInParent(*live);
        QRect area;
        const WindowPtr owner = FindWindowPtr(alternateOwner ? alternateOwner->GetSafeHwnd() : live->parent);
        if (live->IsChild() && owner) {
            area = QRect(QPoint(0, 0), owner->clientSize);
        } else if (owner && mlt::gui::impl::IsVisibleNow(*owner)) {
            area = ScreenRect(*owner);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            area = screen->geometry();
        }
        QRect centred(QPoint(0, 0), own.size());
        centred.moveCenter(area.center());
        mlt::gui::impl::SetWindowGeometry(*live, centred, true, false);
    });
}

BOOL CWnd::ShowWindow(int command)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return FALSE;
        const BOOL wasVisible = (live->style & WS_VISIBLE) != 0;
        mlt::gui::impl::ShowWindowNow(*live, command != SW_HIDE, command != SW_SHOWNA && command != SW_SHOWNOACTIVATE);
        return wasVisible;
    });
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return FALSE;
        const BOOL wasDisabled = (live->style & WS_DISABLED) != 0;
        if (wasDisabled == !enable)
            return wasDisabled;
        live->style = enable ? (live->style & ~WS_DISABLED) : (live->style | WS_DISABLED);
        if (live->widget)
            live->widget->setEnabled(enable != FALSE);
        mlt::gui::impl::Deliver(*live, WM_ENABLE, enable);
        return wasDisabled;
    });
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw)
{
    return CallOnUiThread([&]() -> int {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live || !live->widget)
            return 0;
        const auto data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(region));
        if (data) {
            live->windowRegion = data->region;
            mlt::gui::impl::ShapeWidget(live->widget, &data->region);
        } else {
            live->windowRegion.reset();
            mlt::gui::impl::ShapeWidget(live->widget, nullptr);
        }
        if (redraw)
            mlt::gui::impl::InvalidateWindow(*live, true);
        return 1;
    });
}

int CWnd::GetWindowRgn(HRGN region) const
{
    return CallOnUiThread([&]() -> int {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        const auto data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(region));
        if (!live || !data || !live->windowRegion)
            return 0;
        data->region = *live->windowRegion;
        return data->region.isEmpty() ? 1 : 2;
    });
}

CWnd* CWnd::SetFocus()
{
    return CallOnUiThread([&]() -> CWnd* {
        CWnd* old = GetFocus();
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (live && live->widget)
            live->widget->setFocus(Qt::OtherFocusReason);
        return old;
    });
}

CWnd* CWnd::GetFocus()
{
    return CallOnUiThread([]() -> CWnd* {
        const auto* widget = dynamic_cast<mlt::gui::impl::WindowWidget*>(QApplication::focusWidget());
        const mlt::gui::impl::Window* window = widget ? widget->OwnWindow() : nullptr;
        return window ? window->object : nullptr;
    });
}

CWnd* CWnd::SetCapture()
{
    return CallOnUiThread([&]() -> CWnd* {
        CWnd* old = GetCapture();
        mlt::gui::impl::SetCaptureWindow(m_hWnd);
        return old;
    });
}

CWnd* CWnd::GetCapture()
{
    return CallOnUiThread([]() -> CWnd* { return ObjectOf(mlt::gui::impl::CaptureWindow()); });
}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    const CRect area = rect ? CRect(*rect) : CRect(0, 0, 0x7FFF, 0x7FFF);
    CallOnUiThread([&] {
        if (const WindowPtr live = FindWindowPtr(m_hWnd))
            mlt::gui::impl::InvalidateWindow(*live, QRegion(mlt::gui::impl::ToQRect(area)), erase != FALSE);
    });
}

void CWnd::ValidateRect(LPCRECT rect)
{
    const CRect area = rect ? CRect(*rect) : CRect(0, 0, 0x7FFF, 0x7FFF);
    CallOnUiThread([&] {
        if (const WindowPtr live = FindWindowPtr(m_hWnd))
            mlt::gui::impl::ValidateWindow(*live, QRegion(mlt::gui::impl::ToQRect(area)));
    });
}

void CWnd::UpdateWindow()
{
    CallOnUiThread([&] {
        if (const WindowPtr live = FindWindowPtr(m_hWnd))
            mlt::gui::impl::PaintNow(*live);
    });
}

namespace {

void Redraw(const WindowPtr& window, const QRegion& area, UINT flags)
{
    if (flags & RDW_INVALIDATE)
        mlt::gui::impl::InvalidateWindow(*window, area, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        mlt::gui::impl::ValidateWindow(*window, area);
    if (flags & RDW_ALLCHILDREN) {
        for (const HWND child : std::vector<HWND>(window->children)) {
            const WindowPtr childWindow = FindWindowPtr(child);
            if (childWindow && childWindow->IsChild())
                Redraw(childWindow, QRegion(QRect(QPoint(0, 0), childWindow->clientSize)), flags);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        mlt::gui::impl::PaintNow(*window);
}

} // namespace

BOOL CWnd::RedrawWindow(LPCRECT update, CRgn* updateRegion, UINT flags)
{
    QRegion area(0, 0, 0x7FFF, 0x7FFF);
    if (update)
        area = QRegion(mlt::gui::impl::ToQRect(*update));
    else if (updateRegion) {
        if (const auto data = updateRegion->Data())
            area = data->region;
    }
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return FALSE;
        Redraw(live, area, flags);
        return TRUE;
    });
}

CDC* CWnd::GetDC()
{
    auto dc = std::make_unique<CClientDC>(this);
    CDC* handed = dc.get();
    std::lock_guard lock(g_dcMutex);
    g_windowDcs.push_back(std::move(dc));
    return handed;
}

int CWnd::ReleaseDC(CDC* dc)
{
    std::lock_guard lock(g_dcMutex);
    const auto found = std::find_if(
        g_windowDcs.begin(), g_windowDcs.end(), [dc](const std::unique_ptr<CDC>& held) { return held.get() == dc; });
    if (found == g_windowDcs.end())
        return 0;
    g_windowDcs.erase(found);
    return 1;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*)(HWND, UINT, UINT_PTR, DWORD))
{
    return CallOnUiThread([&]() -> UINT_PTR {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live || !live->widget)
            return 0;
        if (const auto found = live->timers.find(id); found != live->timers.end())
            live->widget->killTimer(found->second);
        live->timers[id] = live->widget->startTimer(static_cast<int>(std::max<UINT>(elapse, 1)));
        return id;
    });
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(m_hWnd);
        if (!live)
            return FALSE;
        const auto found = live->timers.find(id);
        if (found == live->timers.end())
            return FALSE;
        if (live->widget)
            live->widget->killTimer(found->second);
        live->timers.erase(found);
        return TRUE;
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

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const MessageParams params{message, wParam, lParam};
    const CurrentMessage current(params);
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return mlt::gui::impl::CallClassProcedure(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        // Owner-drawn controls draw themselves: the parent hands the request back to the control's object.
        const auto* drawItem = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        CWnd* control = drawItem ? FromHandle(drawItem->hwndItem) : nullptr;
        if (control && control != this && control->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
    }
    const bool ctlColor = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(ctlColor ? WM_CTLCOLOR : message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->pfn(*this, MessageParams{message, wParam, lParam});
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default()
{
    const MessageParams* current = t_currentMessage;
    return current ? DefWindowProc(current->message, current->wParam, current->lParam) : 0;
}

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

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}

LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background)
{
    return mlt::gui::impl::RegisterWindowClass(classStyle, cursor, background);
}

HWND FindWindow(LPCTSTR className, LPCTSTR windowName)
{
    return CallOnUiThread([&]() -> HWND {
        for (const WindowPtr& window : mlt::gui::impl::TopLevelWindows()) {
            if (className && window->windowClass->name != std::u16string_view(className))
                continue;
            if (windowName && window->text != CString(windowName))
                continue;
            return window->handle;
        }
        return nullptr;
    });
}

HWND GetParent(HWND window)
{
    return CallOnUiThread([&]() -> HWND {
        const WindowPtr live = FindWindowPtr(window);
        return live ? live->parent : nullptr;
    });
}

BOOL IsWindowVisible(HWND window)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(window);
        return live && mlt::gui::impl::IsVisibleNow(*live);
    });
}

BOOL IsWindowEnabled(HWND window)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(window);
        return live && !(live->style & WS_DISABLED);
    });
}

BOOL DestroyWindow(HWND window)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(window);
        if (!live)
            return FALSE;
        mlt::gui::impl::DestroyWindowNow(*live);
        return TRUE;
    });
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track)
        return FALSE;
    const TRACKMOUSEEVENT request = *track;
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(request.hwndTrack);
        if (!live || !live->widget)
            return FALSE;
        if (request.dwFlags & TME_CANCEL) {
            live->trackFlags &= ~request.dwFlags;
            return TRUE;
        }
        live->trackFlags |= request.dwFlags & (TME_HOVER | TME_LEAVE);
        if (request.dwFlags & TME_HOVER) {
            live->hoverTime = request.dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(request.dwHoverTime, 1);
            if (live->hoverTimer)
                live->widget->killTimer(live->hoverTimer);
            live->hoverTimer = live->widget->startTimer(static_cast<int>(live->hoverTime));
        }
        return TRUE;
    });
}

BOOL ReleaseCapture()
{
    CallOnUiThread([] { mlt::gui::impl::SetCaptureWindow(nullptr); });
    return TRUE;
}

BOOL AnimateWindow(HWND window, DWORD milliseconds, DWORD flags)
{
    return CallOnUiThread([&]() -> BOOL {
        const WindowPtr live = FindWindowPtr(window);
        if (!live || !live->widget)
            return FALSE;
        const bool show = !(flags & AW_HIDE);
        if (show && (flags & AW_BLEND) && !live->IsChild() && milliseconds > 0 && mlt::gui::impl::HasRealWindows()) {
            // Fades in over the time; the window is up at once, so nothing waits for the fade.
            live->widget->setWindowOpacity(0.0);
            mlt::gui::impl::ShowWindowNow(*live, true, true);
            auto* widget = live->widget;
            const auto steps = std::max<DWORD>(milliseconds / 20, 1);
            for (DWORD step = 1; step <= steps; ++step) {
                QTimer::singleShot(static_cast<int>(step * milliseconds / steps), widget,
                    [widget, step, steps] { widget->setWindowOpacity(double(step) / double(steps)); });
            }
            return TRUE;
        }
        mlt::gui::impl::ShowWindowNow(*live, show, true);
        return TRUE;
    });
}
