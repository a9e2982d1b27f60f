#include "ComputerDrives.h"

#include "FileSystem.h"

#include <algorithm>

namespace {

const char16_t kBlockDevices[] = u"/sys/block";

// The disk of a block device name: the name itself for a whole disk, else the disk that holds it as a
// partition (its folder under /sys/block lists the partitions).
CString DiskOfDevice(const CString& name)
{
    if (PathExists(PathJoin(kBlockDevices, name)))
        return name;
    CFileFind disks;
    for (bool more = disks.FindFile(kBlockDevices); more;) {
        more = disks.FindNextFile();
        if (!disks.IsDots() && PathExists(PathJoin(disks.GetFilePath(), name)))
            return disks.GetFileName();
    }
    return {};
}

} // namespace

bool IsRemovableDevice(const CString& devicePath)
{
    if (devicePath.Left(5) != u"/dev/")
        return false;
    const CString name = PathFileName(devicePath);
    if (name.IsEmpty() || name == u"." || name == u"..")
        return false;
    const CString disk = DiskOfDevice(name);
    std::string flag;
    return !disk.IsEmpty() && ReadWholeFile(PathJoin(PathJoin(kBlockDevices, disk), u"removable"), flag)
        && flag.starts_with('1');
}

std::vector<CString> ComputerDrivesOf(const std::vector<MountEntry>& mounts, const CString& homeFolder,
    const std::function<bool(const CString& device)>& isRemovable)
{
    std::vector<CString> drives{u"/"};
    const auto add = [&drives](const CString& path) {
        if (!path.IsEmpty() && std::find(drives.begin(), drives.end(), path) == drives.end())
            drives.push_back(path);
    };
    add(PathWithoutTrailingSeparator(homeFolder));
    for (const MountEntry& mount : mounts)
        if (isRemovable(mount.source))
            add(mount.mountPoint);
    return drives;
}

std::vector<CString> ListComputerDrives()
{
    return ComputerDrivesOf(ReadMountInfo(), GetHomeFolder(), IsRemovableDevice);
}
