#pragma once
// Accelerator tables: keys that give commands. TranslateAccelerator, called from a frame's
// PreTranslateMessage, turns a key message that matches an entry into WM_COMMAND (code 1) to the window;
// the key then types nothing.

#include "WinUser.h"

constexpr BYTE FVIRTKEY = 0x01; // key is a virtual key, else a character
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

// An accelerator table resource of the module; the same handle for every load. Null when there is none.
HACCEL LoadAccelerators(HINSTANCE module, LPCTSTR name);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to count entries (all with a null destination: returns their number).
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
// Non-zero when the message was a key of the table: the command has been sent to the window.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);
