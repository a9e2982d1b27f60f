/*
 * Paints the form in the panel's colours and passes requests on to the panel: a repaint through a
 * stored callback, and the enabling of the Apply button.
 */
#include "MarkSideView.h"

#include "DC.h"

#include <cstdint>

namespace {

constexpr COLORREF kSideViewBackground = RGB(245, 246, 250);
constexpr COLORREF kSideViewText = RGB(57, 105, 153);

} // namespace

BEGIN_MESSAGE_MAP(CMarkSideView, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CMarkSideView::CMarkSideView(UINT templateId, UINT childId) : CDialog(templateId), m_childId(childId)
{
    m_brush.CreateSolidBrush(kSideViewBackground);
}

BOOL CMarkSideView::PreCreateWindow(CREATESTRUCT& cs)
{
    // For a child window Windows takes the menu field as the child id.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(m_childId));
    return CDialog::PreCreateWindow(cs);
}

BOOL CMarkSideView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kSideViewBackground);
    return TRUE;
}

HBRUSH CMarkSideView::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // Edit boxes keep their default colours. Other controls get the member brush, which must
    // outlive the painting, and a transparent text background so that it shows.
    if (ctlColor == CTLCOLOR_EDIT)
        return CDialog::OnCtlColor(dc, window, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC)
        dc->SetTextColor(kSideViewText);
    dc->SetBkMode(TRANSPARENT);
    return m_brush;
}

void CMarkSideView::RepaintCanvas()
{
    if (m_repaint)
        m_repaint();
}

void CMarkSideView::EnableApply(BOOL enable)
{
    // The button may be unset or not yet have a window.
    if (m_applyButton && m_applyButton->GetSafeHwnd())
        m_applyButton->EnableWindow(enable);
}
