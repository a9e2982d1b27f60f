#pragma once
// The modal popup of long operations: a title in a painted caption, a segmented bar, a line with counts and
// percent, and a cancel button. The operation runs on a worker that steps the popup and finally raises its
// finished flag, which the popup's 100 ms timer turns into the end of the modal loop.

#include "Dialog.h"
#include "HoverButton.h"
#include "Static.h"
#include "StatusProgressBar.h"
#include "TransparentStatic.h"
#include "WorkerThread.h"

#include <atomic>
#include <memory>

// 1 after the user asked to cancel the running operation; workers poll it.
extern std::atomic<int> g_progressCancelled;

class CProgressPopupDlg : public CDialog {
public:
    using WorkerProcedure = UINT (*)(void* parameter);

    explicit CProgressPopupDlg(CWnd* parent = nullptr);
    ~CProgressPopupDlg() override;

    // Setters, on the user-interface thread before the popup runs.
    // 1: the percent-only text and no cancel button (the catalogue upgrade).
    void SetMode(int mode);
    // Also loads the text format of the mode (so SetMode comes first) and forgets the worker.
    void SetTitle(const CString& title);
    // Starts a new run: position 0, the flags cleared. A total of 0 keeps the previous total.
    void SetTotal(int total);
    // A procedure started on a thread of its own when the popup opens (after SetTitle).
    void SetWorker(WorkerProcedure procedure, void* parameter);
    void SetFormat(const CString& format);

    // From the worker: one step of the bar and the text line.
    void StepIt();

    // Set to 1 by the worker, only while the popup's window exists, to close it.
    std::atomic<int> m_finished{0};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and the cancel button (IDOK) ask the worker to stop; Escape does nothing.
    void OnOK() override;
    void OnCancel() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    CString ProgressText() const;

    CStatic m_barHost;
    CHoverButton m_cancelButton;
    CTransparentStatic m_textLine;
    CString m_title;
    std::unique_ptr<CStatusProgressBar> m_bar;
    int m_total = 100;
    int m_position = 0;
    CString m_format;
    WorkerProcedure m_worker = nullptr;
    void* m_workerParameter = nullptr;
    int m_mode = 0;
    CWorkerThread m_workerThread;
};

// The popup of the program's long operations.
extern CProgressPopupDlg g_progressPopup;
