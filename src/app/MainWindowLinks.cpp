/*
 * Gives worker threads a way to reach the main window without touching it from their own thread.
 * Changes are wrapped as calls that PostToFrame queues for the user-interface thread, except two
 * catalogue notifications, which go out as plain window messages. Questions about the shown
 * folder, the date and the window are answered from members guarded by one mutex, and the sign-in
 * state from an atomic. Install must supply the frame before calls get through; after it is given
 * null, queued work for the frame is no longer accepted.
 */
#include "MainWindowLinks.h"

#include "AppState.h"
#include "CatalogPaths.h"
#include "FaceNamingDlg.h"
#include "FileSystem.h"
#include "MainFrame.h"
#include "MessageDlg.h"
#include "PictureScanner.h"
#include "ThumbnailPanel.h"
#include "TransferManager.h"
#include "WindowSystem.h"

namespace {

constexpr UINT kNoticeBox = 0;

} // namespace

CMainWindowLinks& MainWindowLinks()
{
    // Never destroyed: a monitor thread left to end on its own at the exit may still call it.
    static CMainWindowLinks& links = *new CMainWindowLinks;
    return links;
}

void CMainWindowLinks::Install(CMainFrame* frame)
{
    {
        // Frame and window change under one lock, so PostToFrame never pairs a new frame with an
        // old window.
        std::lock_guard lock(m_mutex);
        m_frame = frame;
        m_window = frame ? frame->GetSafeHwnd() : nullptr;
    }
    m_signedIn = frame && frame->IsSignedInToWebSpace();
    SetFaceDataJobWindow(frame ? frame->LeftPanel().GetSafeHwnd() : nullptr, WM_RESTART_TRAINING);
    // Registered after the members are set, so the catalogue and the monitor find a usable frame
    // at once. On uninstalling, the frame is already null here, and a call that still arrives is
    // dropped in PostToFrame.
    SetCatalogMainWindow(frame ? this : nullptr);
    SetFolderMonitorWindow(frame ? this : nullptr);
}

void CMainWindowLinks::SetSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
}

bool CMainWindowLinks::IsLoggedIn()
{
    return m_signedIn;
}

bool CMainWindowLinks::IsShowingFaceBoxes()
{
    return g_showFaceBoxes != 0;
}

void CMainWindowLinks::DeleteFaceNameOnWebService(int personWebId)
{
    PostToFrame([personWebId](CMainFrame& frame) { frame.WebCommands().ForgetPersonOnService(personWebId); });
}

void CMainWindowLinks::SetFolderWatcher(std::function<void()> watchCatalogued)
{
    std::lock_guard lock(m_mutex);
    m_watchCatalogued = std::move(watchCatalogued);
}

void CMainWindowLinks::SetShownFolder(const CString& folder)
{
    // An empty path and the computer node are no folders to watch. They are stored unchanged,
    // whereas a real path is stored with a trailing separator, which GetLastFolder then returns.
    const bool real = !folder.IsEmpty() && folder != kComputerFolder;
    {
        std::lock_guard lock(m_mutex);
        m_shownFolder = real ? PathWithTrailingSeparator(folder) : folder;
    }
    // Outside the lock above, because FolderCatalogued takes the same non-recursive mutex and
    // would otherwise deadlock.
    if (real)
        FolderCatalogued();
}

void CMainWindowLinks::FolderCatalogued()
{
    std::function<void()> watchCatalogued;
    {
        std::lock_guard lock(m_mutex);
        // The function is copied under the lock and run after it, so that a watcher may call back
        // into the links without blocking on the mutex. Until one is set, the copy is empty and
        // nothing happens.
        watchCatalogued = m_watchCatalogued;
    }
    if (watchCatalogued)
        watchCatalogued();
}

void CMainWindowLinks::SetShownDate(const CString& date)
{
    std::lock_guard lock(m_mutex);
    m_shownDate = date;
}

// The call runs later, after the caller may have returned, so the lambdas passed in capture their
// strings and ids by value; a captured reference would dangle.
void CMainWindowLinks::PostToFrame(std::function<void(CMainFrame&)> call) const
{
    CMainFrame* frame = nullptr;
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        frame = m_frame;
        window = m_window;
    }
    // With no frame installed the change is dropped, not kept for a later one.
    if (!frame)
        return;
    // The frame object lives exactly as long as its window, which only this thread destroys.
    mlt::gui::PostToUiThread([frame, window, call = std::move(call)] {
        // Tested when the call runs, not when it is posted: the window may have been destroyed
        // while the call waited in the queue, and the frame pointer is then no longer valid.
        if (::IsWindow(window))
            call(*frame);
    });
}

HWND CMainWindowLinks::GetSafeHwnd() const
{
    std::lock_guard lock(m_mutex);
    return m_window;
}

void CMainWindowLinks::Invalidate()
{
    PostToFrame([](CMainFrame& frame) { frame.Invalidate(); });
}

void CMainWindowLinks::AddDateToDateTree(const CString& date)
{
    PostToFrame([date](CMainFrame& frame) {
        // The pane is checked on the user-interface thread just before use. If its window does not
        // exist, the date is skipped and not remembered; the three similar methods below do the
        // same.
        if (frame.GetDatePane().GetSafeHwnd())
            frame.GetDatePane().GetTree().AddDate(date);
    });
}

void CMainWindowLinks::AddTagToTagTree(const CString& tag)
{
    PostToFrame([tag](CMainFrame& frame) {
        if (frame.GetTagPane().GetSafeHwnd())
            frame.GetTagPane().GetTree().AddTag(tag);
    });
}

void CMainWindowLinks::RemoveDateFromDateTree(const CString& date)
{
    PostToFrame([date](CMainFrame& frame) {
        if (frame.GetDatePane().GetSafeHwnd())
            frame.GetDatePane().GetTree().RemoveDate(date);
    });
}

void CMainWindowLinks::RemoveTagFromTagTree(const CString& tag)
{
    PostToFrame([tag](CMainFrame& frame) {
        if (frame.GetTagPane().GetSafeHwnd())
            frame.GetTagPane().GetTree().RemoveTag(tag);
    });
}

void CMainWindowLinks::RefreshPictureCell(int pictureId)
{
    PostToFrame([pictureId](CMainFrame& frame) { frame.DiskChanges().RefreshPictureCell(pictureId); });
}

CString CMainWindowLinks::GetCurrentFolderPath()
{
    // The same stored copy serves both interfaces, so the catalogue and the monitor get one
    // answer, trailing separator included.
    return GetLastFolder();
}

void CMainWindowLinks::OnCatalogPicturesChanged()
{
    // The handle is copied once, so the test and the post use the same value. The test matters
    // because posting to a null window would address the calling thread's own queue.
    if (const HWND window = GetSafeHwnd())
        ::PostMessage(window, WM_CATALOG_PICTURES_CHANGED, 0, 0);
}

void CMainWindowLinks::OnSearchFoldersChanged()
{
    if (const HWND window = GetSafeHwnd())
        ::PostMessage(window, WM_SEARCH_FOLDERS_CHANGED, 0, 0);
}

void CMainWindowLinks::RefreshPicturePath(int pictureId)
{
    PostToFrame([pictureId](CMainFrame& frame) { frame.DiskChanges().RefreshPicturePath(pictureId); });
}

void CMainWindowLinks::ShowMessageBox(const CString& text)
{
    ::ShowMessageBox(text, kNoticeBox, true);
}

int CMainWindowLinks::GetCurrentKind()
{
    // Read from the thumbnail panel at the moment of asking, unlike the folder and the date, which
    // are stored copies.
    return g_thumbnailPanel.GetCurrentKind();
}

CString CMainWindowLinks::GetLastFolder()
{
    std::lock_guard lock(m_mutex);
    return m_shownFolder;
}

CString CMainWindowLinks::GetLastDate()
{
    std::lock_guard lock(m_mutex);
    return m_shownDate;
}

void CMainWindowLinks::RefreshPictureWebState(int pictureId)
{
    PostToFrame([pictureId](CMainFrame& frame) { frame.DiskChanges().RefreshPictureWebState(pictureId); });
}

void CMainWindowLinks::OnFolderAdded(const CString& path)
{
    PostToFrame([path](CMainFrame& frame) { frame.DiskChanges().OnFolderAdded(path); });
}

void CMainWindowLinks::OnFolderRemoved(const CString& path)
{
    PostToFrame([path](CMainFrame& frame) { frame.DiskChanges().OnFolderRemoved(path); });
}

void CMainWindowLinks::OnFolderRenamed(const CString& oldPath, const CString& newPath)
{
    // Both paths travel in one call, so the old and the new name cannot be separated by another
    // change.
    PostToFrame([oldPath, newPath](CMainFrame& frame) { frame.DiskChanges().OnFolderRenamed(oldPath, newPath); });
}

void CMainWindowLinks::OnFileAdded(const CString& path)
{
    PostToFrame([path](CMainFrame& frame) { frame.DiskChanges().OnFileAdded(path); });
}

void CMainWindowLinks::OnFileRemoved(const CString& path)
{
    PostToFrame([path](CMainFrame& frame) { frame.DiskChanges().OnFileRemoved(path); });
}

void CMainWindowLinks::OnFileRenamed(const CString& oldPath, const CString& newPath)
{
    PostToFrame([oldPath, newPath](CMainFrame& frame) { frame.DiskChanges().OnFileRenamed(oldPath, newPath); });
}

void CMainWindowLinks::ShowNotice(const CString& text)
{
    // Unlike ShowMessageBox, which opens its box on the caller's thread, this returns at once and
    // the box opens on the user-interface thread. The frame itself is not used, but without one
    // the notice is dropped.
    PostToFrame([text](CMainFrame&) { ::ShowMessageBox(text, kNoticeBox, false); });
}
