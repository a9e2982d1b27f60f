#pragma once
// The left panel's background task that keeps the web strip's page up to date: it downloads the task list from
// the service's web host, downloads every file the list names on that host into the "Ads" folder of the program
// folder (made when missing; each file under a "Temp_" name first, renamed into place once whole, so the strip
// never shows half a file), and tells the main window to reload the strip. The folder then holds the list's files
// alone, within bounds on their count and bytes: files the list no longer names go. The first run that may also
// sends the usage report of "time.dat" with runnotify, and deletes the file once the service has taken it.
//
// Start and Stop belong to the owner's thread; a run never blocks it, however unreachable the service is: even
// the network test runs on the task's own thread.

#include "CString.h"
#include "UrlDownload.h"
#include "WinTypes.h"
#include "WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CAdsTask {
public:
    // Posted to the main window, wParam 0 and lParam 0, at the end of each run: the strip navigates again.
    static constexpr UINT kAdsTaskDone = WM_USER + 539;
    static constexpr DWORD kExitCode = 17;
    // The panel's first run, after its initialisation, and the runs after it.
    static constexpr UINT kFirstRunMilliseconds = 2000;
    static constexpr UINT kRepeatMilliseconds = 300000;

    // How much of the "Ads" folder one task list may fill: the files past either bound are passed over.
    struct FolderLimits {
        std::size_t maxFiles = 0;
        std::uintmax_t maxBytes = 0; // the task list's own bytes included
    };

    struct Settings {
        // Whether the user lets the program send its usage report; asked before the report is sent.
        std::function<bool()> usageReportAllowed;
        std::function<bool()> networkAvailable;
        UrlDownloadLimits listLimits;
        UrlDownloadLimits fileLimits;
        FolderLimits folderLimits;
    };
    // The program's network test and download limits.
    static Settings DefaultSettings(std::function<bool()> usageReportAllowed);

    // "<scheme>://<web host>/": the task list and every file it names lie under it.
    static std::string ServiceWebRoot();
    // "<program folder>/Ads".
    static CString AdsFolder();

    CAdsTask(HWND mainWindow, Settings settings);
    CAdsTask(const CAdsTask&) = delete;
    CAdsTask& operator=(const CAdsTask&) = delete;
    // Stops a run still under way.
    ~CAdsTask();

    // The panel's timers call this: starts a run on its own thread unless one still runs (two runs would write
    // the same files). Returns whether a run was started.
    bool Start();
    // Ends a run under way soon: its download or report is cut short, and nothing more is written or sent.
    void Stop();
    bool IsRunning() const { return m_thread.IsRunning(); }
    // Waits for the run under way; true when none runs (any more). For tests.
    bool WaitForRun(DWORD milliseconds) { return m_thread.Wait(milliseconds); }

private:
    struct RunControl;

    // One run, on the task's thread.
    static void RunAdsTask(RunControl& run, const Settings& settings, std::atomic<bool>& usageReported, HWND mainWindow,
        const std::string& serviceRoot, const CString& folder);

    // Shared with the runs' threads, which may outlive a Stop that gave up waiting.
    const HWND m_mainWindow;
    const std::shared_ptr<const Settings> m_settings;
    const std::shared_ptr<std::atomic<bool>> m_usageReported; // the report was tried in this program run
    std::shared_ptr<RunControl> m_run; // of the last run started
    CWorkerThread m_thread;
};
