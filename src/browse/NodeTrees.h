#pragma once
// What the date and tag trees share. The click rules: a release right after a double click is swallowed; a release on
// an item selects it and opens or closes it (the icon toggles, the label or the space to its right only opens);
// an opening guards the item for half a second against the double click that would close it again.

#include "DateTreeCtrl.h"

#include <functional>

// False when the release was swallowed or hit no item; otherwise the item is selected and true.
// `opening` runs before the item is expanded by the click.
bool ClickNodeTreeItem(CDateTreeCtrl& tree, CPoint point, const std::function<void(HTREEITEM)>& opening = {});

// Tells the main window that the tree's selection changed (also for a click beside the items).
void ReportNodeTreeSelection(const CDateTreeCtrl& tree);

// The root row: the tree's first picture and the root's text.
void DrawNodeTreeRoot(CDateTreeCtrl& tree, CDC* dc, const RECT& row);
