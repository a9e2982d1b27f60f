#pragma once
// The photo page of a web picture on the service's web host, which the web views open in the browser and copy
// as the picture's link.

#include "CString.h"
#include "WebAlbumRecords.h"

CString WebPhotoPageAddress(const WebPictureInfo& picture);
