// The proxy test against a small proxy of the test's own on loopback.

#include "ProxyConnectTest.h"
#include "LoopbackProxy.h"
#include "SocketWait.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::CLoopbackProxy;

// The header brings its own line end, as it goes into the CONNECT request unchanged.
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
    // An empty reply closes the connection, which fails at once; no reply at all keeps it open
    // until the limit of 500 runs out, which is the only case that counts as timed out.
    const Case cases[] = {
        {"HTTP/1.1 200 Connection established\r\n\r\n", ProxyTestResult::Passed},
        {"HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n", ProxyTestResult::Failed},
        {"", ProxyTestResult::Failed},
        {std::nullopt, ProxyTestResult::TimedOut},
    };
    for (const Case& c : cases) {
        // The proxy's thread accepts a single connection, so each case needs a proxy of its own.
        CLoopbackProxy proxy(c.reply);
        EXPECT_EQ(c.result, RunProxyConnectTest(LoopbackProxySettings(proxy.Port()), "rpc.example", 80, 500, nullptr))
            << c.reply.value_or("(silent)");
        // Request() joins the proxy's thread, which stays until the client has closed its end, so
        // it may be called only after the test run has returned.
        EXPECT_EQ("CONNECT rpc.example:80 HTTP/1.1\r\nUser-Agent:MyApp/0.1\r\n"
                  "Proxy-Authorization: Basic YW5uOnB3\r\n\r\n",
            proxy.Request());
    }
}

TEST(ProxyConnectTest, FailsWithoutAProxyToTalkTo)
{
    // Started only to be given a free port.
    CLoopbackProxy closed(std::nullopt);
    const int unusedPort = closed.Port();
    // Shuts the listener down and joins its thread, so that nothing accepts on that port any more.
    closed.Request();
    // A host name is not taken: the proxy is named by its address.
    EXPECT_EQ(ProxyTestResult::Failed,
        RunProxyConnectTest({true, "localhost", unusedPort, ""}, "rpc.example", 80, 500, nullptr));
    EXPECT_EQ(ProxyTestResult::Failed,
        RunProxyConnectTest({true, "127.0.0.1", unusedPort, ""}, "rpc.example", 80, 500, nullptr));
}

TEST(ProxyConnectTest, AnInterruptEndsTheWait)
{
    // The proxy stays silent and the limit is long, so Failed instead of TimedOut shows that the
    // interrupt, raised before the wait begins, ended it.
    CLoopbackProxy proxy(std::nullopt);
    CSocketInterrupt interrupt;
    interrupt.Raise();
    EXPECT_EQ(ProxyTestResult::Failed,
        RunProxyConnectTest(LoopbackProxySettings(proxy.Port()), "rpc.example", 80, 10000, &interrupt));
}

} // namespace
