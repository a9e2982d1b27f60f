#include "MarkSideView.h"

#include "DC.h"
#include "Unicode.h"

#include <cstdint>
#include <cstdlib>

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
    if (ctlColor == CTLCOLOR_EDIT)
        return CDialog::OnCtlColor(dc, window, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC)
        dc->SetTextColor(kSideViewText);
    dc->SetBkMode(TRANSPARENT);
    return m_brush;
}

int CMarkSideView::LeadingNumber(const CEdit& box)
{
    CString text;
    box.GetWindowText(text);
    return static_cast<int>(std::strtol(WideToUtf8(text).c_str(), nullptr, 10));
}

void CMarkSideView::WriteNumber(CEdit& box, int value)
{
    CString text;
    text.Format(u"%d", value);
    box.SetWindowText(text);
}

void CMarkSideView::TieSpin(CSpinButtonCtrl& spin, CEdit& box, int low, int high)
{
    spin.SetBuddy(&box);
    spin.SetRange32(low, high);
}

std::optional<int> CMarkSideView::ReadClampedBox(CEdit& box, int low, int high)
{
    if (!box.GetSafeHwnd() || box.GetWindowTextLength() == 0)
        return std::nullopt;
    const int value = LeadingNumber(box);
    if (value >= low && value <= high)
        return value;
    WriteNumber(box, value > high ? high : low);
    const int length = box.GetWindowTextLength();
    box.SetSel(length, length);
    return std::nullopt;
}

void CMarkSideView::RepaintCanvas()
{
    if (m_repaint)
        m_repaint();
}

void CMarkSideView::EnableApply(BOOL enable)
{
    if (m_applyButton && m_applyButton->GetSafeHwnd())
        m_applyButton->EnableWindow(enable);
}
