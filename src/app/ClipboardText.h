#pragma once
// Putting a text on the desktop's clipboard for a window.

#include "WinTypes.h"

// 0 for an empty text or when the clipboard cannot be opened; else the text (Unicode) is on the clipboard: 1.
BOOL CopyTextToClipboard(HWND owner, const char16_t* text);
