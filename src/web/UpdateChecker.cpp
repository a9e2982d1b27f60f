#include "UpdateChecker.h"

#include "FileSystem.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "ProxySettings.h"
#include "SocketWait.h"
#include "Sync.h"
#include "Unicode.h"
#include "UrlDownload.h"
#include "WebServiceEndpoints.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <system_error>

std::string g_updateVersionUrl = "http://download.mirelto.com/update/version.gif";
CUpdateChecker g_updateChecker;

namespace {

// The longest version text the version file may give.
constexpr int kVersionTextLength = 100;
constexpr const char16_t* kVersionFileName = u"~mltver.tmp";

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
    // A service on this machine needs no network.
    const std::string_view host = g_rpcEndpoint.host;
    if (host == "localhost" || host == "::1" || host.starts_with("127."))
        return true;
    // The host name is no guide here: many systems map it to a loopback address in /etc/hosts whether or not a
    // network is there. A network is an interface that is up, is not the loopback and has an address.
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
        const bool hasAddress = entry->ifa_addr != nullptr &&
            (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        found = hasAddress && (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(interfaces);
    return found;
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
