// What the main window does for its follower of the disk and the catalogue (DiskChangeFollower.h): repaints the
// grid.

#include "MainFrame.h"

BOOL CMainFrame::InvalidateThumbnailsIf(BOOL changed)
{
    if (changed) {
        CRect grid;
        InvalidateRect(GetThumbnailRect(&grid), TRUE);
        // The scroll bar follows the number of rows.
        SyncThumbScrollBar();
    }
    return changed;
}

void CMainFrame::OnFolderMoved(const CString& from, const CString& to)
{
    m_diskChanges.OnFolderMoved(from, to);
}
