#pragma once
// The main window's side of the transfers: it owns the transfer window, turns queued jobs into its rows, relays
// the transfer manager's counts and early ends to it, and answers what the manager asks of the windows that
// belong to it (message boxes, the mouse, the upload options, the recognition popup); the web space page's
// questions go on to the web panel.

#include "TransferDlg.h"
#include "TransferJobs.h"
#include "WebCommandsHost.h"

#include <vector>

class CWebTransfers {
public:
    explicit CWebTransfers(IWebCommandsHost& host) : m_host(host) {}

    // Makes the hidden transfer window and installs this window's answers for the transfer manager.
    void CreateTransferWindow();
    // The transfer manager no longer reaches this window.
    void ForgetTransferWindows();
    void AddDownloads(const std::vector<DownloadJob>& jobs);
    void AddUploads(const std::vector<UploadJob>& jobs);
    void ShowTransferWindow(int page);
    // The transfer manager's notice passed on to the transfer window.
    void Forward(UINT message, WPARAM wParam, LPARAM lParam);
    CTransferDlg& TransferWindow() { return m_transferDlg; }

private:
    IWebCommandsHost& m_host;
    CTransferDlg m_transferDlg;
};
