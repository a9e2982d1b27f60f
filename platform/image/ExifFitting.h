#pragma once
// Bringing a picture's Exif block in line with its pixels once they changed, so that other programs show the
// picture as this one does: the Orientation tag upright, the pixel dimensions those of the new pixels, and the
// embedded thumbnail the new picture's (dropped when it cannot be made or would not fit the block's segment).

#include "Dib.h"
#include "ExifBlock.h"
#include "JpegCodec.h"
#include "Orientation.h"

#include <vector>

// After the stored pixels were turned losslessly by `turn` into a picture of width × height: the thumbnail is
// turned the same way.
void FitExifToTurn(CExifBlock& exif, Orientation turn, int width, int height);
// After the picture was made anew from the pixels given, upright (an edit, an export): the thumbnail is made
// from them.
void FitExifToPicture(CExifBlock& exif, const CDib& picture);
// The same for the metadata markers that a new encoding of the picture carries: the Exif among them.
void FitExifMarkersToPicture(std::vector<JpegMarker>& markers, const CDib& picture);
