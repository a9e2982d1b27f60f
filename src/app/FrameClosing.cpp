#include "FrameClosing.h"

#include "BusyPopupDlg.h"
#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "ScanCommands.h"
#include "SortCommands.h"
#include "StarSearchCommand.h"
#include "StringTable.h"
#include "Sync.h"
#include "ThumbnailPanel.h"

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

void CFrameClosing::OfferBlobCompaction()
{
    if (!g_mainCatalog || !m_startGate)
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
    m_startGate->ResetEvent();
    m_compactionThread.Start([this] { return CompactionWorker(); });
    g_busyPopup.m_finished = 0;
    g_busyPopup.SetTotal(g_mainCatalog->CountStoredBlobs());
    g_busyPopup.ResetPos();
    g_busyPopup.SetText(LoadStringResource(kCompactionProgressText), kPercentTextMode);
    m_startGate->SetEvent();
    g_busyPopup.DoModal();
    m_compactionThread.Wait(INFINITE);
}

DWORD CFrameClosing::CompactionWorker()
{
    m_startGate->Wait(INFINITE);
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

void CFrameClosing::StopWorkers()
{
    m_host.StopViewReload();
    m_workers.sort.Stop();
    m_workers.edits.Wait(INFINITE);
    m_workers.starSearch.Stop();
    m_workers.scans.Stop();
}
