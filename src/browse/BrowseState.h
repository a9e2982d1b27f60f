#pragma once
// What the thumbnail browser shares between its panel and its cells: the program's selection, the picks inside
// the selection mosaic and the state of a drag over the grid. User-interface thread only.

#include "Rect.h"

#include <map>

// Picture id (or folder id) to cell kind, in id order.
extern std::map<int, int> g_selectedItems;
extern std::map<int, int> g_mosaicPickedItems;
// The folder cell a drag hovers over, -1 when none.
extern int g_dropTargetId;
// Non-zero while a drag moves over the grid.
extern int g_dragOverGrid;
// The grid's cell: cx its width W, cy its height H, recomputed by the main window from the size slider.
extern CSize g_cellSize;
// Where a drag over the grid is, in the grid's pixels; and whether it hovers over a folder cell.
extern POINT g_dropPoint;
extern int g_dropOnFolder;
