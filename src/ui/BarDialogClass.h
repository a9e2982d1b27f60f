#pragma once
// The program's copy of the dialog class, which the panes' and bars' dialog templates name: it must be registered
// before the first of them is created (the start-up does it; so do window tests that create such a dialog).

#include "Wnd.h"

inline constexpr LPCTSTR kBarDialogClass = u"mirelto bar";

inline void RegisterBarDialogClass()
{
    WNDCLASS barClass{};
    if (GetClassInfo(nullptr, kBarDialogClass, &barClass) || !GetClassInfo(nullptr, u"#32770", &barClass))
        return;
    barClass.lpszClassName = kBarDialogClass;
    AfxRegisterClass(&barClass);
}
