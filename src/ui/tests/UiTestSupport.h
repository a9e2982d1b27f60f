#pragma once
// Helpers for the dialog kit's tests: the program's font and title set up as at start-up, answering a dialog
// from a thread of its own (as the user would), and comparing a window's pixels with a bitmap's.

#include "GuiTestSupport.h"
#include "WindowCapture.h"
#include "Wnd.h"

#include <atomic>
#include <thread>

namespace mlt::test {

// What the application sets up before its first window: the label font and the title.
void SetUpProgramLook();

// Waits for a dialog (a top-level "#32770" window) to be up and posts it one message; joins on destruction.
class CDialogAnswer {
public:
    CDialogAnswer(UINT message, WPARAM wParam, LPARAM lParam = 0, int delayMilliseconds = 30);
    CDialogAnswer(const CDialogAnswer&) = delete;
    CDialogAnswer& operator=(const CDialogAnswer&) = delete;
    ~CDialogAnswer();

    // The dialog that got the message (null until then).
    HWND Dialog() const { return m_dialog; }

private:
    std::atomic<HWND> m_dialog{nullptr};
    std::thread m_thread;
};

// A click of the dialog's control (WM_COMMAND with BN_CLICKED).
inline CDialogAnswer ClickOnce(int controlId)
{
    return CDialogAnswer(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), BN_CLICKED));
}

// The pixels of a bitmap resource, for comparisons with what windows show.
CWindowImage BitmapPixels(UINT bitmapId);

// True when the window image shows the bitmap's rectangle (source x, y, width, height) at (left, top).
bool ShowsBitmapPart(
    const CWindowImage& image, int left, int top, const CWindowImage& bitmap, int x, int y, int width, int height);

} // namespace mlt::test
