#include "BrowserProxy.h"
#include "ComTestSupport.h"
#include "FakePage.h"
#include "MltWebUploadCtrl.h"
#include "ProxySettings.h"
#include "UploadGlobals.h"
#include "UploadPageCheck.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using mlt::test::CFakePage;

class ControlTest : public testing::Test {
protected:
    ControlTest()
    {
        m_page = CComObjectNoLock<CFakePage>::Create();
        m_control = CComObject<CMltWebUploadCtrl>::Create();
        m_control->SetClientSite(m_page.p);
        g_userId.clear();
        g_authString.clear();
    }
    ~ControlTest() override { m_control->SetClientSite(nullptr); }

    mlt::test::CTempRegistry m_registry;
    CComPtr<CComObjectNoLock<CFakePage>> m_page;
    CComPtr<CComObject<CMltWebUploadCtrl>> m_control;
};

TEST_F(ControlTest, TheAuthenticationTextComesFromThePagesCookies)
{
    const struct {
        const char* cookies;
        int result;
        const char* userId;
        const char* authString;
    } cases[] = {
        // The first cookie has no blank before it, so a user id there is not found.
        {"uuid=7; rHash=a", kNoUserSignedIn, "", ""},
        {"", kNoUserSignedIn, "", ""},
        {"a=1; uuid=7; rHash=a", kAuthStringBuilt, "7", "timezone=; uuid=7; domain=; nickName=; rHash=a; wHash="},
        {"a=1; uuidx=5; uuid=9; timezone=8; domain=d; nickName=n; rHash=r; wHash=w", kAuthStringBuilt, "9",
            "timezone=8; uuid=9; domain=d; nickName=n; rHash=r; wHash=w"},
    };
    for (const auto& c : cases) {
        g_authString.clear();
        m_page->cookieText = c.cookies;
        EXPECT_EQ(m_control->BuildAuthString(), c.result) << c.cookies;
        EXPECT_EQ(g_userId, c.userId) << c.cookies;
        EXPECT_EQ(g_authString, c.authString) << c.cookies;
    }
    EXPECT_EQ(m_control->CookieText(), cases[3].cookies);
}

TEST_F(ControlTest, ShowUiNeedsASignedInUserOnAPageOfTheService)
{
    m_page->cookieText = "uuid=7";
    EXPECT_EQ(m_control->ShowUI(), S_OK);
    EXPECT_EQ(m_page->messages, (std::vector<std::string>{"Mirelto: 没有获得用户信息，请登陆。 (0)"}));

    // With a user the visit opens the upload panel, which a host without a window system cannot show.
    m_page->messages.clear();
    m_page->cookieText = "a=1; uuid=7";
    EXPECT_EQ(m_control->ShowUI(), E_FAIL);
    EXPECT_TRUE(m_page->messages.empty());
    EXPECT_EQ(g_userId, "7");
    EXPECT_FALSE(IsUploadPageTrusted()) << "the visit's page check ends with the visit";

    // A page of another site learns nothing and reaches nothing.
    g_userId.clear();
    m_page->address = "http://mirelto.com.example.net/upload.htm";
    EXPECT_EQ(m_control->ShowUI(), E_ACCESSDENIED);
    EXPECT_TRUE(g_userId.empty());
    EXPECT_TRUE(m_page->messages.empty());
}

TEST_F(ControlTest, TheServiceHostIsASetting)
{
    m_page->address = "http://127.0.0.1:8000/upload.htm";
    EXPECT_FALSE(m_control->IsPageTrusted());
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(u"ServiceHost", u"127.0.0.1"), ERROR_SUCCESS);
    EXPECT_TRUE(m_control->IsPageTrusted());

    m_control->SetClientSite(nullptr);
    EXPECT_FALSE(m_control->IsPageTrusted());
    EXPECT_EQ(m_control->ShowUI(), E_ACCESSDENIED);
}

TEST_F(ControlTest, GetVersionNeedsNoUser)
{
    CComBSTR version;
    ASSERT_EQ(m_control->GetVersion(version.Receive()), S_OK);
    EXPECT_EQ(version.View(), u"1.0.1.2");
    m_control->SetClientSite(nullptr);
    ASSERT_EQ(m_control->GetVersion(version.Receive()), S_OK);
    EXPECT_EQ(version.View(), u"1.0.1.2");
}

TEST(BrowserProxyTest, TheHttpEntryOrTheWholeTextNamesTheProxy)
{
    const struct {
        const char* text;
        const char* host; // null: no proxy
        int port;
    } cases[] = {
        {"Proxy.Example:8080", "proxy.example", 8080},
        {"ftp=f:21 http=web.proxy:3128 https=s:443", "web.proxy", 3128},
        {"https=s:443 http=last:81", "last", 81},
        {"http=noport https=s:443", nullptr, 0},
        {"noport", nullptr, 0},
        {"host:", "host", 0},
    };
    for (const auto& c : cases) {
        const std::optional<ProxyAddress> proxy = ParseBrowserProxyText(c.text);
        ASSERT_EQ(proxy.has_value(), c.host != nullptr) << c.text;
        if (proxy) {
            EXPECT_EQ(proxy->host, c.host) << c.text;
            EXPECT_EQ(proxy->port, c.port) << c.text;
        }
    }
    EXPECT_EQ(ParseBrowserProxyText(std::string(200, 'h') + ":1")->host.size(), 127u);
}

TEST(BrowserProxyTest, TheDesktopsProxyBecomesTheClientsProxy)
{
    {
        const mlt::test::CScopedEnvironment proxy("http_proxy", "http://user:secret@proxy.local:3128/");
        CMltWebUploadCtrl::ReadProxySetting();
        EXPECT_EQ(g_proxyUse, 1);
        EXPECT_STREQ(g_proxyServer, "proxy.local");
        EXPECT_EQ(g_proxyPort, 3128);
    }
    const mlt::test::CScopedEnvironment none("http_proxy", "");
    const mlt::test::CScopedEnvironment noneEither("HTTP_PROXY", "");
    CMltWebUploadCtrl::ReadProxySetting();
    EXPECT_EQ(g_proxyUse, 0);
}

} // namespace
