// The ads task against the service double: the listed files into the "Ads" folder and nowhere else, whole or
// not at all, the strip's reload message, and the usage report sent once, only when allowed, with "time.dat"
// deleted only after the service took it.

#include "AdsTask.h"
#include "FileSystem.h"
#include "ProgramFolder.h"
#include "RecordingMessenger.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "UpdateChecker.h"
#include "UsageTimeLog.h"
#include "WebServiceTestSupport.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>

using namespace mlt::test;

namespace {

const HWND kMainWindow = reinterpret_cast<HWND>(0x1563);
const std::string kStripReload = std::to_string(CAdsTask::kAdsTaskDone) + ":0";

// "time.dat" as the program writes it: UTF-16LE marks without line breaks.
std::string UsageMarks(const std::string& marks)
{
    std::string bytes;
    for (const char c : marks) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string Item(const std::string& url, const std::string& name)
{
    return "<item url=\"" + url + "\" name=\"" + name + "\"/>";
}

class AdsTaskTest : public WebServiceTest {
protected:
    static constexpr std::size_t kMaxFileBytes = 30000;

    AdsTaskTest() : m_previousFolder(g_programFolder), m_previousWebHost(g_serviceWebHost)
    {
        g_programFolder = m_folder.Path();
        g_serviceWebHost = "127.0.0.1:" + std::to_string(m_double.Port());
    }
    ~AdsTaskTest() override
    {
        m_task.reset();
        g_programFolder = m_previousFolder;
        g_serviceWebHost = m_previousWebHost;
    }

    CAdsTask& Task()
    {
        if (!m_task) {
            CAdsTask::Settings settings = CAdsTask::DefaultSettings([this] { return m_reportAllowed.load(); });
            settings.networkAvailable = [this] { return m_networkAvailable.load(); };
            settings.listLimits = m_listLimits;
            settings.fileLimits.maxBytes = kMaxFileBytes;
            settings.folderLimits = m_folderLimits;
            m_task = std::make_unique<CAdsTask>(kMainWindow, std::move(settings));
        }
        return *m_task;
    }
    void RunOnce()
    {
        ASSERT_TRUE(Task().Start());
        ASSERT_TRUE(Task().WaitForRun(kWaitPatience));
    }

    void ServeTaskList(const std::string& sections)
    {
        m_double.ServeFile("/adsTask.gif", 200, "<?xml version=\"1.0\"?><tasks>" + sections + "</tasks>");
    }
    std::string Url(const std::string& path) const { return m_double.FileAddress(path); }
    CString AdsFile(const char16_t* name) const { return PathJoin(CAdsTask::AdsFolder(), name); }
    // A file an earlier run left.
    void KeepAdsFile(const char16_t* name, const std::string& bytes) const
    {
        ASSERT_TRUE(CreateFolderTree(CAdsTask::AdsFolder()));
        WriteFileBytes(AdsFile(name), bytes);
    }
    std::string AdsFileText(const char16_t* name) const
    {
        return PathExists(AdsFile(name)) ? ReadFileBytes(AdsFile(name)) : "(missing)";
    }
    // Every entry of the program folder and below, as paths relative to it.
    std::set<std::string> FolderEntries() const
    {
        std::set<std::string> entries;
        const std::filesystem::path root = ToFsPath(m_folder.Path());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            entries.insert(entry.path().lexically_relative(root).string());
        return entries;
    }
    std::vector<CServiceRequest> Reports()
    {
        std::vector<CServiceRequest> reports;
        for (const CServiceRequest& request : m_double.Requests()) {
            if (request.method == "mirelto.client.runnotify")
                reports.push_back(request);
        }
        return reports;
    }
    bool UsageLogLeft() const { return PathExists(ProgramFile(u"time.dat")); }

    CTempFolder m_folder;
    CString m_previousFolder;
    std::string m_previousWebHost;
    CRecordingMessenger m_windows;
    std::atomic<bool> m_reportAllowed{true};
    std::atomic<bool> m_networkAvailable{true};
    std::unique_ptr<CAdsTask> m_task;
    CAdsTask::FolderLimits m_folderLimits = CAdsTask::DefaultSettings({}).folderLimits;
    UrlDownloadLimits m_listLimits = CAdsTask::DefaultSettings({}).listLimits;
};

TEST_F(AdsTaskTest, TheListedFilesReplaceTheOldOnesAndTheStripReloads)
{
    KeepAdsFile(u"cl_ads.html", "old page");
    m_double.ServeFile("/ads/page.html", 200, "<html>new page</html>");
    m_double.ServeFile("/ads/a.gif", 200, "GIF89a picture");
    m_double.ServeFile("/ads/other.bin", 200, "other");
    ServeTaskList("<Web>" + Item(Url("/ads/page.html"), "cl_ads.html") + "</Web><Picture>"
        + Item(Url("/ads/a.gif"), "a.gif") + "</Picture><Other>" + Item(Url("/ads/other.bin"), "other.bin")
        + "</Other>");
    m_reportAllowed = false;
    RunOnce();
    EXPECT_EQ("<html>new page</html>", AdsFileText(u"cl_ads.html"));
    EXPECT_EQ("GIF89a picture", AdsFileText(u"a.gif"));
    EXPECT_EQ("other", AdsFileText(u"other.bin"));
    EXPECT_EQ((std::set<std::string>{"Ads", "Ads/adsTask.xml", "Ads/cl_ads.html", "Ads/a.gif", "Ads/other.bin"}),
        FolderEntries())
        << "no temporary file left";
    EXPECT_EQ(std::vector<std::string>{kStripReload}, m_windows.Posted());
    EXPECT_EQ((std::vector<std::string>{"/adsTask.gif", "/ads/page.html", "/ads/a.gif", "/ads/other.bin"}),
        m_double.FileRequests());
}

TEST_F(AdsTaskTest, NamesStayInTheAdsFolder)
{
    m_double.ServeFile("/f", 200, "downloaded");
    const std::string absolute = WideToUtf8(m_folder.File(u"absolute.html"));
    ServeTaskList("<Other>" + Item(Url("/f"), "skipped.html") + "</Other><Web>" + Item(Url("/f"), "../escaped.html")
        + Item(Url("/f"), absolute) + Item(Url("/f"), "sub/inner.html") + Item(Url("/f"), "sub\\inner.html")
        + Item(Url("/f"), "..") + Item(Url("/f"), ".") + Item(Url("/f"), "") + Item("", "no_url.html")
        + Item(Url("/f"), "good.html") + "</Web>");
    RunOnce();
    EXPECT_EQ((std::set<std::string>{"Ads", "Ads/adsTask.xml", "Ads/good.html"}), FolderEntries())
        << "a section before the one handled before it is passed over too";
    EXPECT_EQ((std::vector<std::string>{"/adsTask.gif", "/f"}), m_double.FileRequests());
}

// The strip's files come from the service's web host alone: never from another port of the machine (an
// intranet service), another name for it, another scheme or any other host, however the address is written.
TEST_F(AdsTaskTest, ListedFilesComeOnlyFromTheServicesWebHost)
{
    m_double.ServeFile("/f", 200, "downloaded");
    const std::string port = std::to_string(m_double.Port());
    const std::string intranet = "127.0.0.1:" + std::to_string(m_double.UploadPort());
    const std::string elsewhere[] = {
        "http://" + intranet + "/f",
        "http://localhost:" + port + "/f",
        "https://127.0.0.1:" + port + "/f",
        "http://127.0.0.1:" + port + "@" + intranet + "/f",
        "http://127.0.0.1:" + port + "\\@" + intranet + "/f",
        "http://127.0.0.1:" + port,
        "http://10.0.0.1/f",
        "file:///etc/hostname",
    };
    std::string items;
    for (const std::string& url : elsewhere)
        items += Item(url, "cl_ads.html");
    ServeTaskList("<Web>" + items + Item(Url("/f"), "good.html") + "</Web>");
    ASSERT_FALSE(PathExists(CAdsTask::AdsFolder()));
    RunOnce();
    EXPECT_EQ((std::set<std::string>{"Ads", "Ads/adsTask.xml", "Ads/good.html"}), FolderEntries())
        << "the folder is made on the first run";
    EXPECT_EQ((std::vector<std::string>{"/adsTask.gif", "/f"}), m_double.FileRequests());
    for (const CServiceRequest& request : m_double.Requests())
        EXPECT_EQ(m_double.Port(), request.port) << request.requestLine;
}

TEST_F(AdsTaskTest, ADamagedOrOversizedFileNeverLands)
{
    m_double.ServeFile("/whole", 200, "whole");
    m_double.CutFile("/cut", std::string(5000, 'c'), 1000);
    m_double.ServeFile("/big", 200, std::string(kMaxFileBytes + 1, 'b'));
    const std::string list = "<Picture>" + Item(Url("/whole"), "whole.gif") + Item(Url("/cut"), "cut.gif")
        + Item(Url("/big"), "big.gif") + Item(Url("/missing"), "missing.gif") + "</Picture>";
    ServeTaskList(list);
    for (const char16_t* name : {u"cut.gif", u"big.gif", u"missing.gif"})
        KeepAdsFile(name, "kept");
    RunOnce();
    for (const char16_t* name : {u"cut.gif", u"big.gif", u"missing.gif"})
        EXPECT_EQ("kept", AdsFileText(name)) << WideToUtf8(name);
    EXPECT_EQ("whole", AdsFileText(u"whole.gif"));
    EXPECT_EQ((std::set<std::string>{
                  "Ads", "Ads/adsTask.xml", "Ads/whole.gif", "Ads/cut.gif", "Ads/big.gif", "Ads/missing.gif"}),
        FolderEntries());

    // Without a new list the stored one is used again; a damaged list does not replace it.
    m_double.CutFile("/adsTask.gif", "<tasks><Web>" + Item(Url("/x"), "x") + "</Web></tasks>", 10);
    m_double.ServeFile("/whole", 200, "whole again");
    RunOnce();
    EXPECT_EQ("whole again", AdsFileText(u"whole.gif"));
    EXPECT_EQ(2u, m_windows.Posted().size());
}

// The list is only the service's word: however many files it names and however large, the folder holds no more
// than its bounds; what goes past them is passed over and the rest still comes.
TEST_F(AdsTaskTest, AListBringsNoMoreFilesOrBytesThanTheFolderHolds)
{
    const struct {
        const char* bound;
        std::size_t maxFiles;
        std::uintmax_t spareBytes; // over the list's own
        std::set<std::string> landed;
    } cases[] = {
        {"files", 3, 10000, {"a.gif", "b.gif", "c.gif"}},
        {"bytes", 100, 260, {"a.gif", "c.gif", "e.gif"}},
    };
    const std::pair<const char*, std::size_t> listed[]
        = {{"a.gif", 100}, {"b.gif", 250}, {"c.gif", 150}, {"d.gif", 100}, {"e.gif", 10}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.bound);
        std::filesystem::remove_all(ToFsPath(CAdsTask::AdsFolder()));
        m_task.reset();
        std::string items;
        for (const auto& [name, bytes] : listed) {
            m_double.ServeFile(std::string("/") + name, 200, std::string(bytes, 'x'));
            items += Item(Url("/elsewhere"), "../not_counted.gif") + Item(Url(std::string("/") + name), name);
        }
        const std::string list = "<?xml version=\"1.0\"?><tasks><Picture>" + items + "</Picture></tasks>";
        m_double.ServeFile("/adsTask.gif", 200, list);
        m_folderLimits = {.maxFiles = test.maxFiles, .maxBytes = list.size() + test.spareBytes};
        KeepAdsFile(u"d.gif", "from an earlier list");
        RunOnce();
        std::set<std::string> landed;
        std::uintmax_t folderBytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(CAdsTask::AdsFolder()))) {
            folderBytes += entry.file_size();
            if (entry.path().filename() != "adsTask.xml")
                landed.insert(entry.path().filename().string());
        }
        EXPECT_EQ(test.landed, landed) << "what is past a bound is not kept either";
        EXPECT_LE(folderBytes, m_folderLimits.maxBytes);
    }
}

// The folder holds the current list's files: the others go as the list stops naming them, and so do downloads an
// ended run left half-way; what the task never puts there (folders, links and what they point to) stays.
TEST_F(AdsTaskTest, FilesTheListNoLongerNamesAreRemoved)
{
    KeepAdsFile(u"old.gif", "old");
    KeepAdsFile(u"Temp_cut.gif", "half");
    KeepAdsFile(u"cl_ads.html", "old page");
    ASSERT_TRUE(CreateFolderTree(PathJoin(CAdsTask::AdsFolder(), u"sub")));
    WriteFileBytes(PathJoin(CAdsTask::AdsFolder(), u"sub/inner.gif"), "inner");
    WriteFileBytes(m_folder.File(u"outside.txt"), "outside");
    std::filesystem::create_symlink(ToFsPath(m_folder.File(u"outside.txt")), ToFsPath(AdsFile(u"link.gif")));

    // Without any list nothing tells which files are current: every one stays.
    RunOnce();
    EXPECT_EQ("old", AdsFileText(u"old.gif"));
    EXPECT_EQ("half", AdsFileText(u"Temp_cut.gif"));

    m_double.ServeFile("/page.html", 200, "new page");
    ServeTaskList("<Web>" + Item(Url("/page.html"), "cl_ads.html") + Item(Url("/missing"), "kept.gif") + "</Web>");
    KeepAdsFile(u"kept.gif", "kept");
    RunOnce();
    EXPECT_EQ((std::set<std::string>{"Ads", "Ads/adsTask.xml", "Ads/cl_ads.html", "Ads/kept.gif", "Ads/sub",
                  "Ads/sub/inner.gif", "Ads/link.gif", "outside.txt"}),
        FolderEntries());
    EXPECT_EQ("new page", AdsFileText(u"cl_ads.html"));
    EXPECT_EQ("kept", AdsFileText(u"kept.gif")) << "a listed file whose download failed stays";
    EXPECT_EQ("outside", ReadFileBytes(m_folder.File(u"outside.txt")));

    // The folder made a link to one of the user's: the files there are not the task's.
    std::filesystem::remove_all(ToFsPath(CAdsTask::AdsFolder()));
    const CString users = m_folder.File(u"users");
    WriteFileBytes(PathJoin(users, u"adsTask.xml"), "");
    WriteFileBytes(PathJoin(users, u"photo.jpg"), "photo");
    std::filesystem::create_directory_symlink(ToFsPath(users), ToFsPath(CAdsTask::AdsFolder()));
    RunOnce();
    EXPECT_EQ("photo", ReadFileBytes(PathJoin(users, u"photo.jpg")));
}

TEST_F(AdsTaskTest, WithoutAListTheStripStillReloadsAndTheReportIsSent)
{
    WriteFileBytes(ProgramFile(u"time.dat"), UsageMarks("i1190000000/o1190003600/i1190007200/"));
    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    RunOnce();
    EXPECT_EQ(std::vector<std::string>{kStripReload}, m_windows.Posted());
    const std::vector<CServiceRequest> reports = Reports();
    ASSERT_EQ(1u, reports.size());
    const auto mark = [](int k, int t) { return Struct(Member("k", Int(k)) + Member("t", Int(t))); };
    EXPECT_EQ(CallXml("runnotify",
                  Struct(Member("h", Array(mark(0, 1190000000) + mark(1, 1190003600) + mark(0, 1190007200)))
                      + Member("i", Str(WideToUtf8(record.machineKey)))
                      + Member("v", Str(WideToUtf8(g_updateChecker.GetRunningVersion()))))),
        reports[0].xml);
    EXPECT_FALSE(UsageLogLeft()) << "the service took it";

    // Once a program run: the next run's marks wait for the next program run.
    WriteFileBytes(ProgramFile(u"time.dat"), UsageMarks("i1190010000/"));
    RunOnce();
    EXPECT_EQ(1u, Reports().size());
    EXPECT_TRUE(UsageLogLeft());
}

TEST_F(AdsTaskTest, AFailedReportKeepsTheUsageLogAndIsNotTriedAgain)
{
    WriteFileBytes(ProgramFile(u"time.dat"), UsageMarks("i1190000000/"));
    m_double.AnswerFault("mirelto.client.runnotify", 500, "busy");
    RunOnce();
    RunOnce();
    EXPECT_EQ(1u, Reports().size());
    EXPECT_TRUE(UsageLogLeft());
}

TEST_F(AdsTaskTest, TheReportWaitsForTheUsersConsent)
{
    WriteFileBytes(ProgramFile(u"time.dat"), UsageMarks("i1190000000/"));
    m_reportAllowed = false;
    RunOnce();
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(UsageLogLeft());
    m_reportAllowed = true;
    RunOnce();
    EXPECT_EQ(1u, Reports().size());
    EXPECT_FALSE(UsageLogLeft());
}

TEST_F(AdsTaskTest, AnUnreachableServiceHoldsNothing)
{
    WriteFileBytes(ProgramFile(u"time.dat"), UsageMarks("i1190000000/"));
    // Nothing listens there.
    g_serviceWebHost = "127.0.0.1:1";
    g_rpcEndpoint = {"127.0.0.1", 1};
    RunOnce();
    EXPECT_EQ(std::vector<std::string>{kStripReload}, m_windows.Posted());
    EXPECT_TRUE(UsageLogLeft());

    // A service that does not answer: the start does not wait for it, the stop cuts the download, and nothing
    // is told or written. Without a limit on the whole download, the held list ends only by the stop.
    g_serviceWebHost = "127.0.0.1:" + std::to_string(m_double.Port());
    m_double.Hold("/adsTask.gif");
    m_listLimits.totalMilliseconds = 0;
    m_task.reset();
    auto start = std::async(std::launch::async, [this] { return Task().Start(); });
    const bool started = mlt::test::EndsWithinPatience(start);
    if (!started)
        m_double.Release("/adsTask.gif"); // else the test would wait for the run on its way out
    ASSERT_TRUE(started) << "the start waited for the run";
    ASSERT_TRUE(start.get());
    EXPECT_FALSE(Task().Start()) << "one run at a time";
    ASSERT_TRUE(WaitUntil([&] { return m_double.Held("/adsTask.gif").waiting == 1; }, kWaitPatience));
    Task().Stop();
    EXPECT_TRUE(WaitUntil([&] { return m_double.Held("/adsTask.gif").hungUp == 1; }, kWaitPatience))
        << "the stop cut the download";
    EXPECT_FALSE(Task().IsRunning());
    EXPECT_EQ(1u, m_windows.Posted().size());
    EXPECT_EQ((std::set<std::string>{"Ads", "time.dat"}), FolderEntries());

    // No network: nothing is tried.
    m_networkAvailable = false;
    RunOnce();
    EXPECT_EQ(1u, m_double.FileRequests().size());
    EXPECT_EQ(1u, m_windows.Posted().size());
}

} // namespace
