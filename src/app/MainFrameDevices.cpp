// The main window and the computer's drives and its own minimising: a removable drive that arrives offers its
// pictures for import, and a minimised window lets the picture scanner work in the background.

#include "MainFrame.h"

#include "DeviceImport.h"
#include "DriveArrivals.h"
#include "PictureScanner.h"
#include "ShellFolderTree.h"

namespace {

DeviceImportDialogMaker& InstalledDeviceImportDialogMaker()
{
    static DeviceImportDialogMaker maker;
    return maker;
}

} // namespace

void SetDeviceImportDialogMaker(DeviceImportDialogMaker maker)
{
    InstalledDeviceImportDialogMaker() = std::move(maker);
}

std::unique_ptr<IDeviceImportDialog> MakeDeviceImportDialog()
{
    const DeviceImportDialogMaker& maker = InstalledDeviceImportDialogMaker();
    return maker ? maker() : nullptr;
}

LRESULT CMainFrame::OnDeviceChange(WPARAM event, LPARAM)
{
    m_folderPane.GetShellTree().OnDeviceChange();
    if (event != DBT_DEVICEARRIVAL)
        return TRUE;
    // Every removable drive is looked at, not only the one that arrived: the first that holds pictures is
    // offered, as the drives are listed.
    for (const CString& root : m_driveArrivals.RemovableDrives()) {
        std::unique_ptr<IDeviceImportDialog> dialog = MakeDeviceImportDialog();
        if (!dialog)
            break;
        if (dialog->CollectPictures(root) > 0) {
            dialog->SetSourceFolder(root);
            dialog->DoModal();
            break;
        }
    }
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
