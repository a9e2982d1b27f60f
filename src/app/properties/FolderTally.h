#pragma once
// What lies under folders, added up for the property pages: files and folders counted, their sizes summed, and
// the same sizes rounded up to the volume's clusters.

#include "CString.h"

#include <atomic>
#include <cstdint>

struct FolderTally {
    int files = 0;
    int folders = 0;
    std::uint64_t size = 0;
    std::uint64_t sizeOnDisk = 0;
};

// Adds everything below the folder, depth first; the folder itself is not counted. A hidden entry (a dot-file)
// counts as one file even when it is a folder, and a link to a folder likewise, so that a link back up the tree
// cannot make the walk endless; neither is entered. Entries that cannot be read add nothing. The walk ends early
// once `stop` is raised.
void TallyFolder(const CString& folder, int clusterSize, FolderTally& tally, const std::atomic<bool>* stop = nullptr);

// A selected item: a file counts as one file, a folder as one folder and everything below it; nothing when the
// path is gone.
void TallyItem(const CString& path, int clusterSize, FolderTally& tally);
