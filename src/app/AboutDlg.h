#pragma once
// The about box: the product text, a link to the product's web site and OK under the product banner, which
// shows as a water surface rippling under a random drop once a second and under the mouse pointer. The first
// touch of the pointer on the banner stops the random drops for the rest of the dialog's life.

#include "CaptionDlg.h"
#include "DibSection.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "StaticLink.h"
#include "WaterRipple.h"

class CAboutDlg : public CCaptionDlg {
public:
    // The banner's place in the client area; its pixel rows run bottom-up, so a window point (x, y) lies on column
    // x − left and row (top + height) − y.
    static constexpr int kPictureLeft = 50;
    static constexpr int kPictureTop = 40;
    static constexpr int kPictureWidth = 302;
    static constexpr int kPictureHeight = 75;
    static constexpr UINT_PTR kFrameTimer = 1;
    static constexpr UINT_PTR kDropTimer = 2;

    CAboutDlg();

    void OnCaptionClose() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void DropAtRandom();

    CStaticLink m_link;
    CHoverButton m_okButton;
    CBrush m_backBrush;
    CString m_aboutText;
    CWaterRipple m_ripple;
    CDibSection m_rippleDib;
    CDibSection m_pictureDib;
};
