// The sign-in's steps against the service double: the outcomes the login panel turns into its messages.

#include "SignInSequence.h"
#include "LoopbackProxy.h"
#include "ProfileFile.h"
#include "ProxySettingsScope.h"
#include "TestSupport.h"
#include "WebServiceTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::CLoopbackProxy;

class SignInSequenceTest : public mlt::test::WebServiceTest {
protected:
    SignInSequenceTest()
    {
        m_double.Service("add_account", "{'name': 'ann', 'password': 'pw'}");
        g_uploadAvailable = 0;
    }

    mlt::test::CTempFolder m_folder;
    const CString m_config = m_folder.File(u"config.ini");
    mlt::test::CProxySettingsScope m_proxyScope;
};

TEST_F(SignInSequenceTest, RightPasswordSignsInWithAnIdRangeAndAnUploadServer)
{
    EXPECT_EQ(SignInOutcome::SignedIn, RunSignIn(u"ann", u"pw", m_config));
    EXPECT_FALSE(g_authString.empty());
    const int from = GetPrivateProfileInt(u"GID_SCOPE", u"FROM", -1, m_config);
    const int to = GetPrivateProfileInt(u"GID_SCOPE", u"TO", -1, m_config);
    EXPECT_EQ(1999, to - from);
    EXPECT_EQ(to, g_gidScopeTo.load());
    EXPECT_EQ(0, GetPrivateProfileInt(u"TRAIN", u"ISTRAIN", -1, m_config));
    EXPECT_EQ(m_config, g_configIniPath);
    EXPECT_EQ(g_uploadAvailable, 1);
    EXPECT_EQ("127.0.0.1", g_uploadServerHost);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SignInSequenceTest, AWideEnoughRangeIsKeptAndNotWrittenBack)
{
    // The catalogue may advance FROM while the service is asked: the step leaves it alone.
    mlt::test::WriteFileBytes(m_config, "[GID_SCOPE]\nFROM=10\nTO=5000\n[TRAIN]\nISTRAIN=1\n");
    EXPECT_EQ(SignInOutcome::SignedIn, RunSignIn(u"ann", u"pw", m_config));
    EXPECT_EQ(5000, g_gidScopeTo.load());
    EXPECT_EQ(1, g_trainFlag);
    EXPECT_EQ("[GID_SCOPE]\nFROM=10\nTO=5000\n[TRAIN]\nISTRAIN=1\n", mlt::test::ReadFileBytes(m_config));
}

TEST_F(SignInSequenceTest, ARangeBelowZeroIsReplacedByTheServices)
{
    // No range the service grants starts below zero; this one spans more than an int can count, and its width
    // taken in int overflowed.
    mlt::test::WriteFileBytes(m_config, "[GID_SCOPE]\nFROM=-2147483648\nTO=2147483647\n");
    EXPECT_EQ(SignInOutcome::SignedIn, RunSignIn(u"ann", u"pw", m_config));
    const int from = GetPrivateProfileInt(u"GID_SCOPE", u"FROM", -1, m_config);
    const int to = GetPrivateProfileInt(u"GID_SCOPE", u"TO", -1, m_config);
    EXPECT_GE(from, 0);
    EXPECT_EQ(1999, to - from);
    EXPECT_EQ(to, g_gidScopeTo.load());
}

TEST_F(SignInSequenceTest, FailuresEndTheSignInButTheUploadServerIsStillAsked)
{
    // A wrong password: the service's fault is shown through the main window.
    EXPECT_EQ(SignInOutcome::Refused, RunSignIn(u"ann", u"wrong", m_config));
    ASSERT_EQ(1u, Shown().size());
    EXPECT_TRUE(Shown().front().viaMainWindow);
    EXPECT_EQ(g_uploadAvailable, 1);

    // An unreachable service: no answer, and nothing shown by the client.
    CLoopbackProxy closed(std::nullopt);
    g_rpcEndpoint.port = closed.Port();
    closed.Request();
    EXPECT_EQ(SignInOutcome::NoAnswer, RunSignIn(u"ann", u"pw", m_config));
    EXPECT_EQ(1u, Shown().size());
    EXPECT_EQ(-1, GetPrivateProfileInt(u"GID_SCOPE", u"TO", -1, m_config));
}

} // namespace
