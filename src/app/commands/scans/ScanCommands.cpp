#include "ScanCommands.h"

#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "CmdUI.h"
#include "ComputerDrives.h"
#include "FileSystem.h"
#include "FolderTreePane.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "MountTable.h"
#include "PictureScanProgressDlg.h"
#include "PictureScanner.h"
#include "ProgramCommandIds.h"
#include "ScanFolderRecords.h"
#include "ScanFolderSettingsDlg.h"
#include "StringTable.h"
#include "WindowSystem.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace {

constexpr UINT kScanRunsText = 41400;
constexpr UINT kStopWholeDiskScanText = 41270;
constexpr UINT kStartWholeDiskScanText = 41271;
constexpr DWORD kFavouriteRescanExitCode = 0;
constexpr DWORD kRescanStartDelay = 100;

// Walks every folder below the root that is neither hidden nor another file system's mount point (each fixed
// drive is a root of its own; the system's virtual file systems are none), as long as keepGoing holds.
void ScanFolderTreeOf(const CString& root, const std::set<CString>& mountPoints, const std::function<bool()>& keepGoing)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Symbolic links are not followed, so no loop can hold the walk.
    fs::recursive_directory_iterator folder(ToFsPath(root), fs::directory_options::skip_permission_denied, error);
    g_pictureScanner.ScanFolderNow(root, 0);
    for (const fs::recursive_directory_iterator end; !error && folder != end && keepGoing(); folder.increment(error)) {
        if (!folder->is_directory(error) || folder->is_symlink(error))
            continue;
        const CString path = FromFsPath(folder->path());
        if (IsHiddenName(PathFileName(path)) || mountPoints.count(path) != 0) {
            folder.disable_recursion_pending();
            continue;
        }
        g_pictureScanner.ScanFolderNow(path, 0);
    }
}

std::set<CString> MountPointsOtherThanRoot()
{
    std::set<CString> points;
    for (const MountEntry& mount : ReadMountInfo()) {
        if (mount.mountPoint != u"/")
            points.insert(mount.mountPoint);
    }
    return points;
}

} // namespace

BEGIN_MESSAGE_MAP(CScanCommands, CCmdTarget)
ON_COMMAND(command_ids::kScanFolderSettingsCommand, &CScanCommands::OnScanFolderSettings)
ON_COMMAND(command_ids::kRescanFavouriteCommand, &CScanCommands::OnRescanFavourite)
ON_COMMAND(command_ids::kRescanStepCommand, &CScanCommands::OnRescanStep)
ON_COMMAND(command_ids::kToggleWholeDiskScanCommand, &CScanCommands::OnToggleWholeDiskScan)
ON_UPDATE_COMMAND_UI(command_ids::kToggleWholeDiskScanCommand, &CScanCommands::OnUpdateToggleWholeDiskScan)
ON_MESSAGE(WM_SHOW_SCAN_PROGRESS, &CScanCommands::OnShowScanProgress)
END_MESSAGE_MAP()

void CScanCommands::OnScanFolderSettings()
{
    CScanFolderSettingsDlg dialog;
    dialog.DoModal();
}

LRESULT CScanCommands::OnShowScanProgress(WPARAM, LPARAM)
{
    if (!g_pictureScanProgressDlg.GetSafeHwnd())
        return 0;
    // In the bottom right corner of the client area as it is now: the window was placed when it was made, before
    // the main window had its size and place.
    CRect client;
    m_window.GetClientRect(&client);
    m_window.ClientToScreen(&client);
    CRect window;
    g_pictureScanProgressDlg.GetWindowRect(&window);
    g_pictureScanProgressDlg.SetWindowPos(nullptr, client.right - window.Width(), client.bottom - window.Height(), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    g_pictureScanProgressDlg.Show();
    return 0;
}

BOOL RefusedWhilePictureScanRuns()
{
    // The window's showing is the sign that a scan runs: it catalogues the folders a move or copy would change.
    if (!g_pictureScanProgressDlg.GetSafeHwnd() || !g_pictureScanProgressDlg.IsWindowVisible())
        return FALSE;
    ShowMessageBox(LoadStringResource(kScanRunsText), MB_OK, false);
    return TRUE;
}

BOOL CScanCommands::StartPictureScan(std::function<void()> scan)
{
    if (!m_scanThread.Start([this, scan = std::move(scan)] {
            m_window.PostMessage(WM_SHOW_SCAN_PROGRESS, 0, 0);
            scan();
            // The window goes with the scan; never through WM_USER+301, which the command bars take.
            mlt::gui::PostToUiThread([] {
                if (g_pictureScanProgressDlg.GetSafeHwnd())
                    g_pictureScanProgressDlg.Hide();
            });
            return kFavouriteRescanExitCode;
        }))
        return FALSE;
    return TRUE;
}

void CScanCommands::OnRescanFavourite()
{
    if (!m_folderPane.GetSafeHwnd() || m_favouriteRescanDone != 1 || m_scanThread.IsRunning())
        return;
    std::vector<CString> paths = m_folderPane.CollectFavouritePaths();
    m_favouriteRescanDone = 0;
    Sleep(kRescanStartDelay);
    const BOOL started = StartPictureScan([this, paths = std::move(paths)] {
        for (const CString& path : paths) {
            if (m_favouriteRescanDone != 0)
                break;
            if (path.IsEmpty())
                continue;
            if (g_scanStop)
                g_pictureScanner.Start();
            g_pictureScanner.ScanFolderNow(path, 0);
        }
        m_favouriteRescanDone = 1;
    });
    if (!started)
        m_favouriteRescanDone = 1;
}

void CScanCommands::OnRescanStep()
{
    // A running favourites rescan ends before its next folder.
    m_favouriteRescanDone = 1;
}

void CScanCommands::OnToggleWholeDiskScan()
{
    if (g_wholeDiskScanOn) {
        g_wholeDiskScanOn = 0;
        g_pictureScanner.Stop();
        return;
    }
    g_wholeDiskScanOn = 1;
    const std::vector<CString> roots = ListFixedDriveRoots();
    if (roots.empty())
        return;
    g_pictureScanner.Stop();
    // A favourites rescan or an earlier whole-disk walk ends at the stop; the new walk waits for it.
    m_favouriteRescanDone = 1;
    m_scanThread.Wait(INFINITE);
    g_scanFolderRecords.clear();
    for (const CString& root : roots)
        g_scanFolderRecords.push_back({root, kScanOnePass});
    g_pictureScanner.SetScanRoots(roots, {}, 0);
    g_pictureScanner.Start();
    StartPictureScan([roots] {
        const std::set<CString> mountPoints = MountPointsOtherThanRoot();
        for (const CString& root : roots) {
            if (g_scanStop)
                break;
            ScanFolderTreeOf(root, mountPoints, [] { return g_scanStop == 0; });
        }
    });
}

void CScanCommands::OnUpdateToggleWholeDiskScan(CCmdUI* ui)
{
    ui->SetText(LoadStringResource(g_wholeDiskScanOn ? kStopWholeDiskScanText : kStartWholeDiskScanText));
}

void CScanCommands::Stop()
{
    m_favouriteRescanDone = 1;
    if (m_scanThread.IsRunning())
        g_pictureScanner.Stop();
    m_scanThread.Wait(INFINITE);
}
