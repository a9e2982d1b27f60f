// The main window's face commands: the naming of faces.

#include "CmdUI.h"
#include "FaceList.h"
#include "FaceNamingDlg.h"
#include "MainFrame.h"
#include "PictureCatalog.h"

void CMainFrame::OnNameFacesCommand()
{
    SendMessage(WM_NAME_FACES, 0, 0);
}

void CMainFrame::OnUpdateNameFaces(CCmdUI* ui)
{
    ui->Enable(g_mainCatalog && g_mainCatalog->CountFaces() > 0);
}

LRESULT CMainFrame::OnNameFaces(WPARAM, LPARAM)
{
    g_faceNamingMode = kFaceNamingMode;
    CFaceNamingDlg dialog(nullptr);
    dialog.DoModal();
    return 0;
}
