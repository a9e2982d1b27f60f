/*
 * Turns the mount table into lists of drive roots, and tells whether a path lies on an optical
 * disc or on removable media. The functions that take a table hold the rules and ask a
 * caller-supplied predicate about devices; the others feed them ReadMountInfo and, where devices
 * matter, IsRemovableDevice, which looks in /sys/block. Nothing is cached here, so each call of
 * those works on a newly read table.
 */
#include "ComputerDrives.h"

#include "FileSystem.h"

#include <algorithm>

namespace {

const char16_t kBlockDevices[] = u"/sys/block";

// The disk of a block device name: the name itself for a whole disk, else the disk that holds it as a
// partition (its folder under /sys/block lists the partitions).
CString DiskOfDevice(const CString& name)
{
    // For "sdb1" there is no /sys/block/sdb1, so the scan below finds /sys/block/sdb/sdb1 and
    // returns "sdb".
    if (PathExists(PathJoin(kBlockDevices, name)))
        return name;
    // FindNextFile loads an entry and tells whether another follows, so the entry is examined even
    // when more has just become false; otherwise the last disk would be missed.
    CFileFind disks;
    for (bool more = disks.FindFile(kBlockDevices); more;) {
        more = disks.FindNextFile();
        if (!disks.IsDots() && PathExists(PathJoin(disks.GetFilePath(), name)))
            return disks.GetFileName();
    }
    return {};
}

// Adds the path unless the list holds it already.
void AddOnce(std::vector<CString>& paths, const CString& path)
{
    if (!path.IsEmpty() && std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(path);
}

bool IsFixedDiskMount(const MountEntry& mount, const std::function<bool(const CString& device)>& isRemovable)
{
    static const char16_t* const kMediaFileSystems[] = {u"iso9660", u"udf", u"squashfs", u"erofs"};
    // Sources such as "tmpfs" or "server:/share" fail the first test; "/dev/loop0" passes it and
    // is stopped by the second.
    if (mount.source.Left(5) != u"/dev/" || mount.source.Left(9) == u"/dev/loop")
        return false;
    if (std::any_of(std::begin(kMediaFileSystems), std::end(kMediaFileSystems),
            [&mount](const char16_t* type) { return mount.fileSystem == type; }))
        return false;
    return !isRemovable(mount.source);
}

} // namespace

bool IsRemovableDevice(const CString& devicePath)
{
    if (devicePath.Left(5) != u"/dev/")
        return false;
    const CString name = PathFileName(devicePath);
    // "." and ".." exist in every folder, so DiskOfDevice would take them for whole disks.
    if (name.IsEmpty() || name == u"." || name == u"..")
        return false;
    const CString disk = DiskOfDevice(name);
    std::string flag;
    // Only the first character is compared, because the file's text ends with a line break. A
    // device with no disk found, or an unreadable flag, counts as not removable.
    return !disk.IsEmpty() && ReadWholeFile(PathJoin(PathJoin(kBlockDevices, disk), u"removable"), flag)
        && flag.starts_with('1');
}

std::vector<CString> ComputerDrivesOf(const std::vector<MountEntry>& mounts, const CString& homeFolder,
    const std::function<bool(const CString& device)>& isRemovable)
{
    std::vector<CString> drives{u"/"};
    // Without its trailing separator the home folder compares equal to a mount point at the same
    // place, so AddOnce lists it once; an empty home folder is skipped.
    AddOnce(drives, PathWithoutTrailingSeparator(homeFolder));
    for (const CString& root : RemovableDriveRootsOf(mounts, isRemovable))
        AddOnce(drives, root);
    return drives;
}

std::vector<CString> RemovableDriveRootsOf(
    const std::vector<MountEntry>& mounts, const std::function<bool(const CString& device)>& isRemovable)
{
    std::vector<CString> roots;
    for (const MountEntry& mount : mounts)
        if (isRemovable(mount.source))
            AddOnce(roots, mount.mountPoint);
    return roots;
}

std::vector<CString> FixedDriveRootsOf(
    const std::vector<MountEntry>& mounts, const std::function<bool(const CString& device)>& isRemovable)
{
    std::vector<CString> drives{u"/"};
    for (const MountEntry& mount : mounts)
        if (IsFixedDiskMount(mount, isRemovable))
            AddOnce(drives, mount.mountPoint);
    return drives;
}

std::vector<CString> ListFixedDriveRoots()
{
    return FixedDriveRootsOf(ReadMountInfo(), IsRemovableDevice);
}

bool IsOnOpticalDiscOf(const std::vector<MountEntry>& mounts, const CString& path)
{
    const CString folder = PathWithoutTrailingSeparator(path);
    const MountEntry* holder = nullptr;
    for (const MountEntry& mount : mounts) {
        const CString point = PathWithoutTrailingSeparator(mount.mountPoint);
        // The added slash keeps "/media/cd" from holding "/media/cd2/a". The root is tested by
        // itself, since "/" plus a slash would match no ordinary path.
        const bool holds = point == u"/" || folder == point || folder.Left(point.GetLength() + 1) == point + u"/";
        // A later entry on the same mount point covers the earlier one.
        if (holds && (!holder || point.GetLength() >= PathWithoutTrailingSeparator(holder->mountPoint).GetLength()))
            holder = &mount;
    }
    return holder && (holder->fileSystem == u"iso9660" || holder->fileSystem == u"udf");
}

bool IsOnOpticalDisc(const CString& path)
{
    return IsOnOpticalDiscOf(ReadMountInfo(), path);
}

std::vector<CString> ListComputerDrives()
{
    return ComputerDrivesOf(ReadMountInfo(), GetHomeFolder(), IsRemovableDevice);
}

bool IsOnRemovableMedia(const CString& path)
{
    const std::vector<CString> roots = RemovableDriveRootsOf(ReadMountInfo(), IsRemovableDevice);
    return std::any_of(roots.begin(), roots.end(), [&path](const CString& root) {
        const CString prefix = PathWithTrailingSeparator(root);
        return path == root || path.Left(prefix.GetLength()) == prefix;
    });
}
