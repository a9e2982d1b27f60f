#pragma once
// What the star search does, shown when the toolbar's star button is pressed with no picture to search: a
// picture that links to the star search's site, a second one that shows the steps, and a close button.

#include "CaptionDlg.h"
#include "HoverButton.h"
#include "StaticLink.h"

class CStarSearchNoticeDlg : public CCaptionDlg {
public:
    explicit CStarSearchNoticeDlg(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    CStaticLink m_siteLink;
    CHoverButton m_closeButton;
};
