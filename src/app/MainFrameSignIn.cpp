// The main window's side of the web panel's sign-in: the side splitter that a signed-in user may move, what the
// main window's links answer about the sign-in, and the person deletions the face data job reports.

#include "MainFrame.h"

#include "MainFrameGeometry.h"
#include "MainWindowLinks.h"

void CMainFrame::FollowSignIn(bool signedIn)
{
    MainWindowLinks().SetSignedIn(signedIn);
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

void CMainFrame::ForgetPersonOnService(int personWebId)
{
    if (m_leftPanel.IsSignedIn())
        m_leftPanel.GetTransferManager().QueuePersonDeletion(personWebId);
}

bool CMainFrame::IsSignedInToWebSpace() const
{
    return m_leftPanel.IsSignedIn();
}
