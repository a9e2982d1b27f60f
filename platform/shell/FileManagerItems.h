#pragma once
// Showing files and folders selected in their folders by the desktop's file manager, through the file manager
// interface of the session bus (org.freedesktop.FileManager1, method ShowItems), which the usual file managers
// offer and the bus starts them for. Nothing is started to find a bus: without DBUS_SESSION_BUS_ADDRESS only the
// user's bus at $XDG_RUNTIME_DIR/bus is tried. Tests install a recording file manager instead.

#include "CString.h"
#include "WinTypes.h"

#include <vector>

class IFileManager {
public:
    virtual ~IFileManager() = default;
    // Whether a file manager took the request within timeLimit milliseconds; waits that long at most.
    virtual bool ShowItems(const std::vector<CString>& paths, DWORD timeLimit) = 0;
};

// Asks the installed file manager to show the paths (existing files or folders) selected in their folders. It
// waits for the answer, so it belongs on a worker: a file manager that the bus starts for it takes a moment.
bool ShowItemsInFileManager(const std::vector<CString>& paths, DWORD timeLimit);

// Installs the file manager (null restores the session bus's); the caller keeps it alive while installed.
void SetFileManager(IFileManager* fileManager);
