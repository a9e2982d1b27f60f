// The editor's batch tools: the pictures selected when the command was given each get the mark or the text of the
// batch view, on a worker behind the progress popup; the tool then ends and the window goes back to where it was.

#include "EditorCommands.h"

#include "BatAddWordView.h"
#include "BatWaterMarkView.h"
#include "BatchStamp.h"
#include "BrowseState.h"
#include "CmdUI.h"
#include "FileTransferPopup.h"
#include "PictureCatalog.h"
#include "ProgressPopupDlg.h"
#include "ScanCommands.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
#include "ThumbnailPanel.h"

#include <cmath>
#include <vector>

namespace {

// Both batch tools' popups carry this title.
constexpr UINT kBatchPopupTitle = 42407;

class CPopupBatchProgress : public IBatchProgress {
public:
    explicit CPopupBatchProgress(CProgressPopupDlg& popup) : m_popup(popup) {}
    bool IsCancelled() override { return g_progressCancelled != 0; }
    void Step() override { m_popup.StepIt(); }

private:
    CProgressPopupDlg& m_popup;
};

} // namespace

void CEditorCommands::KeepBatchSelection()
{
    m_batchPictures.clear();
    for (const CThumbnailPanel::SelectedItem& item : g_thumbnailPanel.GetSelectedItems()) {
        if (!item.path.IsEmpty() && item.kind != CThumbnailCell::kFolderKind)
            m_batchPictures.insert(item.id);
    }
}

bool CEditorCommands::RunBatchBehindPopup(const IPictureStamp& stamp, const BatchOutput& output)
{
    std::vector<CString> paths;
    for (const int id : m_batchPictures) {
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

void CEditorCommands::OnBatchAddText()
{
    KeepBatchSelection();
    m_host.OnEditPicture();
    if (m_picture.IsValid())
        m_panel.OnBatchAddText();
}

void CEditorCommands::OnBatchWatermark()
{
    KeepBatchSelection();
    m_host.OnEditPicture();
    if (m_picture.IsValid())
        m_panel.OnBatchWatermark();
}

BOOL CEditorCommands::FinishBatchWatermark(BOOL apply)
{
    CBatWaterMarkView* view = m_panel.GetBatchWatermarkView();
    if (apply && view && view->HasMark()) {
        if (RefusedWhilePictureScanRuns())
            return FALSE;
        CBatchWatermarkStamp stamp(view->PreparedMark(), view->Transparency(), view->GetPlacement());
        // The edited picture gets the mark exactly where the preview showed it.
        RECT drawn{};
        m_picture.GetDrawRect(&drawn);
        const float zoom = m_picture.GetZoom() > 0 ? m_picture.GetZoom() : 1.0F;
        const RECT& mark = view->MarkRect();
        stamp.PinPlace(g_thumbnailPanel.GetCurrentPath(),
            {static_cast<LONG>(std::trunc((mark.left - drawn.left) / zoom)),
                static_cast<LONG>(std::trunc((drawn.bottom - mark.bottom) / zoom))});
        // The shown picture is read again from its file when it was written over.
        if (RunBatchBehindPopup(stamp, view->GetOutput()))
            m_picture.m_edited = 1;
    }
    m_editor.FinishTool(apply);
    m_host.OnReturnToPreviousView();
    return TRUE;
}

BOOL CEditorCommands::FinishBatchText(BOOL apply)
{
    const CBatAddWordView* view = m_panel.GetBatchAddTextView();
    if (apply && view && m_editor.GetTextMask().IsValid()) {
        if (RefusedWhilePictureScanRuns())
            return FALSE;
        const CBatchTextStamp stamp = view->StampFor(m_editor.GetTextMask());
        if (RunBatchBehindPopup(stamp, view->Output()))
            m_picture.m_edited = 1;
    }
    m_editor.FinishTool(apply);
    m_host.OnReturnToPreviousView();
    return TRUE;
}

void CEditorCommands::OnUpdateBatchTool(CCmdUI* ui)
{
    ui->Enable(!m_editor.IsToolRunning() && !g_selectedItems.empty());
}
