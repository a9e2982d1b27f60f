#pragma once
// What the catalogue and the folder monitor tell the main window, from their own threads. The links answer the
// monitor's questions about the shown list, and everyone's question whether the user is signed in, from copies
// the main window keeps current, so no caller waits for the user-interface thread; they carry every change to
// that thread, where the main window's follower of the disk (DiskChangeFollower.h) hands it to the panes, or to
// the left panel's face data job. Installed once the main window exists; they live to the end of the process,
// since a monitor thread given up on at the exit may still call them.

#include "CatalogWindows.h"
#include "FolderMonitor.h"

#include <atomic>
#include <functional>
#include <mutex>

class CMainFrame;

class CMainWindowLinks : public ICatalogMainWindow, public IFolderMonitorWindow {
public:
    // Installs the links for the frame's window, and the left panel's window as the one the face naming dialog
    // asks to report its changes to the service; null uninstalls them.
    void Install(CMainFrame* frame);
    // The left panel's sign-in as it reports it, on the user-interface thread.
    void SetSignedIn(bool signedIn);
    // What has the folder monitor watch the catalogued folders at once; the program's start-up gives it.
    void SetFolderWatcher(std::function<void()> watchCatalogued);
    // The list the thumbnail panel shows now, from the user-interface thread.
    void SetShownFolder(const CString& folder);
    // A folder was catalogued (shown, or pasted into): the monitor watches it at once rather than at its next
    // look at the catalogued folders, so that changes made to it show within a second.
    void FolderCatalogued();
    void SetShownDate(const CString& date);

    // ICatalogMainWindow.
    HWND GetSafeHwnd() const override;
    void AddDateToDateTree(const CString& date) override;
    void AddTagToTagTree(const CString& tag) override;
    void RemoveDateFromDateTree(const CString& date) override;
    void RemoveTagFromTagTree(const CString& tag) override;
    void Invalidate() override;
    void RefreshPictureCell(int pictureId) override;
    CString GetCurrentFolderPath() override;
    void OnCatalogPicturesChanged() override;
    void OnSearchFoldersChanged() override;
    void RefreshPicturePath(int pictureId) override;
    bool IsLoggedIn() override;
    // The left panel's face data job tells the service, if the user is still signed in when it gets there.
    void DeleteFaceNameOnWebService(int personWebId) override;
    void ShowMessageBox(const CString& text) override;
    bool IsShowingFaceBoxes() override;

    // IFolderMonitorWindow.
    int GetCurrentKind() override;
    CString GetLastFolder() override;
    CString GetLastDate() override;
    void RefreshPictureWebState(int pictureId) override;
    void OnFolderAdded(const CString& path) override;
    void OnFolderRemoved(const CString& path) override;
    void OnFolderRenamed(const CString& oldPath, const CString& newPath) override;
    void OnFileAdded(const CString& path) override;
    void OnFileRemoved(const CString& path) override;
    void OnFileRenamed(const CString& oldPath, const CString& newPath) override;
    void ShowNotice(const CString& text) override;

private:
    // Runs the call on the user-interface thread while the frame's window exists; never waits.
    void PostToFrame(std::function<void(CMainFrame&)> call) const;

    mutable std::mutex m_mutex;
    CMainFrame* m_frame = nullptr;
    HWND m_window = nullptr;
    std::atomic<bool> m_signedIn{false};
    CString m_shownFolder;
    CString m_shownDate;
    std::function<void()> m_watchCatalogued;
};

// The one set of links of the program.
CMainWindowLinks& MainWindowLinks();
