// The main window's picture-scan commands.

#include "MainFrame.h"
#include "ScanFolderSettingsDlg.h"

void CMainFrame::OnScanFolderSettings()
{
    CScanFolderSettingsDlg dialog;
    dialog.DoModal();
}
