#pragma once
// Turns of whole files for the types that hold more than one bitmap of the library carries: every frame of a
// GIF, every page of a TIFF, PNG pixels at their own depth; with everything else the file holds kept as it was.

#include "Codecs.h"
#include "Orientation.h"
#include "PictureTurn.h"

TurnResult TurnGifFile(InputBytes gif, Orientation turn, EncodedBytes& out);
TurnResult TurnPngFile(InputBytes png, Orientation turn, EncodedBytes& out);
TurnResult TurnTiffFile(InputBytes tiff, Orientation turn, EncodedBytes& out);
