/*
 * Wraps a tooltip window that serves several tools, each known by the pair of window handle and
 * id. AddTool registers a pair; DelTool, UpdateTipText and GetText must name the same pair to
 * reach it. Each call fills a TOOLINFO on the stack and passes its address in a TTM_ message.
 */
#include "ToolTipCtrl.h"

#include <array>

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"Tooltip", nullptr, WS_POPUP | style, CRect(), parent, 0);
}

void CToolTipCtrl::Activate(BOOL activate)
{
    SendMessage(TTM_ACTIVATE, activate);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCTSTR text, LPCRECT rect, UINT_PTR id)
{
    if (!window)
        return FALSE;
    CRect area;
    // Without a rectangle the tool covers the window's client area as it measures now, at the time
    // of the call.
    if (rect)
        area = *rect;
    else
        window->GetClientRect(&area);
    TOOLINFO info{sizeof(TOOLINFO), 0, window->GetSafeHwnd(), id, area, nullptr, const_cast<LPTSTR>(text)};
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id)
{
    TOOLINFO info{sizeof(TOOLINFO), 0, window ? window->GetSafeHwnd() : nullptr, id, {}, nullptr, nullptr};
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id)
{
    TOOLINFO info{
        sizeof(TOOLINFO), 0, window ? window->GetSafeHwnd() : nullptr, id, {}, nullptr, const_cast<LPTSTR>(text)};
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}

void CToolTipCtrl::RelayEvent(LPMSG msg)
{
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

CString CToolTipCtrl::GetText(CWnd* window, UINT_PTR id) const
{
    // The zeroed buffer yields an empty string if the control writes nothing. Its size goes along
    // in wParam: 1024 units, room for 1023 characters and the terminator.
    std::array<char16_t, 1024> buffer{};
    TOOLINFO info{sizeof(TOOLINFO), 0, window ? window->GetSafeHwnd() : nullptr, id, {}, nullptr, buffer.data()};
    ::SendMessage(m_hWnd, TTM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(&info));
    return CString(buffer.data());
}
