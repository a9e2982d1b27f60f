// The main window's side of the face search's progress window and of the recognition popup: both are made with
// the main window, the face search reports to the progress window, and the search's start and end show and hide
// it.

#include "AppState.h"
#include "FaceSearchProgressDlg.h"
#include "MainFrame.h"
#include "RecognitionProgressDlg.h"

void CMainFrame::CreateFaceProgressWindows()
{
    // Modeless and hidden; nobody checks their creation.
    g_recognitionProgressDlg.Create(this);
    g_faceSearchProgressDlg.Create(this);
    SetCatalogFaceSearchProgress(&g_faceSearchProgressDlg);
}

LRESULT CMainFrame::OnFaceSearchStarted(WPARAM, LPARAM)
{
    g_faceSearchProgressDlg.ShowSearching();
    // The faces found are shown as they are stored.
    if (!g_showFaceBoxes) {
        g_showFaceBoxes = 1;
        CRect pictures;
        InvalidateRect(GetThumbnailRect(&pictures), FALSE);
    }
    return 0;
}

LRESULT CMainFrame::OnFaceSearchEnded(WPARAM, LPARAM)
{
    if (g_faceSearchProgressDlg.GetSafeHwnd())
        g_faceSearchProgressDlg.HideAndReset();
    // The left panel sends the service the faces just found when signed in.
    if (m_leftPanel.GetSafeHwnd())
        m_leftPanel.PostMessage(WM_RESTART_FACE_VECTORS, 0, 0);
    return 0;
}
