#pragma once
// What the start-up prepares before the main window can be made, for the window tests and benchmarks that make
// the main window themselves: the dialog class that the panes' templates name, the program's font and the left
// tabs' pictures.

#include "PaneTabCtrl.h"
#include "UiFont.h"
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

inline void PrepareForMainFrame()
{
    CreateUiFont();
    RegisterBarDialogClass();
    LoadTabBitmaps();
}
