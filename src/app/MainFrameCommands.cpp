// The main window's short commands: the pending search results, and the answers other windows ask of the frame (a
// running edit tool, menu mnemonics).

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CmdUI.h"
#include "MainFrameGeometry.h"

#include <algorithm>
#include <mutex>

namespace {

// The edit tool panel's cancel button shows while a tool is in progress.
constexpr UINT kEditToolCancelButton = 1060;

} // namespace

// --- The pending search results.

void CMainFrame::ShowSearchResults()
{
    if (!QuerySaveEditedPicture())
        return;
    if (!IsSearchPaneShown())
        OnShowThumbnails();
    // Nothing starts a search of the catalogue before its pane is built, so the results are always a new list
    // from the top, never more results of a search still running.
    m_thumbScrollBar.SetScrollPos(0);
    g_thumbnailPanel.ShowSearchResults(FALSE);
    {
        const std::lock_guard lock(m_viewSelectionLock);
        m_viewKey.Empty();
    }
    m_viewNodeId = -1;
    CRect area;
    InvalidateRect(GetScrollBarRect(&area), FALSE);
    InvalidateRect(GetThumbnailRect(&area), FALSE);
}

// --- What other windows ask of the frame.

BOOL CMainFrame::IsEditToolActive()
{
    const CWnd* cancel = m_editToolPanel.GetSafeHwnd() ? m_editToolPanel.GetDlgItem(kEditToolCancelButton) : nullptr;
    return cancel && cancel->IsWindowVisible();
}

LRESULT CMainFrame::OnMenuChar(UINT character, UINT, CMenu*)
{
    // A mnemonic taken in upper case also answers its lower-case letter.
    constexpr UINT kCaseDistance = 32;
    const auto found = std::find_if(
        m_popupMnemonics.begin(), m_popupMnemonics.end(), [character](const CMenuEx::Mnemonic& mnemonic) {
            return mnemonic.first == character || mnemonic.first + kCaseDistance == character;
        });
    if (found == m_popupMnemonics.end())
        return 0;
    PostMessage(WM_COMMAND, found->second, 0);
    return MAKELONG(0, MNC_CLOSE);
}
