// The test-only variables that aim the program at a service double: a good host:port moves every host it stands
// for, anything else leaves the service's own hosts.

#include "TestServiceHook.h"
#include "WebServiceEndpoints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct EndpointsSnapshot {
    WebServiceEndpoint rpc = g_rpcEndpoint;
    WebServiceEndpoint upload = g_uploadEndpoint;
    std::string webHost = g_serviceWebHost;
    std::string pictureHost = g_servicePictureHost;
    std::string uploadDomain = g_uploadServerDomain;

    void Restore() const
    {
        g_rpcEndpoint = rpc;
        g_uploadEndpoint = upload;
        g_serviceWebHost = webHost;
        g_servicePictureHost = pictureHost;
        g_uploadServerDomain = uploadDomain;
    }
};

class TestServiceHookTest : public ::testing::Test {
protected:
    ~TestServiceHookTest() override
    {
        ::unsetenv("MIRELTO_TEST_SERVICE");
        ::unsetenv("MIRELTO_TEST_UPLOAD_SERVICE");
        m_before.Restore();
    }

    const EndpointsSnapshot m_before{};
};

TEST_F(TestServiceHookTest, HostAndPortAimEveryHostTheyStandFor)
{
    ::setenv("MIRELTO_TEST_SERVICE", "127.0.0.1:8123", 1);
    ::setenv("MIRELTO_TEST_UPLOAD_SERVICE", "127.0.0.2:8124", 1);
    AimAtTestServiceIfAsked();
    EXPECT_EQ("127.0.0.1", g_rpcEndpoint.host);
    EXPECT_EQ(8123, g_rpcEndpoint.port);
    EXPECT_EQ("127.0.0.1:8123", g_serviceWebHost);
    EXPECT_EQ("127.0.0.1:8123", g_servicePictureHost);
    EXPECT_EQ("127.0.0.2", g_uploadEndpoint.host);
    EXPECT_EQ(8124, g_uploadEndpoint.port);
    EXPECT_EQ("127.0.0.2", g_uploadServerDomain);
}

TEST_F(TestServiceHookTest, ValuesThatAreNotHostAndPortChangeNothing)
{
    for (const char* value : {"", "127.0.0.1", ":8123", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:81x",
             "127.0.0.1:-80", "127.0.0.1:99999999999"}) {
        SCOPED_TRACE(value);
        ::setenv("MIRELTO_TEST_SERVICE", value, 1);
        ::setenv("MIRELTO_TEST_UPLOAD_SERVICE", value, 1);
        AimAtTestServiceIfAsked();
        EXPECT_EQ(m_before.rpc.host, g_rpcEndpoint.host);
        EXPECT_EQ(m_before.rpc.port, g_rpcEndpoint.port);
        EXPECT_EQ(m_before.webHost, g_serviceWebHost);
        EXPECT_EQ(m_before.upload.host, g_uploadEndpoint.host);
        EXPECT_EQ(m_before.uploadDomain, g_uploadServerDomain);
    }
}

} // namespace
