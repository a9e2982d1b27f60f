/*
 * Keeps the last known list of removable drives and compares it with a fresh reading when the
 * mount table follower calls back; the difference picks the event sent to the window. Follow reads
 * the first list before it starts the follower, so the first change already has something to be
 * compared with.
 */
#include "DriveArrivals.h"

#include "ComputerDrives.h"
#include "MountTableFollower.h"
#include "WindowMessages.h"

#include <algorithm>

namespace {

std::vector<CString> MountedRemovableDrives()
{
    return RemovableDriveRootsOf(ReadMountInfo(), IsRemovableDevice);
}

bool HasDriveNotIn(const std::vector<CString>& drives, const std::vector<CString>& others)
{
    return std::any_of(drives.begin(), drives.end(),
        [&others](const CString& drive) { return std::find(others.begin(), others.end(), drive) == others.end(); });
}

} // namespace

CDriveArrivals::CDriveArrivals() : m_readDrives(MountedRemovableDrives) {}

CDriveArrivals::~CDriveArrivals() = default;

void CDriveArrivals::Follow(HWND window)
{
    m_window = window;
    m_drives = m_readDrives();
    m_follower = std::make_unique<CMountTableFollower>([this] { CheckDrives(); });
}

void CDriveArrivals::Stop()
{
    m_follower.reset();
    m_window = nullptr;
}

void CDriveArrivals::CheckDrives()
{
    std::vector<CString> drives = m_readDrives();
    WPARAM event = DBT_DEVNODES_CHANGED;
    // An arrival outranks a removal: when the list goes from {A} to {B}, the window hears only of
    // the arrival.
    if (HasDriveNotIn(drives, m_drives))
        event = DBT_DEVICEARRIVAL;
    else if (HasDriveNotIn(m_drives, drives))
        event = DBT_DEVICEREMOVECOMPLETE;
    // Stored before the message goes out: SendMessage returns only after the window has handled
    // it, and the handler reads this list.
    m_drives = std::move(drives);
    if (m_window)
        ::SendMessage(m_window, WM_DEVICECHANGE, event, 0);
}
