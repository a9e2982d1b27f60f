#pragma once
// Carrying a JPEG file's metadata (Exif, XMP, colour profile, comments: its APP1 to APP15 and COM segments)
// over to a new encoding of the same picture, so that an edited photograph keeps its camera data.

#include "WinTypes.h"

#include <span>
#include <vector>

// The metadata segments of the original, each with its marker and length, in file order; empty when the bytes
// are not a JPEG file or hold none. Segments that run past the end of the bytes are not taken.
std::vector<BYTE> JpegMetadataSegments(std::span<const BYTE> original);

// The encoded JPEG with the original's metadata segments in place of its own APP0 marker: SOI, the original's
// segments, then the encoded file's segments after its SOI and APP0. The encoded bytes unchanged when the
// original carries no metadata or either is not a JPEG file.
std::vector<BYTE> WithJpegMetadataOf(std::span<const BYTE> original, std::span<const BYTE> encoded);
