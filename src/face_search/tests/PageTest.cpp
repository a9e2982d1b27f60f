/*
 * Runs the face search object inside a real page against local doubles, from creation by script to
 * the values the page reads back. The fixture registers the library, points the object at the
 * service double through the registry and serves both the page and its pictures. Each test then
 * loads the page, has a script create the object and checks the script's reply. Two doubles are in
 * play: one stands for the face service and records its requests, the other only serves pictures,
 * so an empty request list on the first shows that no search was sent.
 */
#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "FaceTestPictures.h"
#include "PageTestSupport.h"
#include "Registry.h"
#include "ServerLibrary.h"
#include "ServiceDouble.h"
#include "Unicode.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page of the service creates the face search object, has the astronaut's portrait searched and reads the
// faces, as the service's pages do.
class PageTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Suite setup runs again when the tests are repeated in one process; the double made the
        // first time is kept.
        if (!s_double)
            s_double = std::make_unique<mlt::test::CServiceDouble>();
    }

    // Registration and the service's address have to be in the registry before a page creates the
    // object, so all of it is done here and the tests only load pages. The double's port is read
    // at run time, not fixed.
    PageTest()
    {
        s_double->Reset();
        EXPECT_EQ(m_library.Load(Utf8ToCString(MLT_FACE_LIBRARY_PATH)), S_OK) << m_library.Error();
        EXPECT_EQ(m_library.RegisterServer(), S_OK);
        CRegKey key;
        EXPECT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltFace"), ERROR_SUCCESS);
        key.SetStringValue(u"RpcHost", u"127.0.0.1");
        key.SetDWORDValue(u"RpcPort", static_cast<DWORD>(s_double->Port()));
        m_server.AddPage(QStringLiteral("/faces.htm"), {QStringLiteral("<html><body>faces</body></html>"), {}});
        m_pictures.ServeFile("/astronaut.jpg", 200, mlt::test::AstronautJpeg(), mlt::test::kJpegType);
    }
    // Runs before the members are destroyed, so the library and the registry are still in place
    // while COM lets go of unused servers.
    ~PageTest() override { CoFreeUnusedLibraries(); }

    // The reply holds "ok", and with it "value" on success or "error" on failure.
    QVariantMap Script(const std::string& expression) { return m_harness.Await(QString::fromStdString(expression)); }

    static inline std::unique_ptr<mlt::test::CServiceDouble> s_double;
    // Declared first, so it is in place before anything below is built and goes away last.
    mlt::test::CTempRegistry m_registry;
    mlt::test::CTempFolder m_cacheHome;
    // Needs the folder's path, so it has to stay below m_cacheHome.
    mlt::test::CScopedEnvironment m_cacheEnvironment{"XDG_CACHE_HOME", WideToUtf8(m_cacheHome.Path())};
    CServerLibrary m_library;
    mlt::test::CTestPageServer m_server;
    mlt::test::CServiceDouble& m_pictures = mlt::test::FreshPictureServer();
    mlt::test::CPageHostHarness m_harness;
};

// Init, polling until the search has ended, then every getter for each face and one past the last.
constexpr const char* kSearchScript = R"js(
mltCreateObject('MltFace.MltFaceDetect').then(async face => {
    const init = await face.Init('%1', 'http://127.0.0.1/refer.htm');
    let state = await face.GetDetectState();
    for (let i = 0; i < 600 && state < 3; ++i) {
        await new Promise(resolve => setTimeout(resolve, 50));
        state = await face.getProperty('GetDetectState');
    }
    const count = await face.GetFaceCount();
    const faces = [];
    for (let i = 0; i <= count; ++i)
        faces.push([await face.GetTokenByFaceIndex(i), await face.GetPointsByFaceIndex(i),
                    await face.invokeId(8, i)]);
    return {init, state, sid: await face.GetSID(), count, faces, version: await face.invokeId(7),
            valid: await face.GetValidFace(), again: await face.Init('%1', '')};
}))js";

TEST_F(PageTest, APageSearchesThePicturesFacesAndReadsThem)
{
    ASSERT_TRUE(m_harness.Load(m_server.Address("127.0.0.1", "/faces.htm")));
    // The script names %1 twice, for the first Init and the repeated one; a single arg call fills
    // in both.
    const QVariantMap reply = Script(QString::fromUtf8(kSearchScript)
                                         .arg(QString::fromStdString(m_pictures.FileAddress("/astronaut.jpg")))
                                         .toStdString());
    ASSERT_TRUE(reply[QStringLiteral("ok")].toBool()) << reply[QStringLiteral("error")].toString().toStdString();
    const QVariantMap value = reply[QStringLiteral("value")].toMap();
    EXPECT_FALSE(value[QStringLiteral("init")].isValid()) << "Init gives no value";
    // The script stops polling at state 3 or higher, or after 600 waits of 50 ms, about 30
    // seconds. A lower state here means that the time ran out.
    EXPECT_EQ(value[QStringLiteral("state")].toInt(), 3);
    EXPECT_TRUE(value[QStringLiteral("sid")].toString().startsWith(QLatin1Char('S')));
    const int count = value[QStringLiteral("count")].toInt();
    ASSERT_GE(count, 1);
    EXPECT_EQ(value[QStringLiteral("version")].toString(), QStringLiteral("2.0.0.0"));
    const QVariantList faces = value[QStringLiteral("faces")].toList();
    // The script reads indices 0 to count, so one face gives two rows and the last row lies past
    // the end.
    ASSERT_EQ(faces.size(), count + 1);
    const QVariantList first = faces[0].toList();
    EXPECT_EQ(first[0].toString().size(), 32);
    EXPECT_TRUE(first[1].toString().contains(QLatin1Char('_'))) << first[1].toString().toStdString();
    EXPECT_FALSE(first[2].toString().isEmpty());
    // An index past the last face gives empty values from the three getters, not an error that
    // would reject the script's promise.
    for (const QVariant& none : faces[count].toList())
        EXPECT_TRUE(none.toString().isEmpty()) << none.toString().toStdString();
    EXPECT_TRUE(value[QStringLiteral("valid")].toString().startsWith(QStringLiteral("TOKEN = ") + first[0].toString()));

    // The service heard the page's own address and the referrer.
    const std::vector<mlt::test::CServiceRequest> requests = s_double->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(
        requests[0].params.find("'mlturl': '" + m_server.Address("127.0.0.1", "/faces.htm") + "'"), std::string::npos)
        << requests[0].params;
    EXPECT_NE(requests[0].params.find("'htmlurl': 'http://127.0.0.1/refer.htm'"), std::string::npos);
}

TEST_F(PageTest, ThePageGoesOnWhileThePictureDownloads)
{
    // Adding 1 to the step rounds it up: 45007 bytes in steps of 3000 would need a sixteenth step
    // for the last 7, while 3001 gets by with fifteen.
    const std::string jpeg = mlt::test::AstronautJpeg();
    // In fifteen steps of 100 ms.
    m_pictures.ServeFile("/slow.jpg", 200, jpeg, mlt::test::kJpegType, jpeg.size() / 15 + 1);
    ASSERT_TRUE(m_harness.Load(m_server.Address("127.0.0.1", "/faces.htm")));

    // How often the page's thread turned to its events (painting among them) meanwhile. A thread held by the
    // download would tick once or twice at its end, as the ticks it missed fall together; one that goes on ticks
    // all along, however loaded the machine, which only stretches the download.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    QElapsedTimer took;
    took.start();
    const QVariantMap reply = Script("mltCreateObject('MltFace.MltFaceDetect').then(face => face.Init('"
        + m_pictures.FileAddress("/slow.jpg") + "', ''))");
    ticker.stop();
    ASSERT_TRUE(reply[QStringLiteral("ok")].toBool()) << reply[QStringLiteral("error")].toString().toStdString();
    // Shows that the download really was slow; without that, the tick count would prove nothing.
    EXPECT_GE(took.elapsed(), 1000);
    EXPECT_GE(ticks, 10);
}

TEST_F(PageTest, APageCannotHaveLocalFilesRead)
{
    ASSERT_TRUE(m_harness.Load(m_server.Address("127.0.0.1", "/faces.htm")));
    const QVariantMap reply
        = Script(QString::fromUtf8(kSearchScript).arg(QStringLiteral("/etc/hostname")).toStdString());
    ASSERT_TRUE(reply[QStringLiteral("ok")].toBool()) << reply[QStringLiteral("error")].toString().toStdString();
    const QVariantMap value = reply[QStringLiteral("value")].toMap();
    // State 4 is the other end state, and it also stops the script's polling. The path gave no
    // faces, and the service was not asked.
    EXPECT_EQ(value[QStringLiteral("state")].toInt(), 4);
    EXPECT_EQ(value[QStringLiteral("count")].toInt(), 0);
    EXPECT_TRUE(s_double->Requests().empty());
}

TEST_F(PageTest, PagesOfOtherSitesCannotCreateTheObject)
{
    // The same page server under another host name: just the host in the page's address differs
    // from the other tests.
    ASSERT_TRUE(m_harness.Load(m_server.Address("localhost", "/faces.htm")));
    EXPECT_FALSE(Script("mltCreateObject('MltFace.MltFaceDetect')")[QStringLiteral("ok")].toBool());
}

} // namespace

int main(int argc, char** argv)
{
    return mlt::test::RunPageTests(argc, argv);
}
