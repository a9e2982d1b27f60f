/*
 * Watches folders and turns what happens in them into calls of the change rules, all on one thread
 * with its own catalogue object. Each round of Run carries out requests, then events, then the
 * refresh and rescan that are due, and sleeps until the next work. m_roots knows why a folder
 * matters, m_table holds the watched folders and m_locators finds catalogued folders that moved
 * away; the three must change together when a folder moves or goes. Folders without a watch are
 * compared with their last known state instead, and the differences go through the same rules as
 * events.
 */
#include "FolderMonitorThread.h"

#include "CatalogPaths.h"
#include "ComputerDrives.h"
#include "FileSystem.h"
#include "FolderMonitor.h"
#include "PictureCatalog.h"

#include <algorithm>
#include <ctime>

namespace {

// How often the catalogued folders are read again, to watch the folders the program's scans have added.
constexpr DWORD kCatalogueRefreshInterval = 5000;

// Milliseconds left until due, 0 when it has passed. The signed difference keeps this right when
// the tick count wraps: with due 5 and now 0xFFFFFFFB, 10 are left. It holds for times less than
// about 24 days apart.
DWORD Until(DWORD due, DWORD now)
{
    const auto left = static_cast<std::int32_t>(due - now);
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Renames, lost events and ended watches are dealt with before this is called, so the default
// stands for an entry that appeared.
FileAction ActionOf(EntryChange::Kind kind)
{
    switch (kind) {
    case EntryChange::Kind::Removed:
        return FileAction::Removed;
    case EntryChange::Kind::Modified:
        return FileAction::Modified;
    default:
        return FileAction::Added;
    }
}

// 0 stands for a time that cannot be read; ReportFoundFiles then takes the file as just written.
std::time_t LastWriteOf(const CString& path)
{
    FileTimes times;
    return GetFileTimes(path, times) ? times.lastWrite : 0;
}

} // namespace

CFolderMonitorThread::CFolderMonitorThread(std::shared_ptr<CFolderMonitorState> state)
    : m_state(std::move(state)),
      m_options(m_state->Options()),
      m_table(m_state->Watch(),
          m_options.watchLimit != 0 ? m_options.watchLimit : static_cast<size_t>(std::max(ReadFolderWatchLimit(), 1))),
      m_queue(m_options.quietTime)
{}

// The catalogued folders are read once before the loop, so they are watched before the first
// request is handled. The stop flag is tested again ahead of the wait, so a stop raised during the
// work does not begin another sleep.
DWORD CFolderMonitorThread::Run()
{
    {
        // The connection opens and closes on this thread, however the stop comes.
        CPictureCatalog catalogue;
        m_catalogue = &catalogue;
        m_rules = std::make_unique<CFolderChangeRules>(catalogue);
        RefreshCatalogued();
        while (!Stopping()) {
            HandleRequests();
            HandleEvents();
            const DWORD now = GetTickCount();
            if (Until(m_nextRefresh, now) == 0)
                RefreshCatalogued();
            if (Until(m_nextRescan, now) == 0)
                RescanUnwatched();
            GiveLimitNoticeOnce();
            if (Stopping())
                break;
            if (m_state->Watch().Wait(TimeToNextWork(GetTickCount())).mountsChanged && m_followMounts)
                UpdateDrives();
        }
        // The rules refer to the catalogue object, so they go before it does at the end of the
        // block. Finished is set only after that, which lets StopMonitoring take it as the sign
        // that the catalogue object is gone.
        m_rules.reset();
        m_catalogue = nullptr;
    }
    m_state->Finished().SetEvent();
    return 0;
}

void CFolderMonitorThread::HandleRequests()
{
    for (FolderMonitorRequest& request : m_state->TakeRequests()) {
        switch (request.kind) {
        case FolderMonitorRequest::Kind::AddScanRoot:
            // The walk passes appeared as false: what already lies in the tree is watched but not
            // reported as new.
            if (m_roots.AddScanRoot(request.path))
                WalkTree(PathWithoutTrailingSeparator(request.path), false, {});
            break;
        case FolderMonitorRequest::Kind::AddDriveRoot:
            AddDrive(PathWithoutTrailingSeparator(request.path));
            break;
        case FolderMonitorRequest::Kind::RemoveDriveRoot:
            RemoveDrive(PathWithoutTrailingSeparator(request.path));
            break;
        case FolderMonitorRequest::Kind::FollowMounts:
            // From now on Run also answers the system's mount changes by itself; until then only a
            // MountsChanged request does.
            m_followMounts = true;
            UpdateDrives();
            break;
        case FolderMonitorRequest::Kind::MountsChanged:
            UpdateDrives();
            break;
        case FolderMonitorRequest::Kind::RefreshCatalogued:
            RefreshCatalogued();
            break;
        case FolderMonitorRequest::Kind::Barrier:
            // The events read so far are handled first.
            HandleEvents();
            break;
        }
        // Set after the request's work, as WaitForRequests relies on it.
        if (request.done)
            request.done->SetEvent();
    }
}

void CFolderMonitorThread::HandleEvents()
{
    // Each batch enters the queue with the operations it was read under, so a change handled much
    // later is still told apart as the program's own or not.
    for (const OwnTaggedEvents& batch : m_state->TakeEvents())
        m_queue.Push(batch.events, batch.own, GetTickCount());
    while (!Stopping()) {
        // Next gives nothing when no change is due yet. What stays in the queue is counted in
        // TimeToNextWork, so the thread wakes for it.
        const std::optional<EntryChange> change = m_queue.Next(GetTickCount());
        if (!change)
            break;
        HandleChange(*change);
    }
}

void CFolderMonitorThread::HandleChange(const EntryChange& change)
{
    // With events lost, no single folder can be named as changed, so the known folders are all
    // compared with the disk.
    if (change.kind == EntryChange::Kind::EventsLost) {
        RescanAll();
        return;
    }
    if (change.kind == EntryChange::Kind::WatchEnded) {
        m_table.ForgetWatch(change.watch);
        return;
    }
    // The folder may have left the table since the event was queued; its change then has no path
    // to apply to.
    const WatchedFolder* const folder = m_table.FindByWatch(change.watch);
    if (!folder)
        return;
    PathChange pathChange{change.kind, change.isFolder, PathJoin(folder->path, change.name), {}, change.own};
    // When the old folder is no longer known the old path cannot be formed, and the entry counts
    // as one that appeared.
    if (change.kind == EntryChange::Kind::Renamed) {
        if (const WatchedFolder* const oldFolder = m_table.FindByWatch(change.oldWatch))
            pathChange.oldPath = PathJoin(oldFolder->path, change.oldName);
        else
            pathChange.kind = EntryChange::Kind::Added;
    }
    Apply(pathChange);
}

void CFolderMonitorThread::Apply(const PathChange& change)
{
    if (change.kind == EntryChange::Kind::Renamed) {
        ApplyRename(change);
        return;
    }
    const FileAction action = ActionOf(change.kind);
    if (!change.isFolder) {
        ApplyFileChange(action, change.path, change.IsOwn());
        return;
    }
    // The folder is told before its contents. It is then walked with appeared set, because files
    // may have come into it before its watch existed and so gave no event.
    if (action == FileAction::Added) {
        ApplyFolderChange(action, change.path, change.IsOwn());
        WalkTree(change.path, true, change.own);
    } else if (action == FileAction::Removed) {
        FolderGone(change.path, change.own);
    }
}

void CFolderMonitorThread::FolderGone(const CString& path, const COwnChanges& own)
{
    // Moved where nothing watches: no event told the new place, but the folder's locator knows it. Into the
    // trash it goes as deleted.
    if (const std::optional<CString> now = WhereFolderIsNow(path); now && !CFolderMonitor::IsInRecycleBin(*now)) {
        ApplyRename({EntryChange::Kind::Renamed, true, *now, path, own});
        return;
    }
    // Told before RemoveFolder forgets the catalogued paths, since the parent's roles, which
    // choose the rules, may rest on them.
    ApplyFolderChange(FileAction::Removed, path, own.Covers(path));
    RemoveFolder(path);
}

std::optional<CString> CFolderMonitorThread::WhereFolderIsNow(const CString& path) const
{
    for (auto locator = m_locators.lower_bound(path); locator != m_locators.end() && IsAtOrBelow(locator->first, path);
         ++locator) {
        const std::optional<CString> now = locator->second.CurrentPath();
        const CString below = locator->first.Mid(path.GetLength());
        // A moved folder is recognised through itself or a catalogued folder below it. For /p/a, a
        // locator of /p/a/b that now says /q/c/b still ends in /b, so the folder is at /q/c. If
        // the ending differs, the lower folder was itself renamed and says nothing about its
        // parent.
        if (now && *now != locator->first && now->GetLength() > below.GetLength()
            && now->Right(below.GetLength()) == below)
            return now->Left(now->GetLength() - below.GetLength());
    }
    return std::nullopt;
}

void CFolderMonitorThread::RefreshLocators()
{
    const FolderSet& catalogued = m_roots.Catalogued();
    // Entries of folders no longer catalogued go first, which frees their part of the budget. Past
    // the budget, folders simply have no locator, and one that cannot be made is tried again at
    // the next refresh.
    std::erase_if(m_locators, [&catalogued](const auto& entry) { return !catalogued.contains(entry.first); });
    const size_t budget = CFolderLocator::Budget();
    for (const CString& path : catalogued) {
        if (m_locators.size() >= budget)
            return;
        if (!m_locators.contains(path))
            if (CFolderLocator locator(path); locator.IsValid())
                m_locators.emplace(path, std::move(locator));
    }
}

void CFolderMonitorThread::ApplyRename(const PathChange& change)
{
    // Each side's rules come from its parent folder, and are read before MoveFolder changes the
    // roles.
    const RuleSet oldRules = RuleSetOf(ParentFolderOf(change.oldPath));
    const RuleSet newRules = RuleSetOf(ParentFolderOf(change.path));
    // Both names of a rename are told alike, or the rules would pair one name with another rename's.
    const bool own = change.IsOwn();
    if (!change.isFolder) {
        // Both places are seen: a picture moved to or from a catalogued folder is a move, also where the other
        // folder is watched only on the way to catalogued ones.
        const auto followed
            = [](RuleSet rules) { return rules == RuleSet::Catalogue || rules == RuleSet::FoldersOnly; };
        if (followed(oldRules) && followed(newRules)
            && (oldRules == RuleSet::Catalogue || newRules == RuleSet::Catalogue)) {
            // One call with both paths, so the catalogue can keep the picture's row through the
            // move.
            if (!own)
                m_rules->ApplyFileRename(change.oldPath, change.path);
            return;
        }
        if (oldRules == newRules && oldRules == RuleSet::Drive) {
            // The old name must come directly before the new one: the rules keep a single pending
            // old name.
            ApplyFileChange(FileAction::OldName, change.oldPath, own);
            ApplyFileChange(FileAction::NewName, change.path, own);
            return;
        }
        // Moved between folders the rules see differently: gone from the one, come to the other.
        ApplyFileChange(FileAction::Removed, change.oldPath, own);
        ApplyFileChange(FileAction::Added, change.path, own);
        return;
    }
    // A folder that leaves a drive for a place nobody watches is simply gone for the main window.
    if (newRules == RuleSet::None && oldRules == RuleSet::Drive) {
        ApplyFolderChange(FileAction::Removed, change.oldPath, own);
        RemoveFolder(change.oldPath);
        return;
    }
    ApplyFolderChange(FileAction::OldName, change.oldPath, own);
    if (newRules == RuleSet::None) {
        // Its new place is known though nothing watches it: the catalogue follows the folder there.
        if (!own)
            m_rules->OnFolderChanged(FileAction::NewName, change.path);
    } else {
        ApplyFolderChange(FileAction::NewName, change.path, own);
    }
    // Done for the program's own renames too: only the rules are held off, while the table must
    // still know the new paths.
    MoveFolder(change.oldPath, change.path);
}

void CFolderMonitorThread::ApplyFileChange(FileAction action, const CString& path, bool own)
{
    // The parent folder's roles decide. A folder watched only on the way to catalogued ones takes
    // no part in file changes, so its pictures are ignored.
    switch (RuleSetOf(ParentFolderOf(path))) {
    case RuleSet::Catalogue:
        if (!own)
            m_rules->OnFileChanged(action, path);
        break;
    case RuleSet::Drive:
        // Removable media tell the main window even of the program's own changes.
        m_rules->OnDriveFileChanged(action, path);
        break;
    case RuleSet::FoldersOnly:
    case RuleSet::None:
        break;
    }
}

void CFolderMonitorThread::ApplyFolderChange(FileAction action, const CString& path, bool own)
{
    // Unlike files, folder changes count below a FoldersOnly folder as well, since a renamed or
    // deleted folder there may hold catalogued ones.
    switch (RuleSetOf(ParentFolderOf(path))) {
    case RuleSet::Catalogue:
    case RuleSet::FoldersOnly:
        if (!own)
            m_rules->OnFolderChanged(action, path);
        break;
    case RuleSet::Drive:
        m_rules->OnDriveFolderChanged(action, path);
        break;
    case RuleSet::None:
        break;
    }
}

CFolderMonitorThread::RuleSet CFolderMonitorThread::RuleSetOf(const CString& folder)
{
    const unsigned roles = m_roots.RolesOf(folder);
    // The order settles folders with several roles: a catalogued folder on a removable drive
    // follows the catalogue's rules, not the drive's.
    if (roles & (kScanTree | kCatalogued))
        return RuleSet::Catalogue;
    if (roles & kDriveTree)
        return RuleSet::Drive;
    return roles & kAncestor ? RuleSet::FoldersOnly : RuleSet::None;
}

// Puts a folder and those below it that have a role into the table. With appeared set, what is
// found is also reported as new; otherwise the walk only sets up the watches. It ends at a folder
// without a role, one the table does not take or one that cannot be listed.
void CFolderMonitorThread::WalkTree(const CString& top, bool appeared, const COwnChanges& own)
{
    const unsigned roles = m_roots.RolesOf(top);
    if (roles == 0 || Stopping())
        return;
    WatchedFolder* const folder = m_table.Put(top, roles, FolderInode(top));
    if (!folder)
        return;
    // The watch exists before the listing: what comes later is an event, what came before is listed.
    std::vector<FolderListEntry> entries;
    if (!ListFolderEntries(top, entries))
        return;
    std::vector<CString> pictures;
    std::vector<CString> folders;
    for (const FolderListEntry& entry : entries) {
        if (entry.isFolder)
            folders.push_back(PathJoin(top, entry.name));
        else if (CFolderMonitor::IsPictureExtension(entry.name))
            pictures.push_back(entry.name);
    }
    ReportFoundFiles(*folder, pictures, appeared, own);
    for (const CString& below : folders) {
        // Told before it is walked, so the window and the catalogue hear of a folder ahead of its
        // contents.
        if (appeared)
            ApplyFolderChange(FileAction::Added, below, own.Covers(below));
        WalkTree(below, appeared, own);
    }
}

// Pictures in a folder without a watch are reported at once, as no event will tell when they are
// complete. In a watched folder they go through the queue, which sees later writes to the same
// name.
void CFolderMonitorThread::ReportFoundFiles(
    WatchedFolder& folder, const std::vector<CString>& pictures, bool appeared, const COwnChanges& own)
{
    const std::time_t now = std::time(nullptr);
    for (const CString& name : pictures) {
        const CString path = PathJoin(folder.path, name);
        const std::time_t lastWrite = LastWriteOf(path);
        if (folder.watch < 0) {
            // Looked at periodically: what is there now is the state the next look compares with.
            folder.files[name] = lastWrite;
            if (appeared)
                ApplyFileChange(FileAction::Added, path, own.Covers(path));
            continue;
        }
        if (!appeared)
            continue;
        // The age in milliseconds: a file last written 5 seconds ago gives 5000. A time in the
        // future or unreadable gives 0, and the cap of 1,000,000 seconds keeps the product within
        // 32 bits.
        const DWORD age = lastWrite == 0 || now <= lastWrite
            ? 0
            : static_cast<DWORD>(std::min<std::time_t>(now - lastWrite, 1'000'000) * 1000);
        m_queue.AddListedFile(folder.watch, name, age, own, GetTickCount());
    }
}

void CFolderMonitorThread::RemoveFolder(const CString& path)
{
    // The table, the catalogued set and the locators drop the tree together; a leftover in one
    // would bring back a folder that is gone.
    m_table.RemoveTree(path);
    m_roots.ForgetCatalogued(path);
    std::erase_if(m_locators, [&path](const auto& entry) { return IsAtOrBelow(entry.first, path); });
}

void CFolderMonitorThread::MoveFolder(const CString& oldPath, const CString& newPath)
{
    m_table.MoveTree(oldPath, newPath);
    m_roots.RenameCatalogued(oldPath, newPath);
    std::vector<std::pair<CString, CFolderLocator>> moved;
    // Entries are taken out first and put back after the loop, so a new path that sorts further on
    // is not met and moved a second time. Moving /p/a to /q/c turns /p/a/b into /q/c/b.
    for (auto locator = m_locators.lower_bound(oldPath);
         locator != m_locators.end() && IsAtOrBelow(locator->first, oldPath);) {
        moved.emplace_back(newPath + locator->first.Mid(oldPath.GetLength()), std::move(locator->second));
        locator = m_locators.erase(locator);
    }
    for (auto& [path, locator] : moved)
        m_locators.insert_or_assign(path, std::move(locator));
    UpdateRoles(newPath);
    // Moved into a tree that is watched whole, the folders below it need watches now; and the catalogued ones,
    // wherever they lie now, the folders on their way.
    WalkTree(newPath, false, {});
    for (const CString& path : m_roots.Catalogued())
        if (IsAtOrBelow(path, newPath))
            WatchWithFoldersAbove(path);
}

// Recomputes the roles of folders the table already holds; it adds none. Call it after m_roots has
// changed.
void CFolderMonitorThread::UpdateRoles(const CString& path)
{
    for (const CString& folder : m_table.PathsAtOrBelow(path))
        m_table.Put(folder, m_roots.RolesOf(folder), 0);
}

void CFolderMonitorThread::RefreshCatalogued()
{
    m_nextRefresh = GetTickCount() + kCatalogueRefreshInterval;
    std::vector<CString> stored;
    m_catalogue->GetDiskFolderPaths(stored);
    FolderSet catalogued;
    for (const CString& path : stored)
        catalogued.insert(PathWithoutTrailingSeparator(path));
    // A copy, because SetCatalogued replaces the set while the loops below need the difference
    // between old and new.
    const FolderSet before = m_roots.Catalogued();
    m_roots.SetCatalogued(catalogued);
    for (const CString& path : before) {
        if (catalogued.contains(path))
            continue;
        UpdateRoles(path);
        // The folders on its way may lead to nothing watched any more.
        for (const CString& above : FoldersAbove(path))
            if (const WatchedFolder* const folder = m_table.Find(above))
                m_table.Put(above, m_roots.RolesOf(above), folder->inode);
    }
    // Can be emptied here: a catalogued folder that is not in the table is tried again just below
    // and noted anew if that fails.
    m_missing.clear();
    for (const CString& path : catalogued)
        if (!before.contains(path) || !m_table.Find(path))
            WatchWithFoldersAbove(path);
    RefreshLocators();
}

// Watches the folder and those above it, so that a rename or deletion higher up is noticed too.
// Folders already known only have their roles brought up to date.
void CFolderMonitorThread::WatchWithFoldersAbove(const CString& path)
{
    std::vector<CString> chain = FoldersAbove(path);
    chain.push_back(path);
    for (const CString& folder : chain) {
        if (WatchedFolder* const known = m_table.Find(folder)) {
            m_table.Put(folder, m_roots.RolesOf(folder), known->inode);
            continue;
        }
        if (!m_table.Put(folder, m_roots.RolesOf(folder), FolderInode(folder))) {
            // The wanted path is noted, not the link that failed, so that a retry goes through the
            // whole chain again. Retries come with a mount change, a rescan or a catalogue
            // refresh.
            m_missing.insert(path);
            return;
        }
    }
}

void CFolderMonitorThread::UpdateDrives()
{
    const std::vector<MountEntry> mounts = m_options.readMounts ? m_options.readMounts() : ReadMountInfo();
    const std::vector<CString> roots
        = RemovableDriveRootsOf(mounts, m_options.isRemovable ? m_options.isRemovable : IsRemovableDevice);
    // A copy, since RemoveDrive changes the list of roots during the loop.
    const std::vector<CString> watched = m_roots.DriveRoots();
    for (const CString& root : watched)
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            RemoveDrive(root);
    for (const CString& root : roots)
        AddDrive(PathWithoutTrailingSeparator(root));
    // A volume that came back brings its catalogued folders with it.
    const FolderSet missing = std::exchange(m_missing, {});
    for (const CString& path : missing)
        WatchWithFoldersAbove(path);
}

void CFolderMonitorThread::AddDrive(const CString& root)
{
    if (m_roots.AddDriveRoot(root))
        WalkTree(root, false, {});
}

void CFolderMonitorThread::RemoveDrive(const CString& root)
{
    // The roles are recomputed rather than the tree dropped, as folders on the drive may also be
    // catalogued or below a scan root.
    if (m_roots.RemoveDriveRoot(root))
        UpdateRoles(root);
}

// Compares one folder with what was known of it and applies the differences as if events had told
// them: folders first, then files that went, came or changed. Whose changes they were cannot be
// told here, so none is treated as the program's own.
void CFolderMonitorThread::RescanFolder(const CString& path)
{
    WatchedFolder* folder = m_table.Find(path);
    if (!folder)
        return;
    std::vector<FolderListEntry> entries;
    // A failed listing alone proves nothing: a folder that still exists but cannot be read keeps
    // its rows and its watch.
    if (!ListFolderEntries(path, entries)) {
        if (!PathExists(path))
            FolderGone(path, {});
        return;
    }
    const RuleSet rules = RuleSetOf(path);
    std::map<CString, std::time_t> files;
    for (const FolderListEntry& entry : entries) {
        const CString entryPath = PathJoin(path, entry.name);
        if (entry.isFolder) {
            // Only folders that matter and are not yet in the table are new; the rest are looked
            // at under their own path.
            if (m_roots.RolesOf(entryPath) != 0 && !m_table.Find(entryPath)) {
                // A folder known under another name was renamed while nobody looked.
                if (const WatchedFolder* const renamed = m_table.FindByInode(entry.inode);
                    renamed && !PathExists(renamed->path)) {
                    // Same inode, and the old path is gone: both are needed, as the inode alone
                    // could belong to a folder that still stands elsewhere.
                    Apply({EntryChange::Kind::Renamed, true, entryPath, renamed->path, {}});
                } else {
                    ApplyFolderChange(FileAction::Added, entryPath, false);
                    WalkTree(entryPath, true, {});
                }
                // Handling the subfolder may have changed the table, even removed this folder, so
                // the pointer is looked up again.
                folder = m_table.Find(path);
                if (!folder)
                    return;
            }
        } else if (CFolderMonitor::IsPictureExtension(entry.name)) {
            files[entry.name] = LastWriteOf(entryPath);
        }
    }
    for (const CString& below : m_table.PathsAtOrBelow(path))
        if (ParentFolderOf(below) == path && !PathExists(below))
            FolderGone(below, {});

    // The catalogue says what was there for its own folders; elsewhere, the last look does.
    std::map<CString, std::time_t> known = folder->files;
    // Catalogued pictures the last look did not record join with time 0, which means the time is
    // unknown. They can be found missing but not modified, and try_emplace leaves a recorded time
    // as it is.
    if (rules == RuleSet::Catalogue) {
        std::vector<int> pictureIds;
        m_catalogue->GetFolderPictureIds(PathWithTrailingSeparator(path), pictureIds);
        for (const int pictureId : pictureIds) {
            const CString picturePath = m_catalogue->GetPicturePath(pictureId);
            if (!picturePath.IsEmpty())
                known.try_emplace(picturePath.Mid(picturePath.ReverseFind(kPathSeparator) + 1), 0);
        }
    }
    // A name known before but absent from the listing was removed.
    for (const auto& [name, lastWrite] : known)
        if (!files.contains(name))
            ApplyFileChange(FileAction::Removed, PathJoin(path, name), false);
    // With a.jpg known at time 100 and listed at 160, the file is reported as modified; known at 0
    // it is left alone; not known at all, it is added.
    for (const auto& [name, lastWrite] : files) {
        const auto before = known.find(name);
        if (before == known.end())
            ApplyFileChange(FileAction::Added, PathJoin(path, name), false);
        else if (before->second != 0 && before->second != lastWrite)
            ApplyFileChange(FileAction::Modified, PathJoin(path, name), false);
    }
    // Only folders without a watch need the listing for their next look; a watched one gets events
    // instead.
    if (folder->watch < 0)
        folder->files = std::move(files);
}

void CFolderMonitorThread::RescanAll()
{
    // A folder dropped while an earlier one was handled is no longer found by RescanFolder, which
    // then returns at once.
    for (const CString& path : m_table.AllPaths()) {
        if (Stopping())
            return;
        RescanFolder(path);
    }
}

void CFolderMonitorThread::RescanUnwatched()
{
    // Set before the work, so the interval counts from the start of one look to the start of the
    // next.
    m_nextRescan = GetTickCount() + m_options.rescanInterval;
    for (const CString& path : m_table.UnwatchedPaths()) {
        if (Stopping())
            return;
        WatchedFolder* const folder = m_table.Find(path);
        // A watch given up by another folder is taken up; the look below catches what came meanwhile.
        if (folder)
            m_table.TryWatch(*folder);
        RescanFolder(path);
    }
    // Emptied before the loop, because WatchWithFoldersAbove puts back the paths that fail again.
    const FolderSet missing = std::exchange(m_missing, {});
    for (const CString& path : missing)
        WatchWithFoldersAbove(path);
}

void CFolderMonitorThread::GiveLimitNoticeOnce()
{
    // The notice is given at most once per thread object, however often the limit is met
    // afterwards.
    if (m_noticeGiven || !m_table.LimitReached())
        return;
    m_noticeGiven = true;
    if (IFolderMonitorWindow* const window = GetFolderMonitorWindow()) {
        CString text;
        // The interval is turned into whole seconds: the default of 30000 reads as 30.
        text.Format(u"This computer lets the program watch only %d folders for changes. The other folders are "
                    u"checked every %d seconds.",
            static_cast<int>(m_table.WatchCount()), static_cast<int>(m_options.rescanInterval / 1000));
        window->ShowNotice(text);
    }
}

// How long Run may sleep: the nearest of the next queued change and the next refresh. With 3000
// left to the refresh and a change due in 400, it is 400.
DWORD CFolderMonitorThread::TimeToNextWork(DWORD now) const
{
    DWORD next = std::min(m_queue.TimeToNextDue(now), Until(m_nextRefresh, now));
    // The rescan shortens the sleep only when folders lack a watch or are missing; otherwise
    // waking for it would be in vain.
    if (m_table.LimitReached() || !m_missing.empty())
        next = std::min(next, Until(m_nextRescan, now));
    return next;
}
