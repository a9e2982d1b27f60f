#pragma once
// The program's 12-pixel "宋体" label font, created at start-up (CreateUiFont) and used by labels, the picture
// entity's face names and the panes.

#include "Gdi.h"

extern CFont g_uiFont;

// Creates g_uiFont; FALSE when it already exists or cannot be made.
BOOL CreateUiFont();
