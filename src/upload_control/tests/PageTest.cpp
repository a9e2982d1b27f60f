#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "PageTestSupport.h"
#include "Registry.h"
#include "ServerLibrary.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::MessageBoxCall;

// A page of the service creates the control; the service's host is the loopback address.
class PageTest : public testing::Test {
protected:
    PageTest()
    {
        EXPECT_EQ(m_library.Load(Utf8ToCString(MLT_UPLOAD_LIBRARY_PATH)), S_OK) << m_library.Error();
        EXPECT_EQ(m_library.RegisterServer(), S_OK);
        SetControlServiceHost(u"127.0.0.1");
        m_server.AddPage(QStringLiteral("/upload.htm"), {QStringLiteral("<html><body>upload</body></html>"), {}});
        m_server.AddPage(QStringLiteral("/signed-in.htm"),
            {QStringLiteral("<html><body>welcome</body></html>"), {QStringLiteral("Set-Cookie: timezone=8; Path=/")}});
    }
    ~PageTest() override { CoFreeUnusedLibraries(); }

    static void SetControlServiceHost(const char16_t* host)
    {
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(u"ServiceHost", host), ERROR_SUCCESS);
    }

    QVariantMap Script(const char* expression) { return m_harness.Await(QString::fromUtf8(expression)); }

    mlt::test::CTempRegistry m_registry;
    CServerLibrary m_library;
    mlt::test::CTestPageServer m_server;
    mlt::test::CPageHostHarness m_harness;
};

constexpr const char* kCreate = "mltCreateObject('MLTWEBUPLOAD.MltWebUploadCtrl.1')";
constexpr const char* kShowUI = "mltCreateObject('MLTWEBUPLOAD.MltWebUploadCtrl.1').then(c => c.ShowUI())";

TEST_F(PageTest, APageCreatesTheControlByItsProgIdAndCallsIt)
{
    ASSERT_TRUE(m_harness.Load(m_server.Address("127.0.0.1", "/upload.htm")));
    const QVariantMap reply = Script("mltCreateObject('MLTWEBUPLOAD.MltWebUploadCtrl.1')"
                                     ".then(async c => [await c.GetVersion(), await c.invokeId(2)])");
    ASSERT_TRUE(reply[QStringLiteral("ok")].toBool()) << reply[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(
        reply[QStringLiteral("value")].toList(), (QVariantList{QStringLiteral("1.0.1.2"), QStringLiteral("1.0.1.2")}));

    // Nobody is signed in: the control says so over the page and opens nothing.
    ASSERT_TRUE(Script(kShowUI)[QStringLiteral("ok")].toBool());
    ASSERT_EQ(m_harness.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_harness.MessageBoxes()[0].text, "没有获得用户信息，请登陆。");
    EXPECT_EQ(m_harness.MessageBoxes()[0].caption, "Mirelto");
}

TEST_F(PageTest, TheControlReadsTheCookiesThePageSet)
{
    ASSERT_TRUE(m_harness.Load(m_server.Address("127.0.0.1", "/signed-in.htm")));
    // The page's own cookie follows the service's, so it has the blank the control looks for.
    ASSERT_TRUE(Script("document.cookie = 'uuid=7; path=/'")[QStringLiteral("ok")].toBool());
    ASSERT_TRUE(m_harness.WaitForCookie("uuid"));
    const QVariantMap reply = Script(kShowUI);
    // A signed-in user gets as far as the upload panel, which a host without a window system cannot show.
    EXPECT_FALSE(reply[QStringLiteral("ok")].toBool());
    EXPECT_NE(reply[QStringLiteral("error")].toString().indexOf(QStringLiteral("80004005")), -1)
        << reply[QStringLiteral("error")].toString().toStdString();
    EXPECT_TRUE(m_harness.MessageBoxes().empty());
}

TEST_F(PageTest, PagesOfOtherSitesCannotDriveTheControl)
{
    ASSERT_TRUE(m_harness.Load(m_server.Address("localhost", "/upload.htm")));
    EXPECT_FALSE(Script(kCreate)[QStringLiteral("ok")].toBool());

    // The control keeps its own setting: a page the host trusts but the control does not is refused by the control.
    SetControlServiceHost(u"mirelto.com");
    ASSERT_TRUE(m_harness.Load(m_server.Address("127.0.0.1", "/upload.htm")));
    const QVariantMap reply = Script(kShowUI);
    EXPECT_FALSE(reply[QStringLiteral("ok")].toBool());
    EXPECT_NE(reply[QStringLiteral("error")].toString().indexOf(QStringLiteral("80070005")), -1);
    EXPECT_TRUE(m_harness.MessageBoxes().empty());
}

} // namespace

int main(int argc, char** argv)
{
    return mlt::test::RunPageTests(argc, argv);
}
