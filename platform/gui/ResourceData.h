#pragma once
// The bytes of a module's resources, as the framework's calls reach them: the program's own PNG and ICO data
// (types "PNG" and "ICO"), animations ("GIF"), sounds ("WAVE"), bitmaps (RT_BITMAP), icons (RT_GROUP_ICON) and
// cursors (RT_GROUP_CURSOR). The bytes live as long as the module; nothing is to be freed.

#include "WinUser.h"

struct ResourceTag;
using HRSRC = ResourceTag*;

inline const LPCTSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCTSTR RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline const LPCTSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);

// Null when the module has no resource of the id and type.
HRSRC FindResource(HINSTANCE module, LPCTSTR name, LPCTSTR type);
// A handle that LockResource reads (not a GlobalAlloc block).
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
