#pragma once
// The popup that tells the user the web service has recognised faces waiting for confirmation, with the number of
// them, and opens the face naming dialog in its confirming mode with one click. It sits at the bottom-right
// corner of the main window until the user opens the confirmation or closes it.

#include "CaptionDlg.h"
#include "HoverButton.h"
#include "Static.h"

#include <atomic>
#include <functional>

// A static that shows one bitmap of the program's resources stretched over its whole area.
class CStretchedBitmapStatic : public CStatic {
public:
    explicit CStretchedBitmapStatic(UINT bitmapId) : m_bitmapId(bitmapId) {}

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);

    DECLARE_MESSAGE_MAP()

private:
    UINT m_bitmapId;
};

class CRecognitionProgressDlg : public CCaptionDlg {
public:
    static constexpr UINT kTemplateId = 463;
    static constexpr int kOpenButtonId = 1309;
    static constexpr int kPictureId = 1124;

    CRecognitionProgressDlg();

    // The window, hidden, with the main window as its parent; placed once, at the main window's bottom-right
    // corner as it is now.
    BOOL Create(CWnd* mainFrame);

    // From the worker that stored the service's recognition results: counts the recognised faces still to
    // confirm with a catalogue connection of the calling thread and, when there are any, shows the popup with
    // that number, without activating it. Does nothing while the naming dialog confirms (0); 1 otherwise.
    int ShowConfirmationCount();
    void SetCount(int count);
    int GetCount() const { return m_count; }

    // The face naming dialog's run in confirming mode; a test stands in for it.
    std::function<INT_PTR()> m_runNamingDialog;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCaptionClose() override;
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnOpenConfirmation();

    DECLARE_MESSAGE_MAP()

private:
    void DrawResultText(CDC& dc);

    CStretchedBitmapStatic m_picture;
    CHoverButton m_openButton;
    // Written by the results worker, read by the paints.
    std::atomic<int> m_count{0};
};

// The one recognition popup, created hidden with the main window.
extern CRecognitionProgressDlg g_recognitionProgressDlg;
