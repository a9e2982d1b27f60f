/*
 * Runs two small waiting windows whose closing is driven by a flag polled on a timer. Text and
 * steps coming from a worker are posted to the popup's window and run again there, so the text
 * line is changed on the user-interface thread. A 100 ms tick takes the finished flag and ends the
 * dialog, while a second timer steps the animation. The notice can also run without a modal loop,
 * and closing then destroys its window.
 */
#include "BusyPopupDlg.h"

#include <algorithm>

#include "ResourceModule.h"
#include "RoundedCorners.h"
#include "StringTable.h"
#include "Sync.h"

CBusyPopupDlg g_busyPopup;
CNoticePopupDlg g_noticePopup;

namespace {

constexpr UINT kBusyTemplate = 593;
constexpr UINT kNoticeTemplate = 44;
constexpr int kBusyTextLineId = 1339;
constexpr UINT kAnimation = 610;
constexpr UINT kPercentText = 41438;
constexpr UINT_PTR kBusyFinishTimer = 0;
constexpr UINT_PTR kFrameTimer = 1;

BOOL ShowWaitCursor()
{
    ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    return TRUE;
}

} // namespace

BEGIN_MESSAGE_MAP(CBusyPopupDlg, CDialog)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBusyPopupDlg::CBusyPopupDlg(CWnd* parent) : CDialog(kBusyTemplate, parent) {}

void CBusyPopupDlg::SetText(const CString& text, int mode)
{
    // As a step: a worker's text is posted to the user-interface thread, where a shown line takes it at once.
    if (!IsUiThread()) {
        PostWindowCall(m_hWnd, [text, mode](CWnd& popup) { static_cast<CBusyPopupDlg&>(popup).SetText(text, mode); });
        return;
    }
    m_text = text;
    m_textMode = mode;
    if (m_textLine.GetSafeHwnd())
        RefreshTextLine();
}

void CBusyPopupDlg::SetTotal(int total)
{
    m_total = total;
}

void CBusyPopupDlg::ResetPos()
{
    m_position = 0;
}

int CBusyPopupDlg::Percent() const
{
    // Whole percent, rounded down: 1 step of 3 gives 100 / 3 = 33. A total of 0 gives 0 instead of
    // a division by zero.
    return m_total ? m_position * 100 / m_total : 0;
}

void CBusyPopupDlg::StepIt()
{
    // The text line belongs to the user-interface thread: a worker's step is posted there.
    if (!IsUiThread()) {
        PostWindowCall(m_hWnd, [](CWnd& popup) { static_cast<CBusyPopupDlg&>(popup).StepIt(); });
        return;
    }
    // The step is counted before the checks, so it is kept even when there is no text line yet; a
    // step beyond the total changes no text here.
    if (++m_position > m_total || !m_textLine.GetSafeHwnd())
        return;
    m_text.Format(LoadStringResource(kPercentText), Percent());
    m_textLine.SetText(m_text, 1);
    m_textLine.Invalidate();
}

void CBusyPopupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kBusyTextLineId, m_textLine);
}

BOOL CBusyPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_shown = 0;
    CenterWindow();
    AnimateWindow(m_hWnd, 100, AW_CENTER);
    LoadAnimation();
    m_shown = 1;
    SetTimer(kBusyFinishTimer, 100);
    m_textLine.ShowWindow(SW_HIDE);
    m_textLine.SetBkColor(RGB(255, 255, 255));
    m_textLine.ShowWindow(SW_SHOW);
    // Takes over text and mode that were set before the window existed, when SetText had no line
    // to update.
    RefreshTextLine();
    return TRUE;
}

int CBusyPopupDlg::DecodeAnimation(std::span<const BYTE> gif, CxImage* frames, int capacity)
{
    CxImage whole;
    if (!whole.LoadResource(gif, kImageTypeGif))
        return 0;
    const int count = std::min(static_cast<int>(whole.GetNumFrames()), capacity);
    for (int i = 0; i < count; ++i) {
        // The frame number has to be chosen before loading, because the load decodes the frame
        // selected at that moment. A GIF of 50 frames with 40 slots fills slots 0 to 39.
        frames[i].SetFrame(static_cast<DWORD>(i));
        if (!frames[i].LoadResource(gif, kImageTypeGif))
            return 0; // frames decoded before the failure are not shown either
    }
    return count;
}

void CBusyPopupDlg::LoadAnimation()
{
    m_currentFrame = 0;
    const HINSTANCE module = AfxGetResourceHandle();
    const BinaryResource* gif = module ? module->FindBinary(ResourceKind::Gif, kAnimation) : nullptr;
    m_frameCount = gif ? DecodeAnimation(gif->bytes, m_frames, kMaxFrames) : 0;
    if (m_frameCount > 0)
        SetTimer(kFrameTimer, 200);
}

void CBusyPopupDlg::RefreshTextLine()
{
    // Mode 1 draws the percent and not m_text, yet an empty m_text still hides the line.
    if (m_textMode == 1 && !m_text.IsEmpty()) {
        CString percent;
        percent.Format(LoadStringResource(kPercentText), Percent());
        m_textLine.SetText(percent, 1);
    } else if (m_textMode == 2 && !m_text.IsEmpty()) {
        m_textLine.SetText(m_text, 1);
    } else {
        m_textLine.ShowWindow(SW_HIDE);
        return;
    }
    m_textLine.ShowWindow(SW_SHOW);
    Invalidate();
}

void CBusyPopupDlg::DrawNextFrame()
{
    if (m_frameCount <= 0)
        return;
    if (m_currentFrame < 0 || m_currentFrame >= m_frameCount)
        m_currentFrame = 0;
    CxImage& frame = m_frames[m_currentFrame];
    const int width = static_cast<int>(frame.GetWidth());
    const int height = static_cast<int>(frame.GetHeight());
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    // Centred by halving the spare space: a frame 120 wide in a client area of 200 starts at 40.
    // Drawing goes straight to the window outside WM_PAINT, so after an erase the picture is back
    // at the next tick.
    StretchDIBits(dc, (client.Width() - width) >> 1, (client.Height() - height) >> 1, width, height, 0, 0, width,
        height, frame.GetBits(), reinterpret_cast<const BITMAPINFO*>(frame.GetDIB()), DIB_RGB_COLORS, SRCCOPY);
    m_currentFrame = (m_currentFrame + 1) % m_frameCount;
}

void CBusyPopupDlg::OnTimer(UINT_PTR id)
{
    // The exchange reads and clears the flag in one step, so a request closes one popup and is not
    // left over for the next showing.
    if (id == kBusyFinishTimer && m_finished.exchange(0))
        EndDialog(IDOK);
    else if (id == kFrameTimer)
        DrawNextFrame();
}

BOOL CBusyPopupDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}

void CBusyPopupDlg::OnPaint()
{
    // Creating the paint context validates the window; without it WM_PAINT would keep coming.
    CPaintDC dc(this);
}

BOOL CBusyPopupDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    return ShowWaitCursor();
}

void CBusyPopupDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kBusyFinishTimer);
    KillTimer(kFrameTimer);
}

BEGIN_MESSAGE_MAP(CNoticePopupDlg, CDialog)
ON_WM_TIMER()
ON_WM_SETCURSOR()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CNoticePopupDlg::CNoticePopupDlg(CWnd* parent) : CDialog(kNoticeTemplate, parent) {}

BOOL CNoticePopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    RoundClientCorners(*this, 9);
    CenterWindow();
    AnimateWindow(m_hWnd, 200, AW_BLEND);
    SetTimer(kBusyFinishTimer, 100);
    return TRUE;
}

BOOL CNoticePopupDlg::ShowBeforeLongStep()
{
    if (!IsUiThread() || m_hWnd || !Create(kNoticeTemplate))
        return FALSE;
    m_modeless = true;
    ShowWindow(SW_SHOW);
    PresentWindowNow(m_hWnd);
    return TRUE;
}

void CNoticePopupDlg::RequestClose()
{
    m_finished = 1;
    if (IsUiThread())
        CloseIfRequested();
}

void CNoticePopupDlg::CloseIfRequested()
{
    // The window is tested first so that a request is not consumed while there is no window to
    // close.
    if (!m_hWnd || !m_finished.exchange(0))
        return;
    if (m_modeless) {
        // Cleared before the window goes, so a later modal showing of the same object ends through
        // EndDialog.
        m_modeless = false;
        DestroyWindow();
    } else {
        EndDialog(IDOK);
    }
}

void CNoticePopupDlg::OnTimer(UINT_PTR id)
{
    if (id == kBusyFinishTimer)
        CloseIfRequested();
}

BOOL CNoticePopupDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    return ShowWaitCursor();
}

void CNoticePopupDlg::OnPaint()
{
    CPaintDC dc(this);
}

void CNoticePopupDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kBusyFinishTimer);
}
