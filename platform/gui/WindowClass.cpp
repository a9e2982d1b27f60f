// Window classes registered as copies of others.

#include "WinUser.h"
#include "impl/Window.h"

namespace {

// A registered class hands out its procedure only as a token that RegisterClass takes back to find the class it
// copies; the token passes through the generic function pointer type, which is allowed to stand for any other.
using AnyFunction = void (*)();

template <typename To, typename From>
To ProcedureToken(From procedure)
{
    return reinterpret_cast<To>(reinterpret_cast<AnyFunction>(procedure));
}

} // namespace

BOOL GetClassInfo(HINSTANCE module, LPCTSTR className, WNDCLASS* windowClass)
{
    const mlt::gui::impl::WindowClass* found = mlt::gui::impl::FindWindowClass(className);
    if (!found || !windowClass)
        return FALSE;
    *windowClass = WNDCLASS{found->style, ProcedureToken<WNDPROC>(found->procedure), 0, 0, module, nullptr,
        found->cursor, found->background, nullptr, found->name.c_str()};
    return TRUE;
}

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName)
        return 0;
    const auto procedure = ProcedureToken<mlt::gui::impl::WindowProcedure>(windowClass->lpfnWndProc);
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
