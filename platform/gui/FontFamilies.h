#pragma once
// The font families installed on the desktop, as fontconfig lists them, for the program's font choosers.

#include "CString.h"

#include <vector>

// Sorted, each family once; a family with several foundries is listed once by its plain name.
std::vector<CString> EnumFontFamilyNames();
