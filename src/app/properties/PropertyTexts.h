#pragma once
// The texts the property pages show for sizes and file times, and the size a file takes on its volume.

#include "CString.h"

#include <cstdint>
#include <ctime>

// The type the pages give a folder.
inline constexpr const char16_t* kFolderTypeText = u"文件夹";

// The file page stops at megabytes; the folder and selection pages go on to gigabytes.
enum class SizeUnits { UpToMegabytes, UpToGigabytes };

// "1.46 MB (1,536,000 字节)": three significant digits in the largest unit that holds at least one, then the
// exact count; "800 B (800 字节)" below a kilobyte.
CString PropertySizeText(std::uint64_t bytes, SizeUnits units);

// "2026年12月14日  星期一, 9:05:03" in local time, "今天" in place of the day name on the day of `now`; without the
// time of day when withTime is false.
CString PropertyDateText(std::time_t time, bool withTime, std::time_t now);

// The allocation unit the pages count a file's size on disk in, by the name of the volume's file system: 16 KB on
// FAT32 ("vfat"), 4 KB on any other.
int ClusterSizeOfFileSystem(const CString& fileSystem);
// The same for the volume that holds the path.
int ClusterSizeOfVolume(const CString& path);
std::uint64_t RoundUpToClusters(std::uint64_t bytes, int clusterSize);
