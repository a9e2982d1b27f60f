#pragma once
// The system's tables of file systems: what is mounted now (/proc/self/mountinfo) and what the system knows
// of (/etc/fstab). Paths in both are written with octal escapes for blanks and the like; the entries here hold
// them read.

#include "CString.h"

#include <string>
#include <vector>

struct MountEntry {
    // Always an absolute path.
    CString mountPoint;
    // The device or other source as the table names it ("/dev/sdb1", "UUID=…", "tmpfs").
    CString source;
    CString fileSystem;
};

// The entries of a text in the format of /proc/self/mountinfo, in table order.
std::vector<MountEntry> ParseMountInfo(const std::string& text);
// The entries of a text in the format of /etc/fstab; comments and entries without a path ("none", swap) are
// left out.
std::vector<MountEntry> ParseFstab(const std::string& text);

// The tables of the running system; empty when a table cannot be read.
std::vector<MountEntry> ReadMountInfo();
std::vector<MountEntry> ReadFstab();

// The file system ("ext4", "vfat" …) of the mount that holds the path: the entry with the longest mount point
// that the path lies in (the last such entry when one is mounted over another). Empty when none holds it.
CString FileSystemOfPath(const std::vector<MountEntry>& entries, const CString& path);
