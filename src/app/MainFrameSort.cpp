// The sort button's menu, refilling the thumbnail grid for the list it shows, and stopping the view reload.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "StatusSettings.h"
#include "ThumbnailCell.h"
#include "WindowSystem.h"

#include <mutex>

namespace {

constexpr UINT kSortMenu = 42;
// Time a running load has to see its stop flag.
constexpr DWORD kSortResetGrace = 10;

} // namespace

void CMainFrame::OnSortButton()
{
    m_popupMnemonics.clear();
    CMenuEx menu;
    menu.LoadOwnerDrawMenu(kSortMenu);
    menu.GetMnemonics(m_popupMnemonics);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CRect button;
    m_sortButton.GetWindowRect(&button);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.bottom, this);
}

void CMainFrame::ReloadByListKind()
{
    if (m_folderPane.GetSafeHwnd()) {
        const int sortMode = g_sortMode;
        switch (g_thumbnailPanel.GetListKind()) {
        case kFolderList: {
            CString folderPath;
            {
                std::lock_guard lock(m_viewSelectionLock);
                folderPath = m_viewKey;
            }
            int folderId = -1;
            {
                const CCacheReadLock cacheLock;
                if (const auto found = g_folderIdByPath.find(folderPath); found != g_folderIdByPath.end())
                    folderId = found->second;
            }
            // A path the catalogue does not know leaves the cells as they are.
            if (folderId >= 0)
                g_thumbnailPanel.LoadFolder(folderId, sortMode);
            break;
        }
        case kAlbumList:
            g_thumbnailPanel.LoadAlbum(m_viewNodeId, sortMode);
            break;
        case kDateList: {
            g_thumbnailPanel.LoadDates(m_dateTagPages.SelectedDates(), sortMode);
            break;
        }
        case kPersonList:
            g_thumbnailPanel.LoadPerson(m_viewNodeId, sortMode);
            break;
        case kSearchResultList:
            g_thumbnailPanel.ReloadSearchResults(sortMode);
            break;
        case kTagList: {
            g_thumbnailPanel.LoadTags(m_dateTagPages.SelectedTags(), sortMode);
            break;
        }
        default:
            break;
        }
    }
    if (::IsWindow(GetSafeHwnd())) {
        if (m_viewMode != kThumbnailView) {
            g_thumbnailPanel.ActivateGrid();
            g_thumbnailPanel.SelectCurrentIndex();
        }
        CRect area;
        InvalidateRect(GetScrollBarRect(&area), TRUE);
        InvalidateRect(GetThumbnailRect(&area), TRUE);
    }
    g_sortDirection = 1;
    // The wait cursor shown over the grid while the flag was 0 goes at once.
    SendMessage(WM_SETCURSOR, 0, 0);
}

void CMainFrame::ResetSortMode()
{
    g_sortMode = kSortCustom;
}

void CMainFrame::ResetSortDirection()
{
    g_sortDirection = 1;
    Sleep(kSortResetGrace);
}

int CMainFrame::StopViewReload()
{
    const std::shared_ptr<CWorkerThread> reload = m_viewReloadThread;
    if (!reload) {
        m_viewReloadThread.reset();
        return 0;
    }
    g_viewLoadStop = 1;
    Sleep(kSortResetGrace);
    // The reload ends at its next check of the flag; until then the window keeps painting and answering. No
    // time limit: the reload refills the panel this frame owns, so it must not be left running.
    while (reload->GetExitCode() == STILL_ACTIVE) {
        Sleep(10);
        PumpWaitingMessages();
        Sleep(1);
    }
    reload->Wait(INFINITE);
    if (m_viewReloadThread == reload)
        m_viewReloadThread.reset();
    return 1;
}
