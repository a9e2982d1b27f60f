/*
 * Keeps the installed monitor in an atomic pointer and suspends it for a scope.
 */
#include "FolderMonitorSwitch.h"

#include <atomic>

namespace {

std::atomic<IFolderMonitorSwitch*> s_monitor{nullptr};

} // namespace

void SetFolderMonitorSwitch(IFolderMonitorSwitch* monitor)
{
    s_monitor = monitor;
}

// The pointer is read once, so Resume reaches the same monitor that was suspended.
CFolderMonitorSuspension::CFolderMonitorSuspension() : m_monitor(s_monitor)
{
    if (m_monitor)
        m_monitor->Suspend();
}

CFolderMonitorSuspension::~CFolderMonitorSuspension()
{
    if (m_monitor)
        m_monitor->Resume();
}
