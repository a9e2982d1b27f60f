// page_host: shows a page of the picture service whose script may use the registered components.
//
//     page_host [--service-host HOST] <address>
//
// The service's host is the value "ServiceHost" of HKEY_CURRENT_USER\Software\Mirelto\PageHost in the registry
// stand-in unless given; without either it is "mirelto.com". The program runs the window layer, in which the
// components show their windows (the upload control's panel); it ends when its window closes or the page closes
// it. As the program does, it answers end-to-end tests about those windows when MIRELTO_TEST_CONTROL names a
// socket, and writes the message boxes to the file MLT_MESSAGE_BOX_LOG names instead of showing them.

#include "DialogResults.h"
#include "MessageBoxLog.h"
#include "PageHost.h"
#include "Registry.h"
#include "TestControlServer.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

std::string RegisteredServiceHost(const std::string& fallback)
{
    CRegKey key;
    CString host;
    if (key.Open(HKEY_CURRENT_USER, u"Software\\Mirelto\\PageHost", KEY_READ) != ERROR_SUCCESS
        || key.QueryStringValue(u"ServiceHost", host) != ERROR_SUCCESS || host.IsEmpty())
        return fallback;
    return WideToUtf8(host);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CWindowSystem windowSystem(argc, argv);
    const std::unique_ptr<CTestControlServer> testControl = CTestControlServer::StartIfAsked();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a page of the picture service with its components."));
    parser.addHelpOption();
    const QCommandLineOption serviceHost(QStringLiteral("service-host"),
        QStringLiteral("The host whose pages may script components."), QStringLiteral("host"));
    parser.addOption(serviceHost);
    parser.addPositionalArgument(QStringLiteral("address"), QStringLiteral("The page to show."));
    parser.process(QCoreApplication::arguments());
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    mlt::page_host::InstallUiThreadPump(mlt::gui::DeliverWaitingCalls);
    mlt::page_host::PageHostSettings settings;
    settings.serviceHost = parser.isSet(serviceHost) ? parser.value(serviceHost).toStdString()
                                                     : RegisteredServiceHost(settings.serviceHost);
    mlt::page_host::CPageHost host(settings);
    // A test that drives the host answers its boxes itself: a logged box is closed with OK.
    if (mlt::gui::IsMessageBoxLogAsked())
        host.SetMessageBoxHandler([](const std::string& text, const std::string&, unsigned) -> long {
            mlt::gui::LogMessageBox(text);
            return IDOK;
        });
    QObject::connect(host.View()->page(), &QWebEnginePage::windowCloseRequested, [] { PostQuitMessage(0); });
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [] { PostQuitMessage(0); });
    host.View()->resize(1024, 768);
    host.View()->show();
    host.Open(parser.positionalArguments().front().toStdString());
    return windowSystem.Run();
}
