#pragma once
// Quarter turns and flips of picture files, written back into the file through a temporary file and a rename.
// No turn loses anything: a JPEG turns by its compressed blocks or by its Exif Orientation tag, other types turn
// every frame and page with their pixels and metadata as they were, and a file that cannot be turned so is left
// alone.

#include "Codecs.h"
#include "JpegCodec.h"
#include "Orientation.h"

#include <optional>

enum class PictureTurn { Left, Right, FlipTopBottom, FlipLeftRight };

// The program's angles: 90 and -90 are quarter turns clockwise and anticlockwise, 180 the top-to-bottom flip and
// -180 the left-to-right flip; any other angle is none.
std::optional<PictureTurn> PictureTurnFromAngle(int angle);
Orientation OrientationOf(PictureTurn turn);

// What became of a turn; the file is changed only when it was turned.
enum class TurnResult {
    Turned,
    // The file holds no picture that the library reads and writes, or a damaged one.
    Unreadable,
    // Turning would lose something the file holds (frames, pages, deep pixels, metadata that cannot be carried
    // over, an Exif block that cannot take the turn).
    WouldLoseContent,
    // The file could not be read or written; errno tells why.
    FileError,
};

// Turns a JPEG without decoding it. Where the blocks allow it (the edges that move to the top or the left are
// whole MCUs) the compressed blocks are turned, and the Exif block is brought in line: Orientation upright,
// the pixel dimensions and the embedded thumbnail turned too. Otherwise the pixels stay as they are and the turn
// is composed into the Exif Orientation tag, an Exif block holding only the tag being added to a file that had
// none (and taken out again when the tag comes back to upright). A picture already tagged is turned by its
// blocks as a whole, tag and turn together, where the blocks allow that. Four quarter turns or two flips give
// the original blocks back, and a file that only its tag turned comes back bit for bit.
TurnResult TurnJpeg(InputBytes jpeg, PictureTurn turn, EncodedBytes& out);
// The same into a sink, as the file is made; FileError when the sink refuses it.
TurnResult TurnJpeg(InputBytes jpeg, PictureTurn turn, const JpegByteSink& sink);

// Turns the picture in the file, in its own type.
TurnResult TurnPictureFile(const char* path, PictureTurn turn);
