#pragma once
// The folder monitor's switch, for the catalogue's own file operations: while the program renames files itself,
// the monitor must not report the changes back as if someone else had made them. The folder monitor installs
// itself here; without one installed, nothing is suspended.

class IFolderMonitorSwitch {
public:
    virtual ~IFolderMonitorSwitch() = default;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
};

// Installs the monitor (null removes it); the caller keeps it alive while installed.
void SetFolderMonitorSwitch(IFolderMonitorSwitch* monitor);

// Holds the installed monitor suspended while it lives.
class CFolderMonitorSuspension {
public:
    CFolderMonitorSuspension();
    CFolderMonitorSuspension(const CFolderMonitorSuspension&) = delete;
    CFolderMonitorSuspension& operator=(const CFolderMonitorSuspension&) = delete;
    ~CFolderMonitorSuspension();

private:
    IFolderMonitorSwitch* const m_monitor;
};
