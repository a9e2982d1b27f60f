/*
 * Carries out a request by splitting its path lists and working through the sources in order,
 * remembering the first error while the rest go on. Copy and move share one route: choose the
 * target, refuse impossible pairs, settle a taken name, then place the item. A request without
 * sources, with an unknown function, or with no target for a copy or move ends with EINVAL before
 * any item is touched. The request stays the caller's, and skipped items are reported through its
 * flag.
 */
#include "ShellFileOperation.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <cerrno>

namespace {

bool IsInside(const CString& path, const CString& folder)
{
    const std::u16string_view p = path.View();
    const std::u16string_view f = folder.View();
    // The separator check keeps "/a/bc" from counting as inside "/a/b".
    return p == f || (p.size() > f.size() && p.starts_with(f) && p[f.size()] == u'/');
}

// Made under a hidden name beside the target and renamed to it once whole: the target's name never holds half a
// copy.
int CopyItem(const CString& source, const CString& target)
{
    const CString temporary = HiddenTemporaryPath(PathFolder(target), PathFileName(target));
    const int error = IsFolder(source) ? CopyFolderToNew(source, temporary) : CopyFileToNew(source, temporary);
    if (error != 0)
        return error;
    if (MoveFile(temporary, target))
        return 0;
    // Saved first, since removing the temporary copy may change errno.
    const int placing = errno;
    RemoveTree(temporary);
    return placing;
}

int MoveItem(const CString& source, const CString& target)
{
    return MoveFile(source, target) ? 0 : errno;
}

class CFileOperation {
public:
    explicit CFileOperation(SHFILEOPSTRUCTW& request) : m_request(request) {}

    int Run()
    {
        const std::vector<CString> sources = SplitPathList(m_request.pFrom);
        const std::vector<CString> targets = SplitPathList(m_request.pTo);
        if (sources.empty())
            return EINVAL;
        switch (m_request.wFunc) {
        case FO_DELETE:
            for (const CString& source : sources)
                Note(Delete(source));
            break;
        case FO_RENAME:
            // A rename takes just the first source and the first target; further paths in the
            // lists are ignored.
            Note(targets.empty() ? EINVAL : Rename(sources.front(), targets.front()));
            break;
        case FO_COPY:
        case FO_MOVE:
            if (targets.empty())
                return EINVAL;
            for (size_t i = 0; i < sources.size(); ++i)
                Note(Transfer(sources[i], TargetFor(sources, targets, i)));
            break;
        default:
            return EINVAL;
        }
        return m_firstError;
    }

private:
    void Note(int error)
    {
        if (error && !m_firstError)
            m_firstError = error;
    }

    CString TargetFor(const std::vector<CString>& sources, const std::vector<CString>& targets, size_t i) const
    {
        // Source i goes to target i. A source without a partner gets an empty target, which
        // Transfer answers with EINVAL for that item alone.
        if (m_request.fFlags & FOF_MULTIDESTFILES)
            return i < targets.size() ? targets[i] : CString();
        const CString& destination = targets.front();
        // One source onto a path that is not a folder names the copy itself.
        if (sources.size() == 1 && !IsFolder(destination))
            return destination;
        // Several sources need a folder to go into; the first one makes it and the later ones find
        // it there.
        if (!IsFolder(destination))
            CreateFolderTree(destination);
        // Without its trailing separator "/a/pics/" still has a last name, so into "/b" it becomes
        // "/b/pics".
        return PathJoin(destination, PathFileName(PathWithoutTrailingSeparator(sources[i])));
    }

    int Delete(const CString& source)
    {
        if (!PathExists(source))
            return ENOENT;
        // A failed move to the trash is returned as it is, kNoPrivateTrash included; the item is
        // not removed for good instead.
        if (m_request.fFlags & FOF_ALLOWUNDO)
            return SendToTrash(source);
        return RemoveTree(source);
    }

    int Rename(const CString& source, const CString& target)
    {
        if (!PathExists(source))
            return ENOENT;
        // The rename itself refuses a taken name: a look before it misses a link whose target is gone, and a
        // file another program makes meanwhile.
        return MoveItem(source, target);
    }

    int Transfer(const CString& source, CString target)
    {
        if (target.IsEmpty())
            return EINVAL;
        if (!PathExists(source))
            return ENOENT;
        // Comes before the look for a taken name, so an item copied onto itself is an error even
        // with FOF_RENAMEONCOLLISION, rather than a "(2)" beside it.
        if (IsInside(target, source))
            return EINVAL; // onto itself or into its own sub-folder
        if (PathExists(target)) {
            if (!(m_request.fFlags & FOF_RENAMEONCOLLISION)) {
                // A skipped item counts as no error: the result can be 0 with items left behind,
                // so callers must read this flag too.
                m_request.fAnyOperationsAborted = TRUE;
                return 0;
            }
            target = FreeCollisionName(target);
            if (target.IsEmpty())
                return EEXIST;
        }
        return m_request.wFunc == FO_MOVE ? MoveItem(source, target) : CopyItem(source, target);
    }

    SHFILEOPSTRUCTW& m_request;
    int m_firstError = 0;
};

} // namespace

int SHFileOperationW(SHFILEOPSTRUCTW* operation)
{
    if (!operation)
        return EINVAL;
    operation->fAnyOperationsAborted = FALSE;
    return CFileOperation(*operation).Run();
}

std::u16string MakePathList(const std::vector<CString>& paths)
{
    std::u16string list;
    for (const CString& path : paths) {
        list += path.View();
        list += u'\0';
    }
    // The paths "/a" and "/b" become "/a", zero, "/b", zero, zero.
    list += u'\0';
    return list;
}

int RenameWithUndo(HWND owner, const CString& oldPath, const CString& newPath)
{
    // The request holds bare pointers into these two strings, so they must live until the call
    // returns.
    const std::u16string from = MakePathList({oldPath});
    const std::u16string to = MakePathList({newPath});
    SHFILEOPSTRUCTW operation;
    operation.hwnd = owner;
    operation.wFunc = FO_RENAME;
    operation.pFrom = from.c_str();
    operation.pTo = to.c_str();
    operation.fFlags = FOF_ALLOWUNDO;
    return SHFileOperationW(&operation);
}

std::vector<CString> SplitPathList(const char16_t* list)
{
    std::vector<CString> paths;
    if (!list)
        return paths;
    // An empty path reads as the end of the list, so whatever follows it is not seen.
    while (*list) {
        const CString path(list);
        paths.push_back(path);
        list += path.GetLength() + 1;
    }
    return paths;
}

CString CollisionName(const CString& target, int number)
{
    const CString name = PathFileName(target);
    const int dot = name.ReverseFind(u'.');
    // Only the last dot counts, and not one at the start: "a.tar.gz" becomes "a.tar (2).gz", and
    // ".profile" becomes ".profile (2)".
    const CString base = dot > 0 ? name.Left(dot) : name;
    const CString extension = dot > 0 ? name.Mid(dot) : CString();
    CString candidate;
    candidate.Format(u"%s (%d)%s", base, number, extension);
    return PathJoin(PathFolder(target), candidate);
}

CString FreeCollisionName(const CString& target)
{
    for (int number = kFirstCollisionNumber; number <= kLastCollisionNumber; ++number) {
        CString path = CollisionName(target, number);
        if (!PathExists(path))
            return path;
    }
    return CString();
}
