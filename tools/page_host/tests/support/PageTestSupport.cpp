/*
 * Gives the tests a web server and a page host to drive, both in the test's own thread. Since the
 * web engine answers by callback, each waiting call spins the event loop until its answer is there
 * or the time is up; the same loop lets the server reply. Load comes first, then Evaluate for a
 * plain script result or Await for a promise.
 */
#include "PageTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace mlt::test {

namespace {

constexpr int kWaitMs = 20000;

// Processes events until done() holds or the time is up.
bool SpinUntil(const std::function<bool()>& done, int milliseconds = kWaitMs)
{
    // The condition is tested before the time, so one that already holds succeeds without
    // processing any events.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

CTestPageServer::CTestPageServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // No port is given, so the system picks a free one; Address must therefore be asked for it
    // after this.
    m_server.listen(QHostAddress::LocalHost);
}

std::string CTestPageServer::Address(const std::string& host, const std::string& path) const
{
    return "http://" + host + ":" + std::to_string(Port()) + path;
}

void CTestPageServer::AddPage(const QString& path, const TestPage& page)
{
    m_pages.insert(path, page);
}

void CTestPageServer::Answer(QTcpSocket* socket)
{
    // A request may arrive in pieces. What has come so far is kept on the socket, and nothing is
    // answered until the empty line that ends the headers.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    // "GET /page.htm?again HTTP/1.1" splits into three parts; the second, cut at the question
    // mark, gives the key "/page.htm".
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    QByteArray reply;
    if (const auto page = m_pages.constFind(path.section(u'?', 0, 0)); page != m_pages.constEnd()) {
        const QByteArray body = page->html.toUtf8();
        // The length counts the UTF-8 bytes of the body, not its characters.
        reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
        for (const QString& header : page->headers)
            reply += header.toUtf8() + "\r\n";
        reply += "\r\n" + body;
    } else {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    socket->write(reply);
    // Closes only after the reply waiting in the socket has been written.
    socket->disconnectFromHost();
}

// localhost is allowed as another host, so its pages load but may not create components unless it
// is also the service's host.
CPageHostHarness::CPageHostHarness(const std::string& serviceHost)
    : m_host(page_host::PageHostSettings{serviceHost, {"localhost"}, {}})
{
    // Records the box and answers 1, which is IDOK, so no modal box holds up a test.
    m_host.SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned type) {
        m_messageBoxes.push_back({text, caption, type});
        return 1L;
    });
}

bool CPageHostHarness::Load(const std::string& address)
{
    bool finished = false;
    bool succeeded = false;
    // The connection ends with this object, so after a timeout a late loadFinished cannot reach
    // the local variables.
    QObject context;
    QObject::connect(m_host.View()->page(), &QWebEnginePage::loadFinished, &context, [&](bool ok) {
        finished = true;
        succeeded = ok;
    });
    m_host.Open(address);
    return SpinUntil([&] { return finished; }) && succeeded;
}

// Gives an invalid QVariant when no answer comes in time.
QVariant CPageHostHarness::Evaluate(const QString& script)
{
    bool done = false;
    QVariant result;
    m_host.View()->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    SpinUntil([&] { return done; });
    return result;
}

QVariantMap CPageHostHarness::Await(const QString& expression)
{
    // runJavaScript does not wait for promises, so the outcome is left on window and polled. The
    // expression runs inside then(), which turns an exception it throws into a rejection as well.
    // An undefined value becomes null so that the "value" entry is kept.
    Evaluate(QStringLiteral("window.__mltTestResult = undefined; Promise.resolve().then(() => (%1)).then("
                            "v => { window.__mltTestResult = {ok: true, value: v === undefined ? null : v}; },"
                            "e => { window.__mltTestResult = {ok: false, error: String(e && e.message || e)}; });")
                 .arg(expression));
    QVariant result;
    const bool answered = SpinUntil([&] {
        result = Evaluate(QStringLiteral("window.__mltTestResult"));
        return result.isValid() && !result.isNull();
    });
    // A timeout takes the form of a rejection, so callers read "ok" and "error" in either case.
    if (!answered)
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no answer in time")}};
    return result.toMap();
}

bool CPageHostHarness::WaitForCookie(const std::string& name)
{
    // The leading "; " on both sides makes the whole name match: "Hash" is not found in "; uuid=7;
    // rHash=a", but "rHash" is.
    return SpinUntil([&] { return ("; " + m_host.DocumentCookie()).find("; " + name + "=") != std::string::npos; });
}

int RunPageTests(int argc, char** argv)
{
    // Qt wants this attribute set before the application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    page_host::InstallUiThreadPump();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace mlt::test
