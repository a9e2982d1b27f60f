// The main window's short commands: the view commands of the menu, folding the side panes, the tips, the pending
// search results, and the answers other windows ask of the frame (the selection's kind, a running edit tool, menu
// mnemonics).

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CmdUI.h"
#include "MainFrameGeometry.h"
#include "TipsDlg.h"
#include "WorkQueues.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr UINT kToolbarPersonsButton = 1013;
// The edit tool panel's cancel button shows while a tool is in progress.
constexpr UINT kEditToolCancelButton = 1060;

// Folding the side panes: the splitters' and the bottom bar's places, folded and restored.
constexpr int kFoldedRightSplitterOffset = 7;

} // namespace

// --- The view commands of the menu.

void CMainFrame::OnLargeView()
{
    OnShowSinglePicture();
}

void CMainFrame::OnSmallView()
{
    OnShowThumbnails();
}

void CMainFrame::OnCollapseSidePanes()
{
    if (!m_leftSplitter.GetSafeHwnd() || !m_rightSplitter.GetSafeHwnd() || !m_bottomBar.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    const CRect left = PlaceInParent(*this, m_leftSplitter);
    const CRect right = PlaceInParent(*this, m_rightSplitter);
    const CRect bottom = PlaceInParent(*this, m_bottomBar);
    const bool folded = left.left <= 0 && right.right >= width && bottom.bottom >= height;
    const UINT keep = SWP_NOSIZE | SWP_NOZORDER;
    m_leftSplitter.SetWindowPos(nullptr, folded ? kDefaultPaneWidth : 0, left.top, 0, 0, keep);
    m_rightSplitter.SetWindowPos(
        nullptr, width - (folded ? kRestoredRightSplitterOffset : kFoldedRightSplitterOffset), right.top, 0, 0, keep);
    m_bottomBar.SetWindowPos(
        nullptr, bottom.left, height - (folded ? kDefaultBottomBarOffset : kFoldedBottomBarOffset), 0, 0, keep);
    SendMessage(WM_SIZE, 0, 0);
}

// --- The tips and the toolbar's persons button.

void CMainFrame::OnTips()
{
    CTipsDlg tips(this);
    tips.DoModal();
}

void CMainFrame::OnToolbarButton1013()
{
    m_toolbarForm.SendMessage(WM_COMMAND, kToolbarPersonsButton, 0);
}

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

void CMainFrame::OnShowSearchResultsList()
{
    g_pendingViewPictureIds.RemoveAll();
    ShowSearchResults();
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
