// The picture search view: the search pane in place of the left tab control; its results come in through the
// search result commands (commands/search).

#include "MainFrame.h"

#include "CatalogPaths.h"
#include "FileSystem.h"

bool CMainFrame::IsSearchPaneShown() const
{
    return m_searchPane.GetSafeHwnd() && m_searchPane.IsWindowVisible();
}

void CMainFrame::OnSearchPictures()
{
    const BOOL fromToolbar = m_toolbarForm.m_searchFromBox;
    CString keyword = m_toolbarForm.GetSearchText();
    keyword.Trim(u' ');
    m_searchPane.m_searchMode = fromToolbar ? CSearchPane::kFromToolbar : CSearchPane::kFromMenus;
    m_searchPane.m_searchKeyword = keyword;
    if (m_searchPane.IsWindowVisible()) {
        // The worker holds one request: a second search waits for the first.
        if (m_searchPane.GetSearchView().IsSearching())
            return;
        // The toolbar's search with an empty box closes the search view.
        if (fromToolbar && keyword.IsEmpty()) {
            m_searchPane.ShowWindow(SW_HIDE);
            m_searchPane.m_resultsPending = -1;
            m_searchPane.m_searchMode = CSearchPane::kFromMenus;
            m_leftTab.ShowWindow(SW_SHOW);
            return;
        }
    }
    if (!QuerySaveEditedPicture())
        return;
    m_viewMode = kThumbnailView;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        m_viewKey.Empty();
    }
    m_viewNodeId = -1;

    // The folder searched: the shown folder, or the one folder cell selected; other selections keep the last.
    switch (GetSelectionKind()) {
    case kNothingSelected:
        m_searchPane.m_searchPath = m_folderPane.GetSelectedFolderPath();
        break;
    case kOneFolder: {
        const CString cell = g_thumbnailPanel.GetCurrentPath();
        // A cell showing a name rather than a path is the shell tree's child of that name.
        m_searchPane.m_searchPath
            = cell.Find(kPathSeparator) < 0 ? m_folderPane.GetSubfolderPath(cell) : PathWithTrailingSeparator(cell);
        break;
    }
    default:
        break;
    }

    m_searchPane.ShowWindow(SW_SHOW);
    m_searchPane.ApplySearchRequest();
    // The grid's view with the pane in the tab control's place; the folder history has no place in it.
    ApplyViewMode();
    m_historyCommands.UpdateHistoryButtons(FALSE, FALSE);
    SendMessage(WM_SIZE, 0, 0);
}
