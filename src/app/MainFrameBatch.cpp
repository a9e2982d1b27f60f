// The editor's batch tools: the pictures selected when the command was given each get the mark or the text of the
// batch view, on a worker behind the progress popup; the tool then ends and the window goes back to where it was.

#include "MainFrame.h"

#include "BatAddWordView.h"
#include "BatWaterMarkView.h"
#include "BatchStamp.h"
#include "BrowseState.h"
#include "CmdUI.h"
#include "FileTransferPopup.h"
#include "PictureCatalog.h"
#include "ProgressPopupDlg.h"
#include "StringTable.h"
#include "ThumbnailCell.h"

#include <cmath>
#include <set>

namespace {

// Both batch tools' popups carry this title.
constexpr UINT kBatchPopupTitle = 42407;

// The pictures chosen by the last batch command, walked in ascending id order.
std::set<int> g_batchPictureSet;

class CPopupBatchProgress : public IBatchProgress {
public:
    explicit CPopupBatchProgress(CProgressPopupDlg& popup) : m_popup(popup) {}
    bool IsCancelled() override { return g_progressCancelled != 0; }
    void Step() override { m_popup.StepIt(); }

private:
    CProgressPopupDlg& m_popup;
};

void KeepBatchSelection()
{
    g_batchPictureSet.clear();
    for (const CThumbnailPanel::SelectedItem& item : g_thumbnailPanel.GetSelectedItems()) {
        if (!item.path.IsEmpty() && item.kind != CThumbnailCell::kFolderKind)
            g_batchPictureSet.insert(item.id);
    }
}

// Stamps the batch's pictures behind the popup; one message then lists each picture not written, with the
// reason. Whether it wrote over any picture's own file.
bool RunBatchBehindPopup(const IPictureStamp& stamp, const BatchOutput& output)
{
    std::vector<CString> paths;
    for (const int id : g_batchPictureSet) {
        if (CString path = g_mainCatalog ? g_mainCatalog->GetPicturePath(id) : CString(); !path.IsEmpty())
            paths.push_back(path);
    }
    g_progressPopup.SetTitle(LoadStringResource(kBatchPopupTitle));
    g_progressPopup.SetTotal(static_cast<int>(paths.size()));
    g_progressCancelled = 0;
    BatchRunResult result;
    g_progressPopup.RunJob([&](CProgressPopupDlg& popup) {
        CPopupBatchProgress progress(popup);
        result = RunBatchStamp(paths, stamp, output, &progress);
        return 0;
    });
    ShowFileFailures(result.failures, &BatchFailure::path);
    return output.overwrite && result.written > 0;
}

} // namespace

void CMainFrame::OnBatchAddText()
{
    KeepBatchSelection();
    OnEditPicture();
    if (m_pictureEntity.IsValid())
        m_editToolPanel.OnBatchAddText();
}

void CMainFrame::OnBatchWatermark()
{
    KeepBatchSelection();
    OnEditPicture();
    if (m_pictureEntity.IsValid())
        m_editToolPanel.OnBatchWatermark();
}

BOOL CMainFrame::FinishBatchWatermark(BOOL apply)
{
    CBatWaterMarkView* view = m_editToolPanel.GetBatchWatermarkView();
    if (apply && view && view->HasMark()) {
        if (RefusedWhilePictureScanRuns())
            return FALSE;
        CBatchWatermarkStamp stamp(view->PreparedMark(), view->Transparency(), view->GetPlacement());
        // The edited picture gets the mark exactly where the preview showed it.
        RECT drawn{};
        m_pictureEntity.GetDrawRect(&drawn);
        const float zoom = m_pictureEntity.GetZoom() > 0 ? m_pictureEntity.GetZoom() : 1.0F;
        const RECT& mark = view->MarkRect();
        stamp.PinPlace(g_thumbnailPanel.GetCurrentPath(),
            {static_cast<LONG>(std::trunc((mark.left - drawn.left) / zoom)),
                static_cast<LONG>(std::trunc((drawn.bottom - mark.bottom) / zoom))});
        // The shown picture is read again from its file when it was written over.
        if (RunBatchBehindPopup(stamp, view->GetOutput()))
            m_pictureEntity.m_edited = 1;
    }
    m_editor.FinishTool(apply);
    OnReturnToPreviousView();
    return TRUE;
}

BOOL CMainFrame::FinishBatchText(BOOL apply)
{
    const CBatAddWordView* view = m_editToolPanel.GetBatchAddTextView();
    if (apply && view && m_editor.GetTextMask().IsValid()) {
        if (RefusedWhilePictureScanRuns())
            return FALSE;
        const CBatchTextStamp stamp = view->StampFor(m_editor.GetTextMask());
        if (RunBatchBehindPopup(stamp, view->Output()))
            m_pictureEntity.m_edited = 1;
    }
    m_editor.FinishTool(apply);
    OnReturnToPreviousView();
    return TRUE;
}

void CMainFrame::OnUpdateBatchTool(CCmdUI* ui)
{
    ui->Enable(!m_editor.IsToolRunning() && !g_selectedItems.empty());
}
