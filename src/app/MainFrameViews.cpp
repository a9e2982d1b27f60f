// The browse area's views (grid, single picture, editor) and the switches between them, stepping through the
// list, zooming, the current item reaching the picture and the information bar, the left pages and their
// trees, and reloading the shown list on a thread of its own.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogStopFlags.h"
#include "CmdUI.h"
#include "CommandButtons.h"
#include "ComputerDrives.h"
#include "MainFrameGeometry.h"
#include "MainWindowLinks.h"
#include "PictureScanner.h"
#include "StatusSettings.h"
#include "WindowSystem.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace {

constexpr DWORD kViewReloadExitCode = 19;
constexpr UINT kToolbarEditButtons[] = {91, 1671};
// Added to the menu bar's height, this gives the top edge of the right splitter when its saved
// place has to be worked out anew.
constexpr int kPaneTop = 58;

// A control without a window yet is passed over, so a view switch may run while parts of the
// browse area are still to be created.
void ShowIf(CWnd& window, bool show)
{
    if (window.GetSafeHwnd())
        window.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

// Callers run this before they set m_viewMode, because the test for an open editor reads that
// mode. FALSE means the editor refused to be left, and the caller must give up its switch or step.
// TRUE leaves m_viewMode as it was; setting the next mode is the caller's part.
BOOL CMainFrame::QuerySaveEditedPicture()
{
    if (m_viewMode != kEditorView)
        return TRUE;
    if (!m_editorCommands.Editor().QueryLeave())
        return FALSE;
    // The edit is over: a picture the list moved on from meanwhile gives way to the list's current one.
    if (m_pictureEntity.m_path != g_thumbnailPanel.GetCurrentPath())
        OnSelectionChanged(0, 0);
    return TRUE;
}

// Arranges the controls for the mode already stored in m_viewMode, so the switches set the mode
// first, call this, and then send WM_SIZE to lay out the window. It does nothing until both
// splitters and the bottom bar have windows, since their present places are the starting point.
void CMainFrame::ApplyViewMode()
{
    if (!m_leftSplitter.GetSafeHwnd() || !m_rightSplitter.GetSafeHwnd() || !m_bottomBar.GetSafeHwnd())
        return;
    const bool grid = m_viewMode == kThumbnailView;
    const bool editor = m_viewMode == kEditorView;
    // Asked once at the start, because the editor's branch hides the pane while the decisions here
    // need to know how it stood.
    const bool searchShown = IsSearchPaneShown();
    CRect client;
    GetClientRect(&client);
    const int top = MenuBarHeight();

    ShowIf(m_leftTab, !editor && !searchShown);
    // The editor takes the search pane's place. Storing kSearchPaneView is what lets
    // OnReturnToPreviousView bring the pane back.
    if (editor && searchShown) {
        m_searchPane.ShowWindow(SW_HIDE);
        m_previousViewMode = kSearchPaneView;
    }
    ShowIf(m_editToolPanel, editor);
    if (!editor)
        ShowIf(m_leftPanel, true);

    const CRect right = PlaceInParent(*this, m_rightSplitter);
    const CRect left = PlaceInParent(*this, m_leftSplitter);
    if (editor) {
        // The place is saved only while the splitter stands clear of the right edge. Once parked,
        // a splitter kSplitterWidth wide ends exactly at client.right: in a client 1000 wide its
        // right edge is 1000, and 1000 < 1000 fails. A second pass in the editor therefore keeps
        // the place saved by the first.
        if (right.right < client.right) {
            m_savedRightSplitterRect = right;
            m_savedClientHeight = client.Height();
        }
        // Parked at the window's right edge and disabled, the splitter leaves no room to its right
        // and cannot be dragged while the editor is open.
        m_rightSplitter.SetWindowPos(
            nullptr, client.right - kSplitterWidth, right.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_rightSplitter.EnableWindow(FALSE);
        m_leftSplitter.SetWindowPos(nullptr, kDefaultPaneWidth, left.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_leftSplitter.SetLocked(TRUE);
    } else {
        m_rightSplitter.ShowWindow(SW_SHOW);
        m_rightSplitter.EnableWindow(TRUE);
        // An empty rectangle means no editor visit is waiting to be undone, so the splitter stays
        // where the user put it.
        if (!m_savedRightSplitterRect.IsRectEmpty()) {
            // A window whose height changed during the edit makes the saved rectangle stale, so it
            // is built again from the remembered pane width. With a client 1200 wide, a pane width
            // of 250 and a splitter 4 wide, it would run from 946 to 950.
            if (client.Height() != m_savedClientHeight)
                m_savedRightSplitterRect = CRect(client.right - m_rightPaneRestoreWidth - kSplitterWidth,
                    top + kPaneTop, client.right - m_rightPaneRestoreWidth, client.Height());
            m_rightSplitter.MoveWindow(m_savedRightSplitterRect, FALSE);
            // Restored once: a later drag of the splitter must not be undone by the next view switch.
            m_savedRightSplitterRect.SetRectEmpty();
        }
        m_leftSplitter.SetLocked(FALSE);
    }
    // The offset is measured up from the client's lower edge. The editor gets the folded bar,
    // disabled as well; leaving the editor puts it back at its default height.
    const int barOffset = editor ? kFoldedBottomBarOffset : kDefaultBottomBarOffset;
    m_bottomBar.SetWindowPos(nullptr, 0, client.Height() - barOffset, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_bottomBar.EnableWindow(!editor);

    for (CWnd* button : std::initializer_list<CWnd*>{
             &m_previousButton, &m_nextButton, &m_actualSizeButton, &m_fitButton, &m_openFolderButton})
        ShowIf(*button, !grid);
    if (m_thumbScrollBar.GetSafeHwnd()) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE;
        m_thumbScrollBar.GetScrollInfo(&info);
        // A range from 0 to nMax holds nMax + 1 units, so there is something to scroll only while
        // the page is no larger than nMax. With nMax 99, a page of 100 shows everything and hides
        // the bar, while a page of 99 leaves one unit to scroll.
        const bool scrolls = info.nMax > 0 && static_cast<int>(info.nPage) <= info.nMax;
        ShowIf(m_thumbScrollBar, grid && scrolls);
        // Only the grid updates this flag; the mouse wheel reads it in the grid view alone.
        if (grid)
            m_scrollBarShown = scrolls;
    }
    ShowIf(m_singleViewButton, grid);
    ShowIf(m_thumbViewButton, m_viewMode == kSinglePictureView);
    ShowIf(m_editButton, editor);
    for (CWnd* control :
        std::initializer_list<CWnd*>{&m_backButton, &m_forwardButton, &m_upButton, &m_pathCombo, &m_sortButton})
        ShowIf(*control, grid);
    if (grid && m_pathCombo.GetSafeHwnd())
        m_pathCombo.EnableWindow(TRUE);
    if (m_viewMode != kSinglePictureView)
        m_faceNameCommands.HideFaceNameBox();
    if (m_toolbarForm.GetSafeHwnd()) {
        for (const UINT id : kToolbarEditButtons) {
            if (CWnd* button = m_toolbarForm.GetDlgItem(id))
                button->EnableWindow(TRUE);
        }
    }
}

void CMainFrame::ShowCurrentItemTitle()
{
    // An empty list has no current item; its leftover size and date make no title.
    m_bottomBar.SetTitle(g_thumbnailPanel.GetCurrentPath().IsEmpty() ? CString() : g_thumbnailPanel.GetTooltipText());
}

// The order matters: the edit is settled while m_viewMode still names the editor, the mode and
// cell size are set next, and the layout comes before the scroll to the selection.
void CMainFrame::OnShowThumbnails()
{
    if (!QuerySaveEditedPicture())
        return;
    SetFocus();
    g_thumbnailPanel.ActivateGrid();
    m_viewMode = kThumbnailView;
    // The one slider serves both thumbnail size and picture zoom. The grid's position is kept
    // apart in g_thumbSliderPos, so the cells come back at their old size whatever zoom was used
    // in between.
    m_thumbSlider.SetPos(g_thumbSliderPos);
    g_cellSize = CellSizeOfSlider(g_thumbSliderPos);
    ApplyViewMode();
    SendMessage(WM_SIZE, 0, 0);
    ScrollGridToSelection();
    CRect grid;
    InvalidateRect(GetThumbnailRect(&grid), FALSE);
}

void CMainFrame::OnShowSinglePicture()
{
    if (!QuerySaveEditedPicture())
        return;
    SetFocus();
    // In the grid OnSelectionChanged loads no picture, so the current one has to be loaded on the
    // way out. The other views already follow the list.
    if (m_viewMode == kThumbnailView) {
        m_pictureEntity.LoadPicture(
            {g_thumbnailPanel.GetCurrentPath(), g_thumbnailPanel.GetCurrentPictureId(), FALSE, TRUE});
        g_thumbnailPanel.ActivateGrid();
    }
    ShowCurrentItemTitle();
    m_viewMode = kSinglePictureView;
    // Each entry starts at the fitted size. Slider and global are set together so that the shown
    // position and the zoom in use agree.
    m_thumbSlider.SetPos(kFitZoom);
    g_zoomSliderPos = kFitZoom;
    ApplyViewMode();
    g_thumbnailPanel.SelectCurrentIndex();
    SendMessage(WM_SIZE, 0, 0);
}

// Goes back through the ordinary view commands, so an open edit is asked about there and a refusal
// keeps the editor.
void CMainFrame::OnReturnToPreviousView()
{
    switch (m_previousViewMode) {
    case kThumbnailView:
        OnShowThumbnails();
        break;
    case kSinglePictureView:
        OnShowSinglePicture();
        break;
    case kSearchPaneView:
        // The editor was entered from the search view: its grid comes back with the search pane beside it.
        m_searchPane.ShowWindow(SW_SHOW);
        // The pane has to be visible by now: ApplyViewMode asks for it and would otherwise show
        // the left tab.
        OnShowThumbnails();
        break;
    default:
        break;
    }
}

LRESULT CMainFrame::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // The buttons of the browse area follow their commands' handlers as the menu does (the history buttons keep
    // the state the folder history gives them).
    if (!m_bAutoMenuEnable)
        return 0;
    // A button's control id doubles as the id of its command, which is how the command's update
    // handler is found.
    for (CHoverButton* button :
        {&m_thumbViewButton, &m_singleViewButton, &m_editButton, &m_previousButton, &m_nextButton, &m_actualSizeButton,
            &m_fitButton, &m_openFolderButton, &m_sortButton, &m_zoomInButton, &m_zoomOutButton})
        UpdateCommandButton(*this, *button, static_cast<UINT>(button->GetDlgCtrlID()));
    return 0;
}

// No question about unsaved changes is needed here, since an open editor returns at once and the
// other views hold no edit.
void CMainFrame::OnEditPicture()
{
    if (m_viewMode == kEditorView)
        return;
    const bool searchShown = IsSearchPaneShown();
    // The search pane outranks the mode beside it: entered from a single picture with the pane
    // open, the editor returns to the grid and the pane. It is asked before ApplyViewMode hides
    // the pane.
    m_previousViewMode = searchShown ? static_cast<int>(kSearchPaneView) : m_viewMode.load();
    if (m_viewMode == kThumbnailView) {
        m_pictureEntity.LoadPicture(
            {g_thumbnailPanel.GetCurrentPath(), g_thumbnailPanel.GetCurrentPictureId(), FALSE, TRUE});
        ShowCurrentItemTitle();
        g_thumbnailPanel.ActivateGrid();
    }
    m_viewMode = kEditorView;
    m_thumbSlider.SetPos(kFitZoom);
    g_zoomSliderPos = kFitZoom;
    ApplyViewMode();
    // This follows the loading of the picture, because the tool page is reset according to whether
    // that picture is valid.
    m_editToolPanel.ResetToolPage(m_pictureEntity.IsValid());
    g_thumbnailPanel.SelectCurrentIndex();
    SendMessage(WM_SIZE, 0, 0);
}

LRESULT CMainFrame::OnShowMosaicPicture(WPARAM, LPARAM)
{
    if (!QuerySaveEditedPicture())
        return 0;
    // The mosaic is made active before the load, so that the current path and id are read from it
    // and not from the grid's list.
    g_thumbnailPanel.ActivateMosaic();
    m_pictureEntity.LoadPicture(
        {g_thumbnailPanel.GetCurrentPath(), g_thumbnailPanel.GetCurrentPictureId(), FALSE, TRUE});
    {
        const std::lock_guard lock(m_viewSelectionLock);
        m_viewKey.Empty();
    }
    // With both the folder key and the node id cleared, choosing the folder or node shown before
    // counts as a change and reloads it. OnTreeSelectionChanged would otherwise take it for the
    // place already on view.
    m_viewNodeId = -1;
    m_viewMode = kSinglePictureView;
    ApplyViewMode();
    SendMessage(WM_SIZE, 0, 0);
    return 0;
}

// Moves within the present view mode. A refusal to leave the edit stops the step before the list
// has moved.
void CMainFrame::StepCurrentItem(int step, BOOL byRow)
{
    SetFocus();
    if (!QuerySaveEditedPicture())
        return;
    // The bar's edits belong to the picture being left.
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    // GetKeyState sets the high bit of its short result while the key is down, which makes the
    // value negative.
    const BOOL shift = GetKeyState(VK_SHIFT) < 0;
    if (byRow)
        g_thumbnailPanel.StepSelectionRows(step, m_viewMode, shift);
    else
        g_thumbnailPanel.StepSelection(step, m_viewMode, shift);
    CRect area;
    InvalidateRect(GetViewRect(&area), FALSE);
    InvalidateRect(GetStripRect(&area), FALSE);
    UpdateInfoBar();
    if (m_viewMode == kThumbnailView)
        ScrollGridToSelection();
}

LRESULT CMainFrame::OnSelectionChanged(WPARAM, LPARAM)
{
    m_dragCommands.SetDragCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kCellCursor)));
    // An edit keeps its picture on the view until it is saved or dropped, whatever the list does meanwhile.
    const bool editKeepsPicture = m_viewMode == kEditorView && m_editorCommands.Editor().HoldsEdit();
    // The grid needs no decoded picture; the switch to another view loads it. The title and the
    // information bar below follow the list in every mode, even while an edit holds its picture.
    if (m_viewMode != kThumbnailView && !editKeepsPicture) {
        m_pictureEntity.LoadPicture(
            {g_thumbnailPanel.GetCurrentPath(), g_thumbnailPanel.GetCurrentPictureId(), FALSE, TRUE});
        CRect view;
        InvalidateRect(GetViewRect(&view), FALSE);
    }
    ShowCurrentItemTitle();
    UpdateInfoBar();
    return 0;
}

// Refreshes the texts only; the picture on the view is not loaded again.
void CMainFrame::ShowSavedPictureDetails()
{
    ShowCurrentItemTitle();
    m_bottomBar.Invalidate(FALSE);
    UpdateInfoBar();
}

// Locking puts the zoom back to the fitted size first, and unlocking leaves it there: the earlier
// zoom is not restored.
void CMainFrame::LockZoom(BOOL lock)
{
    if (lock) {
        m_thumbSlider.SetPos(kFitZoom);
        g_zoomSliderPos = kFitZoom;
    }
    m_thumbSlider.Enable(!lock);
    for (CWnd* button :
        std::initializer_list<CWnd*>{&m_zoomInButton, &m_zoomOutButton, &m_actualSizeButton, &m_fitButton}) {
        if (button->GetSafeHwnd())
            button->EnableWindow(!lock);
    }
}

LRESULT CMainFrame::OnZoomChanged(WPARAM, LPARAM)
{
    // Only a change made in the grid is remembered as thumbnail size, so zooming a picture never
    // alters the cells.
    if (m_viewMode == kThumbnailView)
        g_thumbSliderPos = g_zoomSliderPos;
    // Cut-outs may hold the zoom back; the slider's caller shows the position that results.
    if (m_viewMode == kEditorView)
        m_editorCommands.Editor().ZoomChanged();
    // Called directly to lay the window out for the new position; the zero sizes match the WM_SIZE
    // messages of the view switches.
    OnSize(SIZE_RESTORED, 0, 0);
    ScrollGridToSelection();
    CRect area;
    InvalidateRect(GetScrollBarRect(&area), FALSE);
    InvalidateRect(GetThumbnailRect(&area), FALSE);
    if (m_viewMode != kThumbnailView)
        InvalidateRect(GetViewRect(&area), FALSE);
    return 0;
}

BOOL CMainFrame::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // While a reload runs g_viewLoaded is 0, and the wheel then neither scrolls nor zooms; the
    // message still goes on to the base class.
    if (g_viewLoaded) {
        if (m_viewMode == kThumbnailView) {
            if (m_scrollBarShown && m_thumbScrollBar.GetSafeHwnd()) {
                const int limit = std::max(m_thumbScrollBar.GetScrollLimit(), 0);
                const int position = m_thumbScrollBar.GetScrollPos();
                // A positive delta scrolls towards the top. At position 50 with delta 120 the sum
                // is -70, which is clamped to 0, so the grid is moved by -50. Passing on the
                // distance really covered keeps grid and scroll bar in step at both ends.
                const int target = std::clamp(position - delta, 0, limit);
                g_thumbnailPanel.ScrollBy(target - position);
                m_thumbScrollBar.SetScrollPos(target);
                CRect grid;
                InvalidateRect(GetThumbnailRect(&grid), FALSE);
            }
        } else {
            // Only the direction counts: a delta of 120 or 240 is one step in, and anything below
            // 1 is one step out.
            m_singlePictureView.StepZoom(delta < 1 ? -1 : 1);
        }
    }
    return CMltClientFrame::OnMouseWheel(flags, delta, point);
}

// --- The left pages and their trees.

void CMainFrame::OnLeftPageChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Stored first, because the selection of the tree item at the end depends on it.
    m_leftPage = m_leftTab.GetCurSel();
    if (m_leftPage == kDiskPage) {
        CShellFolderTree& tree = m_folderPane.GetShellTree();
        const BOOL atRoot = tree.GetSafeHwnd() && tree.GetSelectedItem() == tree.GetComputerItem();
        m_historyCommands.UpdateHistoryButtons(atRoot, TRUE);
    } else {
        m_historyCommands.UpdateHistoryButtons(FALSE, FALSE);
    }
    // These two trees are filled again at each visit, so they show the catalogue as it stands now.
    if (m_leftPage == kDatePage && m_datePane.GetSafeHwnd())
        m_datePane.Refill();
    else if (m_leftPage == kTagPage && m_tagPane.GetSafeHwnd())
        m_tagPane.Refill();
    // Until the tabs are ready a page change only updates the controls. Afterwards the disk, album
    // and person pages go back to their last folder or node.
    if (m_tabsReady)
        OnSelectCurrentTreeItem(0, 0);
}

void CMainFrame::ShowDiskPage()
{
    if (m_leftPage == kDiskPage)
        return;
    // The tab is moved first because the handler reads the page back from it. Running the handler
    // by hand then brings m_leftPage, the history buttons and the list into line; it does not use
    // the notification header, so null will do.
    m_leftTab.SelectPage(kDiskPage);
    LRESULT result = 0;
    OnLeftPageChanged(nullptr, &result);
}

LRESULT CMainFrame::OnSelectCurrentTreeItem(WPARAM, LPARAM)
{
    if (m_leftPage == kDiskPage && m_folderPane.GetSafeHwnd())
        m_historyCommands.ShowDiskFolder(g_lastFolder);
    else if (m_leftPage == kAlbumPage)
        m_albumCommands.SelectRememberedNode(m_albumPane.GetTree(), g_lastAlbumId);
    else if (m_leftPage == kPersonPage)
        m_albumCommands.SelectRememberedNode(m_personPane.GetTree(), g_lastPersonId);
    return 0;
}

LRESULT CMainFrame::OnFillFavourites(WPARAM, LPARAM)
{
    if (m_folderPane.GetSafeHwnd())
        m_folderPane.FillFavourites();
    return 0;
}

BOOL CMainFrame::SelectFavouriteFolder()
{
    CPaneTreeCtrl& favourites = m_folderPane.GetFavouritesTree();
    const HTREEITEM item = favourites.GetSafeHwnd() ? favourites.GetSelectedItem() : nullptr;
    if (!item || item == favourites.GetRootItem())
        return FALSE;
    const CString path = FavouriteFolderOf(item);
    if (path.IsEmpty())
        return FALSE;
    // No list is reloaded here: the choice is handed to the shell tree, whose selection change
    // starts the reload.
    m_folderPane.SelectFolderPath(path);
    return TRUE;
}

CString CMainFrame::FavouriteFolderOf(HTREEITEM item)
{
    const int favouriteId = static_cast<int>(m_folderPane.GetFavouritesTree().GetItemData(item));
    int folderId = 0;
    {
        const CCacheReadLock lock;
        const auto found = g_favouriteById.find(favouriteId);
        if (found == g_favouriteById.end())
            return {};
        // Only the id leaves the lock's scope, so the cache entry is not touched once the lock is
        // released. An unknown favourite gives an empty path, which SelectFavouriteFolder treats
        // as no choice.
        folderId = found->second->folderId;
    }
    return GetFolderPath(folderId);
}

// Records what the list is to show and starts a reload only when that differs from the present
// place. A folder is held in m_viewKey with the node id at -1, an album or person in m_viewNodeId
// with the key empty, so one always clears the other. The key is locked because the reload thread
// reads it too.
LRESULT CMainFrame::OnTreeSelectionChanged(WPARAM controlId, LPARAM)
{
    switch (controlId) {
    case kShellFolderTreeId: {
        const CString path = m_folderPane.GetSelectedFolderPath();
        {
            const std::lock_guard lock(m_viewSelectionLock);
            if (path == m_viewKey)
                return 0;
            m_viewKey = path;
        }
        m_viewNodeId = -1;
        StartViewReload();
        break;
    }
    case kFavouritesTreeId:
        SelectFavouriteFolder();
        break;
    case kAlbumTreeId:
    case kPersonTreeId: {
        const CTreeCtrl& tree = controlId == kAlbumTreeId ? m_albumPane.GetTree() : m_personPane.GetTree();
        const HTREEITEM item = tree.GetSelectedItem();
        // Without a selected item the present id stands in, so the comparison below finds no
        // change and the list stays.
        const int nodeId = item ? static_cast<int>(tree.GetItemData(item)) : m_viewNodeId.load();
        if (nodeId == m_viewNodeId)
            return 0;
        m_viewNodeId = nodeId;
        {
            const std::lock_guard lock(m_viewSelectionLock);
            m_viewKey.Empty();
        }
        StartViewReload();
        break;
    }
    case kDateTreeId:
        m_dateTagPages.ChooseDateTreeItem();
        break;
    case kTagTreeId:
        m_dateTagPages.ChooseTagTreeItem();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CMainFrame::OnFolderContentChanged(WPARAM folderRecord, LPARAM)
{
    // The record's path follows its first 32-bit word.
    const auto* words = reinterpret_cast<const std::uint32_t*>(folderRecord);
    if (!words)
        return 0;
    const CString path(reinterpret_cast<const char16_t*>(words + 1));
    {
        const std::lock_guard lock(m_viewSelectionLock);
        // News of a folder other than the shown one is dropped. While an album or person is shown
        // the key is empty, so no folder's path matches.
        if (path != m_viewKey)
            return 0;
    }
    g_thumbnailPanel.ShowFolder(path);
    if (m_viewMode == kThumbnailView) {
        CRect grid;
        InvalidateRect(GetThumbnailRect(&grid), FALSE);
        UpdateInfoBar();
    }
    return 0;
}

// --- Reloading the shown list.

void CMainFrame::StartViewReload()
{
    // The stop keeps the window answering, so the user may choose again meanwhile: the latest choice wins, and
    // no reload is left running beside it.
    if (m_reloadsEnded)
        return;
    // Each call takes a number, and a call that finds a higher one after waiting gives way. If
    // request 5 is still stopping the old thread when the user chooses again, the counter becomes
    // 6 and request 5 returns without starting anything.
    const int request = ++m_reloadRequest;
    g_sortDirection = 1;
    while (m_viewReloadThread) {
        StopViewReload();
        if (request != m_reloadRequest)
            return;
    }
    // The index has to be read before the reset, while the old list is still there.
    m_historyCommands.RememberSelectedIndex(g_thumbnailPanel.GetSelectedIndex());
    // The reset waits for the thumbnail loaders, and the window answers meanwhile: a reload started then takes over.
    g_thumbnailPanel.Reset(FALSE);
    if (request != m_reloadRequest || m_reloadsEnded)
        return;
    g_viewLoaded = 0;
    Invalidate();
    // Cleared here rather than on the thread, so that a stop raised before the thread runs is not lost.
    g_viewLoadStop = 0;
    // The member is set before the thread starts, so later checks can compare against it. The
    // thread gets only the raw pointer, as a mark of which reload it is; holding the shared
    // pointer in its own function would make the worker own itself.
    auto reload = std::make_shared<CWorkerThread>();
    m_viewReloadThread = reload;
    // The page is fixed here on the window's thread, so a tab change meanwhile cannot send the
    // reload to another page's loader.
    const int page = m_leftPage;
    reload->Start([this, page, raw = reload.get()] { return ViewReloadThreadProc(page, raw); });
}

// Runs on the reload thread. Folder and node lists end in FinishListReload, nodes only when their
// loading succeeded; the date and tag lists are left to their own pages. A stopped reload skips
// the repaint.
DWORD CMainFrame::ViewReloadThreadProc(int page, const CWorkerThread* reload)
{
    if (page == kDiskPage)
        LoadFolderList(reload);
    else if (page == kAlbumPage || page == kPersonPage) {
        if (CAlbumCommands::LoadNodeList(page, m_viewNodeId))
            FinishListReload();
    } else if (page == kDatePage)
        m_dateTagPages.LoadDateList();
    else if (page == kTagPage)
        m_dateTagPages.LoadTagList();
    if (!g_viewLoadStop)
        Invalidate();
    return kViewReloadExitCode;
}

void CMainFrame::LoadFolderList(const CWorkerThread* reload)
{
    if (!m_folderPane.GetSafeHwnd())
        return;
    CString path;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        // The path is copied under the lock, so the whole scan works on one folder even if the
        // user chooses another meanwhile.
        path = m_viewKey;
    }
    m_thumbScrollBar.SetScrollPos(0);
    // Sent from this thread, the message waits until the window's thread has handled it, so the
    // edits are stored before the list changes. A stop has to keep the window answering for this
    // call to return.
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    // A folder that is new to the catalogue shows once its first batch is catalogued; the pictures of each
    // later batch join the list it shows, which keeps its scroll position, selection and decoded thumbnails.
    bool shown = false;
    bool grewAfterLoad = false;
    bool listKept = true;
    g_pictureScanner.ScanFolderNow(path, IsOnRemovableMedia(path) ? 1 : 0, [&](int catalogued) {
        if (g_viewLoadStop)
            return;
        if (!shown) {
            ShowScannedFolder(reload, path);
            shown = true;
        } else if (catalogued > 0) {
            grewAfterLoad = true;
            // One failed append settles it: listKept stays false, later batches are no longer
            // appended, and the whole list is reloaded after the scan.
            listKept = listKept && g_thumbnailPanel.ExtendLoadedFolder(path);
            CRect area;
            InvalidateRect(GetScrollBarRect(&area), FALSE);
            InvalidateRect(GetThumbnailRect(&area), FALSE);
        }
    });
    if (g_viewLoadStop)
        return;
    // When the scan reported no batch, the folder is still shown. Otherwise, take batches of 40
    // and 25 pictures: the first shows the folder and the second is appended. In custom order that
    // is enough; any other sort mode needs the full reload.
    if (!shown)
        ShowScannedFolder(reload, path);
    else if (grewAfterLoad && (g_sortMode != kSortCustom || !listKept))
        // Appending keeps the catalogue's own order only, and reaches only the list this reload loaded.
        FinishListReload();
}

// Called on the reload thread, either from the scan's first report or after the scan. Work on the
// trees and the panel is passed to the window's thread.
void CMainFrame::ShowScannedFolder(const CWorkerThread* reload, const CString& path)
{
    if (!g_viewLoadStop) {
        BOOL hasFolders = FALSE;
        {
            const CCacheReadLock lock;
            // The answer is copied so that the lock is released before the window's thread is
            // called on, which may need the cache itself.
            hasFolders = !g_browseFolderEntries.empty();
        }
        mlt::gui::RunOnUiThread([this, hasFolders] { m_folderPane.SetSelectedHasChildren(hasFolders); });
    }
    mlt::gui::RunOnUiThread([&path] {
        g_thumbnailPanel.ShowFolder(path);
        MainWindowLinks().SetShownFolder(path);
    });
    FinishListReload();
    const HWND window = GetSafeHwnd();
    // This runs later, after the method may have returned, so path is captured by value. The
    // window handle is tested before any member is read, and the reload pointer is only compared,
    // never followed.
    mlt::gui::PostToUiThread([this, window, reload, path] {
        // A later reload has taken over, or the window is gone: this one's place is no longer shown.
        if (!::IsWindow(window) || m_viewReloadThread.get() != reload || g_viewLoadStop)
            return;
        m_historyCommands.FinishFolderReload(path);
    });
}

// Shared by the folder, album and person reloads. The loaded flag is raised only after the list
// has been rebuilt, so the wheel does not act on a half-made list. The change of current item is
// posted because it loads the picture and updates controls on the window's thread.
void CMainFrame::FinishListReload()
{
    g_sortDirection = 0;
    ReloadByListKind();
    g_sortDirection = 1;
    g_viewLoaded = 1;
    const HWND window = GetSafeHwnd();
    mlt::gui::PostToUiThread([this, window] {
        // The new list's current item takes the place of the old list's in the picture views and the bottom
        // bar, even when the new list is empty.
        if (::IsWindow(window))
            OnSelectionChanged(0, 0);
    });
}
