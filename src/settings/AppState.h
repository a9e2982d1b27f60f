#pragma once
// Application-wide state that the common windows read: the program's title, the main window, and the flag of
// a thumbnail drag in progress.

#include "CString.h"
#include "WinTypes.h"

#include <atomic>

// The application title (string 57344), loaded at start-up before any window exists; message boxes show it
// as their caption.
extern CString g_appTitle;
// The main window once it has a window, null before and after; workers send it their message box requests.
extern std::atomic<HWND> g_mainWindow;
// The main window's in-place rename edit while it is open, else null; the pane trees swallow clicks meanwhile.
// User-interface thread.
extern HWND g_renameEditWindow;
// Non-zero while thumbnails are dragged in the main window; message boxes end the drag. User-interface thread.
extern int g_thumbDragActive;
// Non-zero when the viewers mark the faces found in a picture. Set on the user-interface thread; the catalogue
// reads it on the thread that stored a face, to repaint the window at once.
extern std::atomic<int> g_showFaceBoxes;
// The zoom slider's position, 10 (fit) to 30. User-interface thread.
extern int g_zoomSliderPos;
