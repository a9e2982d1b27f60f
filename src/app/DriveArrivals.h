#pragma once
// The desktop's stand-in for the system's device-change message to the main window: follows the mount table
// and, after each change, sends the window WM_DEVICECHANGE with DBT_DEVICEARRIVAL when a removable drive was
// mounted, DBT_DEVICEREMOVECOMPLETE when one went, else DBT_DEVNODES_CHANGED. The window then reads the
// removable drives from here, as they were at that change.

#include "CString.h"
#include "WinTypes.h"

#include <functional>
#include <memory>
#include <vector>

class CMountTableFollower;

constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

class CDriveArrivals {
public:
    // The mount points of the removable media mounted now, in the mount table's order.
    using DriveReader = std::function<std::vector<CString>()>;

    CDriveArrivals();
    CDriveArrivals(const CDriveArrivals&) = delete;
    CDriveArrivals& operator=(const CDriveArrivals&) = delete;
    ~CDriveArrivals();

    // Reads the drives present now and follows the mount table for the window; user-interface thread.
    void Follow(HWND window);
    void Stop();
    // Reads the drives again and tells the window what changed; the follower calls it after each change.
    void CheckDrives();
    const std::vector<CString>& RemovableDrives() const { return m_drives; }
    // Where the drives are read from; a test stands in for the system's mount table.
    void SetDriveReader(DriveReader reader) { m_readDrives = std::move(reader); }

private:
    DriveReader m_readDrives;
    HWND m_window = nullptr;
    std::vector<CString> m_drives;
    std::unique_ptr<CMountTableFollower> m_follower;
};
