#include "EditedPictureFile.h"

#include "Unicode.h"

#include <string>

bool SaveEditedPicture(const CxImage& picture, DWORD imageType, const CString& target, const CString& metadataSource)
{
    const std::string path = WideToUtf8(target);
    if (imageType == kImageTypeJpg)
        return picture.SaveJpegWithMetadataOf(path.c_str(), WideToUtf8(metadataSource).c_str());
    return picture.Save(path.c_str(), imageType);
}
