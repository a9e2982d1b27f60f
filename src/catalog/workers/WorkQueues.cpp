#include "WorkQueues.h"

CGuardedList<ScannedPictureRecord> g_scannedPictureQueue;
CGuardedList<ThumbnailRecord> g_thumbnailJobQueue;
CGuardedList<ThumbnailRecord> g_thumbnailUpdateQueue;
CGuardedList<FaceSearchRecord> g_faceSearchQueue;
CGuardedList<int> g_pendingViewPictureIds;
CGuardedList<int> g_pendingViewNodeIds;
CPendingViewNodeSet g_pendingViewNodeMap;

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
