#include "WindowSystem.h"

#include "Log.h"
#include "Sync.h"
#include "WinUser.h"
#include "impl/Idle.h"
#include "impl/KeyInput.h"
#include "impl/MessageQueue.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QListView>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointingDevice>
#include <QTranslator>

#include <atomic>

namespace {

// The toolkit's own complaints join the program's log; its debugging chatter is trace.
LogLevel LogLevelOf(QtMsgType type)
{
    switch (type) {
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::Error;
    case QtWarningMsg:
        return LogLevel::Warning;
    default:
        return LogLevel::Trace;
    }
}

void LogToolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (const LogLevel level = LogLevelOf(type); IsLogged(level))
        LogLine(level, message.toStdString());
}

// The program speaks Chinese whatever the desktop's language: the widgets the toolkit draws itself (the file
// chooser's labels and buttons, the calendar's month and day names, the names of file types) speak it too.
void SpeakTheProgramsLanguage(QTranslator& translator)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Without the toolkit's translations installed its widgets stay in English, and nothing else changes.
    if (translator.load(
            chinese, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

} // namespace

struct CWindowSystem::Impl {
    Impl(int& argc, char** argv) : application(argc, argv) { SpeakTheProgramsLanguage(translator); }
    QApplication application;
    QTranslator translator;
};

CWindowSystem::CWindowSystem(int& argc, char** argv)
{
    RegisterUiThread();
    qInstallMessageHandler(LogToolkitMessage);
    m_impl = std::make_unique<Impl>(argc, argv);
    // The toolkit makes its input devices, and the registry they leave when deleted, on first use. Made now, the
    // registry outlives a window system that a static holds: a registry made by a later first event would be gone
    // when the application object deletes the devices at the process's exit.
    QPointingDevice::primaryPointingDevice();
    QInputDevice::primaryKeyboard();
    // The same for the empty model that a combo box, its list and its completer fall back on when the box's own
    // model goes, which it does after the box, with the box's children: made by the first list, here.
    {
        const QListView firstList;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    // The focus is published, so that workers may ask for it.
    QObject::connect(&m_impl->application, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        // The focus belongs to windows: a hosted control's widget, or the list it drops down, has it for the
        // control's window. A change between windows is WM_KILLFOCUS, then WM_SETFOCUS.
        const mlt::gui::impl::WindowWidget* widget = nullptr;
        for (QWidget* holder = now; holder && !widget; holder = holder->parentWidget())
            widget = dynamic_cast<const mlt::gui::impl::WindowWidget*>(holder);
        const mlt::gui::impl::Window* window = widget ? widget->OwnWindow() : nullptr;
        const HWND before = mlt::gui::impl::FocusWindow();
        const HWND after = window ? window->handle : nullptr;
        mlt::gui::impl::SetFocusWindow(after);
        if (before == after)
            return;
        mlt::gui::impl::Deliver(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(after));
        mlt::gui::impl::Deliver(after, WM_SETFOCUS, reinterpret_cast<WPARAM>(before));
    });
    QObject::connect(&m_impl->application, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            mlt::gui::impl::ReleaseAllKeys();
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
    // Idle processing whenever the loop is about to wait for more.
    const QMetaObject::Connection idle = QObject::connect(QAbstractEventDispatcher::instance(),
        &QAbstractEventDispatcher::aboutToBlock, [] { mlt::gui::impl::RunIdleIfPending(); });
    const int exitCode = QApplication::exec();
    QObject::disconnect(idle);
    mlt::gui::impl::EndModalCalls();
    return exitCode;
}

bool mlt::gui::IsWindowSystemRunning()
{
    return mlt::gui::impl::IsMessagingRunning();
}

void mlt::gui::DeliverWaitingCalls()
{
    mlt::gui::impl::RunWaitingCalls();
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
    mlt::gui::impl::RunIdleIfPending();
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
