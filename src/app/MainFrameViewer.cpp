// The full-screen viewer's command: the show takes a copy of the thumbnail panel's list, so that later changes of
// the panel leave a running show alone.

#include "MainFrame.h"

#include "CatalogLookups.h"

namespace {

// The pictures of the panel's list with their files: the catalogue's path, or the cell's own for a file the
// catalogue does not know yet (a folder shown before it was scanned).
std::vector<SlideShowPicture> ListedPictures(const CThumbnailPanel& panel)
{
    std::vector<SlideShowPicture> pictures;
    for (const int id : panel.GetViewPictureIds()) {
        CString path = GetPicturePath(id);
        if (path.IsEmpty())
            path = panel.GetPicturePath(id);
        pictures.push_back(SlideShowPicture{id, path});
    }
    return pictures;
}

} // namespace

void CMainFrame::OnFullScreen()
{
    if (g_thumbnailPanel.GetPageCount() <= 0 || m_slideShow.GetSafeHwnd())
        return;
    std::vector<SlideShowPicture> pictures = ListedPictures(g_thumbnailPanel);
    // Folder cells lead the list and are not shown.
    const int folderCells = g_thumbnailPanel.GetViewCellCount() - static_cast<int>(pictures.size());
    if (m_slideShow.Open(std::move(pictures), g_thumbnailPanel.GetSelectedIndex() - folderCells))
        m_slideShow.ShowWindow(SW_SHOW);
}
