/*
 * Tells a file that is really gone from one whose volume is merely not mounted. CMountedVolumes
 * reads the mount table and fstab once, when it is built, so a later mount or unmount needs a new
 * object. HasVanished then combines a probe of the path with those two lists.
 */
#include "VolumeMounts.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "MountTable.h"

namespace {

const char16_t* const kRemovableMediaFolders[] = {u"/media", u"/run/media", u"/mnt"};

bool IsAtOrUnder(const CString& path, const CString& folder)
{
    const CString root = WithoutTrailingSeparators(folder);
    if (root.IsEmpty())
        return true;
    // Comparing with the separator included keeps "/media2/a" from counting as under "/media".
    return path == root || path.Left(root.GetLength() + 1) == root + kPathSeparator;
}

bool IsStrictlyUnder(const CString& path, const CString& folder)
{
    return path != WithoutTrailingSeparators(folder) && IsAtOrUnder(path, folder);
}

std::vector<CString> MountPointsOf(const std::vector<MountEntry>& entries)
{
    std::vector<CString> points;
    points.reserve(entries.size());
    for (const MountEntry& entry : entries)
        points.push_back(entry.mountPoint);
    return points;
}

} // namespace

bool IsOnUnmountedVolume(
    const CString& path, const std::vector<CString>& mountedPoints, const std::vector<CString>& knownPoints)
{
    // Stays empty when no mount but the root holds the path.
    CString deepestMount;
    for (const CString& point : mountedPoints)
        if (IsAtOrUnder(path, point) && WithoutTrailingSeparators(point).GetLength() >= deepestMount.GetLength())
            deepestMount = WithoutTrailingSeparators(point);

    for (const char16_t* mediaFolder : kRemovableMediaFolders)
        if (IsStrictlyUnder(path, mediaFolder) && !IsStrictlyUnder(deepestMount, mediaFolder))
            return true;

    for (const CString& known : knownPoints) {
        const CString point = WithoutTrailingSeparators(known);
        // A point listed in fstab counts as unmounted when the path's deepest mount lies above it.
        if (!point.IsEmpty() && IsAtOrUnder(path, point) && !IsAtOrUnder(deepestMount, point))
            return true;
    }
    return false;
}

CMountedVolumes::CMountedVolumes()
    : m_mountedPoints(MountPointsOf(ReadMountInfo())),
      m_knownPoints(MountPointsOf(ReadFstab()))
{}

bool CMountedVolumes::IsOnUnmountedVolume(const CString& path) const
{
    // The leading :: is needed, as the member of the same name hides the free function.
    return ::IsOnUnmountedVolume(path, m_mountedPoints, m_knownPoints);
}

bool CMountedVolumes::HasVanished(const CString& path) const
{
    return ProbePath(path) == PathPresence::Gone && !IsOnUnmountedVolume(path);
}
