// The web panel's sign-in as the main window holds it: the login panel's transfers, the sign-out command, and
// the side splitter that a signed-in user may move.

#include "MainFrame.h"

#include "CmdUI.h"

void CMainFrame::StartFaceSync()
{
    m_transferManager.StartFaceSync();
}

void CMainFrame::StopTransfers()
{
    m_transferManager.StopAll();
}

void CMainFrame::SetSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    if (m_rightSplitter.GetSafeHwnd())
        m_rightSplitter.SetLocked(signedIn ? FALSE : TRUE);
}

void CMainFrame::OnLogout()
{
    if (m_loginPanel.GetSafeHwnd())
        m_loginPanel.Logout();
}

void CMainFrame::OnUpdateLogout(CCmdUI* ui)
{
    ui->Enable(m_signedIn);
}
