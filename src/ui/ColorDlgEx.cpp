/*
 * Turns mouse activity in the dialog into a live preview: a move or a button release reads the
 * colour fields, converts them and passes a changed colour to the main window. The opening colour
 * is saved before these previews overwrite it.
 */
#include "ColorDlgEx.h"

#include "MessageMap.h"

IMPLEMENT_DYNAMIC(CColorDlgEx, CColorDialog)

BEGIN_MESSAGE_MAP(CColorDlgEx, CColorDialog)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CColorDlgEx::CColorDlgEx(IColorPreviewWindow& mainWindow, COLORREF initial, DWORD flags, CWnd* parent)
    : CColorDialog(initial, flags, parent),
      m_mainWindow(mainWindow)
{}

int CColorDlgEx::ToTextColor(COLORREF color)
{
    // COLORREF keeps red in its low byte, so the order is reversed here: RGB(1, 2, 3) gives 65536
    // + 512 + 3 = 66051.
    return GetRValue(color) * 65536 + GetGValue(color) * 256 + GetBValue(color);
}

COLORREF CColorDlgEx::FromTextColor(int color)
{
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

BOOL CColorDlgEx::OnInitDialog()
{
    CColorDialog::OnInitDialog();
    m_openingTextColor = m_mainWindow.GetTextColor();
    const CRect view = m_mainWindow.GetViewRect();
    SetWindowPos(nullptr, view.left, view.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

void CColorDlgEx::PreviewFieldsColor()
{
    const int shown = ToTextColor(FieldsColor());
    // Mouse moves come in streams; an unchanged colour must not redraw the whole window.
    if (shown == m_mainWindow.GetTextColor())
        return;
    m_mainWindow.SetTextColor(shown);
    m_mainWindow.RedrawNow();
}

void CColorDlgEx::OnMouseMove(UINT flags, CPoint point)
{
    PreviewFieldsColor();
    CColorDialog::OnMouseMove(flags, point);
}

void CColorDlgEx::OnLButtonUp(UINT flags, CPoint point)
{
    PreviewFieldsColor();
    CColorDialog::OnLButtonUp(flags, point);
}
