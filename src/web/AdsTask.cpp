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

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace {

constexpr const char16_t* kTaskListName = u"adsTask.xml";
// On the service's web host: the task list (XML, whatever its name says).
constexpr const char* kTaskListPath = "adsTask.gif";
constexpr const char16_t* kTemporaryPrefix = u"Temp_";
constexpr std::array<const char16_t*, 3> kTaskSections = {u"Web", u"Picture", u"Other"};
constexpr std::size_t kMaxTaskListBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxAdsFileBytes = std::size_t{16} << 20;
// A real list names the strip's page and a handful of pictures, well under a megabyte in all: these bounds only
// stop a list that would fill the user's disk.
constexpr std::size_t kMaxListedAdsFiles = 256;
constexpr std::uintmax_t kMaxAdsFolderBytes = std::uintmax_t{64} << 20;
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

struct ListedFile {
    std::string url;
    CString name;
};

// The files of the stored task list that a run may bring: on the service's web host, with a plain name, the
// first maxFiles of them. None when the list cannot be read.
std::optional<std::vector<ListedFile>> ReadTaskList(
    const CString& folder, const std::string& serviceRoot, std::size_t maxFiles)
{
    CXmlDocument list;
    list.SetDoc(nullptr);
    if (!list.Load(PathJoin(folder, kTaskListName)) || !list.FindElem() || !list.IntoElem())
        return std::nullopt;
    std::vector<ListedFile> files;
    // Each section is looked for after the one before it: a section out of order is passed over.
    for (const char16_t* section : kTaskSections) {
        if (!list.FindElem(section))
            continue;
        while (files.size() < maxFiles && list.FindChildElem(u"item")) {
            ListedFile file{WideToUtf8(list.GetChildAttrib(u"url")), list.GetChildAttrib(u"name")};
            if (IsServiceWebAddress(file.url, serviceRoot) && IsAdsFileName(file.name))
                files.push_back(std::move(file));
        }
    }
    return files;
}

// Removes the files of the folder that the list does not name: those of earlier lists, and downloads an ended
// run left half-way. Folders and links are never the task's: they stay, and so does what a link points to, the
// folder's own link included.
void RemoveUnlistedFiles(const CString& folder, const std::vector<ListedFile>& files)
{
    std::error_code error;
    // A folder made a link leads to files that are someone else's.
    if (std::filesystem::is_symlink(ToFsPath(folder), error) || error)
        return;
    std::set<CString> listed{kTaskListName};
    for (const ListedFile& file : files)
        listed.insert(file.name);
    for (std::filesystem::directory_iterator entry(ToFsPath(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code kindError;
        if (entry->is_symlink(kindError) || !entry->is_regular_file(kindError))
            continue;
        const CString path = FromFsPath(entry->path());
        if (!listed.contains(PathFileName(path)))
            DeleteFile(path);
    }
}

// Brings the listed files in order while the folder's bytes stay within the bound: a file that does not fit in
// what is left is passed over, and its old version goes too unless that one fits.
void DownloadListedFiles(const CString& folder, const std::vector<ListedFile>& files, const UrlDownloadLimits& limits,
    std::uintmax_t maxFolderBytes, const CSocketInterrupt& stop)
{
    const std::int64_t listBytes = GetRegularFileSize(PathJoin(folder, kTaskListName));
    std::uintmax_t used = listBytes > 0 ? static_cast<std::uintmax_t>(listBytes) : 0;
    for (const ListedFile& file : files) {
        if (stop.IsRaised())
            return;
        const std::uintmax_t left = maxFolderBytes > used ? maxFolderBytes - used : 0;
        if (left > 0) {
            UrlDownloadLimits fileLimits = limits;
            fileLimits.maxBytes = static_cast<std::size_t>(std::min<std::uintmax_t>(limits.maxBytes, left));
            DownloadIntoPlace(file.url, folder, file.name, fileLimits, stop);
        }
        const CString path = PathJoin(folder, file.name);
        const std::int64_t bytes = GetRegularFileSize(path);
        if (bytes < 0)
            continue;
        if (static_cast<std::uintmax_t>(bytes) > left)
            DeleteFile(path);
        else
            used += static_cast<std::uintmax_t>(bytes);
    }
}

// The stored list's files into the folder, and no others.
void BringListedFiles(const CString& folder, const std::string& serviceRoot, const CAdsTask::Settings& settings,
    const CSocketInterrupt& stop)
{
    const std::optional<std::vector<ListedFile>> files
        = ReadTaskList(folder, serviceRoot, settings.folderLimits.maxFiles);
    if (!files || stop.IsRaised())
        return;
    RemoveUnlistedFiles(folder, *files);
    DownloadListedFiles(folder, *files, settings.fileLimits, settings.folderLimits.maxBytes, stop);
}

} // namespace

CAdsTask::Settings CAdsTask::DefaultSettings(std::function<bool()> usageReportAllowed)
{
    return {std::move(usageReportAllowed), IsNetworkAvailable, AdsLimits(kMaxTaskListBytes),
        AdsLimits(kMaxAdsFileBytes), {.maxFiles = kMaxListedAdsFiles, .maxBytes = kMaxAdsFolderBytes}};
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
        BringListedFiles(folder, serviceRoot, settings, stop);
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
