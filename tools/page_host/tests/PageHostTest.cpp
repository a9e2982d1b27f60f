#include "ComPtr.h"
#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "ComponentCategories.h"
#include "PageTestSupport.h"
#include "ServerLibrary.h"
#include "TestPatience.h"
#include "TestServerTypes.h"
#include "Unicode.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

using mlt::test::CPageHostHarness;
using mlt::test::CTestPageServer;

class PageHostTest : public testing::Test {
protected:
    // Uses EXPECT because ASSERT returns from the function, which a constructor does not allow. A
    // failure here therefore does not stop the test body.
    PageHostTest()
    {
        EXPECT_EQ(m_library.Load(Utf8ToCString(MLT_TEST_SERVER_PATH)), S_OK) << m_library.Error();
        EXPECT_EQ(m_library.RegisterServer(), S_OK);
        m_server.AddPage(QStringLiteral("/page.htm"), {QStringLiteral("<html><body>page</body></html>"), {}});
    }
    ~PageHostTest() override
    {
        m_library.UnregisterServer();
        CoFreeUnusedLibraries();
    }

    // Not part of the set-up, so that a test can first see the class refused without the mark. The
    // ASSERTs need a void function and end only this helper, not the test that calls it.
    static void MarkGreeterSafeForScripting()
    {
        CComPtr<ICatRegister> categories;
        ASSERT_EQ(CreateComponentCategoriesManager(IID_ICatRegister, categories.ReceiveVoid()), S_OK);
        CATID safe[] = {CATID_SafeForScripting};
        ASSERT_EQ(categories->RegisterClassImplCategories(CLSID_TestGreeter, 1, safe), S_OK);
    }

    std::string TrustedPage() const { return m_server.Address("127.0.0.1", "/page.htm"); }

    // Members are destroyed in reverse order: the harness with its page first, then the server it
    // loads from, then the library and the registry.
    mlt::test::CTempRegistry m_registry;
    CServerLibrary m_library;
    CTestPageServer m_server;
    CPageHostHarness m_harness;
};

TEST_F(PageHostTest, ATrustedPageCallsASafeComponentByNameAndById)
{
    MarkGreeterSafeForScripting();
    ASSERT_TRUE(m_harness.Load(TrustedPage()));
    EXPECT_TRUE(m_harness.Host().IsPageTrusted());

    // Calls the same method by name and by its id 1, then reads a property. LiveCount is 1 because
    // only this one greeter exists.
    QVariantMap reply = m_harness.Await(QStringLiteral(
        "mltCreateObject('ComTest.Greeter').then(async g => [await g.Greet('page'), await g.invokeId(1, 'by id'),"
        " await g.getProperty('LiveCount')])"));
    ASSERT_TRUE(reply[QStringLiteral("ok")].toBool()) << reply[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(reply[QStringLiteral("value")].toList(),
        (QVariantList{QStringLiteral("Hello, page"), QStringLiteral("Hello, by id"), 1}));

    // The id form of the name leads to the same class, and the number 12 reaches the text
    // parameter as "12".
    reply = m_harness.Await(
        QStringLiteral("mltCreateObject('clsid:5B1C2E70-4D3A-4F1B-9C8E-2A6F0B7D1E01').then(g => g.Greet(12))"));
    EXPECT_EQ(reply[QStringLiteral("value")].toString(), QStringLiteral("Hello, 12"));

    // A wrong call reaches the page as a rejected promise carrying the result code.
    reply = m_harness.Await(QStringLiteral("mltCreateObject('ComTest.Greeter').then(g => g.Greet())"));
    EXPECT_FALSE(reply[QStringLiteral("ok")].toBool());
    // 8002000e is DISP_E_BADPARAMCOUNT: Greet was called without its argument.
    EXPECT_NE(reply[QStringLiteral("error")].toString().indexOf(QStringLiteral("8002000e")), -1);
    reply = m_harness.Await(QStringLiteral("mltCreateObject('ComTest.Greeter').then(g => g.Shout('x'))"));
    EXPECT_FALSE(reply[QStringLiteral("ok")].toBool());
}

TEST_F(PageHostTest, ThePagesOfOtherSitesAndUnsafeClassesAreRefused)
{
    ASSERT_TRUE(m_harness.Load(TrustedPage()));
    // Asked before the class is marked, so this refusal comes from the missing mark and not from
    // the page, which is under the service's host.
    QVariantMap reply = m_harness.Await(QStringLiteral("mltCreateObject('ComTest.Greeter')"));
    EXPECT_FALSE(reply[QStringLiteral("ok")].toBool()) << "not registered as safe for scripting";
    reply = m_harness.Await(QStringLiteral("mltCreateObject('No.Such.Class')"));
    EXPECT_FALSE(reply[QStringLiteral("ok")].toBool());

    // Now the class is marked, so the page's host is the only thing left to refuse it; the error
    // text confirms that reason.
    MarkGreeterSafeForScripting();
    ASSERT_TRUE(m_harness.Load(m_server.Address("localhost", "/page.htm")));
    EXPECT_FALSE(m_harness.Host().IsPageTrusted());
    reply = m_harness.Await(QStringLiteral("mltCreateObject('ComTest.Greeter')"));
    EXPECT_FALSE(reply[QStringLiteral("ok")].toBool());
    EXPECT_NE(reply[QStringLiteral("error")].toString().indexOf(QStringLiteral("may not create")), -1);
}

TEST_F(PageHostTest, LeavingAPageLetsItsComponentsGo)
{
    MarkGreeterSafeForScripting();
    ASSERT_TRUE(m_harness.Load(TrustedPage()));
    // The script keeps the greeter on window, so it is still referenced when the page is left.
    ASSERT_TRUE(m_harness
                    .Await(QStringLiteral(
                        "mltCreateObject('ComTest.Greeter').then(g => window.kept = g)"))[QStringLiteral("ok")]
                    .toBool());
    // The query makes it a different address, while the server cuts it off and answers with the
    // same page.
    ASSERT_TRUE(m_harness.Load(TrustedPage() + "?again"));
    const QVariantMap reply
        = m_harness.Await(QStringLiteral("mltCreateObject('ComTest.Greeter').then(g => g.getProperty('LiveCount'))"));
    // Counts only the greeter just created; if the kept one had survived the change of page, this
    // would be 2.
    EXPECT_EQ(reply[QStringLiteral("value")].toInt(), 1);
}

// Stands in for the desktop's opener of addresses: what the web engine would hand to the desktop reaches it.
class CDesktopOpener : public QObject {
    Q_OBJECT

public:
    explicit CDesktopOpener(const QString& scheme) : m_scheme(scheme)
    {
        // Qt calls the handler by the slot's name, so "Open" must match the slot below.
        QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~CDesktopOpener() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened.append(url.toString()); }

private:
    QString m_scheme;
};

TEST_F(PageHostTest, ThePageLeavesOnlyForTheAllowedSitesAndHandsNothingToTheDesktop)
{
    const CDesktopOpener desktop(QStringLiteral("mltother"));
    m_server.AddPage(QStringLiteral("/links.htm"),
        {QStringLiteral("<html><body style='margin:0'><a href='mltother:hello' "
                        "style='display:block;width:600px;height:400px'>another program</a></body></html>"),
            {}});
    // The view must be shown at a real size, or the mouse click would have nothing to land on.
    QWebEngineView* view = m_harness.Host().View();
    view->resize(800, 600);
    view->show();
    const std::string links = m_server.Address("127.0.0.1", "/links.htm");
    ASSERT_TRUE(m_harness.Load(links));

    // A click on a link of another program's scheme, the user's own gesture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // The web engine takes its input in a child widget, the focus proxy, which may appear only
    // after the view does; the click has to go there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusProxy() != nullptr; }, mlt::test::kWaitPatience));
    QTest::qWait(500);
    // The point (100, 100) lies inside the link, which fills 600 by 400 pixels from the corner
    // because the body has no margin.
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
    // That nothing happens cannot be waited for, so the test gives an unwanted opening a fixed
    // time to show itself.
    QTest::qWait(1000);
    // Scripts that try to go to another program, to another site and to a file.
    for (const char* address : {"mltother:script", "http://elsewhere.invalid/page.htm", "file:///etc/hostname",
             "data:text/html,<p>here</p>"}) {
        // "ok" says only that the assignment ran; a refused navigation raises no error in the
        // script. The checks after the loop tell whether the page stayed.
        EXPECT_TRUE(
            m_harness.Await(QStringLiteral("location.href = '%1'").arg(QLatin1String(address)))[QStringLiteral("ok")]
                .toBool());
    }
    QTest::qWait(1500);
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.join(u' ').toStdString();
    EXPECT_EQ(m_harness.Host().Address(), links);

    // A site the host allows is shown.
    const std::string other = m_server.Address("localhost", "/page.htm");
    // Uses Evaluate rather than Await, whose answer is kept on window and would be lost with the
    // page being left.
    m_harness.Evaluate(QStringLiteral("location.href = '%1'").arg(QString::fromStdString(other)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_harness.Host().Address() == other; }, mlt::test::kWaitPatience));
}

TEST_F(PageHostTest, TheDocumentCookieIsWhatThePageScriptReads)
{
    // Three cookies of which the script may read one: uuid. "secret" is HttpOnly, and "deep"
    // belongs to a path that /login.htm is not under.
    m_server.AddPage(QStringLiteral("/login.htm"),
        {QStringLiteral("<html><body>login</body></html>"),
            {QStringLiteral("Set-Cookie: uuid=7; Path=/"), QStringLiteral("Set-Cookie: secret=x; Path=/; HttpOnly"),
                QStringLiteral("Set-Cookie: deep=1; Path=/elsewhere")}});
    ASSERT_TRUE(m_harness.Load(m_server.Address("127.0.0.1", "/login.htm")));
    ASSERT_TRUE(m_harness.Await(QStringLiteral("document.cookie = 'rHash=a; path=/'"))[QStringLiteral("ok")].toBool());

    // Waits until the host reports the cookie set by script, so that the comparison does not
    // depend on timing.
    ASSERT_TRUE(m_harness.WaitForCookie("rHash"));
    EXPECT_EQ(m_harness.Host().DocumentCookie(), "uuid=7; rHash=a");
    EXPECT_EQ(m_harness.Await(QStringLiteral("document.cookie"))[QStringLiteral("value")].toString(),
        QStringLiteral("uuid=7; rHash=a"));

    // Another site's page sees none of them.
    ASSERT_TRUE(m_harness.Load(m_server.Address("localhost", "/page.htm")));
    EXPECT_EQ(m_harness.Host().DocumentCookie(), "");
}

} // namespace

int main(int argc, char** argv)
{
    return mlt::test::RunPageTests(argc, argv);
}

#include "PageHostTest.moc"
