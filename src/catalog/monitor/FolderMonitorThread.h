#pragma once
// The folder monitor's thread: keeps the table of watched folders in step with the roots, the catalogue and the
// disk, turns the watches' events into changes and hands them to the rules. Folders beyond the watch limit and,
// after lost events, every folder are looked at and compared with what was known of them.

#include "CString.h"
#include "FolderChangeQueue.h"
#include "FolderChangeRules.h"
#include "FolderMonitorState.h"
#include "FolderWatchRoots.h"
#include "FolderWatchTable.h"

#include <map>
#include <memory>
#include <optional>

class CPictureCatalog;

class CFolderMonitorThread {
public:
    explicit CFolderMonitorThread(std::shared_ptr<CFolderMonitorState> state);
    CFolderMonitorThread(const CFolderMonitorThread&) = delete;
    CFolderMonitorThread& operator=(const CFolderMonitorThread&) = delete;

    // The thread's procedure: runs until the stop is requested. Its catalogue object lives and dies on it.
    DWORD Run();

private:
    // Which rules a change in a folder gets, by the roles of that folder.
    enum class RuleSet { None, Catalogue, FoldersOnly, Drive };
    // A change with its paths, as the rules take it.
    struct PathChange {
        EntryChange::Kind kind = EntryChange::Kind::Added;
        bool isFolder = false;
        CString path;
        CString oldPath;
        // The program's own operations under way when it was seen.
        COwnChanges own;
        // Whether it is one of theirs: a rename when either of its paths is.
        bool IsOwn() const { return own.Covers(path) || (!oldPath.IsEmpty() && own.Covers(oldPath)); }
    };

    bool Stopping() const { return m_state->StopRequested(); }
    void HandleRequests();
    void HandleEvents();
    void HandleChange(const EntryChange& change);
    void Apply(const PathChange& change);
    void ApplyRename(const PathChange& change);
    // own: the program made the change itself, so the catalogue has it already.
    void ApplyFileChange(FileAction action, const CString& path, bool own);
    void ApplyFolderChange(FileAction action, const CString& path, bool own);
    RuleSet RuleSetOf(const CString& folder);

    // Watches the folder and, below a scan or drive root, every folder under it. A folder that has just appeared
    // is reported, and so are the picture files found in it (once complete), as the program's own where the
    // operations cover them.
    void WalkTree(const CString& top, bool appeared, const COwnChanges& own);
    void ReportFoundFiles(
        WatchedFolder& folder, const std::vector<CString>& pictures, bool appeared, const COwnChanges& own);
    void RemoveFolder(const CString& path);
    void MoveFolder(const CString& oldPath, const CString& newPath);
    // A folder no longer at its path: moved, when a catalogued folder at or below it can still be found, else
    // removed.
    void FolderGone(const CString& path, const COwnChanges& own);
    // Where the folder lies now, told by the locator of a catalogued folder at or below it; none when it was
    // deleted, or moved off its file system.
    std::optional<CString> WhereFolderIsNow(const CString& path) const;
    // Each catalogued folder gets a locator, as far as the process can afford them.
    void RefreshLocators();
    // Gives every folder of the table at or below the path the roles it has now.
    void UpdateRoles(const CString& path);

    // The catalogued folders, with the folders on their way, get watches; folders no longer catalogued lose them.
    void RefreshCatalogued();
    void WatchWithFoldersAbove(const CString& path);
    void UpdateDrives();
    void AddDrive(const CString& root);
    void RemoveDrive(const CString& root);

    // Compares a folder with what is known of it and reports the differences.
    void RescanFolder(const CString& path);
    void RescanAll();
    void RescanUnwatched();
    void GiveLimitNoticeOnce();
    DWORD TimeToNextWork(DWORD now) const;

    std::shared_ptr<CFolderMonitorState> m_state;
    const FolderMonitorOptions& m_options;
    CWatchRoots m_roots;
    CFolderWatchTable m_table;
    CFolderChangeQueue m_queue;
    // The locators of catalogued folders, by their path.
    std::map<CString, CFolderLocator, PathOrder> m_locators;
    // Catalogued folders that could not be watched (not there, or on a volume that is away): tried again when
    // the mounts change and at every rescan.
    FolderSet m_missing;
    bool m_followMounts = false;
    bool m_noticeGiven = false;
    DWORD m_nextRefresh = 0;
    DWORD m_nextRescan = 0;
    // Valid while Run runs.
    CPictureCatalog* m_catalogue = nullptr;
    std::unique_ptr<CFolderChangeRules> m_rules;
};
