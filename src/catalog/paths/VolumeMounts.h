#pragma once
// Whether a path that cannot be found lies on a volume that is merely not mounted now: a removable drive that
// was taken out, a file system of the system's table that is not mounted yet, or any other volume a catalogued
// path has been seen on (a network share of the desktop, a file system mounted in the home folder). The
// catalogue keeps what it holds of such paths, since they come back with their volume.

#include "CString.h"
#include "MountTable.h"

#include <vector>

// The running system's mount tables, read once for the tests of many paths, with the volumes remembered beside
// the catalogue ("MltVolumes.dat" in the program folder).
class CMountedVolumes {
public:
    CMountedVolumes();
    // Given tables in place of the system's.
    CMountedVolumes(std::vector<MountEntry> mounted, const std::vector<MountEntry>& known);

    bool IsOnUnmountedVolume(const CString& path) const;
    // Whether a catalogued path is gone for good: the file system says it does not exist (see ProbePath: an
    // error, no access or a broken mount say nothing) and it does not lie on a volume that is away. A path that
    // is there has its volume remembered, so that its paths are kept while that volume is away, in later runs
    // too.
    bool HasVanished(const CString& path) const;
    // Remembers the volume of a path being catalogued, so that its paths are kept while that volume is away even
    // before anything has looked at them again.
    void RememberVolumeOf(const CString& path) const;

private:
    std::vector<MountEntry> m_mounted;
    std::vector<CString> m_mountedPoints;
    std::vector<CString> m_systemPoints;
    std::vector<CString> m_knownPoints;
};

// The rule over given tables: the mount points mounted now, and those known to come and go. A path under the
// removable-media folders (/media, /run/media, /mnt) is on an unmounted volume when no file system is mounted
// below that folder on its way; a path under a known mount point, when that point is not mounted.
bool IsOnUnmountedVolume(
    const CString& path, const std::vector<CString>& mountedPoints, const std::vector<CString>& knownPoints);
