#include "AdsTask.h"

#include "FileSystem.h"
#include "ProgramFolder.h"
#include "ProxySettings.h"
#include "ServiceAddress.h"
#include "SocketWait.h"
#include "Unicode.h"
#include "UpdateChecker.h"
#include "UsageTimeLog.h"
#include "WebServiceClient.h"
#include "WebServiceEndpoints.h"
#include "WindowMessages.h"
#include "XmlDocument.h"
#include "XmlRpcText.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

constexpr const char16_t* kTaskListName = u"adsTask.xml";
// On the service's web host: the task list (XML, whatever its name says).
constexpr const char* kTaskListPath = "adsTask.gif";
constexpr const char16_t* kTemporaryPrefix = u"Temp_";
constexpr std::array<const char16_t*, 3> kTaskSections = {u"Web", u"Picture", u"Other"};
constexpr std::size_t kMaxTaskListBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxAdsFileBytes = std::size_t{16} << 20;
constexpr int kAdsSilenceMilliseconds = 30000;
constexpr int kAdsTotalMilliseconds = 120000;
// How long Stop waits for a run before it lets the thread end on its own: only a name server that does not
// answer the network test holds a run that long.
constexpr DWORD kStopWaitMilliseconds = 2000;

UrlDownloadLimits AdsLimits(std::size_t maxBytes)
{
    return {.silenceMilliseconds = kAdsSilenceMilliseconds,
        .maxBytes = maxBytes,
        .totalMilliseconds = kAdsTotalMilliseconds};
}

// A name the task list gives a file: one plain file name, so that the file lands in the "Ads" folder and
// nowhere else.
bool IsAdsFileName(const CString& name)
{
    if (name.IsEmpty() || name == u"." || name == u"..")
        return false;
    for (const char16_t c : name.View()) {
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace

// What a run shares with its starter, which may give up waiting for it: each run has its own.
struct CAdsTask::RunControl {
    CSocketInterrupt stop;
    std::mutex clientMutex;
    CWebServiceClient* reportClient = nullptr; // the client of a report under way
    bool stopped = false; // under clientMutex: no report starts after it
};

namespace {

// Downloads the address to "Temp_" + name in the folder and renames it over the name once it is whole: a failed
// download leaves the old file as it was.
void DownloadIntoPlace(const std::string& url, const CString& folder, const CString& name,
    const UrlDownloadLimits& limits, const CSocketInterrupt& stop)
{
    const CString temporary = PathJoin(folder, kTemporaryPrefix + name);
    if (URLDownloadToFile(url, temporary, CopyProxySettings(), &stop, limits) != kUrlDownloadDone)
        return;
    std::error_code error;
    std::filesystem::rename(ToFsPath(temporary), ToFsPath(PathJoin(folder, name)), error);
    if (error)
        std::filesystem::remove(ToFsPath(temporary), error);
}

// The listed file lies on the service's own web host, whose root ("<scheme>://<web host>/") the address begins
// with: the strip's page and pictures come from nowhere else, neither another site nor the user's own machine
// and network. The root's closing slash ends the host and port for every reader of the address.
bool IsServiceWebAddress(std::string_view url, std::string_view serviceRoot)
{
    return url.size() > serviceRoot.size() && XmlRpc::XmlRpcStartsWithNoCase(url, serviceRoot);
}

void DownloadListedFiles(const CString& folder, const std::string& serviceRoot, const UrlDownloadLimits& limits,
    const CSocketInterrupt& stop)
{
    CXmlDocument list;
    list.SetDoc(nullptr);
    if (!list.Load(PathJoin(folder, kTaskListName)) || !list.FindElem() || !list.IntoElem())
        return;
    // Each section is looked for after the one before it: a section out of order is passed over.
    for (const char16_t* section : kTaskSections) {
        if (!list.FindElem(section))
            continue;
        while (list.FindChildElem(u"item") && !stop.IsRaised()) {
            const std::string url = WideToUtf8(list.GetChildAttrib(u"url"));
            const CString name = list.GetChildAttrib(u"name");
            if (IsServiceWebAddress(url, serviceRoot) && IsAdsFileName(name))
                DownloadIntoPlace(url, folder, name, limits, stop);
        }
    }
}

} // namespace

CAdsTask::Settings CAdsTask::DefaultSettings(std::function<bool()> usageReportAllowed)
{
    return {
        std::move(usageReportAllowed), IsNetworkAvailable, AdsLimits(kMaxTaskListBytes), AdsLimits(kMaxAdsFileBytes)};
}

std::string CAdsTask::ServiceWebRoot()
{
    return ServiceScheme(g_serviceScheme) + "://" + g_serviceWebHost + "/";
}

CString CAdsTask::AdsFolder()
{
    return ProgramFile(u"Ads");
}

CAdsTask::CAdsTask(HWND mainWindow, Settings settings)
    : m_mainWindow(mainWindow),
      m_settings(std::make_shared<const Settings>(std::move(settings))),
      m_usageReported(std::make_shared<std::atomic<bool>>(false))
{}

CAdsTask::~CAdsTask()
{
    Stop();
}

void CAdsTask::RunAdsTask(RunControl& run, const Settings& settings, std::atomic<bool>& usageReported, HWND mainWindow,
    const std::string& serviceRoot, const CString& folder)
{
    const CSocketInterrupt& stop = run.stop;
    if (!settings.networkAvailable())
        return;
    if (CreateFolderTree(folder)) {
        DownloadIntoPlace(serviceRoot + kTaskListPath, folder, kTaskListName, settings.listLimits, stop);
        DownloadListedFiles(folder, serviceRoot, settings.fileLimits, stop);
    }
    if (stop.IsRaised())
        return;
    PostMessage(mainWindow, kAdsTaskDone, 0, 0);

    if (usageReported || !settings.usageReportAllowed || !settings.usageReportAllowed())
        return;
    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    CWebServiceClient client(true);
    {
        const std::lock_guard lock(run.clientMutex);
        if (run.stopped)
            return;
        run.reportClient = &client;
    }
    const int result = client.RunNotify(record);
    {
        const std::lock_guard lock(run.clientMutex);
        run.reportClient = nullptr;
    }
    // Only a report the service took goes: a failed one is sent with the next program run's marks.
    if (result == kCallDone)
        DeleteUsageTimeLog();
    usageReported = true;
}

bool CAdsTask::Start()
{
    if (m_thread.IsRunning())
        return false;
    m_run = std::make_shared<RunControl>();
    return m_thread.Start([run = m_run, settings = m_settings, usageReported = m_usageReported,
                              mainWindow = m_mainWindow, serviceRoot = ServiceWebRoot(), folder = AdsFolder()] {
        RunAdsTask(*run, *settings, *usageReported, mainWindow, serviceRoot, folder);
        return kExitCode;
    });
}

void CAdsTask::Stop()
{
    if (!m_thread.IsRunning())
        return;
    {
        const std::lock_guard lock(m_run->clientMutex);
        m_run->stopped = true;
        if (m_run->reportClient != nullptr)
            m_run->reportClient->interrupt();
    }
    m_run->stop.Raise();
    if (!m_thread.Wait(kStopWaitMilliseconds))
        m_thread.Abandon(kExitCode);
}
