/*
 * Paints in layers, since a later step covers an earlier one: the push-button frame, then the
 * fill, then the caption.
 */
#include "ColorButton.h"

#include "DC.h"

namespace {

COLORREF Inverted(COLORREF color)
{
    // For example, RGB(255, 200, 0) gives RGB(0, 55, 255).
    return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
}

} // namespace

CColorButton::~CColorButton()
{
    // The window goes while this class's DrawItem is still in force.
    DestroyWindow();
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    CRect rect = drawItem->rcItem;
    dc->DrawFrameControl(
        &rect, DFC_BUTTON, DFCS_BUTTONPUSH | ((drawItem->itemState & ODS_SELECTED) != 0 ? DFCS_PUSHED : 0));

    // Leaves a two-pixel edge of the frame showing around the fill.
    rect.DeflateRect(2, 2);
    CBrush fill(dc->GetNearestColor(m_color));
    dc->FillRect(&rect, &fill);

    CString caption;
    GetWindowText(caption);
    const COLORREF oldTextColor = dc->SetTextColor(Inverted(m_color));
    const int oldBkMode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText(caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(oldBkMode);
    dc->SetTextColor(oldTextColor);
}
