#pragma once
// Why the folder monitor watches a folder: it lies at or below a scan root (and so does every folder below it),
// at or below the root of removable media, it is catalogued, or it lies on the way to a scan root or a catalogued
// folder, whose paths change when it is renamed. Paths here have no trailing separator (but "/").

#include "CString.h"

#include <set>
#include <vector>

// Orders paths so that a folder is followed at once by everything below it: the separator sorts first.
struct PathOrder {
    bool operator()(const CString& a, const CString& b) const;
};
using FolderSet = std::set<CString, PathOrder>;

enum FolderRole : unsigned {
    kScanTree = 1,
    kDriveTree = 2,
    kCatalogued = 4,
    kAncestor = 8,
};

class CWatchRoots {
public:
    // False when the root (or one above it) is there already, or the path is not absolute.
    bool AddScanRoot(const CString& path);
    bool AddDriveRoot(const CString& path);
    // False when it is no drive root.
    bool RemoveDriveRoot(const CString& path);
    const std::vector<CString>& DriveRoots() const { return m_driveRoots; }

    void SetCatalogued(FolderSet folders) { m_catalogued = std::move(folders); }
    const FolderSet& Catalogued() const { return m_catalogued; }
    // Follow a rename or removal that the catalogue has made (or will make): the folder and every one below.
    void RenameCatalogued(const CString& oldPath, const CString& newPath);
    void ForgetCatalogued(const CString& path);

    unsigned RolesOf(const CString& path) const;
    // Whether a scan root or a catalogued folder lies below the path.
    bool LeadsToWatchedFolder(const CString& path) const;

private:
    std::vector<CString> m_scanRoots;
    std::vector<CString> m_driveRoots;
    FolderSet m_catalogued;
};

// Whether the path is the folder or lies below it.
bool IsAtOrBelow(const CString& path, const CString& folder);
// The folder that holds the path ("/" for "/a").
CString ParentFolderOf(const CString& path);
// The paths of the folders above the path, from the root down ("/", "/a", "/a/b" for "/a/b/c").
std::vector<CString> FoldersAbove(const CString& path);
