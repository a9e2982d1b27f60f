#pragma once
// CGifAnimStatic: a static control that plays an animated GIF of the program's resources. Each frame is decoded
// once; a 200 ms timer draws the next one straight onto the control.

#include "Static.h"
#include "ToolTipCtrl.h"
#include "xImage.h"

class CGifAnimStatic : public CStatic {
public:
    static constexpr int kMaxFrames = 40;

    CGifAnimStatic() = default;

    // The resource of type "GIF"; FALSE when there is none or it does not decode.
    BOOL LoadGif(UINT resourceId);
    void Play();
    // Starts the frame timer when frames are loaded; playing either way.
    void StartTimer();
    void Stop();
    // The timer keeps running while paused; the current frame stays on the control.
    void Pause() { m_paused = TRUE; }
    void Resume() { m_paused = FALSE; }
    BOOL IsPlaying() const { return m_playing; }
    int GetFrameCount() const { return m_frameCount; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT_PTR kFrameTimer = 1;
    static constexpr UINT kFrameMilliseconds = 200;

    CToolTipCtrl m_toolTip;
    CxImage m_frames[kMaxFrames];
    int m_frameCount = 0;
    int m_currentFrame = 0;
    BOOL m_playing = FALSE;
    BOOL m_paused = FALSE;
};
