#include "GuiTestSupport.h"

#include "ResourceModule.h"
#include "Sync.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

class WindowSystemEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        m_system = std::make_unique<CWindowSystem>(argc, argv);
        AfxSetResourceHandle(&ProgramResourceModule());
    }
    void TearDown() override { m_system.reset(); }

private:
    std::unique_ptr<CWindowSystem> m_system;
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new WindowSystemEnvironment);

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
    default:
        return static_cast<int>(virtualKey);
    }
}

} // namespace

namespace mlt::test {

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

void SendMouse(HWND window, Mouse action, POINT client)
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
    const QEvent::Type type = action == Mouse::Move ? QEvent::MouseMove
        : action == Mouse::LeftDown                 ? QEvent::MouseButtonPress
                                                    : QEvent::MouseButtonRelease;
    const Qt::MouseButton button = action == Mouse::Move ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = action == Mouse::LeftDown ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void SendKey(HWND window, UINT virtualKey)
{
    QWidget* widget = WidgetOf(window);
    ASSERT_NE(nullptr, widget);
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

} // namespace mlt::test
