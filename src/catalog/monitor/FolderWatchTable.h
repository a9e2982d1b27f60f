#pragma once
// The folders the monitor looks after: each with its watch (or none, once the machine's watch limit is reached),
// the roles it has, and its inode number, by which a folder renamed while events were lost is recognised.

#include "CString.h"
#include "FolderChangeWatch.h"
#include "FolderWatchRoots.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

struct WatchedFolder {
    CString path;
    unsigned roles = 0;
    // -1 for a folder beyond the watch limit, which is looked at periodically instead.
    int watch = -1;
    std::uint64_t inode = 0;
    // For a folder without a watch: its files at the last look, with their last write times.
    std::map<CString, std::time_t> files;
};

class CFolderWatchTable {
public:
    // The watch takes the changes; at most watchLimit folders get a watch.
    CFolderWatchTable(CFolderChangeWatch& watch, size_t watchLimit) : m_watch(watch), m_watchLimit(watchLimit) {}
    CFolderWatchTable(const CFolderWatchTable&) = delete;
    CFolderWatchTable& operator=(const CFolderWatchTable&) = delete;

    // Adds the folder with its roles, or gives a folder there already these roles (none removes it). Null when
    // no folder is at the path. A folder that cannot have a watch because of the limit stays without one.
    WatchedFolder* Put(const CString& path, unsigned roles, std::uint64_t inode);
    // Gives a folder without a watch one when the limit allows it now; true when it has one.
    bool TryWatch(WatchedFolder& folder);

    WatchedFolder* Find(const CString& path);
    WatchedFolder* FindByWatch(int watch);
    // The folder known by the inode number, when there is one.
    WatchedFolder* FindByInode(std::uint64_t inode);

    // Forgets the folder whose watch has ended.
    void ForgetWatch(int watch);
    // Removes the folder and every one below it, with their watches.
    void RemoveTree(const CString& path);
    // Gives the folder and every one below it the path they have after a rename; their watches stay.
    void MoveTree(const CString& oldPath, const CString& newPath);

    // The paths of the folder and every one below it, in path order (parents first).
    std::vector<CString> PathsAtOrBelow(const CString& path) const;
    std::vector<CString> AllPaths() const;
    // The folders kept without a watch.
    std::vector<CString> UnwatchedPaths() const;
    size_t WatchCount() const { return m_pathOfWatch.size(); }
    // True once a folder went without a watch because of the limit.
    bool LimitReached() const { return m_limitReached; }

private:
    using FolderMap = std::map<CString, WatchedFolder, PathOrder>;
    enum class WatchOutcome { Watched, OverLimit, Missing };
    std::pair<FolderMap::iterator, FolderMap::iterator> RangeAtOrBelow(const CString& path);
    void Erase(FolderMap::iterator folder);
    // Watches the folder for the changes its roles need.
    WatchOutcome Watch(WatchedFolder& folder);

    CFolderChangeWatch& m_watch;
    const size_t m_watchLimit;
    bool m_limitReached = false;
    FolderMap m_folders;
    std::unordered_map<int, CString> m_pathOfWatch;
    std::unordered_map<std::uint64_t, CString> m_pathOfInode;
};

// The changes a folder with these roles is watched for.
std::uint32_t WatchedKindsOf(unsigned roles);
