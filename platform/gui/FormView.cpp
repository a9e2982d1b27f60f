/*
 * Fills a scroll view with the controls of a dialog template. Create looks the template up before
 * it makes a window, then makes window, font and controls in one call on the UI thread.
 */
#include "FormView.h"

#include "Dialog.h"
#include "WindowSystem.h"
#include "impl/TemplateControls.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(UINT templateId) : m_templateId(templateId) {}

// Defined here because destroying m_metrics needs the complete TemplateMetrics, which the header
// only declares.
CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    const HINSTANCE module = AfxGetResourceHandle();
    const DialogTemplate* dialog = module ? module->FindDialog(m_templateId) : nullptr;
    if (!dialog)
        return FALSE;
    return mlt::gui::CallOnUiThread([&]() -> BOOL {
        auto metrics = std::make_unique<mlt::gui::impl::TemplateMetrics>(*dialog);
        if (!CWnd::Create(className ? className : AfxRegisterWndClass(0), windowName, style, rect, parent, id))
            return FALSE;
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(metrics->FontHandle()), FALSE);
        mlt::gui::impl::CreateTemplateControls(m_hWnd, module, *dialog, *metrics);
        // Kept for the view's life, since the window was given a font handle that came from these
        // metrics.
        m_metrics = std::move(metrics);
        return TRUE;
    });
}

BOOL CFormView::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

void CFormView::DoDataExchange(CDataExchange*) {}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}
