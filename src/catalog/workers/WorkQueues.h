#pragma once
// The process-wide work queues between the catalogue's threads and the records they carry. The records only
// travel inside the process, so their texts are strings: a path longer than the old 260-character field
// arrives whole. The queues are never destroyed: a thread given up on at exit may still use them.

#include "CString.h"
#include "GuardedList.h"

#include <mutex>
#include <set>

// One picture file found on disk, as the folder walk, the disk search and the folder monitor describe it.
struct ScannedPictureRecord {
    // Folder path, a separator, the file name with its extension.
    CString fullPath;
    // The file's creation date, local time, "%Y-%m-%d".
    CString dateText;
    // The file's last-write time, local time, "%d-%d-%d %d:%d:%d" (no leading zeros).
    CString modifyText;
};

// One picture whose thumbnail is to be made.
struct ThumbnailRecord {
    int pictureId = 0;
    // As stored, not case-folded.
    CString fullPath;
    // Every producer leaves it empty.
    CString changeText;
    // Every producer writes 0.
    int changeFlag = 0;
};

// One picture whose faces are to be searched.
struct FaceSearchRecord {
    int pictureId = 0;
    CString fullPath;
    // Non-zero: the face-search thread passes the record over.
    int skipFlag = 0;
};

extern CGuardedList<ScannedPictureRecord>& g_scannedPictureQueue;
extern CGuardedList<ThumbnailRecord>& g_thumbnailJobQueue;
extern CGuardedList<ThumbnailRecord>& g_thumbnailUpdateQueue;
extern CGuardedList<FaceSearchRecord>& g_faceSearchQueue;
// Read, not taken, by the main window's handlers of WM_CATALOG_PICTURES_CHANGED and WM_SEARCH_FOLDERS_CHANGED.
extern CGuardedList<int>& g_pendingViewPictureIds;
extern CGuardedList<int>& g_pendingViewNodeIds;

// The node ids already handed to the main window since the pending lists were last emptied.
class CPendingViewNodeSet {
public:
    // True when the id was not in the set yet.
    bool Insert(int nodeId);
    void RemoveAll();

private:
    std::mutex m_lock;
    std::set<int> m_nodeIds;
};

extern CPendingViewNodeSet& g_pendingViewNodeMap;
