#pragma once
// Helpers for tests that show pages in the page host: a web server on the loopback address serving pages the
// test gives it, and a host whose pages' scripts the test runs and waits for. Tests run in a QApplication made
// by RunPageTests.

#include "PageHost.h"

#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QVariant>

#include <string>
#include <vector>

namespace mlt::test {

struct TestPage {
    QString html;
    // Extra header lines of the reply, e.g. "Set-Cookie: uuid=7; Path=/".
    QStringList headers;
};

class CTestPageServer {
public:
    CTestPageServer();

    int Port() const { return static_cast<int>(m_server.serverPort()); }
    // "http://<host>:<port><path>"; the same server answers as 127.0.0.1 and as localhost, two sites.
    std::string Address(const std::string& host, const std::string& path) const;
    void AddPage(const QString& path, const TestPage& page);

private:
    void Answer(class QTcpSocket* socket);

    QTcpServer m_server;
    QMap<QString, TestPage> m_pages;
};

struct MessageBoxCall {
    std::string text;
    std::string caption;
    unsigned type = 0;
};

// The host shows the pages of the service's host and of "localhost", another site.
class CPageHostHarness {
public:
    explicit CPageHostHarness(const std::string& serviceHost = "127.0.0.1");

    page_host::CPageHost& Host() { return m_host; }
    // Opens the page and waits until it has loaded; false when it did not.
    bool Load(const std::string& address);
    // Runs a script expression in the page; a promise it gives is waited for. {ok, value} or {ok: false, error}.
    QVariantMap Await(const QString& expression);
    // Runs a script in the page and gives its value; for a script that leaves the page, whose answer may never come.
    QVariant Evaluate(const QString& script);
    const std::vector<MessageBoxCall>& MessageBoxes() const { return m_messageBoxes; }
    // Waits until the host's cookies of the shown page hold one of that name: the engine tells the host a little
    // after the page's script has set it. False when it does not in time.
    bool WaitForCookie(const std::string& name);

private:
    page_host::CPageHost m_host;
    std::vector<MessageBoxCall> m_messageBoxes;
};

// The main of a page test program: a QApplication, then every test.
int RunPageTests(int argc, char** argv);

} // namespace mlt::test
