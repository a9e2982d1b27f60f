#pragma once
// The computer's drives, as "我的电脑" shows them: the root folder, the user's home folder and the mount
// points of removable media (USB sticks, memory cards, CDs), in that order.

#include "CString.h"
#include "MountTable.h"

#include <functional>
#include <vector>

// The drives of the running system.
std::vector<CString> ListComputerDrives();

// The rule over given tables: a mount whose source device is removable is a drive; each path is listed once.
std::vector<CString> ComputerDrivesOf(const std::vector<MountEntry>& mounts, const CString& homeFolder,
    const std::function<bool(const CString& device)>& isRemovable);

// The mount points of removable media in a table, each once, in table order.
std::vector<CString> RemovableDriveRootsOf(
    const std::vector<MountEntry>& mounts, const std::function<bool(const CString& device)>& isRemovable);

// The fixed drives of the running system: the mount points of the local disks that are not removable media,
// the root folder first. Network shares, optical discs, disk images and the system's virtual file systems are
// no drives.
std::vector<CString> ListFixedDriveRoots();

// The rule over a given table: the root folder, then each mount point whose source is a disk device ("/dev/…",
// not a loop device) that is not removable and holds no optical or read-only image file system; each path once.
std::vector<CString> FixedDriveRootsOf(
    const std::vector<MountEntry>& mounts, const std::function<bool(const CString& device)>& isRemovable);

// Whether the path lies on an optical disc (an iso9660 or udf file system: a CD or DVD), by the mount that holds
// it, the one with the longest mount point that is the path or one of its parent folders.
bool IsOnOpticalDisc(const CString& path);
bool IsOnOpticalDiscOf(const std::vector<MountEntry>& mounts, const CString& path);

// Whether the path lies on removable media (a memory card, a CD), whose folders are only listed, never
// catalogued.
bool IsOnRemovableMedia(const CString& path);

// Whether a device path ("/dev/sdb1", a partition or a whole disk) lies on a disk that the system marks
// removable (/sys/block/<disk>/removable).
bool IsRemovableDevice(const CString& devicePath);
