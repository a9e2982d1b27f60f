#pragma once
// The kinds and answers of message boxes and the answers of dialogs: the window layer's dialogs give them, and
// so do the message boxes a component library asks its host for through the object model. One definition for
// both, as a program may see both.

#include "WinTypes.h"

constexpr DWORD MB_OK = 0x0;
constexpr DWORD MB_OKCANCEL = 0x1;
constexpr DWORD MB_ICONERROR = 0x10;
constexpr DWORD MB_ICONQUESTION = 0x20;
constexpr DWORD MB_ICONWARNING = 0x30;
constexpr DWORD MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
