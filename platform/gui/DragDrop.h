#pragma once
// Drag and drop with the desktop. A window that accepts files (DragAcceptFiles, WS_EX_ACCEPTFILES) gets the
// files dropped on it from the file manager or from another of the program's windows as WM_DROPFILES, whose
// drop-files list it reads with DragQueryFile and frees with DragFinish. DoDragDropFiles drags files out of the
// program: to the file manager, or to one of its own windows.

#include "CString.h"
#include "WinUser.h"

#include <vector>

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files; a null buffer: the length of the file's path. Otherwise copies the
// path (cut to size - 1 characters, ended by a zero) and returns the characters copied.
UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size);
// Where the files were dropped (client coordinates); TRUE when in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);

// Drags the files from the window until the pointer's button is released; the effect the target chose
// (DROPEFFECT_NONE when none took them). On the user-interface thread, while a button is down on the window.
DWORD DoDragDropFiles(HWND source, const std::vector<CString>& paths, DWORD allowedEffects);
