/*
 * Gives names to the key codes of keyboard messages, key-state calls and accelerator tables, as
 * compile-time UINT constants with the platform's values. The codes name keys, not characters:
 * 0x70 is VK_F1 as a key but 'p' as a character, so the two must not be mixed. The values are
 * fixed by the platform and may not be renumbered. Some ranges are named only in part, and the
 * codes between are reached by adding to the first.
 */
#pragma once
// Virtual-key codes of every key, as WM_KEYDOWN, WM_SYSKEYDOWN, GetKeyState and accelerator tables name them.
// Letters and digits are their upper-case ASCII codes ('A' to 'Z', '0' to '9'); the punctuation keys are named
// after their place on a US keyboard.

#include "WinTypes.h"

// Mouse buttons, for GetKeyState and GetAsyncKeyState.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
// Not a mouse button although it sits among them: it is Ctrl+Break.
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_XBUTTON1 = 0x05;
constexpr UINT VK_XBUTTON2 = 0x06;

constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
// Both Enter keys, the main one and the one on the numeric pad, give this code.
constexpr UINT VK_RETURN = 0x0D;
// VK_SHIFT, VK_CONTROL and VK_MENU stand for either side. Key messages carry these; the left and
// right codes from VK_LSHIFT on serve the key-state calls.
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12; // Alt
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
// VK_KANA and VK_HANGUL share one value, as do VK_HANJA and VK_KANJI; the keyboard in use decides
// which is meant. Two names of one value cannot both be cases of the same switch.
constexpr UINT VK_KANA = 0x15;
constexpr UINT VK_HANGUL = 0x15;
constexpr UINT VK_JUNJA = 0x17;
constexpr UINT VK_FINAL = 0x18;
constexpr UINT VK_HANJA = 0x19;
constexpr UINT VK_KANJI = 0x19;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_CONVERT = 0x1C;
constexpr UINT VK_NONCONVERT = 0x1D;
constexpr UINT VK_ACCEPT = 0x1E;
constexpr UINT VK_MODECHANGE = 0x1F;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21; // Page Up
constexpr UINT VK_NEXT = 0x22; // Page Down
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_EXECUTE = 0x2B;
constexpr UINT VK_SNAPSHOT = 0x2C; // Print Screen
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D; // the context-menu key
constexpr UINT VK_SLEEP = 0x5F;
// Digit n is VK_NUMPAD0 + n, so 7 is 0x67. The pad gives these codes with Num Lock on; with it off
// the keys give VK_HOME, VK_LEFT and the like.
constexpr UINT VK_NUMPAD0 = 0x60; // to VK_NUMPAD9 = 0x69
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
// Key Fn is VK_F1 + n - 1: F13 is 0x70 + 12 = 0x7C.
constexpr UINT VK_F1 = 0x70; // to VK_F24 = 0x87
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_F24 = 0x87;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_BROWSER_BACK = 0xA6;
constexpr UINT VK_BROWSER_FORWARD = 0xA7;
constexpr UINT VK_BROWSER_REFRESH = 0xA8;
constexpr UINT VK_BROWSER_STOP = 0xA9;
constexpr UINT VK_BROWSER_SEARCH = 0xAA;
constexpr UINT VK_BROWSER_FAVORITES = 0xAB;
constexpr UINT VK_BROWSER_HOME = 0xAC;
constexpr UINT VK_VOLUME_MUTE = 0xAD;
constexpr UINT VK_VOLUME_DOWN = 0xAE;
constexpr UINT VK_VOLUME_UP = 0xAF;
constexpr UINT VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr UINT VK_MEDIA_PREV_TRACK = 0xB1;
constexpr UINT VK_MEDIA_STOP = 0xB2;
constexpr UINT VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr UINT VK_LAUNCH_MAIL = 0xB4;
constexpr UINT VK_LAUNCH_MEDIA_SELECT = 0xB5;
constexpr UINT VK_LAUNCH_APP1 = 0xB6;
constexpr UINT VK_LAUNCH_APP2 = 0xB7;
// On other layouts the VK_OEM_ keys with a number may carry other characters.
constexpr UINT VK_OEM_1 = 0xBA; // ; :
constexpr UINT VK_OEM_PLUS = 0xBB; // = +
constexpr UINT VK_OEM_COMMA = 0xBC; // , <
constexpr UINT VK_OEM_MINUS = 0xBD; // - _
constexpr UINT VK_OEM_PERIOD = 0xBE; // . >
constexpr UINT VK_OEM_2 = 0xBF; // / ?
constexpr UINT VK_OEM_3 = 0xC0; // ` ~
constexpr UINT VK_OEM_4 = 0xDB; // [ {
constexpr UINT VK_OEM_5 = 0xDC; // \ |
constexpr UINT VK_OEM_6 = 0xDD; // ] }
constexpr UINT VK_OEM_7 = 0xDE; // ' "
constexpr UINT VK_OEM_102 = 0xE2; // the extra key beside left Shift on international keyboards
constexpr UINT VK_PROCESSKEY = 0xE5; // a key the input method took
constexpr UINT VK_PLAY = 0xFA;
constexpr UINT VK_ZOOM = 0xFB;
