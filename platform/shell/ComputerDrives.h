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

// Whether a device path ("/dev/sdb1", a partition or a whole disk) lies on a disk that the system marks
// removable (/sys/block/<disk>/removable).
bool IsRemovableDevice(const CString& devicePath);
