#pragma once
// The check for a newer version at start-up: a small version file is downloaded from the service's download
// host on a thread of its own and its versions are compared with the running program's. Start-up never waits
// for it longer than the check's time limit, and nothing is tried without a network.

#include "CString.h"
#include "ProgramVersion.h"
#include "WinTypes.h"
#include "WorkerThread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The address of the version file: an INI text with the section [version] and the keys "ver" (the newest
// version) and "minver" (the lowest that should still be used).
extern std::string g_updateVersionUrl;

// The version this program was built as.
ProgramVersion ProgramFileVersion();

// True when the service is on this machine, or an interface other than the loopback is up with an address.
bool IsNetworkAvailable();

class CUpdateChecker {
public:
    static constexpr DWORD kWaitMilliseconds = 5000;
    static constexpr DWORD kDownloadExitCode = 18;

    // The network test and the wait are the program's; tests give their own.
    explicit CUpdateChecker(ProgramVersion running = ProgramFileVersion(),
        std::function<bool()> networkAvailable = IsNetworkAvailable, DWORD waitMilliseconds = kWaitMilliseconds);
    CUpdateChecker(const CUpdateChecker&) = delete;
    CUpdateChecker& operator=(const CUpdateChecker&) = delete;
    // Stops a download that is still running.
    ~CUpdateChecker();

    // 1 when a version file was read and the running version is lower than its "minver" or its "ver", else 0.
    // Blocks for at most the wait.
    int CheckForUpdate();
    // "%i.%i.%i.%i" of the running program. Callable from any thread.
    CString GetRunningVersion() const;
    // The "ver" of the last version file read; empty before.
    CString GetNewVersion() const;
    int CompareVersions(const CString& a, const CString& b) const { return CompareVersionStrings(a, b); }

private:
    struct Download;

    bool DownloadVersionFile(const CString& versionFile);

    const CString m_runningVersionText;
    const std::function<bool()> m_networkAvailable;
    const DWORD m_waitMilliseconds;
    mutable std::mutex m_mutex; // over m_newVersionText
    CString m_newVersionText;
    std::shared_ptr<Download> m_download; // shared with a download thread that may outlive a check
    CWorkerThread m_downloadThread;
};

// The program's checker, for the whole run.
extern CUpdateChecker g_updateChecker;
