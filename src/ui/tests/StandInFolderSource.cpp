/*
 * Answers the questions of the folder trees from sets of paths instead of a disk. Folders are kept
 * flat, as full paths, and children are found by comparing prefixes. The public methods defined
 * here take the one mutex, since a test may change the tree while another thread asks. List and
 * IsFolder wait on a slow path until Release, and that wait gives the mutex up meanwhile.
 */
#include "StandInFolderSource.h"

#include "FileSystem.h"
#include "TestSupport.h"

namespace mlt::test {

void CStandInFolderSource::AddFolder(const CString& path)
{
    std::lock_guard lock(m_mutex);
    // Begins at 1 so that the leading slash adds no empty path. For "/a/b" the slash at index 2
    // adds "/a" and the end at 4 adds "/a/b".
    for (int at = 1; at <= path.GetLength(); ++at) {
        if (at == path.GetLength() || path[at] == u'/')
            m_folders.insert(path.Left(at));
    }
}

// The path is kept as given, while List looks it up without a trailing separator, so it has to be
// written that way. The same goes for the other marks.
void CStandInFolderSource::MarkUnreadable(const CString& path)
{
    std::lock_guard lock(m_mutex);
    m_unreadable.insert(path);
}

void CStandInFolderSource::MarkSlow(const CString& path)
{
    std::lock_guard lock(m_mutex);
    m_slow.insert(path);
}

void CStandInFolderSource::MarkLink(const CString& path)
{
    std::lock_guard lock(m_mutex);
    m_links.insert(path);
}

void CStandInFolderSource::Release()
{
    std::lock_guard lock(m_mutex);
    // Never set back: after the first release, later questions about slow folders do not wait
    // either.
    m_isReleased = true;
    m_released.notify_all();
}

bool CStandInFolderSource::HangGaveUp()
{
    std::lock_guard lock(m_mutex);
    return m_hangGaveUp;
}

// The caller must hold m_mutex; taking it here again would deadlock, as it is not recursive.
std::vector<CString> CStandInFolderSource::ChildrenOf(const CString& folder)
{
    const CString prefix = PathWithTrailingSeparator(folder);
    std::vector<CString> children;
    for (const CString& path : m_folders) {
        // For "/a" the prefix is "/a/": "/a/b" gives "b", "/a/b/c" leaves "b/c" and is dropped as
        // a grandchild, and "/ab" does not match.
        if (path.GetLength() > prefix.GetLength() && path.Left(prefix.GetLength()) == prefix
            && path.Mid(prefix.GetLength()).Find(u'/') < 0)
            children.push_back(path.Mid(prefix.GetLength()));
    }
    return children;
}

FolderListing CStandInFolderSource::List(const CString& folder, bool, const std::atomic<bool>& stop)
{
    std::unique_lock lock(m_mutex);
    const CString path = PathWithoutTrailingSeparator(folder);
    if (m_slow.count(path)) {
        // Wakes every 10 ms to look at stop, because whoever sets that flag does not signal the
        // condition variable.
        while (!m_isReleased && !stop)
            m_released.wait_for(lock, std::chrono::milliseconds(10));
    }
    // No value means the folder could not be read, which differs from an empty list.
    if (m_unreadable.count(path))
        return std::nullopt;
    std::vector<FolderEntry> entries;
    for (const CString& name : ChildrenOf(path)) {
        const CString child = PathJoin(path, name);
        const bool unreadable = m_unreadable.count(child) != 0;
        entries.push_back(
            FolderEntry{name, !unreadable && !ChildrenOf(child).empty(), m_links.count(child) != 0, unreadable});
    }
    return entries;
}

bool CStandInFolderSource::HasContent(const CString& folder, bool, const std::atomic<bool>&)
{
    std::lock_guard lock(m_mutex);
    return !ChildrenOf(folder).empty();
}

bool CStandInFolderSource::CreateFolder(const CString& path)
{
    std::lock_guard lock(m_mutex);
    // False when the folder exists already. Unlike AddFolder, this does not add the folders above
    // it.
    return m_folders.insert(PathWithoutTrailingSeparator(path)).second;
}

bool CStandInFolderSource::RenameFolder(const CString& from, const CString& to)
{
    std::lock_guard lock(m_mutex);
    const CString source = PathWithoutTrailingSeparator(from);
    const CString target = PathWithoutTrailingSeparator(to);
    if (!m_folders.count(source) || m_folders.count(target))
        return false;
    const CString below = PathWithTrailingSeparator(source);
    std::set<CString> renamed;
    // The paths in a set cannot be changed in place, so a new set is built. Renaming "/a" to "/x"
    // turns "/a/b" into "/x/b" and leaves "/ab" alone.
    for (const CString& path : m_folders) {
        if (path == source)
            renamed.insert(target);
        else if (path.Left(below.GetLength()) == below)
            renamed.insert(PathWithTrailingSeparator(target) + path.Mid(below.GetLength()));
        else
            renamed.insert(path);
    }
    m_folders = std::move(renamed);
    return true;
}

bool CStandInFolderSource::IsFolder(const CString& path)
{
    std::unique_lock lock(m_mutex);
    // A stale mount answers nothing for as long as it hangs; a test that never releases it goes on after a while.
    if (m_slow.count(PathWithoutTrailingSeparator(path))
        && !m_released.wait_for(lock, std::chrono::milliseconds(kWaitPatience), [this] { return m_isReleased; }))
        m_hangGaveUp = true;
    return path == u"/" || m_folders.count(PathWithoutTrailingSeparator(path)) != 0;
}

} // namespace mlt::test
