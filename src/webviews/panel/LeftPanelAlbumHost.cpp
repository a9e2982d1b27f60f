/*
 * Carries the album page's requests to the left panel or to its space page, looking both up
 * through g_leftPanel on each call; without them a request does nothing and a query gives 0 or an
 * empty map.
 */
#include "LeftPanelAlbumHost.h"

#include "LeftPanelDlg.h"
#include "OutBarSpaceDlg.h"

int CLeftPanelAlbumHost::QueueDownloads(std::vector<DownloadJob> jobs)
{
    // The false stands for quiet: the transfer window shows rows for these jobs.
    return g_leftPanel ? g_leftPanel->QueueDownloads(std::move(jobs), false) : 0;
}

void CLeftPanelAlbumHost::ConnectionLost()
{
    // PostMessage returns at once, so the panel handles the loss later from its message queue, not
    // inside this call.
    if (g_leftPanel)
        g_leftPanel->PostMessage(WM_WEB_CONNECTION_LOST, 0, -1);
}

void CLeftPanelAlbumHost::ReloadAlbums()
{
    if (g_leftPanel)
        g_leftPanel->PostMessage(WM_RELOAD_WEB_ALBUMS, 0, 0);
}

std::map<CString, WebPictureInfo> CLeftPanelAlbumHost::PictureRecords(const std::vector<CString>& webIds) const
{
    const COutBarSpaceDlg* space = g_leftPanel ? g_leftPanel->GetSpacePage() : nullptr;
    return space ? space->PictureRecords(webIds) : std::map<CString, WebPictureInfo>{};
}

void CLeftPanelAlbumHost::DownloadPictures(const std::vector<CString>& webIds)
{
    if (COutBarSpaceDlg* space = g_leftPanel ? g_leftPanel->GetSpacePage() : nullptr)
        space->DownloadPictures(webIds);
}

void CLeftPanelAlbumHost::DeletePictures(const std::vector<CString>& webIds)
{
    if (COutBarSpaceDlg* space = g_leftPanel ? g_leftPanel->GetSpacePage() : nullptr)
        space->DeletePictures(webIds);
}

void CLeftPanelAlbumHost::AddPicturesToAlbum(const CString& albumId, const std::vector<CString>& webIds)
{
    if (COutBarSpaceDlg* space = g_leftPanel ? g_leftPanel->GetSpacePage() : nullptr)
        space->AddPicturesToAlbum(albumId, webIds);
}
