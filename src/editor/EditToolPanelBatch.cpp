// CEditToolPanel: the batch tools' side views and their tool pages.

#include "BatAddWordView.h"
#include "BatWaterMarkView.h"
#include "EditToolPanel.h"
#include "PictureEditor.h"

#include <memory>

// Creates, places, opens and hides the two batch side views inside the panel. A view is stored in
// its member only once it has been created and wired, so the layout, close and open methods take a
// null member as "no such view" and skip it. Opening a tool resets its view, selects the tool,
// begins the page and shows the view, and only then tells the parent window through WM_EDIT_TOOL.
void CEditToolPanel::CreateBatchViews()
{
    auto watermarkView = std::make_unique<CBatWaterMarkView>();
    if (!watermarkView->Create(CBatWaterMarkView::IDD, this))
        return;
    watermarkView->ShowWindow(SW_HIDE);
    ConnectWatermarkView(*watermarkView);
    m_batchWatermarkView = std::move(watermarkView);

    auto textView = std::make_unique<CBatAddWordView>();
    if (!textView->Create(CBatAddWordView::IDD, this))
        return;
    textView->ShowWindow(SW_HIDE);
    textView->SetApplyButton(&m_applyButton);
    textView->SetRepaint([this] {
        if (m_editor)
            m_editor->RedrawView();
    });
    textView->SetColourTarget(&m_editColor, GetParent());
    m_batchTextView = std::move(textView);
}

void CEditToolPanel::LayoutBatchViews(int cx, int cy)
{
    const int top = PlaceOf(m_cancelButton).bottom + 10;
    for (CWnd* view : {static_cast<CWnd*>(m_batchWatermarkView.get()), static_cast<CWnd*>(m_batchTextView.get())}) {
        if (view)
            view->SetWindowPos(
                nullptr, 5, top, std::max(0, cx - 10), std::max(0, cy - top - 5), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CEditToolPanel::CloseBatchViews()
{
    if (m_batchWatermarkView) {
        m_batchWatermarkView->ReleaseMark();
        m_batchWatermarkView->ShowWindow(SW_HIDE);
    }
    if (m_batchTextView)
        m_batchTextView->ShowWindow(SW_HIDE);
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

void CEditToolPanel::OnBatchAddText()
{
    if (!m_batchTextView)
        return;
    m_editColor = RGBQUAD{};
    SelectTool(kEditToolBatchAddText);
    BeginToolPage();
    m_batchTextView->ResetForTool();
    m_batchTextView->ShowWindow(SW_SHOW);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolBatchAddText, 0);
}
