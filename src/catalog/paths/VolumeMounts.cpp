#include "VolumeMounts.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "ProgramFolder.h"
#include "Unicode.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

const char16_t* const kRemovableMediaFolders[] = {u"/media", u"/run/media", u"/mnt"};

// Every path lies at or under the root (and under an empty folder, which takes the root's place).
bool IsAtOrUnder(const CString& path, const CString& folder)
{
    const CString prefix = PathWithTrailingSeparator(folder);
    return path == PathWithoutTrailingSeparator(folder) || path.Left(prefix.GetLength()) == prefix
        || IsFileSystemRoot(folder);
}

bool IsStrictlyUnder(const CString& path, const CString& folder)
{
    return path != PathWithoutTrailingSeparator(folder) && IsAtOrUnder(path, folder);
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
    CString deepestMount;
    for (const CString& point : mountedPoints)
        if (IsAtOrUnder(path, point) && PathWithoutTrailingSeparator(point).GetLength() >= deepestMount.GetLength())
            deepestMount = PathWithoutTrailingSeparator(point);

    for (const char16_t* mediaFolder : kRemovableMediaFolders)
        if (IsStrictlyUnder(path, mediaFolder) && !IsStrictlyUnder(deepestMount, mediaFolder))
            return true;

    for (const CString& known : knownPoints) {
        const CString point = PathWithoutTrailingSeparator(known);
        if (!point.IsEmpty() && !IsFileSystemRoot(point) && IsAtOrUnder(path, point)
            && !IsAtOrUnder(deepestMount, point))
            return true;
    }
    return false;
}

namespace {

// A desktop's gateway to its network shares mounts one file system; each share is a folder of it, there while
// the share is mounted.
constexpr char16_t kShareGateway[] = u"fuse.gvfsd-fuse";
constexpr char kShareLine[] = "share\t";
constexpr char kMountLine[] = "mount\t";

// The volumes catalogued paths have been seen on: the mount points, and the share folders of a desktop's
// gateway. Kept in the program folder for later runs, and read once a run (again when the program folder is
// another, as in tests).
class CRememberedVolumes {
public:
    static CRememberedVolumes& Instance()
    {
        static CRememberedVolumes volumes;
        return volumes;
    }

    // Mount points, and the share folders that are not there now.
    std::vector<CString> AwayCandidates()
    {
        std::lock_guard lock(m_lock);
        Load();
        std::vector<CString> points(m_mountPoints.begin(), m_mountPoints.end());
        for (const CString& share : m_shares)
            if (!IsFolder(share))
                points.push_back(share);
        return points;
    }
    void Remember(const CString& point, bool isShare)
    {
        std::lock_guard lock(m_lock);
        Load();
        if (!(isShare ? m_shares : m_mountPoints).insert(point).second)
            return;
        std::string text;
        for (const CString& mountPoint : m_mountPoints)
            text += kMountLine + WideToUtf8(mountPoint) + '\n';
        for (const CString& share : m_shares)
            text += kShareLine + WideToUtf8(share) + '\n';
        // A volume that cannot be written down is remembered for this run only; so is one seen while the file
        // cannot be read, whose volumes would otherwise be lost with it.
        if (m_fileRead)
            WriteWholeFileAtomically(m_file, text);
    }

private:
    void Load()
    {
        const CString file = ProgramFile(u"MltVolumes.dat");
        if (file == m_file)
            return;
        m_file = file;
        m_mountPoints.clear();
        m_shares.clear();
        std::string text;
        m_fileRead = ReadSmallFile(m_file, kMaxVolumesFileBytes, text) || errno == ENOENT;
        if (!m_fileRead)
            return;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(kMountLine))
                m_mountPoints.insert(Utf8ToCString(line.substr(std::size(kMountLine) - 1)));
            else if (line.starts_with(kShareLine))
                m_shares.insert(Utf8ToCString(line.substr(std::size(kShareLine) - 1)));
        }
    }

    // Far more volumes than any computer has mounted: a larger file is not ours.
    static constexpr std::size_t kMaxVolumesFileBytes = 1024 * 1024;

    std::mutex m_lock;
    CString m_file;
    // Whether the file was read, or is not there yet: only then may it be written over.
    bool m_fileRead = false;
    std::set<CString> m_mountPoints;
    std::set<CString> m_shares;
};

bool IsUnderRemovableMedia(const CString& path)
{
    return std::any_of(std::begin(kRemovableMediaFolders), std::end(kRemovableMediaFolders),
        [&path](const char16_t* folder) { return IsStrictlyUnder(path, folder); });
}

} // namespace

CMountedVolumes::CMountedVolumes() : CMountedVolumes(ReadMountInfo(), ReadFstab()) {}

CMountedVolumes::CMountedVolumes(std::vector<MountEntry> mounted, const std::vector<MountEntry>& known)
    : m_mounted(std::move(mounted)),
      m_mountedPoints(MountPointsOf(m_mounted)),
      m_systemPoints(MountPointsOf(known)),
      m_knownPoints(m_systemPoints)
{
    const std::vector<CString> remembered = CRememberedVolumes::Instance().AwayCandidates();
    m_knownPoints.insert(m_knownPoints.end(), remembered.begin(), remembered.end());
}

bool CMountedVolumes::IsOnUnmountedVolume(const CString& path) const
{
    return ::IsOnUnmountedVolume(path, m_mountedPoints, m_knownPoints);
}

bool CMountedVolumes::HasVanished(const CString& path) const
{
    switch (ProbePath(path)) {
    case PathPresence::Present:
        RememberVolumeOf(path);
        return false;
    case PathPresence::Gone:
        return !IsOnUnmountedVolume(path);
    case PathPresence::Unknown:
        break;
    }
    return false;
}

// The system's own volumes (the root, those of its table, removable media) come and go by rules of their own.
void CMountedVolumes::RememberVolumeOf(const CString& path) const
{
    const MountEntry* deepest = nullptr;
    for (const MountEntry& entry : m_mounted)
        if (IsAtOrUnder(path, entry.mountPoint)
            && (!deepest
                || PathWithoutTrailingSeparator(entry.mountPoint).GetLength()
                    >= PathWithoutTrailingSeparator(deepest->mountPoint).GetLength()))
            deepest = &entry;
    if (!deepest || IsUnderRemovableMedia(path))
        return;
    const CString point = PathWithoutTrailingSeparator(deepest->mountPoint);
    if (point.IsEmpty() || IsFileSystemRoot(point)
        || std::find(m_systemPoints.begin(), m_systemPoints.end(), deepest->mountPoint) != m_systemPoints.end())
        return;
    if (deepest->fileSystem != kShareGateway) {
        CRememberedVolumes::Instance().Remember(point, false);
        return;
    }
    // The share is the gateway's folder on the path's way.
    const CString below = PathWithoutTrailingSeparator(path).Mid(point.GetLength() + 1);
    const int separator = below.Find(kPathSeparator);
    const CString share = separator < 0 ? below : below.Left(separator);
    if (!share.IsEmpty())
        CRememberedVolumes::Instance().Remember(point + kPathSeparator + share, true);
}
