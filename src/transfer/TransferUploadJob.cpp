#include "TransferManager.h"
#include "TransferPictureJobs.h"
#include "TransferWindows.h"

#include "SignInState.h"
#include "StringTable.h"
#include "WindowMessages.h"

void CTransferManager::QueueUploads(std::vector<UploadJob> jobs, bool quiet)
{
    ITransferWindows& windows = TransferWindows();
    if (!g_uploadAvailable) {
        windows.ShowMessageBox(LoadStringResource(42401), TransferBox::Ok, false);
        return;
    }
    const std::optional<UploadChoices> choices = windows.ChooseUploadOptions(jobs, quiet);
    if (!choices)
        return;
    for (UploadJob& job : jobs) {
        job.category = choices->category;
        job.shareMode = choices->shareMode;
        job.sizeOption = choices->sizeOption;
        if (choices->tag)
            job.tag = *choices->tag;
    }
    {
        std::lock_guard lock(m_lock);
        m_pendingUploads.insert(m_pendingUploads.end(), jobs.begin(), jobs.end());
    }
    if (!quiet)
        SendMessage(m_mainWindow, WM_UPLOADS_QUEUED, 0, reinterpret_cast<LPARAM>(&jobs));
}

void CTransferManager::FinishUploadRun(bool runAgain, bool stopped)
{
    if (runAgain) {
        if (!stopped)
            m_uploadsDoneBefore += m_uploadRunTotal;
        PostToOwner(WM_RESTART_UPLOADS);
        return;
    }
    if (stopped)
        return;
    m_uploadsRemaining = 0;
    PostToMainWindow(WM_UPLOAD_COUNTS, m_uploadsDoneBefore + m_uploadRunTotal, 0);
    m_uploadsDoneBefore = 0;
    TransferWindows().ShowMessageBox(LoadStringResource(61241), TransferBox::Ok, true);
}

DWORD UploadPicturesProc(CTransferManager&)
{
    return 0;
}
