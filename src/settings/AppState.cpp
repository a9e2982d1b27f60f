/*
 * Defines the shared window and viewer state with its values before start-up.
 */
#include "AppState.h"

CString g_appTitle;
std::atomic<HWND> g_mainWindow{nullptr};
HWND g_renameEditWindow = nullptr;
int g_thumbDragActive = 0;
std::atomic<int> g_showFaceBoxes{1};
int g_zoomSliderPos = 10;
