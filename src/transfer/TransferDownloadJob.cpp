#include "TransferManager.h"
#include "TransferPictureJobs.h"
#include "TransferWindows.h"

#include "StringTable.h"
#include "WindowMessages.h"

void CTransferManager::QueueDownloads(std::vector<DownloadJob> jobs, bool quiet)
{
    if (jobs.empty())
        return;
    ITransferWindows& windows = TransferWindows();
    if (jobs.front().costsPoints) {
        const int points = GetRemainingDownloadPoints();
        if (points <= 0) {
            windows.ReleaseMouseCapture();
            windows.ShowMessageBox(LoadStringResource(42264), TransferBox::Ok, false);
            return;
        }
        if (points < static_cast<int>(jobs.size())) {
            windows.ReleaseMouseCapture();
            CString question;
            question.Format(LoadStringResource(42265), static_cast<int>(jobs.size()), points);
            if (windows.ShowMessageBox(question, TransferBox::YesNo, false) != IDYES)
                return;
        }
    }
    {
        std::lock_guard lock(m_lock);
        m_pendingDownloads.insert(m_pendingDownloads.end(), jobs.begin(), jobs.end());
    }
    if (!quiet)
        SendMessage(m_mainWindow, WM_DOWNLOADS_QUEUED, 0, reinterpret_cast<LPARAM>(&jobs));
}

void CTransferManager::FinishDownloadRun(bool runAgain, bool stopped)
{
    if (runAgain) {
        if (!stopped)
            m_downloadsDoneBefore += m_downloadRunTotal;
        PostToOwner(WM_RESTART_DOWNLOADS);
        return;
    }
    if (stopped)
        return;
    m_downloadsRemaining = 0;
    PostToMainWindow(WM_DOWNLOAD_COUNTS, m_downloadsDoneBefore + m_downloadRunTotal, 0);
    m_downloadsDoneBefore = 0;
    TransferWindows().ShowMessageBox(LoadStringResource(61240), TransferBox::Ok, true);
}

DWORD DownloadPicturesProc(CTransferManager&)
{
    return 0;
}
