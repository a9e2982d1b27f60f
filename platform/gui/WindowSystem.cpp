#include "WindowSystem.h"

#include "Sync.h"
#include "WinUser.h"
#include "impl/MessageQueue.h"
#include "impl/Window.h"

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
    mlt::gui::impl::StartMessaging();
}

CWindowSystem::~CWindowSystem()
{
    mlt::gui::impl::StopMessaging();
    for (const auto& window : mlt::gui::impl::TopLevelWindows())
        mlt::gui::impl::DestroyWindowNow(*window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int CWindowSystem::Run()
{
    return QApplication::exec();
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
