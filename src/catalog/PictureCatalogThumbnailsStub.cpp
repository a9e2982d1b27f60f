#include "PictureCatalog.h"

// Until the picture-file reader is built into the catalogue, no changed picture's thumbnail can be read: the
// import leaves such a picture as it is, which is what a failed read does.
int CPictureCatalog::UpdatePictureThumbnail(const CString&, const CString&)
{
    return 0;
}
