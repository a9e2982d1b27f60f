#pragma once
// The picture scan's progress window: a small captioned window at the bottom-right corner of the main window
// while the disk scan runs, with an animation, a stop button and a settings button. It reports no numbers; other
// commands take its being visible as the sign that a scan runs. Stop ends the scan; settings pauses it, runs the
// scan folder settings dialog and resumes it when the dialog is cancelled (OK applies new settings, which are the
// dialog's business).

#include "CornerProgressDlg.h"
#include "GifAnimStatic.h"
#include "HoverButton.h"
#include "TransparentStatic.h"

#include <functional>

class CPictureScanProgressDlg : public CCornerProgressDlg {
public:
    static constexpr UINT kTemplateId = 409;

    CPictureScanProgressDlg();

    // The window, hidden, created with the main window as its parent.
    BOOL Create(CWnd* mainFrame) { return CDialog::Create(kTemplateId, mainFrame); }
    // Shows the window without activating it. TRUE.
    BOOL Show();
    // Hides the window; the window must exist. TRUE.
    BOOL Hide();
    BOOL IsShown() const { return m_shown; }

    // The settings dialog's run; a test stands in for it. IDOK or IDCANCEL.
    std::function<INT_PTR()> m_runSettingsDialog;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDestroy();
    void OnStop();
    void OnSettings();

    DECLARE_MESSAGE_MAP()

private:
    // What showing and hiding share: the animation plays and the status line starts empty.
    void OnShownOrHidden();
    void PlaceAnimationBelowCaption();

    CGifAnimStatic m_animation;
    CTransparentStatic m_statusText;
    CHoverButton m_stopButton;
    CHoverButton m_settingsButton;
    bool m_shown = false;
};

// The one progress window, whose main window creates it with its panes.
extern CPictureScanProgressDlg g_pictureScanProgressDlg;

// The whole-disk picture search is switched on (the main window's scan toggle); stopping the scan from the
// progress window switches it off. User-interface thread only.
extern int g_wholeDiskScanOn;
