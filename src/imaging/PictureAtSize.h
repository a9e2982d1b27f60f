#pragma once
// A picture file's bytes decoded at the size it is wanted in. JPEG frames of 8-bit grey or colour go through our
// own decoder at the smallest of its reduced scales (1/1, 1/2, 1/4, 1/8) whose output still covers the wanted size,
// so a strong reduction decodes only a part of the coefficients; other pictures are read whole by the image
// library. The last step resizes to the wanted size: super-sampling when either side shrinks (sharp, no aliasing),
// linear when the picture grows. Sizes are those of the picture as it is seen: a JPEG turned as its Exif
// Orientation says.

#include "DecodedPicture.h"
#include "WinTypes.h"
#include "xImage.h"

#include <functional>
#include <span>

// The wanted size of a picture of the given full size.
using WantedPictureSize = std::function<SIZE(int width, int height)>;

// 0 and the picture at the wanted size, or the error number: EILSEQ for bytes that are no picture of the type,
// EINVAL for a wanted size that is not positive, ENOMEM for a resize that failed.
int DecodePictureAtSize(std::span<const BYTE> bytes, DWORD imageType, const WantedPictureSize& wantedOf, CxImage& out);

// A JPEG frame that our decoder takes (8-bit grey or colour), decoded at the smallest of its reduced scales that
// still covers the picture fitted into side × side, in the fastest form of the eighth (for a picture reduced
// further); the pixels as they are stored, not turned. False, with no picture, for bytes it does not take.
bool DecodeJpegToFit(std::span<const BYTE> bytes, int side, DecodedPicture& picture);
