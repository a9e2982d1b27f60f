/*
 * Shows a capture driver's frames in a window and hands out stills of them. The driver's thread
 * puts each frame in a mailbox, which keeps just the newest and posts a message; the window's
 * thread then takes it as the shown picture and repaints. The shown frame and the still share the
 * same unchanging picture, so grabbing copies no pixels. The mailbox is made by Create, which must
 * come before DriverConnect, and it has to outlive the connected source, which delivers into it.
 */
#include "CaptureWnd.h"

#include "CaptureChoiceDlg.h"
#include "DC.h"
#include "MessageMap.h"
#include "Unicode.h"
#include "WinUser.h"

namespace {

// Posted by the driver's thread when a frame is waiting; at most one is on the way at a time.
constexpr UINT kFrameArrivedMessage = WM_USER + 1;

// The captions of the driver's dialogs.
constexpr const char16_t* kVideoFormatTitle = u"视频格式";
constexpr const char16_t* kVideoSourceTitle = u"视频源";

} // namespace

// Holds the newest frame between the driver's thread and the window.
class CCaptureWnd::CFrameMailbox final : public ICaptureFrameSink {
public:
    explicit CFrameMailbox(HWND window) : m_window(window) {}

    void OnCaptureFrame(CaptureFrame frame) override
    {
        {
            const std::scoped_lock lock(m_lock);
            m_newest = std::move(frame);
        }
        // A repaint already on its way will show this frame too.
        if (!m_notified.exchange(true))
            ::PostMessage(m_window, kFrameArrivedMessage, 0, 0);
    }

    CaptureFrame TakeNewest()
    {
        // The flag is cleared before the frame is read. A frame arriving in between then posts a
        // new message; in the opposite order it could find the flag still set, post nothing and
        // stay unseen until a later one.
        m_notified = false;
        const std::scoped_lock lock(m_lock);
        return m_newest;
    }

private:
    const HWND m_window;
    std::mutex m_lock;
    CaptureFrame m_newest;
    std::atomic<bool> m_notified{false};
};

BEGIN_MESSAGE_MAP(CCaptureWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_MESSAGE(kFrameArrivedMessage, &CCaptureWnd::OnFrameArrived)
END_MESSAGE_MAP()

CCaptureWnd::CCaptureWnd() = default;

CCaptureWnd::~CCaptureWnd()
{
    DriverDisconnect();
}

BOOL CCaptureWnd::Create(LPCTSTR title, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, title, style, rect, parent, id))
        return FALSE;
    m_mailbox = std::make_unique<CFrameMailbox>(GetSafeHwnd());
    return TRUE;
}

BOOL CCaptureWnd::DriverConnect(int index)
{
    // The old source goes first, so a failed connect leaves the window with no driver.
    DriverDisconnect();
    if (!m_mailbox)
        return FALSE;
    std::unique_ptr<ICaptureSource> source = OpenCaptureDriver(index);
    if (!source || !source->Start(*m_mailbox))
        return FALSE;
    m_source = std::move(source);
    return TRUE;
}

void CCaptureWnd::DriverDisconnect()
{
    if (m_source) {
        m_source->Stop();
        m_source.reset();
    }
}

void CCaptureWnd::SetPreview(BOOL preview)
{
    m_preview = preview;
    // While the preview is off, an arrived message does not empty the mailbox, so its flag stays
    // set and no more are posted. Taking the frame here starts the messages again.
    if (m_preview)
        ShowNewestFrame();
}

CaptureDriverCaps CCaptureWnd::DriverGetCaps() const
{
    if (!m_source)
        return {};
    return {!m_source->GetFormats().names.empty(), !m_source->GetSources().names.empty()};
}

CSize CCaptureWnd::GetImageSize() const
{
    return m_source ? m_source->GetImageSize() : CSize();
}

BOOL CCaptureWnd::DlgVideoFormat()
{
    if (!m_source)
        return FALSE;
    CCaptureChoiceDlg dialog(kVideoFormatTitle, m_source->GetFormats(), GetParent());
    return dialog.DoModal() == IDOK && m_source->SelectFormat(dialog.GetChoice());
}

BOOL CCaptureWnd::DlgVideoSource()
{
    if (!m_source)
        return FALSE;
    CCaptureChoiceDlg dialog(kVideoSourceTitle, m_source->GetSources(), GetParent());
    return dialog.DoModal() == IDOK && m_source->SelectSource(dialog.GetChoice());
}

BOOL CCaptureWnd::GrabFrameNoStop()
{
    ShowNewestFrame();
    m_still = m_shown;
    return m_still != nullptr;
}

BOOL CCaptureWnd::SaveFrame(const CString& path, DWORD imageType) const
{
    return m_still && m_still->Save(WideToUtf8(path).c_str(), imageType);
}

void CCaptureWnd::ShowNewestFrame()
{
    if (!m_mailbox)
        return;
    if (CaptureFrame newest = m_mailbox->TakeNewest()) {
        m_shown = std::move(newest);
        Invalidate(FALSE);
    }
}

LRESULT CCaptureWnd::OnFrameArrived(WPARAM, LPARAM)
{
    if (m_preview)
        ShowNewestFrame();
    return 0;
}

BOOL CCaptureWnd::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, because OnPaint covers the whole client area; erasing
    // first would flicker.
    return TRUE;
}

void CCaptureWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_shown)
        m_shown->Draw(dc.GetSafeHdc(), client);
    else
        dc.FillSolidRect(&client, RGB(0, 0, 0));
}

void CCaptureWnd::OnDestroy()
{
    // The stream is stopped while the window handle still exists, so that no frame message is
    // posted to a destroyed window.
    DriverDisconnect();
    CWnd::OnDestroy();
}
