// The update check against the service double, which serves the version file, or garbage, or nothing.

#include "UpdateChecker.h"
#include "ConfigSettings.h"
#include "FileSystem.h"
#include "ProgramFolder.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "UpdateOffer.h"
#include "WebServiceEndpoints.h"
#include "WebServiceTestSupport.h"

#include <chrono>
#include <future>

using namespace mlt::test;

namespace {

constexpr const char* kVersionPath = "/update/version.gif";
constexpr ProgramVersion kRunning = {2, 8, 0, 0};

class UpdateCheckerTest : public WebServiceTest {
protected:
    UpdateCheckerTest() : m_previousFolder(g_programFolder), m_previousUrl(g_updateVersionUrl)
    {
        g_programFolder = m_folder.Path();
        g_updateVersionUrl = "http://127.0.0.1:" + std::to_string(m_double.Port()) + kVersionPath;
    }
    ~UpdateCheckerTest() override
    {
        g_programFolder = m_previousFolder;
        g_updateVersionUrl = m_previousUrl;
    }

    void ServeVersions(const std::string& ver, const std::string& minver)
    {
        m_double.ServeFile(kVersionPath, 200, "[version]\r\nver=" + ver + "\r\nminver=" + minver + "\r\n");
    }
    bool VersionFileLeft() const { return PathExists(m_folder.File(u"~mltver.tmp")); }

    CTempFolder m_folder;
    CString m_previousFolder;
    std::string m_previousUrl;
};

TEST_F(UpdateCheckerTest, NewerVersionOnTheService)
{
    ServeVersions("2.9.0.0", "2.0.0.0");
    CUpdateChecker checker(kRunning, [] { return true; });
    EXPECT_EQ(1, checker.CheckForUpdate());
    EXPECT_EQ(CString(u"2.9.0.0"), checker.GetNewVersion());
    EXPECT_EQ(CString(u"2.8.0.0"), checker.GetRunningVersion());
    EXPECT_FALSE(VersionFileLeft());
    const CServiceRequest request = OnlyRequest();
    EXPECT_EQ("GET /update/version.gif HTTP/1.0", request.requestLine);
    EXPECT_EQ("get", request.mode);
}

TEST_F(UpdateCheckerTest, VersionsCompared)
{
    struct Case {
        const char* ver;
        const char* minver;
        int available;
    };
    const Case cases[] = {
        {"2.8.0.0", "2.8.0.0", 0},
        {"2.8.0.0", "2.8.1.0", 1}, // below the lowest version still to be used
        {"2.7.9.9", "1.0.0.0", 0},
        {"2.10.0.0", "", 1}, // numbers, not texts
        {"", "", 0},
    };
    for (const Case& c : cases) {
        ServeVersions(c.ver, c.minver);
        CUpdateChecker checker(kRunning, [] { return true; });
        EXPECT_EQ(c.available, checker.CheckForUpdate()) << c.ver << " " << c.minver;
        EXPECT_EQ(CString(c.ver), checker.GetNewVersion());
    }
}

TEST_F(UpdateCheckerTest, GarbageAndMissingFilesAreNoUpdate)
{
    std::string garbage(3000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 131 + 7);
    m_double.ServeFile(kVersionPath, 200, garbage);
    CUpdateChecker checker(kRunning, [] { return true; });
    EXPECT_EQ(0, checker.CheckForUpdate());
    EXPECT_FALSE(VersionFileLeft());

    m_double.ServeFile(kVersionPath, 404, "[version]\nver=9.0.0.0\n");
    CUpdateChecker notFound(kRunning, [] { return true; });
    EXPECT_EQ(0, notFound.CheckForUpdate());
    EXPECT_TRUE(notFound.GetNewVersion().IsEmpty());
    EXPECT_FALSE(VersionFileLeft());
}

// A service that never answers holds start-up no longer than the wait; the download stops with it.
TEST_F(UpdateCheckerTest, SilentServiceIsGivenUpAfterTheWait)
{
    // Held, the download never ends by itself (nor by its silence limit): only the wait can end the check.
    ServeVersions("9.0.0.0", "9.0.0.0");
    m_double.Hold(kVersionPath);
    CUpdateChecker checker(
        kRunning, [] { return true; }, 300);
    const auto start = std::chrono::steady_clock::now();
    auto check = std::async(std::launch::async, [&checker] { return checker.CheckForUpdate(); });
    const bool ended = mlt::test::EndsWithinPatience(check);
    if (!ended)
        m_double.Release(kVersionPath); // else the test would wait for the download on its way out
    ASSERT_TRUE(ended) << "the check waits for the download";
    EXPECT_EQ(0, check.get());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(WaitUntil([this] { return m_double.Held(kVersionPath).hungUp == 1; }, kWaitPatience))
        << "the download stopped with the check";
    EXPECT_FALSE(VersionFileLeft());

    // Without an address the check runs into its time limit just the same.
    g_updateVersionUrl.clear();
    CUpdateChecker withoutAddress(
        kRunning, [] { return true; }, 100);
    EXPECT_EQ(0, withoutAddress.CheckForUpdate());
}

TEST_F(UpdateCheckerTest, NothingIsTriedWithoutANetwork)
{
    ServeVersions("9.0.0.0", "9.0.0.0");
    // A check that waited for anything would outlast the patience.
    CUpdateChecker checker(
        kRunning, [] { return false; }, 2 * kWaitPatience);
    auto check = std::async(std::launch::async, [&checker] { return checker.CheckForUpdate(); });
    ASSERT_TRUE(mlt::test::EndsWithinPatience(check))
        << "the check waited without a network";
    EXPECT_EQ(0, check.get());
    EXPECT_TRUE(m_double.Requests().empty());
    EXPECT_TRUE(checker.GetNewVersion().IsEmpty());
}

// Plays the update dialog: counts its showings and ticks the box or not.
class CScriptedOffer : public IUpdateOffer {
public:
    explicit CScriptedOffer(bool dontRemind) : m_dontRemind(dontRemind) {}
    bool Offer() override
    {
        ++shown;
        return m_dontRemind;
    }
    int shown = 0;

private:
    bool m_dontRemind;
};

TEST_F(UpdateCheckerTest, StartUpOffersANewVersionUntilTheUserDeclinesIt)
{
    ServeVersions("2.9.0.0", "2.0.0.0");
    CScriptedOffer remindAgain(false);
    CUpdateChecker first(kRunning, [] { return true; });
    CheckForUpdateAtStartup(first, remindAgain);
    EXPECT_EQ(1, remindAgain.shown);
    EXPECT_EQ(CString(u"2.8.0.0"), ReadNotifiedVersion());

    CScriptedOffer dontRemind(true);
    CUpdateChecker second(kRunning, [] { return true; });
    CheckForUpdateAtStartup(second, dontRemind);
    EXPECT_EQ(1, dontRemind.shown);
    EXPECT_EQ(CString(u"2.9.0.0"), ReadNotifiedVersion());

    CUpdateChecker third(kRunning, [] { return true; });
    CheckForUpdateAtStartup(third, dontRemind);
    EXPECT_EQ(1, dontRemind.shown);

    // A still newer version is offered again.
    ServeVersions("2.10.0.0", "2.0.0.0");
    CUpdateChecker fourth(kRunning, [] { return true; });
    CheckForUpdateAtStartup(fourth, dontRemind);
    EXPECT_EQ(2, dontRemind.shown);
}

// Below the lowest version still to be used, but the newest was already told about: nothing is shown.
TEST_F(UpdateCheckerTest, StartUpShowsNothingForAVersionToldAbout)
{
    ServeVersions("2.8.0.0", "2.8.1.0");
    WriteNotifiedVersion(u"2.8.0.0");
    CScriptedOffer offer(true);
    CUpdateChecker checker(kRunning, [] { return true; });
    CheckForUpdateAtStartup(checker, offer);
    EXPECT_EQ(0, offer.shown);

    // Without a network the first run still records the running version.
    WriteNotifiedVersion(u"");
    CUpdateChecker offline(kRunning, [] { return false; });
    CheckForUpdateAtStartup(offline, offer);
    EXPECT_EQ(0, offer.shown);
    EXPECT_EQ(CString(u"2.8.0.0"), ReadNotifiedVersion());
}

TEST(CompareVersionStrings, NumbersInOrder)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int lower;
    };
    const Case cases[] = {
        {u"2.9.0.0", u"2.10.0.0", 1},
        {u"2.10.0.0", u"2.9.0.0", 0},
        {u"2.8.0.0", u"2.8.0.0", 0},
        {u"2.8.0.1", u"2.8.1.0", 1},
        {u"3.0.0.0", u"2.99.99.99", 0},
        {u"0x10.0.0.0", u"15.0.0.0", 0}, // hexadecimal
        {u"010.0.0.0", u"9.0.0.0", 1}, // octal: 8
        {u"2.8", u"2.8.0.1", 1}, // missing numbers are 0
        {u"", u"0.0.0.1", 1},
        {u"", u"", 0},
        {u"99999999999.0.0.0", u"2147483647.0.0.1", 1}, // saturated, not undefined
        {u"-1.0.0.0", u"0.0.0.0", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lower, CompareVersionStrings(c.a, c.b)) << WideToUtf8(c.a) << " < " << WideToUtf8(c.b);
}

TEST(UpdateChecker, RunningVersionOfTheProgram)
{
    const CUpdateChecker checker({1, 2, 3, 65535});
    EXPECT_EQ(CString(u"1.2.3.65535"), checker.GetRunningVersion());
    EXPECT_FALSE(g_updateChecker.GetRunningVersion().IsEmpty());
}

TEST(NetworkCheck, AServiceOnThisMachineNeedsNoNetwork)
{
    const WebServiceEndpoint saved = g_rpcEndpoint;
    for (const char* host : {"127.0.0.1", "127.0.1.1", "localhost", "::1"}) {
        g_rpcEndpoint.host = host;
        EXPECT_TRUE(IsNetworkAvailable()) << host;
    }
    g_rpcEndpoint = saved;
}

} // namespace
