#pragma once
// The face the user marks by hand on a picture: the eyes and the mouth are searched inside the marked
// rectangle, and the face gets its crop and feature record as a found face does. The picture entity calls it
// on the user-interface thread and, on success, has the catalogue store the face with the rectangle; it shows
// the missing-model message itself (LoadedFaceModel tells).

#include "FaceFeatureRecord.h"

#include <cstdint>

class CxImage;

// The rectangle in picture pixels, right and bottom its last column and row. Returns 1 with the JPEG crop in
// cropBuffer (kFaceCropPixelBytes of room) and cropLength and the record under the cursor, else 0: no model,
// a rectangle outside the picture or refused by the detector, a picture that is not 24-bit, no eye, a face that
// cannot be prepared or encoded, or memory too short for the search. The record carries no Exif texts.
int ExtractMarkedFace(CxImage& picture, int left, int top, int right, int bottom, std::uint8_t* cropBuffer,
    int& cropLength, RecordCursor& cursor);
