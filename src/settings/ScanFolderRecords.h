#pragma once
// The folders chosen in the main window's scan settings.

#include "CString.h"

#include <vector>

// A folder chosen for picture scanning, with its mode: 0 one pass, 1 stop scanning, 2 keep in sync.
struct ScanFolderRecord {
    CString path;
    int mode = 0;
};

// The folders of the main window's scan settings. User-interface thread only.
extern std::vector<ScanFolderRecord> g_scanFolderRecords;

// Removes every record whose path begins with the folder's path (exact comparison, case included).
void RemovePathsUnderFolder(std::vector<ScanFolderRecord>& records, const ScanFolderRecord& folder);
