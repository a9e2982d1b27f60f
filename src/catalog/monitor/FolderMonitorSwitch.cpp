/*
 * Passes the paths of the program's own file operations to the installed monitor for as long as a
 * suspension object lives. The monitor is looked up once, at construction, so Suspend and Resume
 * reach the same one.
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

CFolderMonitorSuspension::CFolderMonitorSuspension(std::vector<CString> paths)
    : m_monitor(s_monitor),
      m_paths(std::make_shared<COwnChangePaths>(std::move(paths)))
{
    if (m_monitor)
        m_monitor->Suspend(m_paths);
}

CFolderMonitorSuspension::~CFolderMonitorSuspension()
{
    if (m_monitor)
        m_monitor->Resume(m_paths);
}

void CFolderMonitorSuspension::Add(const CString& path)
{
    m_paths->Add(path);
}

void CFolderMonitorSuspension::AddTemporariesIn(const CString& folder)
{
    m_paths->AddTemporariesIn(folder);
}
