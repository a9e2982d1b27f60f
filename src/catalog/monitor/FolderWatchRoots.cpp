/*
 * Holds three sets of folders (scan roots, drive roots, catalogued folders) and derives a path's
 * roles from them afresh at each call, so nothing has to be invalidated when a set changes. The
 * roots are short lists searched from end to end. The catalogued folders are a set in path order,
 * where a folder and everything below it form one unbroken run that can be renamed or dropped as a
 * range.
 */
#include "FolderWatchRoots.h"

#include "CatalogPaths.h"
#include "FileSystem.h"

#include <algorithm>

namespace {

bool StartsWith(const CString& text, const CString& prefix)
{
    return text.View().starts_with(prefix.View());
}

bool AddRoot(std::vector<CString>& roots, const CString& path)
{
    const CString root = PathWithoutTrailingSeparator(path);
    // Refuses a root already covered by a known one: after "/a", "/a/b" is turned down. The
    // reverse is not tidied up: "/a" added after "/a/b" leaves both.
    if (root.IsEmpty() || root[0] != kPathSeparator
        || std::any_of(roots.begin(), roots.end(), [&root](const CString& known) { return IsAtOrBelow(root, known); }))
        return false;
    roots.push_back(root);
    return true;
}

bool IsBelowAny(const CString& path, const std::vector<CString>& roots)
{
    return std::any_of(roots.begin(), roots.end(), [&path](const CString& root) { return IsAtOrBelow(path, root); });
}

// The entries of the set at or below the folder, which follow each other in path order.
std::pair<FolderSet::iterator, FolderSet::iterator> RangeAtOrBelow(FolderSet& folders, const CString& folder)
{
    // Also works when the folder itself is not in the set: lower_bound then lands on the first
    // entry below it, if there is one.
    const auto first = folders.lower_bound(folder);
    auto last = first;
    while (last != folders.end() && IsAtOrBelow(*last, folder))
        ++last;
    return {first, last};
}

} // namespace

bool PathOrder::operator()(const CString& a, const CString& b) const
{
    // By plain character values "/a-b" would sort between "/a" and "/a/b", since '-' comes before
    // '/', and would cut the run short. With the separator as 0 and all else moved up by one,
    // "/a/b" comes first.
    const auto key = [](char16_t ch) { return ch == kPathSeparator ? 0u : static_cast<unsigned>(ch) + 1; };
    return std::lexicographical_compare(a.View().begin(), a.View().end(), b.View().begin(), b.View().end(),
        [&key](char16_t x, char16_t y) { return key(x) < key(y); });
}

bool IsAtOrBelow(const CString& path, const CString& folder)
{
    // The separator is part of the comparison, so "/ab" does not count as below "/a".
    return path == folder || StartsWith(path, PathWithTrailingSeparator(folder));
}

CString ParentFolderOf(const CString& path)
{
    const int slash = path.ReverseFind(kPathSeparator);
    return slash <= 0 ? CString(u"/") : path.Left(slash);
}

std::vector<CString> FoldersAbove(const CString& path)
{
    std::vector<CString> folders;
    if (path.IsEmpty() || path == u"/")
        return folders;
    folders.emplace_back(u"/");
    // The search starts past the leading separator. For "/a/b/c" it stops at 2 and 4, giving "/a"
    // and "/a/b"; the path itself is not included.
    for (int slash = path.Find(kPathSeparator, 1); slash > 0; slash = path.Find(kPathSeparator, slash + 1))
        folders.push_back(path.Left(slash));
    return folders;
}

bool CWatchRoots::AddScanRoot(const CString& path)
{
    return AddRoot(m_scanRoots, path);
}

bool CWatchRoots::AddDriveRoot(const CString& path)
{
    return AddRoot(m_driveRoots, path);
}

bool CWatchRoots::RemoveDriveRoot(const CString& path)
{
    const auto found = std::find(m_driveRoots.begin(), m_driveRoots.end(), PathWithoutTrailingSeparator(path));
    if (found == m_driveRoots.end())
        return false;
    m_driveRoots.erase(found);
    return true;
}

void CWatchRoots::RenameCatalogued(const CString& oldPath, const CString& newPath)
{
    const auto [first, last] = RangeAtOrBelow(m_catalogued, oldPath);
    std::vector<CString> renamed;
    // The new paths are collected before the set is touched, as they may sort into the range being
    // walked. From "/a" to "/b", "/a/x" keeps "/x" and becomes "/b/x".
    for (auto folder = first; folder != last; ++folder)
        renamed.push_back(newPath + folder->Mid(oldPath.GetLength()));
    m_catalogued.erase(first, last);
    m_catalogued.insert(renamed.begin(), renamed.end());
}

void CWatchRoots::ForgetCatalogued(const CString& path)
{
    const auto [first, last] = RangeAtOrBelow(m_catalogued, path);
    m_catalogued.erase(first, last);
}

unsigned CWatchRoots::RolesOf(const CString& path) const
{
    unsigned roles = 0;
    if (IsBelowAny(path, m_scanRoots))
        roles |= kScanTree;
    if (IsBelowAny(path, m_driveRoots))
        roles |= kDriveTree;
    // Unlike the roots, a catalogued folder gives its role to itself alone, not to the folders
    // below it.
    if (m_catalogued.contains(path))
        roles |= kCatalogued;
    if (LeadsToWatchedFolder(path))
        roles |= kAncestor;
    return roles;
}

bool CWatchRoots::LeadsToWatchedFolder(const CString& path) const
{
    // In path order whatever lies below the path follows it directly.
    if (const auto next = m_catalogued.upper_bound(path); next != m_catalogued.end() && IsAtOrBelow(*next, path))
        return true;
    // A root does not lead to itself. Drive roots are not considered, so the folders above them
    // get no role from them.
    return std::any_of(m_scanRoots.begin(), m_scanRoots.end(),
        [&path](const CString& root) { return root != path && IsAtOrBelow(root, path); });
}
