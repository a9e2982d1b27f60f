/*
 * Holds the chosen scan folders and removes records by their leading path text, the folder's own
 * record included.
 */
#include "ScanFolderRecords.h"

std::vector<ScanFolderRecord> g_scanFolderRecords;

void RemovePathsUnderFolder(std::vector<ScanFolderRecord>& records, const ScanFolderRecord& folder)
{
    std::erase_if(records,
        [&](const ScanFolderRecord& record) { return record.path.Left(folder.path.GetLength()) == folder.path; });
}
