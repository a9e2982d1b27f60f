// The selection of the thumbnail grid as the main window's commands see it: what kind of items it holds, and the
// cells with their selection as the end-to-end tests read them.

#include "MainFrame.h"

#include "BrowseState.h"
#include "FileSystem.h"
#include "ThumbnailCell.h"

#include <algorithm>

// Sorts the selection into one of five kinds, and lists the grid's cells with their places in the
// frame's client area. Both methods read g_selectedItems, which maps a picture id to the kind of
// its item, and neither changes it.
int CMainFrame::GetSelectionKind() const
{
    if (g_selectedItems.empty())
        return kNothingSelected;
    const bool firstIsFolder = g_selectedItems.begin()->second == CThumbnailCell::kFolderKind;
    // Anything that is not a folder counts as a picture. Two folders and a picture fail the test
    // whichever entry comes first.
    const bool oneKind = std::all_of(g_selectedItems.begin(), g_selectedItems.end(),
        [&](const auto& item) { return (item.second == CThumbnailCell::kFolderKind) == firstIsFolder; });
    if (!oneKind)
        return kPicturesAndFolders;
    const bool one = g_selectedItems.size() == 1;
    if (firstIsFolder)
        return one ? kOneFolder : kSeveralFolders;
    return one ? kOnePicture : kSeveralPictures;
}

std::vector<TestControlItem> CMainFrame::GetTestControlItems(bool selectedOnly) const
{
    CRect grid;
    GetThumbnailRect(&grid);
    CRect view;
    GetViewRect(&view);
    const bool gridShown = m_viewMode == kThumbnailView;
    const bool pictureShown = m_viewMode == kSinglePictureView && m_pictureEntity.IsValid();
    std::vector<TestControlItem> items;
    for (const CThumbnailPanel::CellPlace& place : g_thumbnailPanel.GetCellPlaces()) {
        const bool selected = g_selectedItems.contains(place.pictureId);
        if (selectedOnly && !selected)
            continue;
        CRect rect;
        if (gridShown) {
            rect = place.rect;
            rect.OffsetRect(grid.TopLeft());
            // Clips a partly scrolled cell: with the grid spanning 100 to 600, a cell at 580 to
            // 700 is reported as 580 to 600.
            rect.IntersectRect(rect, grid);
        } else if (pictureShown && place.pictureId == m_pictureEntity.m_pictureId) {
            rect = m_pictureEntity.m_drawRect;
            rect.OffsetRect(view.TopLeft());
            rect.IntersectRect(rect, view);
        }
        // Cells that are not on view are listed too. The trailing separator goes first so that a
        // folder's path still yields its name.
        items.push_back({PathFileName(PathWithoutTrailingSeparator(place.path)), rect, selected});
    }
    return items;
}
