/*
 * Plays an animated GIF by drawing ready-made frames from a timer. LoadGif fills the frame array,
 * Play starts the timer, and a tick that is not paused draws m_currentFrame and moves the index
 * on. While m_playing is set, painting is left to the ticks; once Stop clears it, the static
 * paints itself again. Frames must be loaded before playing: without them m_playing is set but no
 * timer runs, and a later Play does nothing.
 */
#include "GifAnimStatic.h"

#include "BusyPopupDlg.h"
#include "DC.h"
#include "ResourceModule.h"

namespace {

constexpr int kToolTipWidth = 400;

} // namespace

BEGIN_MESSAGE_MAP(CGifAnimStatic, CStatic)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CGifAnimStatic::LoadGif(UINT resourceId)
{
    const HINSTANCE module = AfxGetResourceHandle();
    const BinaryResource* gif = module ? module->FindBinary(ResourceKind::Gif, resourceId) : nullptr;
    if (!gif)
        return FALSE;
    m_frameCount = CBusyPopupDlg::DecodeAnimation(gif->bytes, m_frames, kMaxFrames);
    m_currentFrame = 0;
    return m_frameCount > 0;
}

void CGifAnimStatic::Play()
{
    if (!m_playing)
        StartTimer();
    m_playing = TRUE;
}

void CGifAnimStatic::StartTimer()
{
    if (m_frameCount > 0)
        SetTimer(kFrameTimer, kFrameMilliseconds, nullptr);
    m_playing = TRUE;
}

void CGifAnimStatic::Stop()
{
    if (!m_playing)
        return;
    KillTimer(kFrameTimer);
    m_playing = FALSE;
    // m_playing is already FALSE, so this repaint reaches Default() instead of the branch of
    // OnPaint that only validates.
    Invalidate(TRUE);
}

void CGifAnimStatic::OnTimer(UINT_PTR id)
{
    if (m_frameCount > 0 && !m_paused) {
        if (m_currentFrame < 0 || m_currentFrame >= m_frameCount)
            m_currentFrame = 0;
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        m_frames[m_currentFrame].Draw(dc, client.left, client.top, -1, -1, nullptr, false);
        // Wraps round: with 3 frames the index runs 0, 1, 2, 0.
        m_currentFrame = (m_currentFrame + 1) % m_frameCount;
    }
    CStatic::OnTimer(id);
}

void CGifAnimStatic::OnPaint()
{
    if (m_playing)
        ValidateRect(nullptr); // the next tick draws
    else
        Default();
}

void CGifAnimStatic::OnDestroy()
{
    // Timer ticks run on this thread, so none is under way once the timer is gone.
    KillTimer(kFrameTimer);
    m_paused = TRUE;
    m_playing = FALSE;
    CStatic::OnDestroy();
}

BOOL CGifAnimStatic::PreTranslateMessage(MSG* msg)
{
    if (!m_toolTip.GetSafeHwnd()) {
        m_toolTip.Create(this);
        m_toolTip.Activate(FALSE);
        m_toolTip.SetMaxTipWidth(kToolTipWidth);
    }
    m_toolTip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}
