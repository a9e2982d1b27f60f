// The main window's own messages that the face name box follows, and the toolbar's face button handed to the
// face name commands.

#include "AppState.h"
#include "CatalogWindows.h"
#include "MainFrame.h"
#include "WorkQueues.h"

// The box stands over the picture as the user saw it last: it goes when the window is hidden or shown again.
// The face search's end is handled again once nothing is queued, so that a progress window left over from a
// search that ended meanwhile goes too.
LRESULT CMainFrame::OnShowWindow(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    m_faceNameCommands.HideFaceNameBox();
    if (g_faceSearchQueue.GetCount() == 0)
        PostMessage(WM_FACE_SEARCH_ENDED, 0, 0);
    return result;
}

// The box goes when the keyboard leaves for another window; not when the box's own field takes it, as it does
// when the box opens.
LRESULT CMainFrame::OnKillFocus(WPARAM gaining, LPARAM)
{
    const LRESULT result = Default();
    const HWND next = reinterpret_cast<HWND>(gaining);
    const HWND box = m_faceNameBox.GetSafeHwnd();
    if (!next || !box || (next != box && ::GetParent(next) != box))
        m_faceNameCommands.HideFaceNameBox();
    return result;
}

void CMainFrame::ToggleFaceActionPopup(CPoint topLeft)
{
    m_faceNameCommands.ToggleFaceActionPopup(topLeft);
}
