#include "CornerProgressDlg.h"

#include "CaptionDlg.h"
#include "RoundedCorners.h"

namespace {

constexpr int kCornerSize = 12;

} // namespace

BEGIN_MESSAGE_MAP(CCornerProgressDlg, CDialog)
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDOWN()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CCornerProgressDlg::CCornerProgressDlg(COLORREF ground, int bottomOverhang)
    : m_ground(ground),
      m_bottomOverhang(bottomOverhang)
{}

BOOL CCornerProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    RoundClientCorners(*this, kCornerSize, m_bottomOverhang);
    // Placed once: a main window moved or resized later leaves it where it is, and the user may drag it.
    PlaceAtMainWindowCorner(*this);
    m_staticBrush.CreateSolidBrush(m_ground);
    return TRUE;
}

void CCornerProgressDlg::HideInsteadOfPainting()
{
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

HBRUSH CCornerProgressDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    if (ctlColor != CTLCOLOR_STATIC)
        return CDialog::OnCtlColor(dc, window, ctlColor);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    return m_staticBrush;
}

void CCornerProgressDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // Dragged by any point outside its controls.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(flags, point);
}

void CCornerProgressDlg::OnActivate(UINT, CWnd*, BOOL)
{
    // Never takes the look of an active window.
}
