// CEditToolPanel: the watermark and add-text tools with their side views.

#include "EditToolPanel.h"

#include "PictureEditor.h"
#include "ViewAddText.h"
#include "ViewWaterMark.h"

// Wires, places, opens and hides the watermark and add-text views. The callbacks given to the
// views capture the panel and test m_editor each time they run, so they follow whatever editor is
// set then and do nothing, or return an empty result, without one. Opening a tool ends with a
// WM_EDIT_TOOL message to the parent, sent after the view is reset and shown.
void CEditToolPanel::ConnectWatermarkView(CWaterMarkView& view)
{
    view.SetApplyButton(&m_applyButton);
    view.SetRepaint([this] {
        if (m_editor)
            m_editor->RedrawView();
    });
    view.SetCanvasEntity([this] { return m_editor ? m_editor->GetEditImageEntity() : nullptr; });
    view.SetInitialFolder([this] { return m_editor ? m_editor->EditedPictureFolder() : CString(); });
}

void CEditToolPanel::CreateMarkViews()
{
    const auto repaint = [this] {
        if (m_editor)
            m_editor->RedrawView();
    };
    auto watermarkView = std::make_unique<CWaterMarkView>();
    if (!watermarkView->Create(CWaterMarkView::IDD, this))
        return;
    watermarkView->ShowWindow(SW_HIDE);
    ConnectWatermarkView(*watermarkView);
    m_watermarkView = std::move(watermarkView);
    auto addTextView = std::make_unique<CAddWordView>();
    if (!addTextView->Create(CAddWordView::IDD, this))
        return;
    addTextView->ShowWindow(SW_HIDE);
    addTextView->SetApplyButton(&m_applyButton);
    addTextView->SetRepaint(repaint);
    addTextView->SetColourTarget(&m_editColor, GetParent());
    m_addTextView = std::move(addTextView);
}

void CEditToolPanel::LayoutMarkViews(int cx, int cy)
{
    const int cancelBottom = PlaceOf(m_cancelButton).bottom;
    // Below Cancel, as much room left at the bottom as above the view's top.
    const auto place = [&](CWnd* view, int x, int width, int top) {
        // The bottom edge comes out at cancelBottom + cy - top. With Cancel ending at 100 and cy
        // 1000, the watermark view gets top 280 and height 540, so it ends at 820 with 180 pixels
        // free on both sides. The add-text view gets top 150 and height 800, with 50 free.
        if (view)
            view->SetWindowPos(nullptr, x, top, width, cancelBottom + cy - 2 * top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(m_watermarkView.get(), 12, cx - 27, cy - (cy - cancelBottom) * 4 / 5);
    place(m_addTextView.get(), 20, cx - 25, cy - (cy - cancelBottom) * 17 / 18);
}

void CEditToolPanel::CloseMarkViews()
{
    if (m_watermarkView) {
        m_watermarkView->ReleaseMark();
        m_watermarkView->ShowWindow(SW_HIDE);
    }
    if (m_addTextView)
        m_addTextView->ShowWindow(SW_HIDE);
}

void CEditToolPanel::OnAddWatermark()
{
    if (!m_watermarkView)
        return;
    m_watermarkView->ResetForTool();
    SelectTool(kEditToolWatermark);
    BeginToolPage();
    m_watermarkView->ShowWindow(SW_SHOW);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolWatermark, 0);
}

void CEditToolPanel::OnAddText()
{
    if (!m_addTextView)
        return;
    // Cleared before the view is reset, because the view holds a pointer to this colour as its
    // target.
    m_editColor = RGBQUAD{};
    SelectTool(kEditToolAddText);
    BeginToolPage();
    m_addTextView->ResetForTool();
    m_addTextView->ShowWindow(SW_SHOW);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolAddText, 0);
}
