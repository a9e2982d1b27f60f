// The main window following the disk and the catalogue: files and folders that another program adds, removes or
// renames, and pictures that the catalogue adds, removes or moves. The links (MainWindowLinks.h) bring each report
// here, to the user-interface thread; the shell folder tree and the thumbnail panel take it, and what changed is
// repainted.

#include "MainFrame.h"

#include "CatalogPaths.h"
#include "ShellFolderTree.h"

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

void CMainFrame::OnFolderRenamed(const CString& oldPath, const CString& newPath)
{
    m_folderPane.GetShellTree().OnFolderRenamed(oldPath, newPath);
    g_thumbnailPanel.OnPathRenamed(oldPath, newPath);
    InvalidateThumbnailsIf(TRUE);
    const CString oldFolder = WithOneTrailingSeparator(oldPath);
    const CString newFolder = WithOneTrailingSeparator(newPath);
    CString shown;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        shown = m_viewKey;
    }
    if (shown != oldFolder)
        return;
    m_historyCommands.FollowRenamedFolder(oldFolder, newFolder);
}

void CMainFrame::OnFolderRemoved(const CString& path)
{
    m_folderPane.GetShellTree().OnFolderRemoved(path);
    g_thumbnailPanel.OnPathRemoved(path);
    InvalidateThumbnailsIf(TRUE);
}

void CMainFrame::OnFolderMoved(const CString& from, const CString& to)
{
    m_folderPane.GetShellTree().OnFolderRemoved(from);
    m_folderPane.GetShellTree().OnFolderCreated(to);
}

void CMainFrame::OnFolderAdded(const CString& path)
{
    m_folderPane.GetShellTree().OnFolderCreated(path);
    InvalidateThumbnailsIf(g_thumbnailPanel.OnPathCreated(path, FALSE, FALSE));
}

void CMainFrame::OnFileRenamed(const CString& oldPath, const CString& newPath)
{
    g_thumbnailPanel.OnPathRenamed(oldPath, newPath);
    InvalidateThumbnailsIf(TRUE);
}

void CMainFrame::OnFileRemoved(const CString& path)
{
    g_thumbnailPanel.OnPathRemoved(path);
    InvalidateThumbnailsIf(TRUE);
    UpdateInfoBar();
}

void CMainFrame::OnFileAdded(const CString& path)
{
    InvalidateThumbnailsIf(g_thumbnailPanel.OnPathCreated(path, FALSE, TRUE));
}

void CMainFrame::RefreshPicturePath(int pictureId)
{
    g_thumbnailPanel.OnPicturePathChanged(pictureId);
    InvalidateThumbnailsIf(TRUE);
}

void CMainFrame::RefreshPictureCell(int pictureId)
{
    g_thumbnailPanel.OnPictureRemoved(pictureId);
    InvalidateThumbnailsIf(TRUE);
    UpdateInfoBar();
}

void CMainFrame::RefreshPictureWebState(int pictureId)
{
    g_thumbnailPanel.OnPictureAdded(pictureId);
    InvalidateThumbnailsIf(TRUE);
}
