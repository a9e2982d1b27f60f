// The marks with which the face naming dialog records the user's decisions on faces, for the web service's jobs
// to send.

#include "CatalogTransaction.h"
#include "FaceList.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

#include <array>

// One statement per action, in rising order: a face listed with two actions keeps the larger.
int CPictureCatalog::SetFacesAction(const std::vector<std::pair<int, int>>& faceActions)
{
    std::array<std::vector<int>, kFaceActionDeleted> facesByAction;
    for (const auto& [faceId, action] : faceActions)
        if (action >= kFaceActionTrain && action <= kFaceActionDeleted)
            facesByAction[static_cast<size_t>(action - 1)].push_back(faceId);
    try {
        CCatalogTransaction transaction(*this);
        for (int action = kFaceActionTrain; action <= kFaceActionDeleted; ++action)
            Execute(u"Update TRAIN_INFO set V_ACT = ? where ID in (select value from json_each(?))",
                {action, IdListParam(facesByAction[static_cast<size_t>(action - 1)])});
        transaction.Commit();
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Only a recognition waiting for the user can be confirmed; the confirmation is then the action to send.
void CPictureCatalog::MarkFacesTrained(const std::vector<int>& faceIds)
{
    try {
        Execute(u"Update TRAIN_INFO set V_ACT = ?, V_STATUS = ? where ID in (select value from json_each(?)) and "
                u"V_STATUS = ?",
            {kFaceActionConfirm, kFaceStatusConfirmed, IdListParam(faceIds), kFaceStatusRecognised});
        AfterCommit([faceIds] { RemoveFromFaceList(faceIds); });
    } catch (const CSQLite3Exception&) {
        // The faces stay listed, for the user to confirm again.
    }
}

int CPictureCatalog::GetFaceAction(int faceId)
{
    try {
        return TableInt(u"Select V_ACT from TRAIN_INFO where ID = ?", {faceId});
    } catch (const CSQLite3Exception&) {
        return 0;
    }
}
