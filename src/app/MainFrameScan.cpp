// The main window's picture-scan commands, its progress window, and the refusal of file work while a scan runs.

#include "MainFrame.h"
#include "MessageDlg.h"
#include "PictureScanProgressDlg.h"
#include "ScanFolderSettingsDlg.h"
#include "StringTable.h"

namespace {

constexpr UINT kScanRunsText = 41400;

} // namespace

void CMainFrame::OnScanFolderSettings()
{
    CScanFolderSettingsDlg dialog;
    dialog.DoModal();
}

LRESULT CMainFrame::OnShowScanProgress(WPARAM, LPARAM)
{
    if (g_pictureScanProgressDlg.GetSafeHwnd())
        g_pictureScanProgressDlg.Show();
    return 0;
}

BOOL CMainFrame::RefusedWhilePictureScanRuns() const
{
    // The window's showing is the sign that a scan runs: it catalogues the folders a move or copy would change.
    if (!g_pictureScanProgressDlg.GetSafeHwnd() || !g_pictureScanProgressDlg.IsWindowVisible())
        return FALSE;
    ShowMessageBox(LoadStringResource(kScanRunsText), MB_OK, false);
    return TRUE;
}
