// The proxy test against a small proxy of the test's own on loopback.

#include "ProxyConnectTest.h"
#include "SocketWait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

namespace {

// Accepts one connection, reads the request up to its empty line and answers with the reply given (an empty
// one closes the connection; none keeps silent until the client goes).
class CLoopbackProxy {
public:
    explicit CLoopbackProxy(std::optional<std::string> reply) : m_reply(std::move(reply))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    CLoopbackProxy(const CLoopbackProxy&) = delete;
    CLoopbackProxy& operator=(const CLoopbackProxy&) = delete;
    ~CLoopbackProxy()
    {
        Stop();
        ::close(m_listener);
    }

    int Port() const { return m_port; }
    // What the client sent, once it has gone; the proxy then takes no more connections.
    std::string Request()
    {
        Stop();
        return m_request;
    }

private:
    void Stop()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
    }

    void Serve()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        char buffer[512];
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
            if (received <= 0)
                break;
            m_request.append(buffer, static_cast<size_t>(received));
        }
        if (m_reply)
            ::send(connection, m_reply->data(), m_reply->size(), MSG_NOSIGNAL);
        // Stays until the client has gone.
        while (m_reply != "" && ::recv(connection, buffer, sizeof buffer, 0) > 0) {}
        ::close(connection);
    }

    std::optional<std::string> m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::string m_request;
    std::thread m_thread;
};

ProxySettingsCopy LoopbackProxySettings(int port)
{
    return {true, "127.0.0.1", port, "Proxy-Authorization: Basic YW5uOnB3\r\n"};
}

TEST(ProxyConnectTest, PassesOnlyWhenTheFirstAnswerCarries200)
{
    struct Case {
        std::optional<std::string> reply;
        ProxyTestResult result;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 Connection established\r\n\r\n", ProxyTestResult::Passed},
        {"HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n", ProxyTestResult::Failed},
        {"", ProxyTestResult::Failed},
        {std::nullopt, ProxyTestResult::TimedOut},
    };
    for (const Case& c : cases) {
        CLoopbackProxy proxy(c.reply);
        EXPECT_EQ(c.result, RunProxyConnectTest(LoopbackProxySettings(proxy.Port()), "rpc.example", 80, 500, nullptr))
            << c.reply.value_or("(silent)");
        EXPECT_EQ("CONNECT rpc.example:80 HTTP/1.1\r\nUser-Agent:MyApp/0.1\r\n"
                  "Proxy-Authorization: Basic YW5uOnB3\r\n\r\n",
            proxy.Request());
    }
}

TEST(ProxyConnectTest, FailsWithoutAProxyToTalkTo)
{
    CLoopbackProxy closed(std::nullopt);
    const int unusedPort = closed.Port();
    closed.Request();
    // A host name is not taken: the proxy is named by its address.
    EXPECT_EQ(ProxyTestResult::Failed,
        RunProxyConnectTest({true, "localhost", unusedPort, ""}, "rpc.example", 80, 500, nullptr));
    EXPECT_EQ(ProxyTestResult::Failed,
        RunProxyConnectTest({true, "127.0.0.1", unusedPort, ""}, "rpc.example", 80, 500, nullptr));
}

TEST(ProxyConnectTest, AnInterruptEndsTheWait)
{
    CLoopbackProxy proxy(std::nullopt);
    CSocketInterrupt interrupt;
    interrupt.Raise();
    EXPECT_EQ(ProxyTestResult::Failed,
        RunProxyConnectTest(LoopbackProxySettings(proxy.Port()), "rpc.example", 80, 10000, &interrupt));
}

} // namespace
