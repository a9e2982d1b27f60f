/*
 * Keeps the watched folders in a map by path, with two indexes that lead from a watch number or an
 * inode back to the path. A folder enters through Put and leaves through Erase, which also gives
 * up its watch and its index entries; MoveTree alone takes entries out and puts them back under
 * new paths. A negative watch marks a folder that is known but has no watch, which TryWatch can
 * try to get later. The range operations rely on the map's order, in which a folder is followed by
 * everything below it.
 */
#include "FolderWatchTable.h"

std::uint32_t WatchedKindsOf(unsigned roles)
{
    // One of these roles is enough for the full set, even when kAncestor is there too: roles 9
    // (kScanTree and kAncestor) get writes and attribute changes as well.
    if (roles & (kScanTree | kDriveTree | kCatalogued))
        return kEntryCreated | kEntryDeleted | kEntryMovedOut | kEntryMovedIn | kEntryWritten | kEntryClosedAfterWrite
            | kEntryAttributesChanged;
    // A folder on the way to a watched one only matters when a folder in it comes, goes or is renamed.
    return kEntryCreated | kEntryDeleted | kEntryMovedOut | kEntryMovedIn;
}

WatchedFolder* CFolderWatchTable::Put(const CString& path, unsigned roles, std::uint64_t inode)
{
    const auto known = m_folders.find(path);
    // No roles means no reason to watch: the entry is dropped, and null is returned just as for a
    // folder that cannot be watched.
    if (roles == 0) {
        if (known != m_folders.end())
            Erase(known);
        return nullptr;
    }
    if (known != m_folders.end()) {
        WatchedFolder& folder = known->second;
        // Only a change of kinds needs a new request: going from kCatalogued to kAncestor does,
        // from kScanTree to kScanTree with kCatalogued does not. An entry without a watch just
        // keeps the new roles, which the next TryWatch uses. The inode passed in is ignored for a
        // known folder.
        const bool kindsChanged = WatchedKindsOf(folder.roles) != WatchedKindsOf(roles);
        folder.roles = roles;
        if (kindsChanged && folder.watch >= 0)
            m_watch.AddWatch(path, WatchedKindsOf(roles));
        return &folder;
    }
    WatchedFolder folder{path, roles, -1, inode, {}};
    // Only a missing folder stays out of the table. One over the limit is entered with watch -1,
    // so that UnwatchedPaths lists it.
    if (Watch(folder) == WatchOutcome::Missing)
        return nullptr;
    if (inode != 0)
        m_pathOfInode[inode] = path;
    return &m_folders.emplace(path, std::move(folder)).first->second;
}

bool CFolderWatchTable::TryWatch(WatchedFolder& folder)
{
    if (folder.watch < 0)
        Watch(folder);
    return folder.watch >= 0;
}

CFolderWatchTable::WatchOutcome CFolderWatchTable::Watch(WatchedFolder& folder)
{
    // The table's own limit is checked before the system is asked. Reaching either limit sets the
    // same flag and leaves the folder without a watch.
    if (m_pathOfWatch.size() >= m_watchLimit) {
        m_limitReached = true;
        return WatchOutcome::OverLimit;
    }
    const FolderWatchResult result = m_watch.AddWatch(folder.path, WatchedKindsOf(folder.roles));
    if (result.failure == WatchFailure::LimitReached) {
        m_limitReached = true;
        return WatchOutcome::OverLimit;
    }
    if (result.failure != WatchFailure::None)
        return WatchOutcome::Missing;
    // A folder known under another path is the same folder renamed while its events were lost: the old entry
    // only names a path that is gone, and is looked at as such.
    if (const auto other = m_pathOfWatch.find(result.watch); other != m_pathOfWatch.end())
        if (const auto stale = m_folders.find(other->second); stale != m_folders.end())
            stale->second.watch = -1;
    // By now the stale entry has lost the number, so erasing it later does not remove the watch
    // that this folder has taken over.
    folder.watch = result.watch;
    m_pathOfWatch[result.watch] = folder.path;
    return WatchOutcome::Watched;
}

WatchedFolder* CFolderWatchTable::Find(const CString& path)
{
    const auto found = m_folders.find(path);
    return found == m_folders.end() ? nullptr : &found->second;
}

WatchedFolder* CFolderWatchTable::FindByWatch(int watch)
{
    const auto found = m_pathOfWatch.find(watch);
    // The index holds paths, not pointers, so the second lookup yields null when the folder has
    // left the table.
    return found == m_pathOfWatch.end() ? nullptr : Find(found->second);
}

WatchedFolder* CFolderWatchTable::FindByInode(std::uint64_t inode)
{
    const auto found = m_pathOfInode.find(inode);
    return found == m_pathOfInode.end() ? nullptr : Find(found->second);
}

void CFolderWatchTable::ForgetWatch(int watch)
{
    const auto found = m_pathOfWatch.find(watch);
    if (found == m_pathOfWatch.end())
        return;
    const CString path = found->second;
    m_pathOfWatch.erase(found);
    // An entry that holds another watch by now is left alone. Setting -1 first keeps Erase from
    // calling RemoveWatch for a number that is being forgotten.
    if (const auto folder = m_folders.find(path); folder != m_folders.end() && folder->second.watch == watch) {
        folder->second.watch = -1;
        Erase(folder);
    }
}

void CFolderWatchTable::RemoveTree(const CString& path)
{
    auto [first, last] = RangeAtOrBelow(path);
    // The iterator steps on before its entry is erased; erasing from a map leaves the other
    // iterators valid, the end of the range included.
    while (first != last)
        Erase(first++);
}

void CFolderWatchTable::MoveTree(const CString& oldPath, const CString& newPath)
{
    // Without this check, clearing the new path below would erase the very tree that is to be
    // moved.
    if (oldPath == newPath)
        return;
    // A folder that stood at the new path was replaced by the moved one.
    RemoveTree(newPath);
    auto [first, last] = RangeAtOrBelow(oldPath);
    // The entries are all taken out before any goes back, as a new path could sort into the range
    // being walked. The watches stay as they are and only their paths change: from "/a" to "/b",
    // "/a/x" becomes "/b/x" with the same watch number.
    std::vector<WatchedFolder> moved;
    while (first != last) {
        WatchedFolder folder = std::move(first->second);
        folder.path = newPath + folder.path.Mid(oldPath.GetLength());
        first = m_folders.erase(first);
        moved.push_back(std::move(folder));
    }
    for (WatchedFolder& folder : moved) {
        if (folder.watch >= 0)
            m_pathOfWatch[folder.watch] = folder.path;
        if (folder.inode != 0)
            m_pathOfInode[folder.inode] = folder.path;
        // The key needs its own copy, because the folder that holds the path is moved from in the
        // same call.
        CString path = folder.path;
        m_folders.emplace(std::move(path), std::move(folder));
    }
}

std::vector<CString> CFolderWatchTable::PathsAtOrBelow(const CString& path) const
{
    // The paths are copied, so a caller can change the table while going through them.
    std::vector<CString> paths;
    auto [first, last] = const_cast<CFolderWatchTable*>(this)->RangeAtOrBelow(path);
    for (; first != last; ++first)
        paths.push_back(first->first);
    return paths;
}

std::vector<CString> CFolderWatchTable::AllPaths() const
{
    std::vector<CString> paths;
    paths.reserve(m_folders.size());
    for (const auto& [path, folder] : m_folders)
        paths.push_back(path);
    return paths;
}

std::vector<CString> CFolderWatchTable::UnwatchedPaths() const
{
    std::vector<CString> paths;
    for (const auto& [path, folder] : m_folders)
        if (folder.watch < 0)
            paths.push_back(path);
    return paths;
}

std::pair<CFolderWatchTable::FolderMap::iterator, CFolderWatchTable::FolderMap::iterator>
CFolderWatchTable::RangeAtOrBelow(const CString& path)
{
    const auto first = m_folders.lower_bound(path);
    auto last = first;
    while (last != m_folders.end() && IsAtOrBelow(last->first, path))
        ++last;
    return {first, last};
}

void CFolderWatchTable::Erase(FolderMap::iterator folder)
{
    if (folder->second.watch >= 0) {
        m_watch.RemoveWatch(folder->second.watch);
        m_pathOfWatch.erase(folder->second.watch);
    }
    // The inode may have been entered for another path since, as when a renamed folder was found
    // again before its old entry went. Only an index entry that still names this folder is
    // removed. This has to happen while the map entry, and with it the path, still exists.
    if (const auto inode = m_pathOfInode.find(folder->second.inode);
        inode != m_pathOfInode.end() && inode->second == folder->first)
        m_pathOfInode.erase(inode);
    m_folders.erase(folder);
}
