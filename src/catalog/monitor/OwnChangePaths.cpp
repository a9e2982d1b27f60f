/*
 * Tells whether a changed path stems from an operation of the program itself, by walking from the
 * path up through its parents and looking each one up in hash sets under a lock. COwnChanges
 * bundles several such path sets behind a shared pointer to a constant list; adding, removing or
 * joining builds a new list, so copies held elsewhere keep what they had.
 */
#include "OwnChangePaths.h"

#include "FileSystem.h"
#include "FolderWatchRoots.h"

#include <algorithm>

COwnChangePaths::COwnChangePaths(std::vector<CString> paths)
{
    // Sized once: a move of many pictures would otherwise spread the set anew a dozen times on its way.
    m_paths.reserve(paths.size());
    for (CString& path : paths)
        if (!path.IsEmpty())
            m_paths.insert(PathWithoutTrailingSeparator(std::move(path)));
}

void COwnChangePaths::Add(const CString& path)
{
    if (path.IsEmpty())
        return;
    const std::lock_guard lock(m_lock);
    m_paths.insert(PathWithoutTrailingSeparator(path));
}

void COwnChangePaths::AddTemporariesIn(const CString& folder)
{
    if (folder.IsEmpty())
        return;
    const std::lock_guard lock(m_lock);
    m_temporaryFolders.insert(PathWithoutTrailingSeparator(folder));
}

bool COwnChangePaths::Covers(const CString& path) const
{
    const std::lock_guard lock(m_lock);
    // With "/a" added, "/a/b/c" is looked up as "/a/b/c", "/a/b" and then "/a", which matches.
    // "/ab" does not match, since whole path components are compared.
    for (CString at = PathWithoutTrailingSeparator(path); !at.IsEmpty(); at = ParentFolderOf(at)) {
        if (m_paths.contains(at))
            return true;
        if (m_temporaryFolders.contains(ParentFolderOf(at)) && IsOwnHiddenTemporaryName(PathFileName(at)))
            return true;
        if (at == u"/")
            break;
    }
    return false;
}

// An empty list becomes null, so a value whose last entry was taken out equals a default one.
COwnChanges::COwnChanges(List changes)
    : m_changes(changes.empty() ? nullptr : std::make_shared<const List>(std::move(changes)))
{}

bool COwnChanges::Covers(const CString& path) const
{
    return m_changes && std::any_of(m_changes->begin(), m_changes->end(), [&path](const auto& change) {
        return change->Covers(path);
    });
}

COwnChanges COwnChanges::With(const std::shared_ptr<const COwnChangePaths>& paths) const
{
    List changes = m_changes ? *m_changes : List();
    changes.push_back(paths);
    return COwnChanges(std::move(changes));
}

COwnChanges COwnChanges::Without(const std::shared_ptr<const COwnChangePaths>& paths) const
{
    List changes = m_changes ? *m_changes : List();
    // One instance: the same operation may have been held off twice.
    if (const auto found = std::find(changes.begin(), changes.end(), paths); found != changes.end())
        changes.erase(found);
    return COwnChanges(std::move(changes));
}

COwnChanges COwnChanges::Joined(const COwnChanges& other) const
{
    // Equality compares list pointers, so lists built separately with the same entries still reach
    // the merge below, which adds no entry twice.
    if (!other.m_changes || *this == other)
        return *this;
    if (!m_changes)
        return other;
    List changes = *m_changes;
    for (const auto& change : *other.m_changes)
        if (std::find(changes.begin(), changes.end(), change) == changes.end())
            changes.push_back(change);
    return COwnChanges(std::move(changes));
}
