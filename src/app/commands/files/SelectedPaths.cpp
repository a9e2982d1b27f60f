/*
 * Goes through the grid's selected items once and keeps their order, so an empty selection gives
 * an empty list.
 */
#include "SelectedPaths.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "ThumbnailPanel.h"

std::vector<CString> SelectedPaths()
{
    std::vector<CString> paths;
    for (const CThumbnailPanel::SelectedItem& item : g_thumbnailPanel.GetSelectedItems()) {
        if (!item.path.IsEmpty() && !IsFileSystemRoot(item.path))
            paths.push_back(PathWithoutTrailingSeparator(item.path));
    }
    return paths;
}
