/*
 * Puts a transfer job back to its default values; an upload job keeps its picture id, a download
 * job keeps nothing.
 */
#include "TransferJobs.h"

void UploadJob::Clear()
{
    const std::int32_t keptPictureId = pictureId;
    *this = UploadJob{};
    pictureId = keptPictureId;
}

void DownloadJob::Clear()
{
    *this = DownloadJob{};
}
