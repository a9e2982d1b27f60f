// The main window and the computer's drives and its own minimising: the pictures of a memory card, a camera or any
// folder are imported into a folder, a removable drive that arrives offers its pictures for import, and a
// minimised window lets the picture scanner work in the background.

#include "MainFrame.h"

#include "CatalogPaths.h"
#include "DeviceImport.h"
#include "DeviceImportDlg.h"
#include "DriveArrivals.h"
#include "FileTransferPopup.h"
#include "MainWindowLinks.h"
#include "PictureScanner.h"
#include "ShellFolderTree.h"
#include "StringTable.h"

namespace {

constexpr UINT kImportingPicturesTitle = 42232;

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

std::unique_ptr<IDeviceImportDialog> CMainFrame::MakeDeviceImportDialog()
{
    if (const DeviceImportDialogMaker& maker = InstalledDeviceImportDialogMaker())
        return maker();
    return std::make_unique<CDeviceImportDlg>(
        [this](const CString& target, const std::vector<CString>& pictures) { StartImportPictures(target, pictures); });
}

void CMainFrame::OnDeviceImport()
{
    MakeDeviceImportDialog()->DoModal();
}

void CMainFrame::StartImportPictures(const CString& target, const std::vector<CString>& sources)
{
    if (RefusedWhilePictureScanRuns())
        return;
    const FileTransferResult result = RunFileTransferJob(
        LoadStringResource(kImportingPicturesTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).ImportFiles(sources, target);
        });
    MainWindowLinks().FolderCatalogued();
    // The copies were catalogued with the folder monitor held off: the grid of the target folder takes them here.
    bool targetShown = false;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        targetShown = WithoutTrailingSeparators(m_viewKey) == WithoutTrailingSeparators(target);
    }
    if (targetShown && result.done > 0) {
        g_thumbnailPanel.AddNewFolderPictures(target);
        InvalidateThumbnailsIf(TRUE);
        UpdateInfoBar();
    }
    ShowCopyFailure(result, target);
}

LRESULT CMainFrame::OnDeviceChange(WPARAM event, LPARAM)
{
    m_folderPane.GetShellTree().OnDeviceChange();
    if (event != DBT_DEVICEARRIVAL)
        return TRUE;
    // Every removable drive is looked at, not only the one that arrived: the first that holds pictures is
    // offered, as the drives are listed.
    m_drivePictureSearch.Start(m_driveArrivals.RemovableDrives(), GetSafeHwnd(), WM_DRIVE_PICTURES_FOUND);
    return TRUE;
}

LRESULT CMainFrame::OnDrivePicturesFound(WPARAM, LPARAM)
{
    std::optional<CDrivePictureSearch::Finding> finding = m_drivePictureSearch.TakeFinding();
    if (!finding)
        return 0;
    std::unique_ptr<IDeviceImportDialog> dialog = MakeDeviceImportDialog();
    dialog->SetFoundPictures(finding->root, std::move(finding->pictures));
    dialog->DoModal();
    return 0;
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
