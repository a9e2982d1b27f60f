#pragma once
// Turning a JPEG by rearranging its compressed blocks, which loses nothing.

#include "Codecs.h"
#include "JpegCodec.h"
#include "Orientation.h"

#include <optional>

// The picture as the orientation shows it, made by moving and turning its compressed blocks: nothing is decoded
// again, and the opposite turn gives the same blocks back. Only a picture whose edges that move to the top or
// the left are whole MCUs can be turned so; false for any other, and for data that is no JPEG. Every marker
// segment of the file is kept as it is.
bool TransformJpegBlocks(InputBytes jpeg, Orientation orientation, EncodedBytes& out);
// The same into a sink, as the encoder makes the file. With an Exif block given, its TIFF bytes take the place
// of the source's first Exif segment (an empty block leaves that segment out); a block too large for a segment
// is refused.
bool TransformJpegBlocks(InputBytes jpeg, Orientation orientation, const JpegByteSink& sink,
    std::optional<InputBytes> exifTiff = std::nullopt);
