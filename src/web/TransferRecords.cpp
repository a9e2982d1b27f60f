/*
 * Resets the catalogue's part of an upload record, leaving height, data and job choices untouched.
 */
#include "TransferRecords.h"

void PictureUploadInfo::Clear()
{
    gid = 0;
    extension.Empty();
    webTitle.Empty();
    pictureTime = 0;
    place.Empty();
    tags.Empty();
    note.Empty();
    webChangeTime = 0;
    webTagTime = 0;
    webId.Empty();
    pictureId = 0;
    path.Empty();
    width = 0;
}
