#pragma once
// The workers that keep the face data in step with the web service: feature vectors (kinds 0 and 6), face
// crops (1), training, confirmations and deletions (2) and recognition results (3). Each returns 0, or the
// code of the failure that ended it.

#include "WinTypes.h"

class CTransferManager;

DWORD UploadFaceVectorsProc(CTransferManager& manager);
DWORD UploadTrainingVectorsProc(CTransferManager& manager);
DWORD UploadFaceImagesProc(CTransferManager& manager);
DWORD TrainFacesProc(CTransferManager& manager);
DWORD GetRecognitionProc(CTransferManager& manager);
