#pragma once
// Writing an edited picture to a file: encoded in the type asked, carrying the metadata (Exif, texts, colour
// profile and the like) of the file the picture came from as far as the type carries it, through a temporary
// file in the target's folder that is renamed into place, so that a failure (a full disk, no permission) leaves
// whatever file was there whole.

#include "CString.h"
#include "xImage.h"

// metadataSource: the picture's own file, whose metadata the new file keeps; may be the target itself.
bool SaveEditedPicture(const CxImage& picture, DWORD imageType, const CString& target, const CString& metadataSource);
