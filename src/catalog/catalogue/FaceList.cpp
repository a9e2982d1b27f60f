/*
 * Keeps the face list and its id map in step under one exclusive lock per call. The map holds list
 * iterators, which stay valid while other records are removed, so removing or renaming a face
 * needs no walk of the list.
 */
#include "FaceList.h"

#include <mutex>

std::shared_mutex g_faceListLock;
FaceListRecords g_faceList;
std::map<int, FaceListRecords::iterator> g_faceListCache;
int g_faceNamingMode = kFaceNamingMode;
int g_faceListLastSearchOnly = 0;

void EmptyFaceList()
{
    std::unique_lock lock(g_faceListLock);
    g_faceListCache.clear();
    g_faceList.clear();
}

void RemoveFromFaceList(const std::vector<int>& faceIds)
{
    std::unique_lock lock(g_faceListLock);
    for (int faceId : faceIds) {
        const auto entry = g_faceListCache.find(faceId);
        if (entry == g_faceListCache.end())
            continue;
        // The record goes first, because its iterator is read from the map entry erased next.
        g_faceList.erase(entry->second);
        g_faceListCache.erase(entry);
    }
}

void SetFaceListPerson(int faceId, int personId)
{
    std::unique_lock lock(g_faceListLock);
    if (const auto entry = g_faceListCache.find(faceId); entry != g_faceListCache.end())
        entry->second->personId = personId;
}

void UnnamePersonInFaceList(int personId)
{
    std::unique_lock lock(g_faceListLock);
    // The map is keyed by face, so finding a person's faces takes a full walk.
    for (FaceListRecord& record : g_faceList)
        if (record.personId == personId)
            record.personId = 0;
}
