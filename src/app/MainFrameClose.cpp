// Closing the main window: an unsaved edit is asked about as on every other way out of the editor, a name still
// being typed over a caption is committed, the freed space of the blob files is offered back, and the frame's own
// workers end while the window still answers them; the application stops the other subsystems' workers once the
// window is gone.

#include "MainFrame.h"

#include "BusyPopupDlg.h"
#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "StringTable.h"

namespace {

// The compaction is offered when more than this share of the blob files is freed space.
constexpr float kCompactionThreshold = 0.75F;
constexpr char16_t kCompactionQuestion[] = u"Mirelto图片管理专家可再利用空间已经超过%d%%,是否回收重复利用?";
constexpr UINT kCompactionProgressText = 41438;
constexpr UINT kYesNoBox = 4;
constexpr int kPercentTextMode = 1;
constexpr DWORD kCompactionExitCode = 5;
// The popup's timer looks at its finished flag every 100 ms.
constexpr DWORD kPopupCloseGrace = 101;

// The compaction steps the progress it reports to the catalogue's progress popup; at closing that is the busy
// popup, for as long as the compaction runs.
class CBusyPopupCompactionProgress : public ICatalogProgressPopup {
public:
    CBusyPopupCompactionProgress() { SetCatalogProgressPopup(this); }
    ~CBusyPopupCompactionProgress() override { SetCatalogProgressPopup(nullptr); }
    CBusyPopupCompactionProgress(const CBusyPopupCompactionProgress&) = delete;
    CBusyPopupCompactionProgress& operator=(const CBusyPopupCompactionProgress&) = delete;

    bool IsCancelled() override { return false; }
    void Step() override { g_busyPopup.StepIt(); }
};

} // namespace

void CMainFrame::OnClose()
{
    // The close button pressed again, or a termination signal, while the compaction runs waits for this close.
    if (m_closing)
        return;
    m_closing = TRUE;
    // Cancelled, or the edit could not be saved (the user was told why): the program stays.
    if (!QuerySaveEditedPicture()) {
        m_closing = FALSE;
        return;
    }
    m_renameCommands.CommitOnClose();
    // A tag or description still being typed is the user's too.
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    OfferBlobCompaction();
    StopFrameWorkers();
    CMltClientFrame::OnClose();
}

void CMainFrame::OfferBlobCompaction()
{
    if (!g_mainCatalog || !m_canEnterThreadEvent)
        return;
    const float used = g_mainCatalog->GetBlobUsageRatio(kCompactionThreshold);
    if (used <= 0)
        return;
    CString question;
    question.Format(kCompactionQuestion, static_cast<int>((1 - used) * 100));
    if (ShowMessageBox(question, kYesNoBox, false) == IDNO)
        return;
    // The loaders read stored thumbnails, which the compaction moves.
    g_thumbnailPanel.StopThumbnailLoader();
    g_thumbnailPanel.StopLargeThumbnailLoader();
    m_canEnterThreadEvent->ResetEvent();
    m_compactionThread.Start([this] { return CompactionWorker(); });
    g_busyPopup.m_finished = 0;
    g_busyPopup.SetTotal(g_mainCatalog->CountStoredBlobs());
    g_busyPopup.ResetPos();
    g_busyPopup.SetText(LoadStringResource(kCompactionProgressText), kPercentTextMode);
    m_canEnterThreadEvent->SetEvent();
    g_busyPopup.DoModal();
    m_compactionThread.Wait(INFINITE);
}

DWORD CMainFrame::CompactionWorker()
{
    m_canEnterThreadEvent->Wait(INFINITE);
    CPictureCatalog catalog;
    {
        const CBusyPopupCompactionProgress progress;
        catalog.CompactBlobFiles();
    }
    // Raised even before the popup's window exists: the popup keeps the request, and would otherwise never close.
    g_busyPopup.m_finished = 1;
    Sleep(kPopupCloseGrace);
    return kCompactionExitCode;
}

void CMainFrame::StopFrameWorkers()
{
    m_reloadsEnded = true;
    StopViewReload();
    m_sortCommands.Stop();
    m_editWorkerThread.Wait(INFINITE);
    m_starSearchCommand.Stop();
    m_scanCommands.Stop();
}
