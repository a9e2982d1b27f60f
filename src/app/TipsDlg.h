#pragma once
// The tip of the day: one usage tip at a time from "tips.ini" in the program folder, a Next Tip button that
// cycles through them, a box for showing the dialog at start-up, and links to the service's home and help
// pages. The tips go on where the last dialog stopped: the next tip's number is stored when the dialog object
// goes. Closing it with one of its close buttons also shows the first-run welcome, once per installation.
//
// "tips.ini", section "Tip": "Number" (how many tips), "TIP1" … (their texts), "FilePos" (the tip shown next,
// 1 when missing), "StartUp" (0: the start-up box is ticked).

#include "Dialog.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "StaticLink.h"

class CTipsDlg : public CDialog {
public:
    // Reads the start-up choice and the tip to show first.
    explicit CTipsDlg(CWnd* parent = nullptr);
    // Stores the number of the tip to show next, however the dialog ended.
    ~CTipsDlg() override;

    static constexpr int kWidth = 566;
    static constexpr int kHeight = 425;
    static constexpr COLORREF kBackground = RGB(235, 237, 244);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Close and the caption's close button: keeps the start-up choice, then the first-run welcome once.
    void OnOK() override;
    void OnNextTip();
    void OnStartupClicked();
    void OnPaint();
    LRESULT OnNcHitTest(CPoint point);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void PlaceControls();
    void PaintFace(CDC& dc, const CRect& client);
    // True, with the hand cursor set, when the point lies on the help link.
    bool PointToHelpLink(CPoint point);

    CStatic m_helpLink;
    int m_showAtStartup = 0;
    CString m_tipText;
    CStaticLink m_siteLink;
    CHoverButton m_captionCloseButton;
    CHoverButton m_closeButton;
    CHoverButton m_nextButton;
    CString m_tipsFile;
    CBrush m_backBrush;
    int m_tipNumber = 1;
    // The hand shown over the help link, loaded with the dialog's controls.
    HCURSOR m_handCursor = nullptr;
};
