#include "UpdateChecker.h"

#include "FileSystem.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "ProxySettings.h"
#include "SocketWait.h"
#include "Sync.h"
#include "Unicode.h"
#include "UrlDownload.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <system_error>
#include <unistd.h>

std::string g_updateVersionUrl = "http://download.mirelto.com/update/version.gif";
CUpdateChecker g_updateChecker;

namespace {

// The longest version text the version file may give.
constexpr int kVersionTextLength = 100;
constexpr const char16_t* kVersionFileName = u"~mltver.tmp";
constexpr std::size_t kHostNameLength = 128;

CString VersionText(const ProgramVersion& version)
{
    CString text;
    text.Format(u"%i.%i.%i.%i", version[0], version[1], version[2], version[3]);
    return text;
}

} // namespace

ProgramVersion ProgramFileVersion()
{
    return {MLT_VERSION_MAJOR, MLT_VERSION_MINOR, MLT_VERSION_BUILD, MLT_VERSION_REVISION};
}

bool IsNetworkAvailable()
{
    char name[kHostNameLength + 1] = {};
    if (gethostname(name, kHostNameLength) != 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, address, sizeof address);
    freeaddrinfo(found);
    return std::string_view(address) != "127.0.0.1";
}

// What a download thread shares with its checker. A thread given up on keeps it alive until it ends, which it
// does soon after the stop is raised.
struct CUpdateChecker::Download {
    CEvent finished; // auto-reset, set when the result is there
    CSocketInterrupt stop;
    std::int32_t result = kUrlDownloadFailed; // written before finished is set
};

CUpdateChecker::CUpdateChecker(ProgramVersion running, std::function<bool()> networkAvailable, DWORD waitMilliseconds)
    : m_runningVersionText(VersionText(running)),
      m_networkAvailable(std::move(networkAvailable)),
      m_waitMilliseconds(waitMilliseconds)
{}

CUpdateChecker::~CUpdateChecker()
{
    if (m_download)
        m_download->stop.Raise();
    if (m_downloadThread.IsRunning())
        m_downloadThread.Abandon(kDownloadExitCode);
}

bool CUpdateChecker::DownloadVersionFile(const CString& versionFile)
{
    if (m_downloadThread.IsRunning())
        return false;
    auto download = std::make_shared<Download>();
    m_download = download;
    const std::string url = g_updateVersionUrl;
    const ProxySettingsCopy proxy = CopyProxySettings();
    // The network test resolves the host name, which may wait for a name server: it runs here too, so that
    // nothing of the check can hold start-up longer than the wait.
    m_downloadThread.Start([download, url, proxy, versionFile, networkAvailable = m_networkAvailable]() -> DWORD {
        // Without an address nothing is signalled: the check runs into its time limit.
        if (url.empty())
            return kDownloadExitCode;
        if (networkAvailable())
            download->result = URLDownloadToFile(url, versionFile, proxy, &download->stop);
        download->finished.SetEvent();
        return kDownloadExitCode;
    });
    if (WaitForSingleObject(download->finished, m_waitMilliseconds) == WAIT_OBJECT_0)
        return download->result == kUrlDownloadDone;
    download->stop.Raise();
    m_downloadThread.Abandon(kDownloadExitCode);
    return false;
}

int CUpdateChecker::CheckForUpdate()
{
    const CString versionFile = ProgramFile(kVersionFileName);
    if (!DownloadVersionFile(versionFile))
        return 0;
    const CString newest = GetPrivateProfileString(u"version", u"ver", u"", versionFile, kVersionTextLength);
    const CString lowest = GetPrivateProfileString(u"version", u"minver", u"", versionFile, kVersionTextLength);
    {
        const std::lock_guard lock(m_mutex);
        m_newVersionText = newest;
    }
    const int available = CompareVersionStrings(m_runningVersionText, lowest) == 1
            || CompareVersionStrings(m_runningVersionText, newest) == 1
        ? 1
        : 0;
    std::error_code ignored;
    std::filesystem::remove(ToFsPath(versionFile), ignored);
    return available;
}

CString CUpdateChecker::GetRunningVersion() const
{
    return m_runningVersionText;
}

CString CUpdateChecker::GetNewVersion() const
{
    const std::lock_guard lock(m_mutex);
    return m_newVersionText;
}
