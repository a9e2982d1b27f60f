/*
 * Drives the toolkit's windows from tests: it turns Win32-style mouse and key requests into Qt
 * events, pumps messages until something has happened, answers dialogs and takes pictures. The
 * input helpers look up the widget behind a window handle, follow its focus proxies where a hosted
 * control should get the input, and deliver with sendEvent, so the widget has handled the event
 * when they return. Effects that arrive as posted messages need PumpUntil or PumpFor afterwards.
 * CDialogAnswer works from a thread of its own, since a modal dialog keeps the thread that opened
 * it inside its loop.
 */
#include "GuiTestSupport.h"

#include "FileChooserTestSupport.h"
#include "ResourceModule.h"
#include "Sync.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "Wnd.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The dialogs (top-level "#32770" windows) that exist now.
std::vector<HWND> Dialogs()
{
    std::vector<HWND> dialogs;
    // Hidden dialogs are listed too; callers that want shown ones test the visibility themselves.
    for (const auto& window : mlt::gui::impl::TopLevelWindows()) {
        if (window->windowClass->name == u"#32770")
            dialogs.push_back(window->handle);
    }
    return dialogs;
}

// Looks through the window and, by recursion, its visible children for an update region that still
// has to be painted. A window without a widget counts as waiting whenever its region is not empty.
bool WaitsForPaint(const mlt::gui::impl::Window& window)
{
    // A window covered by an opaque sibling gets no paint: only what the screen can show waits.
    if (!window.updateRegion.isEmpty()
        && (!window.widget || !window.widget->visibleRegion().intersected(window.updateRegion).isEmpty()))
        return true;
    // A child whose handle no longer finds a window is skipped, and a hidden child is skipped with
    // everything below it, since neither will be painted.
    for (const HWND child : window.children.Get()) {
        const auto live = mlt::gui::impl::FindWindowPtr(child);
        if (live && live->IsChild() && ::IsWindowVisible(child) && WaitsForPaint(*live))
            return true;
    }
    return false;
}

QWidget* WidgetOf(HWND window)
{
    const auto live = mlt::gui::impl::FindWindowPtr(window);
    return live ? live->widget : nullptr;
}

int QtKeyOf(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_UP:
        return Qt::Key_Up;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_END:
        return Qt::Key_End;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_F1 + 1:
        return Qt::Key_F2;
    // Letters and digits need no case: the virtual key of A and Qt::Key_A are both 0x41. A key
    // whose two numbers differ needs a case of its own above.
    default:
        return static_cast<int>(virtualKey);
    }
}

using mlt::test::Mouse;

// Adds the client point to the screen position of the client area: with the origin at (100, 50),
// client point (10, 5) becomes (110, 55). The window must exist, because the pointer found for it
// is dereferenced unchecked.
QPointF GlobalPoint(HWND window, POINT client)
{
    return QPointF(mlt::gui::impl::ClientOriginOnScreen(*mlt::gui::impl::FindWindowPtr(window)))
        + QPointF(client.x, client.y);
}

void SendMouseEvent(QWidget* widget, Mouse action, QPointF local, QPointF global, UINT keys)
{
    // A leave event carries no position, button or modifier, so it is sent apart from the others.
    if (action == Mouse::Leave) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        return;
    }
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    // Qt reports here the buttons held after the event: a press includes its own button, a release
    // no longer does, so the release cases leave this empty.
    Qt::MouseButtons buttons = Qt::NoButton;
    switch (action) {
    case Mouse::LeftDown:
    case Mouse::RightDown:
        type = QEvent::MouseButtonPress;
        button = action == Mouse::LeftDown ? Qt::LeftButton : Qt::RightButton;
        buttons = button;
        break;
    case Mouse::LeftUp:
    case Mouse::RightUp:
        type = QEvent::MouseButtonRelease;
        button = action == Mouse::LeftUp ? Qt::LeftButton : Qt::RightButton;
        break;
    case Mouse::LeftDoubleClick:
        type = QEvent::MouseButtonDblClick;
        button = Qt::LeftButton;
        buttons = Qt::LeftButton;
        break;
    case Mouse::MiddleDown:
        type = QEvent::MouseButtonPress;
        button = Qt::MiddleButton;
        buttons = button;
        break;
    case Mouse::MiddleUp:
        type = QEvent::MouseButtonRelease;
        button = Qt::MiddleButton;
        break;
    // What is left is sent as a plain move with no button held.
    default:
        break;
    }
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (keys & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    if (keys & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    QMouseEvent event(type, local, global, button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// Where the window's keyboard input goes: its hosted control's widget, else its own.
QWidget* KeyTarget(HWND window)
{
    QWidget* widget = WidgetOf(window);
    // A proxy can have a proxy of its own, so the chain is followed to its end. A window without a
    // widget gives null, which the senders assert against.
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

} // namespace

namespace mlt::test {

CTestWindowSystem::CTestWindowSystem()
{
    // Static because Qt keeps referring to the argument count and strings after the application
    // object is made; locals would be gone when this constructor returns.
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    m_system = std::make_unique<CWindowSystem>(argc, argv);
    AfxSetResourceHandle(&ProgramResourceModule());
}

CTestWindowSystem::~CTestWindowSystem() = default;

// Tests the condition before the time, so a condition that already holds succeeds without a
// message being delivered, and one that comes true in the last round still counts. With 0
// milliseconds a false condition fails at once and nothing is pumped.
bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpFor(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // At least once: a thread that a loaded machine held past the deadline before its first look would
    // otherwise deliver none of what was posted before the call.
    PumpWaitingMessages();
    // The condition ends this wait, not the limit: for 50 ms it becomes true after 50, while the
    // limit lies at 1050.
    PumpUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, milliseconds + 1000);
}

void SendMouse(HWND window, Mouse action, POINT client, UINT keys)
{
    QWidget* widget = WidgetOf(window);
    // A failed assertion leaves only this helper; the calling test goes on unless it checks for
    // the fatal failure itself.
    ASSERT_NE(nullptr, widget);
    // The widget's coordinates start at the window's outer corner, the client's inside the insets.
    // With insets of 2 at the left and 20 at the top, client point (5, 5) is (7, 25) in the
    // widget.
    const QMargins insets = mlt::gui::impl::FindWindowPtr(window)->Insets();
    SendMouseEvent(
        widget, action, QPointF(client.x + insets.left(), client.y + insets.top()), GlobalPoint(window, client), keys);
}

void SendMouseToHostedWidget(HWND window, Mouse action, POINT client)
{
    QWidget* widget = KeyTarget(window);
    ASSERT_NE(nullptr, widget);
    // The hosted widget has its own origin, so the point goes to the screen and back into that
    // widget instead of being shifted by the window's insets.
    const QPointF global = GlobalPoint(window, client);
    SendMouseEvent(widget, action, widget->mapFromGlobal(global), global, 0);
}

void RequestContextMenu(HWND window, POINT client)
{
    QWidget* widget = KeyTarget(window);
    ASSERT_NE(nullptr, widget);
    const QPoint global = GlobalPoint(window, client).toPoint();
    // Sends the menu request alone; no right button press or release comes before it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, widget->mapFromGlobal(global), global);
    QCoreApplication::sendEvent(widget, &event);
}

void SendKey(HWND window, UINT virtualKey)
{
    QWidget* widget = KeyTarget(window);
    ASSERT_NE(nullptr, widget);
    // Other keys carry no text, so a letter sent this way types nothing into a line edit; TypeText
    // is the one that enters characters.
    const QString text = virtualKey == VK_RETURN ? QStringLiteral("\r")
        : virtualKey == VK_ESCAPE                ? QStringLiteral("\x1b")
                                                 : QString();
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(virtualKey), Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKeyOf(virtualKey), Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Takes a Qt key and the bits of Qt::KeyboardModifiers as plain integers, unlike SendKey, which
// takes a virtual key.
void SendToolkitKey(HWND window, int key, int modifiers, const std::u16string& text)
{
    QWidget* widget = KeyTarget(window);
    ASSERT_NE(nullptr, widget);
    const auto keyModifiers = static_cast<Qt::KeyboardModifiers>(modifiers);
    const QString typed = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    QKeyEvent press(QEvent::KeyPress, key, keyModifiers, typed);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, keyModifiers, typed);
    QCoreApplication::sendEvent(widget, &release);
}

CString WindowText(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

// Gives an empty string both for an empty line edit and for a window whose input goes to some
// other widget, so a test cannot tell the two apart by the result.
std::u16string ShownLineEditText(HWND window)
{
    const auto* edit = qobject_cast<const QLineEdit*>(KeyTarget(window));
    return edit ? edit->text().toStdU16String() : std::u16string();
}

void TypeText(HWND window, const std::u16string& text)
{
    for (const char16_t c : text) {
        const QChar character(c);
        // For "a" and "A" alike the key is 0x41 without Shift, and the text holds the character as
        // given. Others, such as "-", go with key 0 and are entered by their text alone.
        const int key = character.isLetterOrNumber() && c < 0x80 ? character.toUpper().unicode() : 0;
        SendToolkitKey(window, key, 0, std::u16string(1, c));
    }
}

void SendComposedText(
    HWND window, const std::u16string& commit, const std::u16string& preedit, int replacedFrom, int replacedLength)
{
    QWidget* widget = KeyTarget(window);
    ASSERT_NE(nullptr, widget);
    // One event carries both parts: the commit string is entered first, then the preedit is shown
    // as still being composed. The replaced range counts from the cursor, so -1 with length 1
    // replaces the character before it.
    QInputMethodEvent event(QString::fromUtf16(preedit.data(), static_cast<qsizetype>(preedit.size())), {});
    event.setCommitString(
        QString::fromUtf16(commit.data(), static_cast<qsizetype>(commit.size())), replacedFrom, replacedLength);
    QCoreApplication::sendEvent(widget, &event);
}

bool ActivateWindow(HWND window)
{
    HWND frame = window;
    // An owned popup also has a GetParent, its owner. The IsChild test stops the climb at the
    // popup, which is the window to activate.
    while (GetParent(frame) && (mlt::gui::impl::FindWindowPtr(frame)->IsChild()))
        frame = GetParent(frame);
    SetForegroundWindow(frame);
    // Activation may arrive only through later messages, so its result is awaited here rather than
    // assumed after the request.
    return PumpUntil([frame] { return GetActiveWindow() == frame; });
}

// Scopes must end in the reverse order of their making, because each puts back the handle it
// found.
CResourceScope::CResourceScope(HINSTANCE module) : m_previous(AfxGetResourceHandle())
{
    AfxSetResourceHandle(module);
}

CResourceScope::~CResourceScope()
{
    AfxSetResourceHandle(m_previous);
}

namespace {

std::optional<CString> ScreenshotPath(const char* name)
{
    const char* folder = std::getenv("MLT_SCREENSHOT_DIR");
    // Unset and empty both mean that no pictures are wanted; the SaveScreenshot functions then do
    // nothing and the test does not fail.
    if (!folder || !*folder)
        return std::nullopt;
    return CString(folder) + u"/" + CString(name) + u".png";
}

} // namespace

void SaveScreenshot(HWND window, const char* name)
{
    if (const std::optional<CString> path = ScreenshotPath(name)) {
        EXPECT_TRUE(SaveWindowImage(window, *path)) << name;
    }
}

// Joins the windows into one picture that spans all their rectangles. Windows are drawn in the
// order given, so a later one covers an earlier one, and space between them stays transparent.
void SaveScreenshot(const std::vector<HWND>& windows, const char* name)
{
    const std::optional<CString> path = ScreenshotPath(name);
    if (!path)
        return;
    std::vector<std::pair<CRect, CWindowImage>> pictures;
    for (const HWND window : windows) {
        CRect rect;
        CWnd::FromHandle(window)->GetWindowRect(&rect);
        pictures.emplace_back(rect, CaptureWindow(window));
    }
    // The bounds start from the first rectangle, so there must be one.
    if (pictures.empty())
        return;
    CRect bounds = pictures.front().first;
    for (const auto& [rect, picture] : pictures) {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    const auto width = static_cast<size_t>(bounds.Width());
    std::vector<std::uint32_t> argb(width * static_cast<size_t>(bounds.Height()), 0);
    for (const auto& [rect, picture] : pictures) {
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                const BYTE alpha = picture.GetAlpha(x, y);
                if (alpha == 0)
                    continue;
                const COLORREF colour = picture.GetPixel(x, y);
                // With bounds starting at (100, 50) and 300 wide, pixel (2, 3) of a window at
                // (110, 60) lands at (10 + 3) * 300 + (10 + 2) = 3912. COLORREF keeps red in its
                // lowest byte, so the channels are reordered: opaque red becomes 0xFFFF0000.
                argb[static_cast<size_t>(rect.top - bounds.top + y) * width
                    + static_cast<size_t>(rect.left - bounds.left + x)]
                    = (std::uint32_t{alpha} << 24) | (std::uint32_t{GetRValue(colour)} << 16)
                    | (std::uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
            }
        }
    }
    EXPECT_TRUE(CWindowImage(bounds.Width(), bounds.Height(), std::move(argb)).SavePng(*path)) << name;
}

CDialogAnswer::CDialogAnswer(UINT message, WPARAM wParam, LPARAM lParam, int delayMilliseconds)
    : CDialogAnswer(std::vector<Message>{{message, wParam, lParam}}, delayMilliseconds)
{}

CDialogAnswer::CDialogAnswer(std::vector<Message> messages, int delayMilliseconds)
{
    // The dialogs open now are noted before the thread starts and never answered, so this object
    // must be made before the dialog it is meant for. Each message then goes to a different new
    // dialog, in the order they are found.
    m_thread = std::thread([this, seen = Dialogs(), messages = std::move(messages), delayMilliseconds]() mutable {
        // One deadline serves all the messages. When it passes without a new dialog, the thread
        // ends quietly and m_answered stays below the number of messages.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPumpPatience);
        const auto nextDialog = [&seen]() -> HWND {
            for (const HWND dialog : Dialogs()) {
                if (std::find(seen.begin(), seen.end(), dialog) == seen.end() && IsWindowVisible(dialog))
                    return dialog;
            }
            return nullptr;
        };
        for (const Message& answer : messages) {
            HWND dialog = nullptr;
            while (!(dialog = nextDialog())) {
                if (std::chrono::steady_clock::now() >= deadline)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // An answered dialog may stay visible for a while; marking it keeps the next message
            // from going to it again.
            seen.push_back(dialog);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
            // Noted before the answer goes: the answer can end the modal loop, and the test then asks for it.
            m_dialog = dialog;
            ++m_answered;
            ::PostMessage(dialog, answer.message, answer.wParam, answer.lParam);
        }
    });
}

CDialogAnswer::~CDialogAnswer()
{
    // Waits for messages still unanswered, so it can block until the deadline if an expected
    // dialog never appears.
    m_thread.join();
}

bool AnswerReplaceQuestion(bool replace)
{
    const auto question = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    if (!PumpUntil([&question] { return question() != nullptr; }))
        return false;
    // PumpUntil returns straight after its condition held, with no message delivered in between,
    // so the box is still there.
    QAbstractButton* answer = question()->button(replace ? QMessageBox::Yes : QMessageBox::No);
    if (answer == nullptr)
        return false;
    answer->click();
    return true;
}

HWND WaitForShownDialog(const char16_t* title)
{
    HWND dialog = nullptr;
    // The lambda can leave the handle of a dialog that is still hidden, so the handle is returned
    // only if the wait succeeded.
    return WaitUntil([&] { return (dialog = FindWindow(u"#32770", title)) && IsWindowVisible(dialog); }, kPumpPatience)
        ? dialog
        : nullptr;
}

bool ChooserHasListed(HWND fileDialog)
{
    const QWidget* widget = WidgetOf(fileDialog);
    const auto* chooser = widget ? widget->findChild<QFileDialog*>() : nullptr;
    // Looks for the list by the object name that Qt's own file dialog gives it. Without that list
    // the answer is false, and it also stays false for an empty folder, so tests need a folder
    // with entries.
    const auto* list = chooser ? chooser->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
    return list && list->model() && list->model()->rowCount(list->rootIndex()) > 0;
}

HWND ShownDialog()
{
    const std::vector<HWND> shown = ShownDialogs();
    return shown.empty() ? nullptr : shown.front();
}

std::vector<HWND> ShownDialogs()
{
    std::vector<HWND> shown;
    for (const HWND dialog : Dialogs()) {
        if (IsWindowVisible(dialog))
            shown.push_back(dialog);
    }
    return shown;
}

bool IsPainted(HWND window)
{
    const auto live = mlt::gui::impl::FindWindowPtr(window);
    // A window that no longer exists does not count as painted.
    return live && !WaitsForPaint(*live);
}

bool IsModalWindow(HWND window)
{
    QWidget* widget = WidgetOf(window);
    // Qt names the modal window shown last, so with nested modal dialogs this holds for the
    // newest, not for those beneath it.
    return widget && widget->windowHandle() && QGuiApplication::modalWindow() == widget->windowHandle();
}

bool HasScreen()
{
    // The xcb platform draws through an X server; under others, such as offscreen, there is no X
    // screen for xdotool to click on.
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

CWindowImage CaptureScreen(const RECT& rect)
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    // After the conversion each pixel is one 32-bit ARGB value, so whole rows can be copied. The
    // sizes come from the image, which can differ from the rectangle on a scaled screen.
    std::vector<std::uint32_t> argb;
    argb.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        argb.insert(argb.end(), row, row + image.width());
    }
    return CWindowImage(image.width(), image.height(), std::move(argb));
}

void ClickOnScreen(POINT point)
{
    // Moves the real pointer and presses the left button through the X server, so xdotool must be
    // installed. The click goes to whatever window lies at that point, and its messages still have
    // to be pumped.
    const std::string command
        = "xdotool mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
}

HWND OpenMenuPopup()
{
    return FindWindow(u"#32768", nullptr);
}

void WhileMenuTracking(std::vector<std::function<void(HWND popup)>> steps)
{
    // Posted rather than run, so that the menu's own loop can deliver it while the opening call is
    // still blocked; call this before opening the menu.
    mlt::gui::PostToUiThread([steps = std::move(steps)] {
        for (const auto& step : steps) {
            // Looked up anew for each step, since the step before may have changed which popup is
            // open. If none is found, the assertion ends this call and the remaining steps are
            // dropped.
            HWND popup = OpenMenuPopup();
            ASSERT_NE(nullptr, popup);
            step(popup);
        }
    });
}

} // namespace mlt::test
