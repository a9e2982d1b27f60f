// The main window's side of the web panel: the sign-out command, the side splitter that a signed-in user may
// move, and the web strip's reload after the ads task.

#include "MainFrame.h"

#include "CmdUI.h"

void CMainFrame::FollowSignIn(bool signedIn)
{
    if (m_rightSplitter.GetSafeHwnd())
        m_rightSplitter.SetLocked(signedIn ? FALSE : TRUE);
}

void CMainFrame::OnLogout()
{
    if (m_leftPanel.GetLoginPanel().GetSafeHwnd())
        m_leftPanel.GetLoginPanel().Logout();
}

void CMainFrame::OnUpdateLogout(CCmdUI* ui)
{
    ui->Enable(m_leftPanel.IsSignedIn());
}

LRESULT CMainFrame::OnShowAds(WPARAM, LPARAM)
{
    m_leftPanel.ReloadWebStrip();
    return 0;
}
