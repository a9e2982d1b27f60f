#pragma once
// What the start-up prepares before the main window can be made, for the window tests and benchmarks that make
// the main window themselves: the dialog class that the panes' templates name, the program's font and the left
// tabs' pictures.

#include "BarDialogClass.h"
#include "PaneTabCtrl.h"
#include "UiFont.h"

inline void PrepareForMainFrame()
{
    CreateUiFont();
    RegisterBarDialogClass();
    LoadTabBitmaps();
}
