/*
 * Defines three program-wide globals, of which only the window handle is atomic.
 */
#include "AppState.h"

CString g_appTitle;
std::atomic<HWND> g_mainWindow{nullptr};
int g_thumbDragActive = 0;
