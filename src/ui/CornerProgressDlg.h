#pragma once
// The base of the small borderless windows that report background work from the bottom-right corner of the main
// window: placed there once and rounded at the top, dragged by any point outside their controls, never drawn as
// the active window, and with white static texts on the window's ground.

#include "Dialog.h"
#include "Gdi.h"

class CCornerProgressDlg : public CDialog {
protected:
    // The bottom overhang is how far the rounded region reaches below the window, which squares the bottom corners.
    CCornerProgressDlg(COLORREF ground, int bottomOverhang);

    BOOL OnInitDialog() override;
    // For a paint that comes after the work has ended: the window hides again instead.
    void HideInsteadOfPainting();

    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);

    DECLARE_MESSAGE_MAP()

private:
    const COLORREF m_ground;
    const int m_bottomOverhang;
    CBrush m_staticBrush;
};
