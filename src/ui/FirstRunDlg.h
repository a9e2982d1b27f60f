#pragma once
// The invitation at the first run to register a free account on the web service, which face recognition needs:
// a link to the registration page, a Register button that opens it too, and Close.

#include "CaptionDlg.h"
#include "HoverButton.h"
#include "StaticLink.h"

class CFirstRunDlg : public CCaptionDlg {
public:
    explicit CFirstRunDlg(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnRegister();

    DECLARE_MESSAGE_MAP()

private:
    CStaticLink m_link;
    CHoverButton m_registerButton;
    CHoverButton m_closeButton;
    CString m_message;
    CBrush m_brush;
};
