/*
 * Runs the folder monitor from the side of the program: it starts and stops the thread, turns its
 * calls into requests on the state shared with that thread, and answers the change rules'
 * questions about paths and the shown list. A request made while there is no state is dropped, so
 * monitoring must have started first. Own operations suspended or resumed at such a time are kept
 * in m_own and handed to the next state. The state is replaced under m_switchLock, as Suspend and
 * Resume read it too.
 */
#include "FolderMonitor.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "FolderMonitorThread.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ShellFileOperation.h"

#include <atomic>
#include <mutex>

namespace {

// Atomic because the window is installed by one thread and read by the monitor's. Readers take the
// pointer once and test that copy, so a removal in between cannot turn a tested pointer into null.
std::atomic<IFolderMonitorWindow*> g_folderMonitorWindow{nullptr};

} // namespace

void SetFolderMonitorWindow(IFolderMonitorWindow* window)
{
    g_folderMonitorWindow = window;
}

IFolderMonitorWindow* GetFolderMonitorWindow()
{
    return g_folderMonitorWindow;
}

CFolderMonitor::CFolderMonitor(FolderMonitorOptions options) : m_options(std::move(options))
{
    // Installed before any thread runs, so an operation begun before StartMonitoring is already
    // noted in m_own.
    SetFolderMonitorSwitch(this);
}

CFolderMonitor::~CFolderMonitor()
{
    // Uninstalled before the stop, so that a suspension made from here on finds no monitor.
    SetFolderMonitorSwitch(nullptr);
    StopMonitoring();
}

void CFolderMonitor::StartMonitoring()
{
    // A second start while a state exists does nothing; StopMonitoring clears the state and so
    // allows a new start.
    if (m_state)
        return;
    {
        const std::lock_guard lock(m_switchLock);
        m_state = std::make_shared<CFolderMonitorState>(m_options, m_own);
    }
    // The thread holds its own share of the state, which therefore lives on when a stop detaches
    // the thread and resets m_state.
    m_thread = std::thread([state = m_state] { CFolderMonitorThread(state).Run(); });
    Post(FolderMonitorRequest::Kind::FollowMounts);
}

bool CFolderMonitor::StopMonitoring()
{
    if (!m_state)
        return true;
    m_state->RequestStop();
    // The thread sets this event as its last step, after its catalogue object is gone, so the join
    // that follows has next to nothing to wait for.
    const bool ended = m_state->Finished().Wait(m_options.stopWait) == WAIT_OBJECT_0;
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
    const std::lock_guard lock(m_switchLock);
    // An operation still under way outlives the stop: its paths go back to m_own, where its Resume
    // finds them or the next start picks them up.
    m_own = m_state->OwnChanges();
    m_state.reset();
    return ended;
}

void CFolderMonitor::WatchFolder(const CString& path)
{
    Post(FolderMonitorRequest::Kind::AddScanRoot, path);
}

void CFolderMonitor::AddDriveWatch(const CString& root)
{
    Post(FolderMonitorRequest::Kind::AddDriveRoot, root);
}

void CFolderMonitor::RemoveDriveWatch(const CString& root)
{
    Post(FolderMonitorRequest::Kind::RemoveDriveRoot, root);
}

void CFolderMonitor::CheckMounts()
{
    Post(FolderMonitorRequest::Kind::MountsChanged);
}

void CFolderMonitor::WatchCataloguedFolders()
{
    Post(FolderMonitorRequest::Kind::RefreshCatalogued);
}

void CFolderMonitor::WaitForRequests()
{
    if (!m_state)
        return;
    auto done = std::make_shared<CEvent>(true);
    // Requests are carried out in the order they were posted, so once the barrier's event is set
    // the earlier ones are done.
    m_state->Post({FolderMonitorRequest::Kind::Barrier, {}, done});
    // A stop makes the thread leave its requests; the wait must not outlast it.
    while (done->Wait(50) != WAIT_OBJECT_0 && !m_state->Finished().IsSet()) {}
}

void CFolderMonitor::Post(FolderMonitorRequest::Kind kind, const CString& path)
{
    if (m_state)
        m_state->Post({kind, path, nullptr});
}

void CFolderMonitor::Suspend(const std::shared_ptr<const COwnChangePaths>& paths)
{
    const std::lock_guard lock(m_switchLock);
    if (m_state)
        m_state->Suspend(paths);
    else
        m_own = m_own.With(paths);
}

void CFolderMonitor::Resume(const std::shared_ptr<const COwnChangePaths>& paths)
{
    const std::lock_guard lock(m_switchLock);
    if (m_state)
        m_state->Resume(paths);
    else
        m_own = m_own.Without(paths);
}

BOOL CFolderMonitor::IsPictureExtension(const CString& path)
{
    return CPictureScanner::IsPictureExtension(path);
}

BOOL CFolderMonitor::IsInRecycleBin(const CString& path)
{
    return IsInTrash(path);
}

BOOL CFolderMonitor::IsInShownFolder(const CString& path)
{
    IFolderMonitorWindow* const window = GetFolderMonitorWindow();
    if (!window)
        return FALSE;
    // Paths compare as the file system compares them: with case.
    const CString shown = window->GetLastFolder();
    // A path without a trailing separator is judged by the folder it lies in: /pics/trip/a.jpg is
    // cut to /pics/trip/, with the separator kept because the shown folder has one.
    if (path.IsEmpty() || path[path.GetLength() - 1] != kPathSeparator)
        return path.Left(path.ReverseFind(kPathSeparator) + 1) == shown;
    if (path == shown)
        return TRUE;
    // A folder given with its trailing separator also counts when its parent is the shown folder.
    const CString trimmed = PathWithoutTrailingSeparator(path);
    return trimmed.Left(trimmed.ReverseFind(kPathSeparator) + 1) == shown;
}

BOOL CFolderMonitor::IsOnShownDate(const CString& dateText)
{
    IFolderMonitorWindow* const window = GetFolderMonitorWindow();
    // The shown date need only occur somewhere in the text, so a shown year and month matches the
    // days of that month.
    return window && dateText.Find(window->GetLastDate()) >= 0;
}

BOOL CFolderMonitor::IsInShownList(const CString& path, const CString& dateText)
{
    // The list kinds of the thumbnail panel that take new pictures.
    constexpr int kDiskFolderKind = 0;
    constexpr int kDateKind = 2;
    constexpr int kOtherDiskFolderKind = 6;
    IFolderMonitorWindow* const window = GetFolderMonitorWindow();
    if (!window)
        return FALSE;
    switch (window->GetCurrentKind()) {
    case kDiskFolderKind:
    case kOtherDiskFolderKind:
        return IsInShownFolder(path);
    case kDateKind:
        return IsOnShownDate(dateText);
    default:
        return FALSE;
    }
}

CString CFolderMonitor::GetCreationDateText(const CString& path)
{
    return CPictureCatalog::GetFileDate(path);
}

CString CFolderMonitor::GetModifiedTimeText(const CString& path)
{
    return CPictureCatalog::GetFileModifyTimeText(path);
}

CString CFolderMonitor::GetFolderOfPath(const CString& path)
{
    const CString trimmed = PathWithoutTrailingSeparator(path);
    const int separator = trimmed.ReverseFind(kPathSeparator);
    // Both /pics/trip/ and /pics/a.jpg give /pics. The result has no trailing separator, so it is
    // not directly comparable with the shown folder.
    return separator < 0 ? CString() : trimmed.Left(separator);
}
