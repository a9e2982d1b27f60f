#pragma once
// The turns of the shown picture that the editor's tool panel and the picture information bar ask of the main
// window (wParam and lParam 0): left, right, top to bottom, left to right.

#include "WinUser.h"

enum TurnMessage : UINT {
    WM_ROTATE_LEFT = WM_USER + 402,
    WM_ROTATE_RIGHT = WM_USER + 403,
    WM_FLIP_VERTICAL = WM_USER + 404,
    WM_FLIP_HORIZONTAL = WM_USER + 408,
};
