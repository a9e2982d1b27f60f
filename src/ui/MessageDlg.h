#pragma once
// The program's message box: one text, one of three kinds of buttons, one answer in the values of the system's
// message box. It can be asked for from any thread.

#include "CaptionDlg.h"
#include "HoverButton.h"

// The kind of box being built: RunMessageDlg sets it, the dialog's initialisation reads it.
extern int g_messageBoxType;

// Message 1562 (WM_USER + 538): a worker's request to the main window to show a box on the user-interface
// thread; wParam the address of the text, lParam the kind; the answer is the message's result.
constexpr UINT WM_SHOW_MESSAGE_BOX = WM_USER + 538;

class CMessageDlg : public CCaptionDlg {
public:
    explicit CMessageDlg(CWnd* parent = nullptr);

    // The text to show (before the dialog runs).
    void SetText(const CString& text);

protected:
    virtual int OnNo();
    virtual int OnYes();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int OnCreate(LPCREATESTRUCT createStruct);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    void OnNoCommand() { OnNo(); }
    void OnYesCommand() { OnYes(); }
    void LayOutButtons(int growth);

    CHoverButton m_cancelButton;
    CHoverButton m_okButton;
    CHoverButton m_yesButton;
    CHoverButton m_noButton;
    CString m_text;
    CBrush m_brush;
};

// Shows the box on the calling thread and returns the answer: kind 0 (OK) always 1; kind 3 (Yes, No, Cancel)
// 6, 7 or 2; kind 4 (OK and Cancel as Yes and No) 6 or 7. Any other kind shows nothing and gives 1. A worker's
// box runs on the user-interface thread once that thread is back in its loop, while the worker waits; a box
// that cannot be shown (the window system stopped) answers "no": 1, 2 and 7 by kind.
int RunMessageDlg(const CString& text, UINT kind);

// viaMainWindow false: RunMessageDlg. True: asks the main window with message 1562 and waits for the answer,
// as RunMessageDlg waits; without a main window yet nobody sees the box, and it answers "no" as RunMessageDlg's
// box that cannot be shown.
int ShowMessageBox(const CString& text, UINT kind, bool viaMainWindow);
