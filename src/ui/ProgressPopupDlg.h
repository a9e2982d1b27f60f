#pragma once
// The modal popup of long operations: a title in a painted caption, a segmented bar, a line with counts and
// percent, and a cancel button. The operation runs on a worker that steps the popup and finally raises its
// finished flag, which the popup's 100 ms timer turns into the end of the modal loop. RunJob is the whole
// arrangement: a long job on a worker under the popup, modal on the user-interface thread.

#include "Dialog.h"
#include "HoverButton.h"
#include "Static.h"
#include "StatusProgressBar.h"
#include "TransparentStatic.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>

// 1 after the user asked to cancel the running operation; workers poll it.
extern std::atomic<int> g_progressCancelled;

class CProgressPopupDlg : public CDialog {
public:
    using WorkerProcedure = UINT (*)(void* parameter);
    // A long job: it runs on a worker, steps the popup, may look at g_progressCancelled, and returns its result.
    using Job = std::function<int(CProgressPopupDlg& popup)>;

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

    // From the worker: one step of the bar and the text line, posted to the popup's window without waiting;
    // nothing while that window does not exist.
    void StepIt();

    // On the user-interface thread, after SetMode, SetTitle and SetTotal: runs the job on a worker under the
    // popup, modal from its first message. The job starts once the popup's window exists, so none of its steps
    // is lost; the popup closes when the job returns, however soon. Returns the job's result. When the popup
    // cannot be shown the job runs here, without it.
    int RunJob(const Job& job);

    // Set to 1 by the worker to close the popup at its next timer tick; a request made before the popup's
    // window exists is kept for it. The close takes the request.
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
    void StartWorker();

    CStatic m_barHost;
    CHoverButton m_cancelButton;
    CTransparentStatic m_textLine;
    CString m_title;
    std::unique_ptr<CStatusProgressBar> m_bar;
    int m_total = 100;
    int m_position = 0;
    CString m_format;
    std::function<UINT()> m_worker;
    bool m_workerStarted = false;
    int m_mode = 0;
    CWorkerThread m_workerThread;
};

// The popup of the program's long operations.
extern CProgressPopupDlg g_progressPopup;
