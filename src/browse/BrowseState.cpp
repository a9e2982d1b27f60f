/*
 * Gives the shared browsing state its start values: nothing selected, nothing dragged.
 */
#include "BrowseState.h"

std::map<int, int> g_selectedItems;
std::map<int, int> g_mosaicPickedItems;
int g_dropTargetId = -1;
int g_dragOverGrid = 0;
CSize g_cellSize;
POINT g_dropPoint{};
int g_dropOnFolder = 0;
