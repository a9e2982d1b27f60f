#pragma once
// Two small windows that ask the user to wait while work runs elsewhere; both close themselves when the code
// doing the work raises their finished flag (a 100 ms timer), ignore Enter and Escape, and show the wait
// cursor. A request to close made before the window exists is kept for it.
//
// CBusyPopupDlg: a white modal popup with an animation and an optional line of text (the compaction at
// shut-down).
// CNoticePopupDlg: the start-up notice, a picture in a rounded window that fades in. Shown with
// ShowBeforeLongStep, it stays up and painted through a long step of the user-interface thread.

#include "Dialog.h"
#include "TransparentStatic.h"
#include "xImage.h"

#include <atomic>
#include <span>

class CBusyPopupDlg : public CDialog {
public:
    static constexpr int kMaxFrames = 40;

    explicit CBusyPopupDlg(CWnd* parent = nullptr);

    // Text modes: 0 no text line, 1 the percent text (string 41438), 2 the text itself. From a worker: posted to
    // the popup's window without waiting, nothing while that window does not exist.
    void SetText(const CString& text, int mode);
    void SetTotal(int total);
    void ResetPos();
    // From the worker: one step, shown as the percent text when the text line exists; posted to the popup's
    // window without waiting, nothing while that window does not exist.
    void StepIt();

    int GetFrameCount() const { return m_frameCount; }

    // Decodes a GIF once for its frame count, then each frame (the first `capacity`) into its slot; the number
    // of frames, or 0 when the data or any frame does not decode.
    static int DecodeAnimation(std::span<const BYTE> gif, CxImage* frames, int capacity);

    // Set to 1 by the worker to close the popup; the close takes the request.
    std::atomic<int> m_finished{0};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void LoadAnimation();
    void DrawNextFrame();
    void RefreshTextLine();
    int Percent() const;

    int m_shown = 0;
    CTransparentStatic m_textLine;
    CxImage m_frames[kMaxFrames];
    int m_frameCount = 0;
    int m_currentFrame = 0;
    int m_total = 100;
    int m_position = 0;
    CString m_text;
    int m_textMode = 0;
};

class CNoticePopupDlg : public CDialog {
public:
    explicit CNoticePopupDlg(CWnd* parent = nullptr);

    // On the user-interface thread, before a long step of it: shows the notice (without a modal loop) and puts
    // it on the screen, faded in and painted, before returning, so that it stays readable while the step keeps
    // the thread from its loop. FALSE when it could not be shown.
    BOOL ShowBeforeLongStep();
    // Asks the notice to close: at once on the user-interface thread, else at its next timer tick. A request
    // made before the notice is up closes it at its first tick.
    void RequestClose();

    // Set to 1 by the code that wants the notice closed; the close takes the request.
    std::atomic<int> m_finished{0};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(UINT_PTR id);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnPaint();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Ends the notice when it was asked to.
    void CloseIfRequested();

    bool m_modeless = false;
};

extern CBusyPopupDlg g_busyPopup;
extern CNoticePopupDlg g_noticePopup;
