// page_host: shows a page of the picture service whose script may use the registered components.
//
//     page_host [--service-host HOST] <address>
//
// The service's host is the value "ServiceHost" of HKEY_CURRENT_USER\Software\Mirelto\PageHost in the registry
// stand-in unless given; without either it is "mirelto.com".

#include "PageHost.h"
#include "Registry.h"
#include "Unicode.h"

#include <QApplication>
#include <QCommandLineParser>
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
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a page of the picture service with its components."));
    parser.addHelpOption();
    const QCommandLineOption serviceHost(QStringLiteral("service-host"),
        QStringLiteral("The host whose pages may script components."), QStringLiteral("host"));
    parser.addOption(serviceHost);
    parser.addPositionalArgument(QStringLiteral("address"), QStringLiteral("The page to show."));
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    mlt::page_host::InstallUiThreadPump();
    mlt::page_host::PageHostSettings settings;
    settings.serviceHost = parser.isSet(serviceHost) ? parser.value(serviceHost).toStdString()
                                                     : RegisteredServiceHost(settings.serviceHost);
    mlt::page_host::CPageHost host(settings);
    host.View()->resize(1024, 768);
    host.View()->show();
    host.Open(parser.positionalArguments().front().toStdString());
    return QApplication::exec();
}
