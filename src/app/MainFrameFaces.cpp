// The main window's face commands: the naming of faces and the hand-drawn face mode.

#include "AppState.h"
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

void CMainFrame::OnToggleHandDrawnFaces()
{
    g_showFaceBoxes = !g_showFaceBoxes;
    CRect thumbnails;
    InvalidateRect(GetThumbnailRect(&thumbnails), FALSE);
}

void CMainFrame::OnUpdateHandDrawnFaces(CCmdUI* ui)
{
    ui->SetCheck(g_showFaceBoxes ? 1 : 0);
}
