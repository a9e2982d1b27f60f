// Sorting the thumbnail grid and refilling it for the list it shows, and stopping the view reload.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "CmdUI.h"
#include "StatusSettings.h"
#include "ThumbnailCell.h"
#include "WindowSystem.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace {

constexpr UINT kSortMenu = 42;
constexpr DWORD kSortWorkerExitCode = 273;
// Time a stopped list load has to see the flag before the next one starts.
constexpr DWORD kLoadStopGrace = 100;
constexpr DWORD kSortResetGrace = 10;

constexpr std::array<std::pair<UINT, int>, 9> kSortModeOfCommand{{
    {command_ids::kSortCustomCommand, kSortCustom},
    {command_ids::kSortByNameCommand, kSortByName},
    {command_ids::kSortBySizeCommand, kSortBySize},
    {command_ids::kSortByTypeCommand, kSortByType},
    {command_ids::kSortByModifiedCommand, kSortByModified},
    {command_ids::kSortByTagCommand, kSortByTag},
    {command_ids::kSortByDescriptionCommand, kSortByDescription},
    {command_ids::kSortByPersonCommand, kSortByPerson},
    {command_ids::kSortByPlaceCommand, kSortByPlace},
}};

int SortModeOfCommand(UINT command)
{
    const auto found = std::find_if(kSortModeOfCommand.begin(), kSortModeOfCommand.end(),
        [command](const auto& entry) { return entry.first == command; });
    return found == kSortModeOfCommand.end() ? kSortCustom : found->second;
}

} // namespace

void CMainFrame::OnSortCommand(UINT id)
{
    StartSortReload(SortModeOfCommand(id));
}

void CMainFrame::OnUpdateSortCommand(CCmdUI* ui)
{
    const bool grid = m_viewMode == kThumbnailView;
    ui->Enable(grid);
    ui->SetCheck(grid && g_sortMode == SortModeOfCommand(ui->m_nID) ? 1 : 0);
}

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

void CMainFrame::StartSortReload(int sortMode)
{
    g_sortDirection = 1;
    Sleep(kLoadStopGrace);
    g_sortMode = sortMode;
    // The sort worker of an earlier command has seen the flag by now; it ends at its load's next check.
    m_sortThread.Wait(INFINITE);
    m_sortThread.Start([this] { return SortWorker(); });
}

DWORD CMainFrame::SortWorker()
{
    // A load that began meanwhile has cleared the flag: it shows the list, so this one stands back.
    int ready = 1;
    if (g_sortDirection.compare_exchange_strong(ready, 0))
        ReloadByListKind();
    return kSortWorkerExitCode;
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
            std::map<int, int> dates;
            {
                std::lock_guard lock(m_viewSelectionLock);
                dates = m_selectedDates;
            }
            g_thumbnailPanel.LoadDates(dates, sortMode);
            break;
        }
        case kPersonList:
            g_thumbnailPanel.LoadPerson(m_viewNodeId, sortMode);
            break;
        case kSearchResultList:
            g_thumbnailPanel.ReloadSearchResults(sortMode);
            break;
        case kTagList: {
            std::map<int, int> tags;
            {
                std::lock_guard lock(m_viewSelectionLock);
                tags = m_selectedTags;
            }
            g_thumbnailPanel.LoadTags(tags, sortMode);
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
