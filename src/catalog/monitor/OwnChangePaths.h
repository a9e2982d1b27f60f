#pragma once
// The paths of the program's own file operations, which the folder monitor does not report back.

#include "CString.h"

#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

// The paths one operation of the program's own touches: files, and folders with everything below them. A path is
// added before the operation reaches it; none is taken away, so that changes read while the operation ran are
// known as its own however late the monitor handles them.
class COwnChangePaths {
public:
    explicit COwnChangePaths(std::vector<CString> paths);
    COwnChangePaths(const COwnChangePaths&) = delete;
    COwnChangePaths& operator=(const COwnChangePaths&) = delete;

    void Add(const CString& path);
    // The hidden temporaries this process makes straight in the folder (HiddenTemporaryPath), whatever names they
    // are given, with everything below them: a copy or a move onto another file system is made under one.
    void AddTemporariesIn(const CString& folder);
    // Whether the path is one of them or lies below one of them.
    bool Covers(const CString& path) const;

private:
    mutable std::mutex m_lock;
    // Looked up by exact path, without an order: a move of many pictures gives two paths for each.
    std::unordered_set<CString> m_paths;
    std::unordered_set<CString> m_temporaryFolders;
};

// The operations of the program's own that were under way when the monitor read some events: a value, cheap to
// copy and to compare; a change to a path one of them covers is the program's own.
class COwnChanges {
public:
    COwnChanges() = default;

    bool Covers(const CString& path) const;
    COwnChanges With(const std::shared_ptr<const COwnChangePaths>& paths) const;
    COwnChanges Without(const std::shared_ptr<const COwnChangePaths>& paths) const;
    // What either covers: an event and its partner may have been read under different operations.
    COwnChanges Joined(const COwnChanges& other) const;
    bool operator==(const COwnChanges& other) const { return m_changes == other.m_changes; }

private:
    using List = std::vector<std::shared_ptr<const COwnChangePaths>>;
    explicit COwnChanges(List changes);

    std::shared_ptr<const List> m_changes;
};
