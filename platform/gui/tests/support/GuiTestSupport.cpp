#include "GuiTestSupport.h"

#include "ResourceModule.h"
#include "Sync.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The dialogs (top-level "#32770" windows) that exist now.
std::vector<HWND> Dialogs()
{
    std::vector<HWND> dialogs;
    for (const auto& window : mlt::gui::impl::TopLevelWindows()) {
        if (window->windowClass->name == u"#32770")
            dialogs.push_back(window->handle);
    }
    return dialogs;
}

bool WaitsForPaint(const mlt::gui::impl::Window& window)
{
    if (!window.updateRegion.isEmpty())
        return true;
    for (const HWND child : window.children.Get()) {
        const auto live = mlt::gui::impl::FindWindowPtr(child);
        if (live && live->IsChild() && WaitsForPaint(*live))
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
    default:
        return static_cast<int>(virtualKey);
    }
}

} // namespace

namespace mlt::test {

CTestWindowSystem::CTestWindowSystem()
{
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    m_system = std::make_unique<CWindowSystem>(argc, argv);
    AfxSetResourceHandle(&ProgramResourceModule());
}

CTestWindowSystem::~CTestWindowSystem() = default;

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
    PumpUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, milliseconds + 1000);
}

void SendMouse(HWND window, Mouse action, POINT client, UINT keys)
{
    QWidget* widget = WidgetOf(window);
    ASSERT_NE(nullptr, widget);
    const auto live = mlt::gui::impl::FindWindowPtr(window);
    const QMargins insets = live->Insets();
    const QPointF local(client.x + insets.left(), client.y + insets.top());
    const QPointF global = QPointF(mlt::gui::impl::ClientOriginOnScreen(*live)) + QPointF(client.x, client.y);
    if (action == Mouse::Leave) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        return;
    }
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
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

void SendKey(HWND window, UINT virtualKey)
{
    QWidget* widget = WidgetOf(window);
    ASSERT_NE(nullptr, widget);
    if (widget->focusProxy())
        widget = widget->focusProxy();
    const QString text = virtualKey == VK_RETURN ? QStringLiteral("\r")
        : virtualKey == VK_ESCAPE                ? QStringLiteral("\x1b")
                                                 : QString();
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(virtualKey), Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKeyOf(virtualKey), Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

void SaveScreenshot(HWND window, const char* name)
{
    const char* folder = std::getenv("MLT_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    const CString path = CString(folder) + u"/" + CString(name) + u".png";
    EXPECT_TRUE(SaveWindowImage(window, path)) << name;
}

CDialogAnswer::CDialogAnswer(UINT message, WPARAM wParam, LPARAM lParam, int delayMilliseconds)
{
    const std::vector<HWND> before = Dialogs();
    m_thread = std::thread([this, before, message, wParam, lParam, delayMilliseconds] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const HWND dialog : Dialogs()) {
                if (std::find(before.begin(), before.end(), dialog) != before.end() || !IsWindowVisible(dialog))
                    continue;
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
                ::PostMessage(dialog, message, wParam, lParam);
                m_dialog = dialog;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

CDialogAnswer::~CDialogAnswer()
{
    m_thread.join();
}

HWND ShownDialog()
{
    for (const HWND dialog : Dialogs()) {
        if (IsWindowVisible(dialog))
            return dialog;
    }
    return nullptr;
}

bool IsPainted(HWND window)
{
    const auto live = mlt::gui::impl::FindWindowPtr(window);
    return live && !WaitsForPaint(*live);
}

bool IsModalWindow(HWND window)
{
    QWidget* widget = WidgetOf(window);
    return widget && widget->windowHandle() && QGuiApplication::modalWindow() == widget->windowHandle();
}

} // namespace mlt::test
