// The main window's side of the web panel: the sign-out command, the side splitter that a signed-in user may
// move, and the web strip's reload after the ads task.

#include "MainFrame.h"

#include "CmdUI.h"
#include "MainFrameGeometry.h"

void CMainFrame::FollowSignIn(bool signedIn)
{
    if (!m_rightSplitter.GetSafeHwnd())
        return;
    if (signedIn) {
        m_rightSplitter.SetLocked(FALSE);
        return;
    }
    // Signed out, the web pane shows only the login form: it goes back to its own width and stays there.
    CRect client;
    GetClientRect(&client);
    m_rightSplitter.SetWindowPos(nullptr, client.right - kRestoredRightSplitterOffset,
        PlaceInParent(*this, m_rightSplitter).top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_rightSplitter.SetLocked(TRUE);
    SendMessage(WM_SIZE, 0, 0);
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
