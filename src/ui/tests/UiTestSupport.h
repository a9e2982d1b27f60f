#pragma once
// Helpers for the dialog kit's tests: the program's font and title set up as at start-up, a main window that
// answers workers' message box requests, and comparing a window's pixels with a bitmap's.

#include "GuiTestSupport.h"
#include "WindowCapture.h"
#include "Wnd.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace mlt::test {

// The menu of the tests' resources with "文件(&F)" and "视图(&V)", which the owner-drawn menu and the command bars
// load.
constexpr UINT kTestMenu = 700;

// What the application sets up before its first window: the label font and the title.
void SetUpProgramLook();

// The main window's side of message 1562, as the application's main window handles it: the box of a worker's
// request shows on the user-interface thread.
class CStandInMainWindow : public CWnd {
public:
    BOOL Create();

    std::atomic<DWORD> handlerThread{0};

protected:
    LRESULT OnShowMessageBox(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// The text of the window's child control.
CString ControlText(CWnd& window, int controlId);

// The pixels of a bitmap resource, for comparisons with what windows show.
CWindowImage BitmapPixels(UINT bitmapId);

// True when the window image shows the bitmap's rectangle (source x, y, width, height) at (left, top).
bool ShowsBitmapPart(
    const CWindowImage& image, int left, int top, const CWindowImage& bitmap, int x, int y, int width, int height);

// A message for a dialog under test: to one of its controls by id, or (id 0) to the dialog itself.
struct PostedMessage {
    int controlId;
    UINT message;
    WPARAM wParam;
};
// A click of the dialog's control as its parent hears it.
inline PostedMessage ClickOf(int controlId)
{
    return {0, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), BN_CLICKED)};
}

// Once a dialog (a top-level "#32770" window, or one of the class named) is shown and active, looks at it on
// the user-interface thread, then posts it the messages in order, then runs the further steps on the driver's
// own thread, which may wait there for what the dialog does meanwhile; joins on destruction. It waits on the first
// top-level window of the class: a test's other top-level windows must be of another class.
class CDialogDriver {
public:
    explicit CDialogDriver(std::vector<PostedMessage> messages, std::function<void(CWnd&)> inspect = {},
        const char16_t* windowClass = u"#32770", std::function<void(HWND dialog)> furtherSteps = {});
    CDialogDriver(const CDialogDriver&) = delete;
    CDialogDriver& operator=(const CDialogDriver&) = delete;
    ~CDialogDriver();

private:
    std::thread m_thread;
};

} // namespace mlt::test
