#pragma once
// The main window's picture scans: the rescan of the favourites' folders, the whole-disk walk switched on and
// off, and the scan folder settings. A scan runs on a worker of its own with the scan's progress window showing
// in the window's bottom right corner; while it shows, moves and copies wait for the scan.

#include "CmdTarget.h"
#include "WinUser.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>

class CCmdUI;
class CFolderTreePane;
class CWnd;

// Posted by a scan's worker as it starts: the progress window shows, placed in the window's corner.
inline constexpr UINT WM_SHOW_SCAN_PROGRESS = WM_USER + 300;

// Tells the user and answers TRUE while the picture-scan progress window shows: the scan catalogues the folders a
// move or copy would change.
BOOL RefusedWhilePictureScanRuns();

class CScanCommands : public CCmdTarget {
public:
    // The window shows the progress window over its corner; the folder pane's favourites are rescanned.
    CScanCommands(CWnd& window, CFolderTreePane& folderPane) : m_window(window), m_folderPane(folderPane) {}

    // Runs the scan on the worker with the progress window showing; FALSE while one runs.
    BOOL StartPictureScan(std::function<void()> scan);
    bool IsScanRunning() const { return m_scanThread.IsRunning(); }
    bool IsFavouriteRescanRunning() const { return m_favouriteRescanDone == 0; }
    // A rescan or the whole-disk walk ends at its next folder, and the worker is waited for.
    void Stop();

protected:
    void OnScanFolderSettings();
    void OnRescanFavourite();
    void OnRescanStep();
    void OnToggleWholeDiskScan();
    void OnUpdateToggleWholeDiskScan(CCmdUI* ui);
    LRESULT OnShowScanProgress(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    CWnd& m_window;
    CFolderTreePane& m_folderPane;
    // 1 while no favourites rescan runs; a running one stops before its next folder once it is 1.
    std::atomic<int> m_favouriteRescanDone{1};
    // The favourites rescan and the whole-disk walk; last, so that it is gone before the members it touches.
    CWorkerThread m_scanThread;
};
