#pragma once
// Icons of the desktop's icon theme (the freedesktop names: "folder", "user-home", "drive-removable-media" …),
// where the program shows what the file manager shows.

#include "WinUser.h"

// The theme's icon of that name at size × size pixels (the screen's scale applied); null when the theme has no
// such icon. The caller destroys it (DestroyIcon).
HICON LoadDesktopIcon(const char* name, int size);
