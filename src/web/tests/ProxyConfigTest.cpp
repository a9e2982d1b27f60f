// The proxy settings in "config.ini" and in the login panel's form.

#include "ProxyConfig.h"
#include "ProfileFile.h"
#include "ProxySettingsScope.h"
#include "SecretStore.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using mlt::test::CEnvironmentKeeper;
using mlt::test::CTempFolder;
using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

class ProxyConfigTest : public ::testing::Test {
protected:
    // The store outlives each test. A password left there could stand in for an empty PASSWD key
    // and switch the proxy on where a test expects it off.
    void SetUp() override { GetSecretStore().Remove(kProxyPasswordSecret); }

    CTempFolder m_folder;
    // Built from m_folder, so it must stay declared after it.
    const CString m_config = m_folder.File(u"config.ini");
    mlt::test::CProxySettingsScope m_proxyScope;
    CEnvironmentKeeper m_environment{"http_proxy", "HTTP_PROXY"};
};

TEST_F(ProxyConfigTest, IncompleteSettingsLeaveTheProxyOffWithTheBrowsersHostAndPort)
{
    struct Case {
        const char* file;
        const char* browser;
        int use;
        const char* server;
        int port;
    };
    const Case cases[] = {
        {"[PROXY]\nUSE=1\nSERVER=10.1.2.3\nPORT=3128\nUSER=ann\nPASSWD=pw\n", "", 1, "10.1.2.3", 3128},
        {"[PROXY]\nUSE=0\nSERVER=10.1.2.3\nPORT=3128\nUSER=ann\nPASSWD=pw\n", "", 0, "10.1.2.3", 3128},
        {"[PROXY]\nUSE=1\nSERVER=10.1.2.3\nPORT=3128\nUSER=\nPASSWD=pw\n", "http://browser.example:8080/", 0,
            "browser.example", 8080},
        {"[PROXY]\nUSE=1\nSERVER=10.1.2.3\nPORT=3128\nUSER=ann\nPASSWD=\n", "", 0, "10.1.2.3", 3128},
        {"[PROXY]\nUSE=1\nSERVER=10.1.2.3\nUSER=ann\nPASSWD=pw\n", "h:1", 0, "h", 1},
        {"", "", 0, "", 0},
    };
    for (const Case& c : cases) {
        // Reading a file moves its PASSWD into the store, so the "pw" of an earlier case would
        // otherwise complete the case whose PASSWD is empty.
        GetSecretStore().Remove(kProxyPasswordSecret);
        CEnvironmentKeeper::Set("http_proxy", c.browser);
        // Emptied so that only the lower-case variable set above can name a proxy.
        CEnvironmentKeeper::Set("HTTP_PROXY", "");
        // The globals carry over from case to case; the last case expects an empty host and port
        // 0, which would otherwise be left over from "h:1".
        g_proxyServer[0] = '\0';
        g_proxyPort = 0;
        g_proxyAuthHeader.clear();
        WriteFileBytes(m_config, c.file);
        ReadProxySettings(m_config, GetSecretStore());
        EXPECT_EQ(c.use, g_proxyUse) << c.file;
        EXPECT_STREQ(c.server, g_proxyServer) << c.file;
        EXPECT_EQ(c.port, g_proxyPort) << c.file;
        // The header must be there exactly when the proxy is on.
        EXPECT_EQ(c.use == 1, !g_proxyAuthHeader.empty()) << c.file;
    }
}

TEST_F(ProxyConfigTest, WritesEveryKeyAndReadsThemBack)
{
    // The form fills the globals, and WriteProxySettings takes what it writes from them, so the
    // form has to be applied first.
    ASSERT_EQ(ProxyFormResult::Applied, ApplyProxyForm({true, u"10.1.2.3", u"3128", u"ann", u"pw"}));
    WriteProxySettings(m_config, GetSecretStore());
    // PASSWD is written as an empty key because the password itself goes to the secret store.
    EXPECT_EQ("[PROXY]\nUSE=1\nSERVER=10.1.2.3\nPORT=3128\nUSER=ann\nPASSWD=\n", ReadFileBytes(m_config));
    // Copied before the globals are wiped, to compare with the header that the read builds anew.
    const std::string header = g_proxyAuthHeader;
    g_proxyUse = 0;
    g_proxyServer[0] = '\0';
    g_proxyPort = 0;
    g_proxyUser[0] = '\0';
    g_proxyAuthHeader.clear();
    ReadProxySettings(m_config, GetSecretStore());
    EXPECT_EQ(1, g_proxyUse);
    EXPECT_STREQ("10.1.2.3", g_proxyServer);
    EXPECT_EQ(3128, g_proxyPort);
    EXPECT_STREQ("ann", g_proxyUser);
    EXPECT_EQ(header, g_proxyAuthHeader);
}

TEST_F(ProxyConfigTest, FormIsTakenOnlyWhenComplete)
{
    // A host of 128 characters is too long to be used: the form counts as applied, but the proxy
    // stays off.
    const std::u16string tooLong(128, u'h');
    struct Case {
        ProxyForm form;
        ProxyFormResult result;
        int use;
        const char* header;
    };
    // Only an empty server or port has a result of its own. A port of "0" or "-5" is reported as
    // Applied with the proxy off, so callers can't take Applied to mean that it is on. Empty user
    // and password are accepted here, unlike in the file: the header then encodes just ":", which
    // is "Og==", while "ann:pw" gives "YW5uOnB3".
    const Case cases[] = {
        {{false, u"10.1.2.3", u"3128", u"ann", u"pw"}, ProxyFormResult::Applied, 0, ""},
        {{true, u"", u"3128", u"ann", u"pw"}, ProxyFormResult::NoServer, 0, ""},
        {{true, u"10.1.2.3", u"", u"ann", u"pw"}, ProxyFormResult::NoPort, 0, ""},
        {{true, u"10.1.2.3", u"0", u"ann", u"pw"}, ProxyFormResult::Applied, 0, ""},
        {{true, u"10.1.2.3", u"-5", u"ann", u"pw"}, ProxyFormResult::Applied, 0, ""},
        {{true, tooLong.c_str(), u"3128", u"ann", u"pw"}, ProxyFormResult::Applied, 0, ""},
        {{true, u"10.1.2.3", u"3128", u"", u""}, ProxyFormResult::Applied, 1, "Proxy-Authorization: Basic Og==\r\n"},
        {{true, u"10.1.2.3", u"3128", u"ann", u"pw"}, ProxyFormResult::Applied, 1,
            "Proxy-Authorization: Basic YW5uOnB3\r\n"},
    };
    for (const Case& c : cases) {
        // Starts switched on, so that a 0 afterwards shows that the form switched it off.
        g_proxyUse = 1;
        g_proxyAuthHeader.clear();
        EXPECT_EQ(c.result, ApplyProxyForm(c.form)) << WideToUtf8(c.form.server) << WideToUtf8(c.form.port);
        EXPECT_EQ(c.use, g_proxyUse) << WideToUtf8(c.form.server) << WideToUtf8(c.form.port);
        EXPECT_EQ(c.header, g_proxyAuthHeader) << WideToUtf8(c.form.server) << WideToUtf8(c.form.port);
    }
}

} // namespace
