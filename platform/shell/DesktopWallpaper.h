#pragma once
// The desktop's wallpaper, set through the desktop's own setting: GSettings for GNOME, Budgie, Cinnamon and MATE,
// xfconf for Xfce, and Plasma's scripting interface over D-Bus. The desktop is the one XDG_CURRENT_DESKTOP names.

#include "CString.h"

enum class WallpaperStyle { Centre = 0, Tile = 1, Stretch = 2 };

enum class DesktopKind { Unknown, Gnome, Budgie, Cinnamon, Mate, Xfce, Plasma };

// The first desktop of XDG_CURRENT_DESKTOP's list that we know how to set.
DesktopKind CurrentDesktop();

// Shows the picture as the wallpaper of the current desktop in the given style (0 centre, 1 tile, 2 stretch):
// 1 on success, 0 when the desktop is unknown, the style is none of those, or the desktop refused.
int SetWallpaper(const CString& path, int style);
