#pragma once
// Buttons that carry out a command of another window (the main window's), kept in step with that window's
// command handlers as a bar's buttons are: a button whose command nothing carries out yet, or whose update
// handler disables it now, is disabled rather than left to do nothing or to lead nowhere.

#include "WinUser.h"

class CCmdTarget;
class CWnd;

// Enables the button exactly when the target has a handler for the command and its update handler, if any,
// enables it. Meant for the idle update (WM_IDLEUPDATECMDUI).
void UpdateCommandButton(CCmdTarget& target, CWnd& button, UINT command);
