/*
 * Simulates a computer whose drives can change and whose folders can hang. Mounts are kept in a
 * list and rendered as mount-table text, which ComputerDrives parses afresh on each call. File
 * operations go to the real disk source, with List first waiting while its folder is held. One
 * mutex guards the mounts and the held folder.
 */
#include "StandInComputer.h"

#include "ComputerDrives.h"
#include "MountTable.h"
#include "Unicode.h"

#include <algorithm>

namespace mlt::test {

namespace {

// Blanks, tabs, new lines and backslashes are written as octal escapes in the table.
std::string Escaped(const CString& path)
{
    std::string escaped;
    for (const char c : WideToUtf8(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            // A blank is 32, giving the digits 0, 4, 0 and so "\040"; a backslash is 92, giving
            // "\134".
            const auto byte = static_cast<unsigned char>(c);
            escaped += '\\';
            escaped += static_cast<char>('0' + (byte >> 6));
            escaped += static_cast<char>('0' + ((byte >> 3) & 7));
            escaped += static_cast<char>('0' + (byte & 7));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

void CStandInComputer::Mount(const CString& mountPoint, const char* device)
{
    std::lock_guard lock(m_mutex);
    m_mounts.push_back({mountPoint, device});
}

void CStandInComputer::Unmount(const CString& mountPoint)
{
    std::lock_guard lock(m_mutex);
    // Removes every mount at that folder; an unknown folder changes nothing.
    std::erase_if(m_mounts, [&](const Mounted& mounted) { return mounted.mountPoint == mountPoint; });
}

std::string CStandInComputer::MountInfo()
{
    std::lock_guard lock(m_mutex);
    std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                        "23 22 0:21 / /proc rw - proc proc rw\n";
    // Ids count up from 40, clear of the fixed rows 22 and 23.
    int id = 40;
    for (const Mounted& mounted : m_mounts) {
        table += std::to_string(id++) + " 22 8:17 / " + Escaped(mounted.mountPoint) + " rw,nosuid - vfat "
            + mounted.device + " rw\n";
    }
    return table;
}

std::vector<CString> CStandInComputer::ComputerDrives()
{
    // MountInfo takes the lock itself, so it must not be held here. "/dev/sdb1" counts as
    // removable, "/dev/sda1" does not.
    return ComputerDrivesOf(ParseMountInfo(MountInfo()), m_home,
        [](const CString& device) { return device != u"/dev/sda1" && device.Left(7) == u"/dev/sd"; });
}

void CStandInComputer::Hold(const CString& folder)
{
    std::lock_guard lock(m_mutex);
    // One folder is held at a time; a later call replaces it.
    m_held = folder;
}

void CStandInComputer::Release()
{
    std::lock_guard lock(m_mutex);
    m_held.Empty();
    m_released.notify_all();
}

FolderListing CStandInComputer::List(const CString& folder, bool fileContent, const std::atomic<bool>& stop)
{
    {
        std::unique_lock lock(m_mutex);
        // The lock ends with this block, so a slow disk listing does not block Mount or Release.
        m_released.wait(lock, [&] { return m_held != folder; });
    }
    return m_disk->List(folder, fileContent, stop);
}

bool CStandInComputer::HasContent(const CString& folder, bool fileContent, const std::atomic<bool>& stop)
{
    return m_disk->HasContent(folder, fileContent, stop);
}

} // namespace mlt::test
