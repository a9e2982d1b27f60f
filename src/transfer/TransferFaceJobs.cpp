#include "TransferFaceJobs.h"

#include "TransferManager.h"

// Placeholders until the face workers arrive: each ends at once, as after a stop.
DWORD UploadFaceVectorsProc(CTransferManager&)
{
    return 0;
}
DWORD UploadTrainingVectorsProc(CTransferManager&)
{
    return 0;
}
DWORD UploadFaceImagesProc(CTransferManager&)
{
    return 0;
}
DWORD TrainFacesProc(CTransferManager&)
{
    return 0;
}
DWORD GetRecognitionProc(CTransferManager&)
{
    return 0;
}
