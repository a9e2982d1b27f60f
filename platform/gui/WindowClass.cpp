// Window classes registered as copies of others.

#include "WinUser.h"
#include "impl/Window.h"

BOOL GetClassInfo(HINSTANCE module, LPCTSTR className, WNDCLASS* windowClass)
{
    const mlt::gui::impl::WindowClass* found = mlt::gui::impl::FindWindowClass(className);
    if (!found || !windowClass)
        return FALSE;
    *windowClass = WNDCLASS{found->style, reinterpret_cast<WNDPROC>(found->procedure), 0, 0, module, nullptr,
        found->cursor, found->background, nullptr, found->name.c_str()};
    return TRUE;
}

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName)
        return 0;
    const auto procedure = reinterpret_cast<mlt::gui::impl::WindowProcedure>(windowClass->lpfnWndProc);
    const mlt::gui::impl::WindowClass* source = mlt::gui::impl::FindWindowClassByProcedure(procedure);
    if (!source)
        return 0;
    mlt::gui::impl::WindowClass copy = *source;
    copy.style = windowClass->style;
    copy.cursor = windowClass->hCursor;
    copy.background = windowClass->hbrBackground;
    const mlt::gui::impl::WindowClass* made = mlt::gui::impl::RegisterWindowClassCopy(copy, windowClass->lpszClassName);
    return made ? static_cast<ATOM>(0xC000 | (reinterpret_cast<std::uintptr_t>(made) & 0x3FFF)) : 0;
}

BOOL AfxRegisterClass(WNDCLASS* windowClass)
{
    return RegisterClass(windowClass) != 0 ? TRUE : FALSE;
}
