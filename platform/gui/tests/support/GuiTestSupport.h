#pragma once
// Helpers for window tests: the window system with the program's resources, running the waiting messages,
// input as the toolkit would deliver it, and pictures.

#include "CString.h"
#include "TestPatience.h"
#include "WinUser.h"
#include "WindowCapture.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CWindowSystem;
class CResourceModule;
class CWnd;

// The resources of the window layer's own tests (platform/gui/tests/data/test.rc), in the test programs that
// compile them in.
const CResourceModule& GuiTestResourceModule();

namespace mlt::test {

// A window system made on this thread (which becomes the user-interface thread), with the program's resources.
class CTestWindowSystem {
public:
    CTestWindowSystem();
    CTestWindowSystem(const CTestWindowSystem&) = delete;
    CTestWindowSystem& operator=(const CTestWindowSystem&) = delete;
    ~CTestWindowSystem();

    CWindowSystem& System() { return *m_system; }

private:
    std::unique_ptr<CWindowSystem> m_system;
};

// How long a pump waits for what is bound to happen.
constexpr int kPumpPatience = kWaitPatience;

// Runs the waiting messages on this (the user-interface) thread until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = kPumpPatience);
void PumpFor(int milliseconds);

enum class Mouse { Move, LeftDown, LeftUp, LeftDoubleClick, RightDown, RightUp, Leave, MiddleDown, MiddleUp };
// The toolkit's mouse event at a point of the window's client area (a point outside it reaches the non-client
// area), to the window's own widget, with Ctrl or Shift held (MK_CONTROL, MK_SHIFT).
void SendMouse(HWND window, Mouse action, POINT client, UINT keys = 0);
// The same to the widget a control hosts (an edit's text widget), where the toolkit sends a click on it.
void SendMouseToHostedWidget(HWND window, Mouse action, POINT client);
// The toolkit's request for a context menu (the right button's) at a point of a control, to its hosted widget.
void RequestContextMenu(HWND window, POINT client);
// The toolkit's key press and release on the window (on the widget it hosts, when it hosts one).
void SendKey(HWND window, UINT virtualKey);

// Keys of the toolkit (Qt::Key values and Qt::KeyboardModifiers bits) pressed and released where the window's
// keyboard input goes (a hosted control's own widget), typing the text.
void SendToolkitKey(HWND window, int key, int modifiers = 0, const std::u16string& text = {});
// Each character typed as a key of its own.
void TypeText(HWND window, const std::u16string& text);
// The window's text (WM_GETTEXT).
CString WindowText(const CWnd& window);
// The text that the window's hosted single-line edit shows; empty for other windows.
std::u16string ShownLineEditText(HWND window);
// An input method's event: the text it commits and the text it still composes; the commit replaces the
// replacedLength units that begin replacedFrom units after the caret.
void SendComposedText(HWND window, const std::u16string& commit, const std::u16string& preedit = {},
    int replacedFrom = 0, int replacedLength = 0);
// Brings the window's top-level window to the front and waits until it is the active window (the toolkit
// activates windows through its events), so that the keyboard focus can go into it.
bool ActivateWindow(HWND window);

// The window's module of resources for the lifetime of the object (the previous one after it).
class CResourceScope {
public:
    explicit CResourceScope(HINSTANCE module);
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;
    ~CResourceScope();

private:
    HINSTANCE m_previous;
};

// A pop-up window of the menu being tracked (its keys go to the innermost pop-up); null when none shows.
HWND OpenMenuPopup();
// Runs the steps one after another inside a menu's loop, each once a pop-up shows.
void WhileMenuTracking(std::vector<std::function<void(HWND popup)>> steps);

// With MLT_SCREENSHOT_DIR set, writes a picture of the window to <dir>/<name>.png, so a person can look at it.
void SaveScreenshot(HWND window, const char* name);
// The same for windows that show together (a frame and its open pop-up): each where the screen has it, later ones
// above earlier ones.
void SaveScreenshot(const std::vector<HWND>& windows, const char* name);

// Waits for a dialog (a top-level "#32770" window) made after this object to come up and posts it one message;
// with several messages, each goes to the next dialog that comes up after the one before got its message (a
// question, then the message box or file dialog its answer leads to). Joins on destruction.
class CDialogAnswer {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam = 0;
    };

    CDialogAnswer(UINT message, WPARAM wParam, LPARAM lParam = 0, int delayMilliseconds = 30);
    explicit CDialogAnswer(std::vector<Message> messages, int delayMilliseconds = 30);
    CDialogAnswer(const CDialogAnswer&) = delete;
    CDialogAnswer& operator=(const CDialogAnswer&) = delete;
    ~CDialogAnswer();

    // The last dialog that got its message (null until then), and how many did.
    HWND Dialog() const { return m_dialog; }
    int AnsweredCount() const { return m_answered; }

private:
    std::atomic<HWND> m_dialog{nullptr};
    std::atomic<int> m_answered{0};
    std::thread m_thread;
};

// A click of the dialog's control (WM_COMMAND with BN_CLICKED).
inline CDialogAnswer ClickOnce(int controlId)
{
    return CDialogAnswer(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), BN_CLICKED));
}
// A click of a control of each dialog that comes up, one after another.
inline CDialogAnswer ClickInTurn(const std::vector<int>& controlIds)
{
    std::vector<CDialogAnswer::Message> clicks;
    for (const int id : controlIds)
        clicks.push_back({WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED)});
    return CDialogAnswer(std::move(clicks));
}

// Waits off the user-interface thread, as long as what is bound to happen may take, for a dialog (a top-level
// "#32770" window) of the title, or of any title when null, to show; null when none did.
HWND WaitForShownDialog(const char16_t* title = nullptr);
// The first dialog (top-level "#32770" window) shown now; null when none is.
HWND ShownDialog();
// Every dialog shown now, in the order they were made.
std::vector<HWND> ShownDialogs();

// Waits, running the waiting messages, for the question the file chooser asks itself before it takes the name of a
// file that is there (replace it?) and answers it; false when none came. Posted to the user-interface thread before
// the chooser's OK, it runs inside the question's own loop.
bool AnswerReplaceQuestion(bool replace);

// The events (records with a notification code) of the given codes, in their order.
template <typename Event>
std::vector<Event> OnlyCodes(const std::vector<Event>& events, const std::set<UINT>& codes)
{
    std::vector<Event> kept;
    for (const Event& event : events) {
        if (codes.count(event.code))
            kept.push_back(event);
    }
    return kept;
}

// True when neither the window nor any of its children waits to be painted (user-interface thread).
bool IsPainted(HWND window);

// True while the window is the one the window system keeps modal: input to every other window is blocked.
bool IsModalWindow(HWND window);

// A real X server (a test run under xvfb-run with QT_QPA_PLATFORM=xcb): the offscreen platform has no screen
// that stacks windows, nor a pointer.
bool HasScreen();
// What the X server shows in the rectangle of the screen, whichever window lies on top there.
CWindowImage CaptureScreen(const RECT& rect);
// A left click at the point of the screen as the pointer makes it: the X server gives it to the window on top.
void ClickOnScreen(POINT point);

} // namespace mlt::test
