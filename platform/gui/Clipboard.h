#pragma once
// The clipboard, as the framework's calls reach it: open it for a window, empty it, put text on it, close it.
// Text is handed to the desktop's clipboard.

#include "CString.h"
#include "WinTypes.h"

// FALSE while another window of this process holds it open.
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// Only while it is open.
BOOL SetClipboardText(const CString& text);
BOOL CloseClipboard();
// The text the clipboard holds now; empty when it holds none.
CString GetClipboardText();
