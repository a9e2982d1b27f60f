#pragma once
// Icons of the desktop's icon theme (the freedesktop names: "folder", "user-home", "drive-removable-media" …),
// where the program shows what the file manager shows.

#include "CString.h"
#include "WinUser.h"

// The theme's icon of that name at size × size pixels (the screen's scale applied); null when the theme has no
// such icon. The caller destroys it (DestroyIcon).
HICON LoadDesktopIcon(const char* name, int size);

// What the desktop says of a file by its name alone, as its file manager shows it; the file is not opened. The
// name of its type from the shared MIME database, in the program's language ("JPEG 图像"), and that type's icon
// from the theme (its generic icon when the theme lacks the type's own, the toolkit's plain file or folder when it
// lacks both). A folder is of the folder type.
CString DesktopFileTypeName(const CString& path, bool folder);
HICON LoadDesktopFileTypeIcon(const CString& path, bool folder, int size);
