#pragma once
// The folder monitor's switch, for the program's own file operations: while the program copies, moves, renames or
// deletes files itself, the monitor must not report those changes back as if someone else had made them. Only the
// paths the operation touches are held off: another program's change meanwhile, even in the same folder, is
// still seen. The folder monitor installs itself here; without one installed, nothing is held off.

#include "CString.h"
#include "OwnChangePaths.h"

#include <memory>
#include <vector>

class IFolderMonitorSwitch {
public:
    virtual ~IFolderMonitorSwitch() = default;
    // Changes to the paths are the program's own from now on, until the same paths are resumed.
    virtual void Suspend(const std::shared_ptr<const COwnChangePaths>& paths) = 0;
    virtual void Resume(const std::shared_ptr<const COwnChangePaths>& paths) = 0;
};

// Installs the monitor (null removes it); the caller keeps it alive while installed.
void SetFolderMonitorSwitch(IFolderMonitorSwitch* monitor);

// Holds the installed monitor off the paths while it lives.
class CFolderMonitorSuspension {
public:
    explicit CFolderMonitorSuspension(std::vector<CString> paths);
    CFolderMonitorSuspension(const CFolderMonitorSuspension&) = delete;
    CFolderMonitorSuspension& operator=(const CFolderMonitorSuspension&) = delete;
    ~CFolderMonitorSuspension();

    // A path the operation comes to know on its way (the free name a copy takes), added before it is touched.
    void Add(const CString& path);
    // The hidden temporaries the operation makes in the folder, named as it goes (COwnChangePaths).
    void AddTemporariesIn(const CString& folder);

private:
    IFolderMonitorSwitch* const m_monitor;
    const std::shared_ptr<COwnChangePaths> m_paths;
};
