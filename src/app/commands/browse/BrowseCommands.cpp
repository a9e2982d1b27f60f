/*
 * Routes the window's browse commands through a message map to handlers that hold no state beyond
 * the host reference. The view commands go straight on to the host, and the selection commands go
 * to the shared thumbnail panel. Selecting all and clearing then invalidate the areas that show
 * the selection. Folding the side panes works out its state from where the bars stand, moves them,
 * and makes the frame handle a size message.
 */
#include "BrowseCommands.h"

#include "BottomBar.h"
#include "BrowseState.h"
#include "MainFrameGeometry.h"
#include "MessageMap.h"
#include "ProgramCommandIds.h"
#include "SideSplitter.h"
#include "ThumbnailPanel.h"
#include "TipsDlg.h"
#include "WorkQueues.h"

namespace {

// Where the right splitter stands from the client's right edge with the side panes folded.
constexpr int kFoldedRightSplitterOffset = 7;

} // namespace

// The map is a static table, so each ignored id needs its own entry: an id added to the array gets
// no handler until a line is added here.
BEGIN_MESSAGE_MAP(CBrowseCommands, CCmdTarget)
ON_COMMAND(command_ids::kLargeViewCommand, &CBrowseCommands::OnLargeView)
ON_COMMAND(command_ids::kSmallViewCommand, &CBrowseCommands::OnSmallView)
ON_COMMAND(command_ids::kCollapseSidePanesCommand, &CBrowseCommands::OnCollapseSidePanes)
ON_COMMAND(command_ids::kShowTipsCommand, &CBrowseCommands::OnTips)
ON_COMMAND(command_ids::kTipsCommand, &CBrowseCommands::OnTips)
ON_COMMAND(command_ids::kShowPersonsCommand, &CBrowseCommands::OnShowPersons)
ON_COMMAND(command_ids::kSearchResultsListCommand, &CBrowseCommands::OnShowSearchResultsList)
ON_COMMAND(command_ids::kSearchResultsListSecondCommand, &CBrowseCommands::OnShowSearchResultsList)
ON_COMMAND(command_ids::kSearchResultsListThirdCommand, &CBrowseCommands::OnShowSearchResultsList)
ON_COMMAND(command_ids::kSelectAllCommand, &CBrowseCommands::OnSelectAll)
ON_COMMAND(command_ids::kClearSelectionCommand, &CBrowseCommands::OnClearSelection)
ON_COMMAND(command_ids::kInvertSelectionCommand, &CBrowseCommands::OnInvertSelection)
ON_COMMAND(command_ids::kIgnoredCommands[0], &CBrowseCommands::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[1], &CBrowseCommands::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[2], &CBrowseCommands::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[3], &CBrowseCommands::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[4], &CBrowseCommands::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[5], &CBrowseCommands::OnNothing)
END_MESSAGE_MAP()

void CBrowseCommands::OnLargeView()
{
    m_host.OnShowSinglePicture();
}

void CBrowseCommands::OnSmallView()
{
    m_host.OnShowThumbnails();
}

void CBrowseCommands::OnCollapseSidePanes()
{
    const IBrowseCommandsHost::FrameBars bars = m_host.Bars();
    // The places below are read from real windows, so nothing moves until all three bars have been
    // created.
    if (!bars.left.GetSafeHwnd() || !bars.right.GetSafeHwnd() || !bars.bottom.GetSafeHwnd())
        return;
    CWnd& frame = m_host.FrameWindow();
    CRect client;
    frame.GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    const CRect left = PlaceInParent(frame, bars.left);
    const CRect right = PlaceInParent(frame, bars.right);
    const CRect bottom = PlaceInParent(frame, bars.bottom);
    // No flag records the fold. In a client 1000 wide, folding puts the left splitter at 0 and the
    // right one at 1000 - 7 = 993, so a right splitter at least 7 wide reaches the edge and the
    // next call restores. If one bar is off its edge, the command folds again.
    const bool folded = left.left <= 0 && right.right >= width && bottom.bottom >= height;
    const UINT keep = SWP_NOSIZE | SWP_NOZORDER;
    bars.left.SetWindowPos(nullptr, folded ? kDefaultPaneWidth : 0, left.top, 0, 0, keep);
    bars.right.SetWindowPos(
        nullptr, width - (folded ? kRestoredRightSplitterOffset : kFoldedRightSplitterOffset), right.top, 0, 0, keep);
    bars.bottom.SetWindowPos(
        nullptr, bottom.left, height - (folded ? kDefaultBottomBarOffset : kFoldedBottomBarOffset), 0, 0, keep);
    // Moving the bars leaves the frame's own size unchanged, so Windows sends it no WM_SIZE. This
    // one carries 0 by 0, not the client size.
    frame.SendMessage(WM_SIZE, 0, 0);
}

void CBrowseCommands::OnTips()
{
    CTipsDlg tips(&m_host.FrameWindow());
    tips.DoModal();
}

void CBrowseCommands::OnShowPersons()
{
    m_host.Toolbar().SendMessage(WM_COMMAND, command_ids::kPersonsButton, 0);
}

void CBrowseCommands::OnShowSearchResultsList()
{
    // The pending ids are emptied first, so the host builds the results with that list already
    // empty.
    g_pendingViewPictureIds.RemoveAll();
    m_host.ShowSearchResults();
}

void CBrowseCommands::OnSelectAll()
{
    g_thumbnailPanel.SelectAll();
    CWnd& frame = m_host.FrameWindow();
    CRect area;
    // InvalidateRect takes the rectangle over at once, so the same variable can serve for the next
    // area.
    frame.InvalidateRect(m_host.GetThumbnailRect(&area), FALSE);
    frame.InvalidateRect(m_host.GetViewRect(&area), FALSE);
    m_host.Bars().bottom.Invalidate(FALSE);
    m_host.UpdateInfoBar();
}

void CBrowseCommands::OnClearSelection()
{
    g_thumbnailPanel.ClearSelection();
    CRect grid;
    m_host.FrameWindow().InvalidateRect(m_host.GetThumbnailRect(&grid), FALSE);
    CBottomBar& bottom = m_host.Bars().bottom;
    bottom.SetTitle(CString());
    bottom.Invalidate(FALSE);
    m_host.UpdateInfoBar();
}

void CBrowseCommands::OnInvertSelection()
{
    g_thumbnailPanel.InvertSelection();
}

// The empty body still counts as handling: OnCmdMsg returns TRUE and the command is routed no
// further.
void CBrowseCommands::OnNothing() {}
