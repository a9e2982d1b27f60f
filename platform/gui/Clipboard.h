#pragma once
// The clipboard, as the framework's calls reach it: open it for a window, empty it, put data on it, close it;
// or read what it holds. What is put on it goes to the desktop's clipboard when it is closed: text, and files
// (CF_HDROP, a drop-files list) as the file managers read them (text/uri-list with the desktop's copied-files
// list), cut when the "Preferred DropEffect" put with them says move. Files copied or cut in the file manager
// read back the same way.

#include "CString.h"
#include "WinUser.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

// FALSE while another window of this process holds it open.
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// Only while it is open.
BOOL SetClipboardText(const CString& text);
BOOL CloseClipboard();
// The text the clipboard holds now; empty when it holds none.
CString GetClipboardText();

// The format of the name (the same for every call with it, whatever its case); 0 for an empty name.
UINT RegisterClipboardFormat(LPCTSTR name);
// While the clipboard is open: puts the block on it, which the clipboard owns from then on. Null on failure.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// While the clipboard is open: the block it holds in the format, valid until the clipboard is opened again;
// null when it holds none.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
