#pragma once
// Where things dragged onto the main window's panes may land: the tree item under a point of the screen, and
// whether a folder lies on a removable drive or disc, which takes no drop.

#include "CString.h"
#include "TreeCtrl.h"

#include <vector>

// The tree's item under the screen point; null while the tree does not show or the point is on no item.
HTREEITEM TreeItemAtScreenPoint(CTreeCtrl& tree, CPoint screen);

// Whether the folder is one of the drives' mount points or lies below one ("/" counts as no drive).
bool LiesOnAnyDrive(const CString& folder, const std::vector<CString>& drives);
