#include "WindowSystem.h"

#include "Sync.h"
#include "WinUser.h"
#include "impl/MessageQueue.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QApplication>

#include <atomic>

struct CWindowSystem::Impl {
    Impl(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
};

CWindowSystem::CWindowSystem(int& argc, char** argv)
{
    RegisterUiThread();
    m_impl = std::make_unique<Impl>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The focus is published, so that workers may ask for it.
    QObject::connect(&m_impl->application, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        // A hosted widget (a label editor) has the focus for the window that hosts it.
        const mlt::gui::impl::WindowWidget* widget = nullptr;
        for (QWidget* at = now; at && !widget; at = at->parentWidget())
            widget = dynamic_cast<const mlt::gui::impl::WindowWidget*>(at);
        const mlt::gui::impl::Window* window = widget ? widget->OwnWindow() : nullptr;
        mlt::gui::impl::SetFocusWindow(window ? window->handle : nullptr);
    });
    mlt::gui::impl::StartMessaging();
}

CWindowSystem::~CWindowSystem()
{
    mlt::gui::impl::StopMessaging();
    for (const auto& window : mlt::gui::impl::TopLevelWindows())
        mlt::gui::impl::DestroyWindowNow(*window);
    mlt::gui::impl::SetFocusWindow(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterUiThread();
}

int CWindowSystem::Run()
{
    const int exitCode = QApplication::exec();
    mlt::gui::impl::EndModalCalls();
    return exitCode;
}

void PostQuitMessage(int exitCode)
{
    mlt::gui::impl::PostTask([exitCode] { QCoreApplication::exit(exitCode); });
}

void PumpWaitingMessages()
{
    mlt::gui::impl::RunWaitingCalls();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
std::atomic<HINSTANCE> g_resourceModule{nullptr};
}

HINSTANCE AfxGetResourceHandle()
{
    return g_resourceModule;
}

void AfxSetResourceHandle(HINSTANCE module)
{
    g_resourceModule = module;
}
