#include "EditedPictureFile.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <string>

bool SaveEditedPicture(const CxImage& picture, DWORD imageType, const CString& target, const CString& metadataSource)
{
    // A picture under a link is written into the file the link names; the link stays.
    return picture.SaveKeepingMetadataOf(
        WideToUtf8(PathBehindLinks(target)).c_str(), imageType, WideToUtf8(metadataSource).c_str());
}
