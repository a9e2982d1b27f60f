#pragma once
// Quarter turns and flips of picture files, written back into the file through a temporary file and a rename.

#include "Codecs.h"
#include "JpegCodec.h"

#include <optional>

enum class PictureTurn { Left, Right, FlipTopBottom, FlipLeftRight };

// The program's angles: 90 and -90 are quarter turns clockwise and anticlockwise, 180 the top-to-bottom flip and
// -180 the left-to-right flip; any other angle is none.
std::optional<PictureTurn> PictureTurnFromAngle(int angle);

// What a JPEG file carries besides its picture, and the quality its quantisation tables were made with.
struct JpegFileTraits {
    int quality = 0;
    std::vector<JpegMarker> markers;
};
std::optional<JpegFileTraits> ReadJpegFileTraits(InputBytes jpeg);

// Turns a JPEG by rearranging its compressed blocks, which loses nothing: four quarter turns give the same
// picture back. Only a picture whose edges that move to the top or left are whole blocks can be turned so;
// false for any other (and for data that is no JPEG). Every marker of the file is kept.
bool TurnJpegLosslessly(InputBytes jpeg, PictureTurn turn, EncodedBytes& out);

// Turns the picture in the file. A JPEG turns losslessly where its size allows, else it is decoded, turned and
// encoded again at its own quality with its markers; other types are written again in their own type.
// False, with the file untouched, when it cannot be read, turned or written.
bool TurnPictureFile(const char* path, PictureTurn turn);
