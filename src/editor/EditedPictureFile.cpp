#include "EditedPictureFile.h"

#include "Unicode.h"

#include <string>

bool SaveEditedPicture(const CxImage& picture, DWORD imageType, const CString& target, const CString& metadataSource)
{
    return picture.SaveKeepingMetadataOf(WideToUtf8(target).c_str(), imageType, WideToUtf8(metadataSource).c_str());
}
