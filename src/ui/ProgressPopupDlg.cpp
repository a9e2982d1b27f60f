/*
 * Shows a modal progress popup while a job runs on a worker thread. The setters prepare a run,
 * OnInitDialog builds the bar and starts the worker, and the worker reports through StepIt, which
 * moves itself to the user-interface thread. The end is signalled by m_finished, which a timer
 * polls to close the popup. Cancelling only raises g_progressCancelled: the job has to look at it
 * and return by itself.
 */
#include "ProgressPopupDlg.h"

#include "CaptionDlg.h"
#include "RoundedCorners.h"
#include "StringTable.h"
#include "Sync.h"

std::atomic<int> g_progressCancelled{0};
CProgressPopupDlg g_progressPopup;

namespace {

constexpr UINT kProgressPopupTemplate = 672;
constexpr int kTextLineId = 1339;
constexpr int kBarHostId = 1340;
constexpr UINT_PTR kFinishTimer = 0;
constexpr UINT kPercentFormat = 61234;
constexpr UINT kCountFormat = 41284;

} // namespace

BEGIN_MESSAGE_MAP(CProgressPopupDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProgressPopupDlg::CProgressPopupDlg(CWnd* parent) : CDialog(kProgressPopupTemplate, parent) {}

CProgressPopupDlg::~CProgressPopupDlg() = default;

void CProgressPopupDlg::SetMode(int mode)
{
    m_mode = mode;
}

void CProgressPopupDlg::SetTitle(const CString& title)
{
    // The mode picks the format, so SetMode comes before this call. SetFormat and SetWorker come
    // after it, as their values are replaced or cleared here.
    m_title = title;
    m_format = LoadStringResource(m_mode == 1 ? kPercentFormat : kCountFormat);
    m_worker = nullptr;
}

void CProgressPopupDlg::SetTotal(int total)
{
    // A new run never inherits the last one's end or cancel request, whatever its total.
    m_finished = 0;
    g_progressCancelled = 0;
    // A total of 0 resets only the flags; the earlier total and position stay.
    if (total == 0)
        return;
    m_position = 0;
    m_total = total;
    if (m_bar)
        m_bar->SetRange(0, total, 1, FALSE, TRUE);
}

void CProgressPopupDlg::SetWorker(WorkerProcedure procedure, void* parameter)
{
    m_worker = [procedure, parameter] { return procedure(parameter); };
}

void CProgressPopupDlg::SetFormat(const CString& format)
{
    m_format = format;
}

CString CProgressPopupDlg::ProgressText() const
{
    // Whole percents, rounded down: 3 of 8 gives 300 / 8 = 37. Without a total it is 0, which
    // avoids a division by zero.
    const int percent = m_total ? m_position * 100 / m_total : 0;
    CString text;
    if (m_mode == 1)
        text.Format(m_format, percent);
    else
        text.Format(m_format, m_total, m_position, percent);
    return text;
}

void CProgressPopupDlg::StepIt()
{
    // The bar and the text line belong to the user-interface thread: a worker's step is posted there.
    if (!IsUiThread()) {
        PostWindowCall(m_hWnd, [](CWnd& popup) { static_cast<CProgressPopupDlg&>(popup).StepIt(); });
        return;
    }
    // A posted step can arrive after OnDestroy has removed the bar.
    if (!m_bar)
        return;
    if (++m_position > m_total)
        return;
    m_bar->StepIt(TRUE);
    m_textLine.SetText(ProgressText(), 0);
    m_textLine.Invalidate();
    m_bar->Invalidate();
}

void CProgressPopupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kBarHostId, m_barHost);
    DDX_Control(dx, IDOK, m_cancelButton);
    DDX_Control(dx, kTextLineId, m_textLine);
}

BOOL CProgressPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    RoundClientCorners(*this, 12, 12);
    CRect client;
    GetClientRect(&client);
    m_cancelButton.LoadStateBitmap(589, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(41294), TRUE);
    if (m_mode == 1) {
        CRect host;
        m_barHost.GetWindowRect(&host);
        ScreenToClient(&host);
        // Halving drops an odd pixel: a host 301 wide in a client area of 400 becomes 300 wide,
        // starting at 200 - 150 = 50.
        const int half = host.Width() / 2;
        m_barHost.MoveWindow(client.Width() / 2 - half, host.top, 2 * half, host.Height());
        m_cancelButton.ShowWindow(SW_HIDE);
    }
    if (!m_bar) {
        m_bar = std::make_unique<CStatusProgressBar>(&m_barHost, 100);
        m_bar->SetRange(0, m_total, 1, FALSE, TRUE);
        m_bar->SetPos(0, TRUE);
    }
    m_textLine.SetText(ProgressText(), 0);
    m_textLine.SetBkColor(RGB(249, 249, 249));
    g_progressCancelled = 0;
    SetTimer(kFinishTimer, 100);
    // Started last, so the worker finds the bar ready and a cancel request made from now on is not
    // wiped by the reset above.
    StartWorker();
    return TRUE;
}

void CProgressPopupDlg::StartWorker()
{
    if (!m_worker)
        return;
    // The worker of an earlier run has done its work and may still pause on its way out: it is let go, not
    // waited for.
    if (m_workerThread.IsRunning())
        m_workerThread.Abandon(0);
    m_workerThread.Start(m_worker);
    m_workerStarted = true;
}

int CProgressPopupDlg::RunJob(const Job& job)
{
    int result = 0;
    m_finished = 0;
    // The procedure refers to this call's result and job, so RunJob must not return before the
    // thread has ended, and m_worker is cleared before another run could use it.
    m_worker = [this, &job, &result] {
        result = job(*this);
        m_finished = 1;
        return UINT{0};
    };
    m_workerStarted = false;
    DoModal();
    m_worker = nullptr;
    // If the popup never got as far as starting the worker, the job still runs, on the calling
    // thread.
    if (!m_workerStarted)
        return job(*this);
    // The popup went before the job ended only when its window was destroyed under it: the job is asked to stop.
    if (m_workerThread.IsRunning())
        g_progressCancelled = 1;
    m_workerThread.Wait(INFINITE);
    return result;
}

void CProgressPopupDlg::OnOK()
{
    // The popup stays open until the job has noticed the request and finished.
    g_progressCancelled = 1;
}

// Empty, so that Escape does not close the popup while the job runs.
void CProgressPopupDlg::OnCancel() {}

BOOL CProgressPopupDlg::OnEraseBkgnd(CDC* dc)
{
    PaintCaptionedBackground(*this, dc, m_title);
    return TRUE;
}

void CProgressPopupDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // The popup can be dragged from any point.
    PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(flags, point);
}

void CProgressPopupDlg::OnTimer(UINT_PTR id)
{
    // The exchange takes the signal once. The base class's OnOK is called because this class's own
    // only asks for cancellation.
    if (m_finished.exchange(0))
        CDialog::OnOK();
    CDialog::OnTimer(id);
}

void CProgressPopupDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kFinishTimer);
    // The popup object can be shown again; OnInitDialog then builds a new bar with the current
    // total.
    m_bar.reset();
}
