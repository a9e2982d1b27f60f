#pragma once
// The folder monitor keeps the catalogue in step with changes made on disk by other programs. One thread
// watches the catalogued folders, every folder below a scan root and the mounted removable media, and applies
// the change rules (FolderChangeRules.h) to what it sees; the program's own copies, moves, renames and deletions
// hold the monitor off their paths (Suspend and Resume) so that they are not applied twice.

#include "CString.h"
#include "FolderMonitorState.h"
#include "FolderMonitorSwitch.h"
#include "WinTypes.h"

#include <memory>
#include <mutex>
#include <thread>

// What the folder monitor needs of the main window and its thumbnail panel, implemented there and installed at
// start-up. Calls come from the monitor's thread; none may wait for the user.
class IFolderMonitorWindow {
public:
    virtual ~IFolderMonitorWindow() = default;
    // The kind of list the thumbnail panel shows (0 a disk folder, 2 a date, 6 another disk folder).
    virtual int GetCurrentKind() = 0;
    // The folder the thumbnail panel shows, with its trailing separator, and the date text it shows.
    virtual CString GetLastFolder() = 0;
    virtual CString GetLastDate() = 0;
    // A picture the monitor imported: its cell joins the thumbnail panel.
    virtual void RefreshPictureWebState(int pictureId) = 0;
    virtual void OnFolderAdded(const CString& path) = 0;
    virtual void OnFolderRemoved(const CString& path) = 0;
    virtual void OnFolderRenamed(const CString& oldPath, const CString& newPath) = 0;
    virtual void OnFileAdded(const CString& path) = 0;
    virtual void OnFileRemoved(const CString& path) = 0;
    virtual void OnFileRenamed(const CString& oldPath, const CString& newPath) = 0;
    // Shows the text to the user without waiting for it to be read.
    virtual void ShowNotice(const CString& text) = 0;
};

// Installs the implementation (null removes it); the caller keeps it alive while installed.
void SetFolderMonitorWindow(IFolderMonitorWindow* window);
IFolderMonitorWindow* GetFolderMonitorWindow();

class CFolderMonitor : public IFolderMonitorSwitch {
public:
    explicit CFolderMonitor(FolderMonitorOptions options = {});
    CFolderMonitor(const CFolderMonitor&) = delete;
    CFolderMonitor& operator=(const CFolderMonitor&) = delete;
    ~CFolderMonitor() override;

    // Starts the thread, which watches the catalogued folders and follows the mounts of removable media.
    void StartMonitoring();
    // Raises the stop flag and gives the thread a bounded time to end; a thread still busy then is left to end
    // on its own, its catalogue connection closed on it. True when the thread ended in that time.
    bool StopMonitoring();
    // Watches the folder and every folder below it.
    void WatchFolder(const CString& path);
    void AddDriveWatch(const CString& root);
    void RemoveDriveWatch(const CString& root);
    // Has the thread read the mount table again (it also does so whenever the system's table changes).
    void CheckMounts();
    // Has the thread watch the catalogued folders now rather than at its next look at them, so that a folder
    // just catalogued (the one the program shows) follows the disk at once.
    void WatchCataloguedFolders();
    // Returns once the thread has handled every request made before.
    void WaitForRequests();

    void Suspend(const std::shared_ptr<const COwnChangePaths>& paths) override;
    void Resume(const std::shared_ptr<const COwnChangePaths>& paths) override;

    static BOOL IsPictureExtension(const CString& path);
    static BOOL IsInRecycleBin(const CString& path);
    static BOOL IsInShownFolder(const CString& path);
    static BOOL IsOnShownDate(const CString& dateText);
    // Whether a new picture of that path and date text belongs in the list the thumbnail panel shows: a folder
    // list takes the pictures of its folder, a date list those of its date, no other list takes any.
    static BOOL IsInShownList(const CString& path, const CString& dateText);
    // "%02d-%02d-%02d" of the creation date and "%d-%d-%d %d:%d:%d" of the last write, in local time; empty
    // when the times cannot be read.
    static CString GetCreationDateText(const CString& path);
    static CString GetModifiedTimeText(const CString& path);
    // The path without trailing separators, cut before its last separator (empty when it has none).
    static CString GetFolderOfPath(const CString& path);

private:
    void Post(FolderMonitorRequest::Kind kind, const CString& path = {});

    const FolderMonitorOptions m_options;
    std::shared_ptr<CFolderMonitorState> m_state;
    std::thread m_thread;
    // Own operations under way while no thread runs, handed to the next one. The lock keeps the hand-over and the
    // operations' workers apart.
    std::mutex m_switchLock;
    COwnChanges m_own;
};
