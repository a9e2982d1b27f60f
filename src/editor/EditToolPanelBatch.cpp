// CEditToolPanel: the batch tools' side views and their tool pages.

#include "BatWaterMarkView.h"
#include "EditToolPanel.h"

#include <memory>

void CEditToolPanel::CreateBatchViews()
{
    auto watermarkView = std::make_unique<CBatWaterMarkView>();
    if (!watermarkView->Create(CBatWaterMarkView::IDD, this))
        return;
    watermarkView->ShowWindow(SW_HIDE);
    ConnectWatermarkView(*watermarkView);
    m_batchWatermarkView = std::move(watermarkView);
}

void CEditToolPanel::LayoutBatchViews(int cx, int cy)
{
    if (!m_batchWatermarkView)
        return;
    const int top = PlaceOf(m_cancelButton).bottom + 10;
    m_batchWatermarkView->SetWindowPos(
        nullptr, 5, top, std::max(0, cx - 10), std::max(0, cy - top - 5), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEditToolPanel::CloseBatchViews()
{
    if (!m_batchWatermarkView)
        return;
    m_batchWatermarkView->ReleaseMark();
    m_batchWatermarkView->ShowWindow(SW_HIDE);
}

void CEditToolPanel::OnBatchWatermark()
{
    if (!m_batchWatermarkView)
        return;
    m_batchWatermarkView->ResetForTool();
    SelectTool(kEditToolBatchWatermark);
    BeginToolPage();
    m_batchWatermarkView->ShowWindow(SW_SHOW);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolBatchWatermark, 0);
}
