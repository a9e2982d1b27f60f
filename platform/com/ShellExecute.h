#pragma once
// Opening an address or a file with the desktop's choice of program. The desktop's opener (xdg-open) is run with
// the target as its one argument, never through a command line, and only for http(s) addresses and existing
// files; nothing else is run. Tests install a recording opener instead.

#include "CString.h"

#include <string>

constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

struct SHELLEXECUTEINFOW {
    DWORD cbSize = sizeof(SHELLEXECUTEINFOW);
    ULONG fMask = 0;
    HWND hwnd = nullptr;
    const char16_t* lpVerb = nullptr;
    const char16_t* lpFile = nullptr;
    const char16_t* lpParameters = nullptr;
    const char16_t* lpDirectory = nullptr;
    // The desktop's opener decides how the program's window shows.
    int nShow = SW_SHOWNORMAL;
};

// Opens lpFile with the verb "open" (or no verb). FALSE for another verb, for parameters (no program is started
// with a command line here), for a target that is neither an http(s) address nor an existing file, and when the
// opener cannot be started.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

class IDesktopOpener {
public:
    virtual ~IDesktopOpener() = default;
    // Opens the target (UTF-8); false when the opener could not be started.
    virtual bool Open(const std::string& target) = 0;
};

// Installs the opener (null restores the desktop's); the caller keeps it alive while installed.
void SetDesktopOpener(IDesktopOpener* opener);
