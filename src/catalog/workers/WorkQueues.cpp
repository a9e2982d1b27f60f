#include "WorkQueues.h"

// Never destroyed, none of them: a thread given up on at exit (the folder monitor's) may still queue work after the
// program has left main.

CGuardedList<ScannedPictureRecord>& g_scannedPictureQueue = *new CGuardedList<ScannedPictureRecord>;
CGuardedList<ThumbnailRecord>& g_thumbnailJobQueue = *new CGuardedList<ThumbnailRecord>;
CGuardedList<ThumbnailRecord>& g_thumbnailUpdateQueue = *new CGuardedList<ThumbnailRecord>;
CGuardedList<FaceSearchRecord>& g_faceSearchQueue = *new CGuardedList<FaceSearchRecord>;
CGuardedList<int>& g_pendingViewPictureIds = *new CGuardedList<int>;
CGuardedList<int>& g_pendingViewNodeIds = *new CGuardedList<int>;
CPendingViewNodeSet& g_pendingViewNodeMap = *new CPendingViewNodeSet;

bool CPendingViewNodeSet::Insert(int nodeId)
{
    std::lock_guard lock(m_lock);
    return m_nodeIds.insert(nodeId).second;
}

void CPendingViewNodeSet::RemoveAll()
{
    std::lock_guard lock(m_lock);
    m_nodeIds.clear();
}
