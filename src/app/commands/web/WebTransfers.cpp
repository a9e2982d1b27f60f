/*
 * Ties the main window, the transfer window and the transfer manager together through two
 * file-level adapters: one answers questions about windows, the other lets the transfer window
 * reach the left panel. CreateTransferWindow points both at the live host and
 * ForgetTransferWindows takes the pointers back, so the adapters serve between these two calls.
 * New jobs become rows first, and then the window is shown on its current page with its rate timer
 * running. Notices are posted on to the window and handled there later.
 */
#include "WebTransfers.h"

#include "LeftPanelDlg.h"
#include "MessageDlg.h"
#include "RecognitionProgressDlg.h"
#include "TransferManager.h"
#include "TransferPanel.h"
#include "TransferWindows.h"
#include "UploadOptionsDlg.h"

namespace {

class CFrameTransferWindows final : public ITransferWindows {
public:
    void SetHost(IWebCommandsHost* host) { m_host = host; }

    int ShowMessageBox(const CString& text, TransferBox kind, bool viaMainWindow) override
    {
        return ::ShowMessageBox(text, static_cast<UINT>(kind), viaMainWindow);
    }

    void ReleaseMouseCapture() override { ReleaseCapture(); }

    std::optional<UploadChoices> ChooseUploadOptions(const std::vector<UploadJob>& jobs, bool quiet) override
    {
        // Without the dialog, because it is switched off or the call is quiet, the choices are
        // simply the values that stand in the globals.
        if (g_showUploadOptions && !quiet) {
            // The dialog runs its own message loop, where a drag still under way could miss its
            // button release.
            if (m_host)
                m_host->AbandonMouseDrags();
            CUploadOptionsDlg dialog(m_host ? &m_host->FrameWindow() : nullptr);
            std::vector<int> pictureIds;
            for (const UploadJob& job : jobs)
                pictureIds.push_back(job.pictureId);
            dialog.SuggestTagFromFolders(pictureIds);
            dialog.m_offerTag = 1;
            // Cancel returns before the tag is emptied below, so g_uploadTag is not consumed by a
            // cancelled upload.
            if (dialog.DoModal() != IDOK)
                return std::nullopt;
        }
        UploadChoices choices;
        choices.sizeOption = g_uploadSizeIndex;
        choices.category = g_uploadCategoryIndex;
        choices.shareMode = g_uploadPermission;
        // Quiet is not tested here: a quiet call still takes a waiting tag while the dialog is
        // switched on. With the dialog switched off the tag is not passed on, but the global is
        // emptied all the same.
        if (g_showUploadOptions)
            choices.tag = g_uploadTag;
        // The tag goes with these jobs only.
        g_uploadTag.Empty();
        return choices;
    }

    // The workers ask while the left panel lives: it stops them before it goes.
    std::optional<CString> FindWebPictureByGid(std::int32_t gid) override
    {
        return g_leftPanel ? g_leftPanel->FindWebPictureByGid(gid) : std::nullopt;
    }
    std::optional<std::int32_t> FindWebPictureByWebId(const CString& webId) override
    {
        return g_leftPanel ? g_leftPanel->FindWebPictureByWebId(webId) : std::nullopt;
    }
    void AddUploadedPictures(const std::vector<WebPictureInfo>& pictures, bool hasAlbum) override
    {
        if (g_leftPanel)
            g_leftPanel->AddUploadedPictures(pictures, hasAlbum);
    }
    void DownloadedIntoAlbum(int, const CString&) override {}

    void ShowConfirmationCount() override { g_recognitionProgressDlg.ShowConfirmationCount(); }

private:
    IWebCommandsHost* m_host = nullptr;
};

// The transfer window follows the left panel's transfer manager: its rows, rates, stops and retries.
class CLeftPanelTransferPanel final : public ITransferPanel {
public:
    void SetLeftPanel(CLeftPanelDlg* panel) { m_panel = panel; }

    // The calls of this class use m_panel without a null check, so SetLeftPanel must have run
    // before the transfer window acts on it.
    CTransferManager& Transfers() override { return m_panel->GetTransferManager(); }
    // Through the panel, which stops only while the user is signed in.
    void StopUploads() override { m_panel->SendMessage(WM_STOP_UPLOADS); }
    void StopDownloads() override { m_panel->SendMessage(WM_STOP_DOWNLOADS); }
    int QueueUploads(std::vector<UploadJob> jobs, bool quiet) override
    {
        return m_panel->QueueUploads(std::move(jobs), quiet);
    }
    int QueueDownloads(std::vector<DownloadJob> jobs, bool quiet) override
    {
        return m_panel->QueueDownloads(std::move(jobs), quiet);
    }

private:
    CLeftPanelDlg* m_panel = nullptr;
};

// One main window per process.
CFrameTransferWindows g_frameTransferWindows;
CLeftPanelTransferPanel g_leftPanelTransferPanel;

} // namespace

void CWebTransfers::CreateTransferWindow()
{
    // Modeless and hidden until there is something to show.
    m_transferDlg.Create(&m_host.FrameWindow());
    // The panel is created later; the window asks it nothing before the user acts.
    g_leftPanelTransferPanel.SetLeftPanel(&m_host.LeftPanel());
    m_transferDlg.SetPanel(&g_leftPanelTransferPanel);
    // The host is set before the adapter is installed, so no question arrives while m_host is
    // still null.
    g_frameTransferWindows.SetHost(&m_host);
    SetTransferWindows(&g_frameTransferWindows);
}

void CWebTransfers::ForgetTransferWindows()
{
    // SetTransferWindows hands back what was installed before, so clearing it is also how this
    // window learns whose answers were in place.
    ITransferWindows* const installed = SetTransferWindows(nullptr);
    // Another window's, installed since, stays.
    if (installed != &g_frameTransferWindows)
        SetTransferWindows(installed);
    g_frameTransferWindows.SetHost(nullptr);
    // The transfer window lets go of the adapter before the adapter loses its panel; the other way
    // round, a call in between would go through a null m_panel.
    m_transferDlg.SetPanel(nullptr);
    g_leftPanelTransferPanel.SetLeftPanel(nullptr);
}

void CWebTransfers::AddDownloads(const std::vector<DownloadJob>& jobs)
{
    m_transferDlg.AddDownloadItems(jobs);
    ShowTransferWindow(m_transferDlg.GetPage());
}

void CWebTransfers::AddUploads(const std::vector<UploadJob>& jobs)
{
    m_transferDlg.AddUploadItems(jobs);
    ShowTransferWindow(m_transferDlg.GetPage());
}

void CWebTransfers::ShowTransferWindow(int page)
{
    m_transferDlg.ShowPage(page);
    m_transferDlg.ShowWindow(SW_SHOW);
    // Setting a timer whose id already runs replaces it, so showing the window repeatedly leaves
    // one timer, started afresh.
    m_transferDlg.SetTimer(CTransferDlg::kRateTimer, CTransferDlg::kRateTimerMilliseconds, nullptr);
}

void CWebTransfers::Forward(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posted rather than sent, so the caller does not wait; whatever lParam points to must outlive
    // this call.
    m_transferDlg.PostMessage(message, wParam, lParam);
}
