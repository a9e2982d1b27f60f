#include "SearchResultCommands.h"

#include "CatalogWindows.h"
#include "MessageMap.h"
#include "ScrollBar.h"
#include "SearchPane.h"
#include "SearchRun.h"
#include "ThumbnailPanel.h"
#include "WindowSystem.h"
#include "WorkQueues.h"

BEGIN_MESSAGE_MAP(CSearchResultCommands, CCmdTarget)
ON_MESSAGE(WM_CATALOG_PICTURES_CHANGED, &CSearchResultCommands::OnCatalogPicturesChanged)
ON_MESSAGE(WM_SEARCH_FOLDERS_CHANGED, &CSearchResultCommands::OnSearchFoldersChanged)
ON_MESSAGE(WM_SEARCH_FINISHED, &CSearchResultCommands::OnSearchFinished)
END_MESSAGE_MAP()

LRESULT CSearchResultCommands::OnCatalogPicturesChanged(WPARAM, LPARAM)
{
    // An empty list is a new search's start: the grid empties at once, before the worker's first results.
    if (g_pendingViewPictureIds.GetCount() == 0) {
        m_scrollBar.SetScrollPos(0);
        ShowPendingSearchResults(FALSE);
        return 0;
    }
    // The search announces every picture it finds; the grid takes in what has come meanwhile, once, after the
    // announcements already queued, so that a large result never holds the window up.
    if (m_resultsUpdateQueued)
        return 0;
    m_resultsUpdateQueued = true;
    const HWND window = m_window.GetSafeHwnd();
    mlt::gui::PostToUiThread([this, window] {
        if (!::IsWindow(window))
            return;
        m_resultsUpdateQueued = false;
        m_pane.m_resultsPending = 1;
        ShowPendingSearchResults(TRUE);
    });
    return 0;
}

void CSearchResultCommands::ShowPendingSearchResults(BOOL keepPosition)
{
    g_thumbnailPanel.ShowSearchResults(keepPosition);
    CRect area;
    m_window.InvalidateRect(m_host.GetScrollBarRect(&area), FALSE);
    m_window.InvalidateRect(m_host.GetThumbnailRect(&area), FALSE);
}

LRESULT CSearchResultCommands::OnSearchFoldersChanged(WPARAM, LPARAM)
{
    if (m_pane.GetSafeHwnd() && g_pendingViewNodeIds.GetCount() > 0)
        m_pane.AddResultFolder();
    return 0;
}

LRESULT CSearchResultCommands::OnSearchFinished(WPARAM searchNumber, LPARAM)
{
    // The end of a search the user has since replaced would stop the new one.
    if (!m_pane.GetSafeHwnd() || searchNumber != NewestSearchNumber())
        return 0;
    m_pane.ResetSearchForm();
    if (g_pendingViewPictureIds.GetCount() == 0) {
        m_pane.m_resultsPending = 0;
        OnCatalogPicturesChanged(0, 0);
    }
    return 0;
}
