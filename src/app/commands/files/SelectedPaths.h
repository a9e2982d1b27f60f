#pragma once
// The paths of the thumbnail grid's selection, as the file commands hand them on.

#include "CString.h"

#include <vector>

// The selected cells' paths without trailing separators, in id order; cells without a path and the root
// (which no command copies, moves or exports whole) are left out.
std::vector<CString> SelectedPaths();
