/*
 * Keeps one pending action per face id in m_pending, changed in place as faces are named, unnamed,
 * deleted and restored. Deleting a face moves its earlier action to m_saved, from where
 * UnmarkDeleted takes it back.
 */
#include "FaceActionList.h"

#include "CatalogFaceRecords.h"

#include <algorithm>

CFaceActionList::Pair* CFaceActionList::Find(std::vector<Pair>& pairs, int faceId)
{
    const auto found
        = std::find_if(pairs.begin(), pairs.end(), [faceId](const Pair& pair) { return pair.first == faceId; });
    return found == pairs.end() ? nullptr : &*found;
}

std::optional<int> CFaceActionList::ActionOf(int faceId) const
{
    const auto found
        = std::find_if(m_pending.begin(), m_pending.end(), [faceId](const Pair& pair) { return pair.first == faceId; });
    return found == m_pending.end() ? std::nullopt : std::optional<int>(found->second);
}

void CFaceActionList::RecordNaming(int faceId, bool nameEmpty, bool hadNoName)
{
    Pair* pair = Find(m_pending, faceId);
    if (!nameEmpty) {
        if (pair)
            pair->second = kFaceActionTrain;
        else
            m_pending.emplace_back(faceId, kFaceActionTrain);
        return;
    }
    // Unnaming a face only matters to the service when the face was named during this run.
    if (!hadNoName && pair && pair->second != kFaceActionDeleted)
        pair->second = kFaceActionReject;
}

void CFaceActionList::MarkDeleted(int faceId)
{
    Pair* pair = Find(m_pending, faceId);
    if (!pair) {
        m_pending.emplace_back(faceId, kFaceActionDeleted);
        return;
    }
    // A second deletion must stop here, or the deletion itself would be saved as the action to
    // restore.
    if (pair->second == kFaceActionDeleted)
        return;
    m_saved.emplace_back(faceId, pair->second);
    pair->second = kFaceActionDeleted;
}

void CFaceActionList::UnmarkDeleted(int faceId, int catalogueAction)
{
    Pair* pair = Find(m_pending, faceId);
    if (!pair)
        return;
    // The caller's action holds for a face that had nothing pending before its deletion; a saved
    // action replaces it below. The entry stays in the list either way.
    pair->second = catalogueAction;
    const auto saved
        = std::find_if(m_saved.begin(), m_saved.end(), [faceId](const Pair& entry) { return entry.first == faceId; });
    if (saved != m_saved.end()) {
        pair->second = saved->second;
        m_saved.erase(saved);
    }
}
