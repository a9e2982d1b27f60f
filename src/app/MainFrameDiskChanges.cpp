// What the main window does for its follower of the disk and the catalogue (DiskChangeFollower.h): repaints the
// grid and names the renamed shown folder in the path box.

#include "MainFrame.h"

#include <algorithm>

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

void CMainFrame::RenameShownFolderInPathBox(const CString& oldFolder, const CString& newFolder)
{
    std::replace(m_pathHistory.begin(), m_pathHistory.end(), oldFolder, newFolder);
    if (m_pathCombo.GetSafeHwnd() && m_pathCombo.GetCurSel() != CB_ERR) {
        m_pathCombo.DeleteString(m_pathCombo.GetCurSel());
        m_pathCombo.AddString(newFolder);
        m_pathCombo.SetWindowText(newFolder);
    }
}

void CMainFrame::OnFolderMoved(const CString& from, const CString& to)
{
    m_diskChanges.OnFolderMoved(from, to);
}
