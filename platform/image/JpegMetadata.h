#pragma once
// Carrying a JPEG file's metadata (Exif, XMP, colour profile, comments: its APP1 to APP15 and COM segments)
// over to a new encoding of the same picture, so that an edited photograph keeps its camera data.

#include "JpegCodec.h"
#include "WinTypes.h"

#include <span>
#include <vector>

// The metadata segments of the original as markers for the encoder, in file order; empty when the bytes are not a
// JPEG file or hold none. Segments that run past the end of the bytes are not taken.
std::vector<JpegMarker> JpegMetadataMarkers(std::span<const BYTE> original);

// The Exif among the metadata: the TIFF structure that follows "Exif\0\0" in the first Exif APP1 segment, as
// other formats (PNG's eXIf chunk) carry it; empty when there is none or it does not start as a TIFF structure
// does. Points into the markers.
std::span<const BYTE> ExifTiffOf(std::span<const JpegMarker> metadata);
