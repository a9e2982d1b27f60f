#include "SelectedPaths.h"

#include "CatalogPaths.h"
#include "ThumbnailPanel.h"

std::vector<CString> SelectedPaths()
{
    std::vector<CString> paths;
    for (const CThumbnailPanel::SelectedItem& item : g_thumbnailPanel.GetSelectedItems()) {
        if (!item.path.IsEmpty())
            paths.push_back(WithoutTrailingSeparators(item.path));
    }
    return paths;
}
