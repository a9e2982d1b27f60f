#pragma once
// The dialog class that the panes' templates name, which the start-up registers: for the window tests that make
// the main window or a pane of their own.

#include "Wnd.h"

inline void RegisterBarDialogClass()
{
    WNDCLASS barClass{};
    if (GetClassInfo(AfxGetResourceHandle(), u"mirelto bar", &barClass)
        || !GetClassInfo(AfxGetResourceHandle(), u"#32770", &barClass))
        return;
    barClass.lpszClassName = u"mirelto bar";
    AfxRegisterClass(&barClass);
}
