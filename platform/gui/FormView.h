#pragma once
// Form views: scroll views whose controls come from a dialog template, for pages that scroll like a view and
// hold controls like a dialog. The template gives the controls and their font; the window's own size and style
// are the creator's. Member objects take the controls over in DoDataExchange, on the first OnInitialUpdate.

#include "ScrollView.h"

#include <memory>

class CDataExchange;
namespace mlt::gui::impl {
class TemplateMetrics;
}

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)

public:
    ~CFormView() override;

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void OnInitialUpdate() override;

protected:
    explicit CFormView(UINT templateId);
    virtual void DoDataExchange(CDataExchange* dx);

private:
    UINT m_templateId;
    std::unique_ptr<mlt::gui::impl::TemplateMetrics> m_metrics;
};
