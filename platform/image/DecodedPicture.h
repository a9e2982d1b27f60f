#pragma once
// What a format reader hands back, and what it is asked for.

#include "BitmapTypes.h"
#include "Dib.h"
#include "Orientation.h"
#include "PictureLimits.h"

#include <optional>
#include <span>
#include <vector>

struct DecodedPicture {
    CDib dib;
    // Width × height values, rows from the bottom; empty when every pixel is opaque.
    std::vector<BYTE> alpha;
    std::optional<RGBQUAD> transparentColour;
    DWORD frameCount = 1;
    // The size stored in the file, which a scaled decode leaves larger than the bitmap.
    int sourceWidth = 0;
    int sourceHeight = 0;
};

// A decoder of JPEG pictures faster than the image library's at reduced sizes: the picture at least as large as
// it is when fitted into side × side, its pixels as stored (not turned); false, with no picture, for bytes it
// does not take.
using ReducedJpegDecoder = bool (*)(std::span<const BYTE> data, int side, DecodedPicture& picture);

struct DecodeOptions {
    // The GIF frame to compose, or the picture of an icon file; unset: a GIF's first frame, an icon's largest
    // picture.
    std::optional<DWORD> frame;
    // When positive, a reader may deliver the picture scaled down, as long as its longer side stays at least
    // this long (JPEG scales while decoding).
    int reduceToSide = 0;
    PictureBounds bounds;
};

// Drops an alpha channel in which every value is 255.
void DropOpaqueAlpha(std::vector<BYTE>& alpha);
// The picture as the orientation shows it, its source size turned with it; false when memory ran short.
bool ReorientDecoded(DecodedPicture& picture, Orientation orientation);
