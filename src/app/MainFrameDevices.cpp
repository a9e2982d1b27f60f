// The main window and the computer's drives and its own minimising: a removable drive that arrives offers its
// pictures for import (commands/files), and a minimised window lets the picture scanner work in the background.

#include "MainFrame.h"

#include "DriveArrivals.h"
#include "PictureScanner.h"
#include "ShellFolderTree.h"

LRESULT CMainFrame::OnDeviceChange(WPARAM event, LPARAM)
{
    m_folderPane.GetShellTree().OnDeviceChange();
    if (event != DBT_DEVICEARRIVAL)
        return TRUE;
    // Every removable drive is looked at, not only the one that arrived: the first that holds pictures is
    // offered, as the drives are listed.
    m_exportCommands.SearchDrivesForPictures(m_driveArrivals.RemovableDrives());
    return TRUE;
}

void CMainFrame::OnSysCommand(UINT id, LPARAM lParam)
{
    // The command's low four bits are the system's own.
    constexpr UINT kCommandMask = 0xFFF0;
    if ((id & kCommandMask) == SC_MINIMIZE)
        g_pictureScanner.SetForegroundMode(FALSE);
    else if ((id & kCommandMask) == SC_RESTORE)
        g_pictureScanner.SetForegroundMode(TRUE);
    CMltClientFrame::OnSysCommand(id, lParam);
}
