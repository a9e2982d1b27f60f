#pragma once
// The offer of a newer version: OK opens the service's download page, and a box lets the user silence the
// offer until the service names a still newer version.

#include "CaptionDlg.h"
#include "HoverButton.h"
#include "UpdateOffer.h"

class CUpdateDlg : public CCaptionDlg {
public:
    explicit CUpdateDlg(CWnd* parent = nullptr);

    // 1 when "本次版本更新不再提示" was ticked when the dialog closed.
    int GetDontRemind() const { return m_dontRemind; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnNoRemindClicked();

    DECLARE_MESSAGE_MAP()

private:
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    int m_dontRemind = 0;
    CBrush m_brush;
};

// The update dialog over the given window, as the start-up check offers it.
class CUpdateDlgOffer : public IUpdateOffer {
public:
    explicit CUpdateDlgOffer(CWnd* parent) : m_parent(parent) {}
    bool Offer() override;

private:
    CWnd* m_parent;
};

// The main window's start-up step: checks the service for a newer version (waiting at most the check's time
// limit) and offers it over the main window.
void OfferUpdateAtStartup(CWnd* mainWindow);
