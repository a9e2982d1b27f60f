// The properties command: the properties window filled for what the thumbnail grid has selected (a picture or
// folder, several pictures, several folders, a mixture), or for the shown folder when nothing is; while it shows,
// it follows the item clicked.

#include "MainFrame.h"

#include "FileSystem.h"
#include "ThumbnailPanel.h"

#include <mutex>
#include <optional>

// Turns the kind of the grid's selection into a page of one shared window, m_propertiesDlg, which
// must already have its window handle, or nothing happens. The command sets the page kind, fills
// the page, centres the window and shows it. A single item or the shown folder hides the selection
// page, while several items bring it up. A single item or shown folder that no longer exists
// leaves the window as it was.
void CMainFrame::PlacePropertiesWindow()
{
    CRect client;
    m_propertiesDlg.GetClientRect(&client);
    // Half the space left over goes before the window: a 400 wide client area on a 1920 wide work
    // area starts at 760.
    const int x = static_cast<int>((GetSystemMetrics(SM_CXFULLSCREEN) - client.Width()) * 0.5);
    const int y = static_cast<int>((GetSystemMetrics(SM_CYFULLSCREEN) - client.Height()) * 0.5);
    m_propertiesDlg.MoveWindow(x, y, client.Width(), client.Height());
}

void CMainFrame::FollowCurrentItemInProperties()
{
    if (!m_propertiesDlg.GetSafeHwnd() || !m_propertiesDlg.IsWindowVisible())
        return;
    const CString path = g_thumbnailPanel.GetCurrentPath();
    if (!path.IsEmpty() && PathExists(path))
        m_propertiesDlg.FollowItem(path);
}

void CMainFrame::OnProperties()
{
    if (!m_propertiesDlg.GetSafeHwnd())
        return;
    const int kind = GetSelectionKind();
    switch (kind) {
    case kNothingSelected: {
        CString folder;
        {
            // The lock covers only the copy of m_viewKey, so the folder check below runs without
            // holding it.
            const std::lock_guard lock(m_viewSelectionLock);
            folder = PathWithoutTrailingSeparator(m_viewKey);
        }
        if (folder.IsEmpty() || !IsFolder(folder))
            return;
        m_propertiesDlg.SetPageKind(CPropertiesDlg::kFolderPage);
        m_propertiesDlg.ShowFolder(folder);
        PlacePropertiesWindow();
        m_propertiesDlg.OnGeneralTab();
        m_propertiesDlg.HideSelectionPage();
        m_propertiesDlg.ShowWindow(SW_SHOW);
        return;
    }
    case kOnePicture:
    case kOneFolder: {
        const CString path = g_thumbnailPanel.GetCurrentPath();
        if (path.IsEmpty() || !PathExists(path))
            return;
        m_propertiesDlg.SetPageKind(CPropertiesDlg::kFilePage);
        // A folder takes this path too. Without Exif data the window gets a null pointer;
        // otherwise it points into this local, which lives until the case returns.
        const std::optional<ExifInfo> exif = ReadPictureExif(path);
        m_propertiesDlg.ShowFile(path);
        m_propertiesDlg.ShowPictureInfo(exif ? &*exif : nullptr);
        m_propertiesDlg.OnGeneralTab();
        PlacePropertiesWindow();
        m_propertiesDlg.HideSelectionPage();
        m_propertiesDlg.ShowWindow(SW_SHOW);
        return;
    }
    case kSeveralPictures:
        m_propertiesDlg.SetPageKind(CPropertiesDlg::kSeveralPictures);
        m_propertiesDlg.ShowSelection(kind);
        break;
    case kPicturesAndFolders:
        m_propertiesDlg.SetPageKind(CPropertiesDlg::kMixedSelection);
        m_propertiesDlg.ShowSelection(kind);
        break;
    case kSeveralFolders: {
        if (!PathExists(g_thumbnailPanel.GetCurrentPath()))
            return;
        m_propertiesDlg.SetPageKind(CPropertiesDlg::kSeveralFolders);
        m_propertiesDlg.ShowSelection(kind);
        break;
    }
    default:
        return;
    }
    // Only the three cases for several items get here; the others have returned.
    PlacePropertiesWindow();
    m_propertiesDlg.ShowSelectionPage();
    m_propertiesDlg.ShowWindow(SW_SHOW);
    if (kind == kSeveralPictures)
        m_propertiesDlg.FocusGeneralTab();
}
