#pragma once
// Turning a JPEG by rearranging its compressed blocks, which loses nothing.

#include "Codecs.h"
#include "Orientation.h"

// The picture as the orientation shows it, made by moving and turning its compressed blocks: nothing is decoded
// again, and the opposite turn gives the same blocks back. Only a picture whose edges that move to the top or
// the left are whole MCUs can be turned so; false for any other, and for data that is no JPEG. Every marker
// segment of the file is kept as it is.
bool TransformJpegBlocks(InputBytes jpeg, Orientation orientation, EncodedBytes& out);
