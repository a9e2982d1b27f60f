/*
 * Passes each report of a change on disk or in the catalogue to the parts of the main window that
 * show it. Folder reports go to the shell tree, and apart from a move also to the global thumbnail
 * panel; file and picture reports go to the panel alone. The panel is told before the host is
 * asked to repaint, so the grid is drawn from its new state.
 */
#include "DiskChangeFollower.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "FolderTreePane.h"
#include "ThumbnailPanel.h"

void CDiskChangeFollower::OnFolderRenamed(const CString& oldPath, const CString& newPath)
{
    m_host.FolderPane().GetShellTree().OnFolderRenamed(oldPath, newPath);
    g_thumbnailPanel.OnPathRenamed(oldPath, newPath);
    m_host.InvalidateThumbnailsIf(TRUE);
    // Both paths get their trailing separator first because the view key ends in one:
    // "/pictures/trip" becomes "/pictures/trip/" and matches that view, while "/pictures" becomes
    // "/pictures/" and does not.
    const CString oldFolder = PathWithTrailingSeparator(oldPath);
    if (m_host.ViewKey() == oldFolder)
        m_host.RenameShownFolderInPathBox(oldFolder, PathWithTrailingSeparator(newPath));
}

void CDiskChangeFollower::OnFolderRemoved(const CString& path)
{
    m_host.FolderPane().GetShellTree().OnFolderRemoved(path);
    g_thumbnailPanel.OnPathRemoved(path);
    m_host.InvalidateThumbnailsIf(TRUE);
}

void CDiskChangeFollower::OnFolderAdded(const CString& path)
{
    m_host.FolderPane().GetShellTree().OnFolderCreated(path);
    m_host.InvalidateThumbnailsIf(g_thumbnailPanel.OnPathCreated(path, FALSE, FALSE));
}

void CDiskChangeFollower::OnFolderMoved(const CString& from, const CString& to)
{
    // Only the tree is told; the panel made the move itself.
    m_host.FolderPane().GetShellTree().OnFolderRemoved(from);
    m_host.FolderPane().GetShellTree().OnFolderCreated(to);
}

void CDiskChangeFollower::OnFileRenamed(const CString& oldPath, const CString& newPath)
{
    g_thumbnailPanel.OnPathRenamed(oldPath, newPath);
    m_host.InvalidateThumbnailsIf(TRUE);
}

void CDiskChangeFollower::OnFileRemoved(const CString& path)
{
    g_thumbnailPanel.OnPathRemoved(path);
    m_host.InvalidateThumbnailsIf(TRUE);
    m_host.UpdateInfoBar();
}

void CDiskChangeFollower::OnFileAdded(const CString& path)
{
    m_host.InvalidateThumbnailsIf(g_thumbnailPanel.OnPathCreated(path, FALSE, TRUE));
}

void CDiskChangeFollower::RefreshPicturePath(int pictureId)
{
    g_thumbnailPanel.OnPicturePathChanged(pictureId);
    m_host.InvalidateThumbnailsIf(TRUE);
}

void CDiskChangeFollower::RefreshPictureCell(int pictureId)
{
    g_thumbnailPanel.OnPictureRemoved(pictureId);
    m_host.InvalidateThumbnailsIf(TRUE);
    m_host.UpdateInfoBar();
}

void CDiskChangeFollower::RefreshPictureWebState(int pictureId)
{
    g_thumbnailPanel.OnPictureAdded(pictureId);
    m_host.InvalidateThumbnailsIf(TRUE);
}
