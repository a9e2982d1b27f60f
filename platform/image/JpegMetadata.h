#pragma once
// Carrying a JPEG file's metadata (Exif, XMP, colour profile, comments: its APP1 to APP15 and COM segments)
// over to a new encoding of the same picture, so that an edited photograph keeps its camera data.

#include "JpegCodec.h"
#include "WinTypes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// The metadata segments of the original as markers for the encoder, in file order; empty when the bytes are not a
// JPEG file or hold none. Segments that run past the end of the bytes are not taken, nor those that describe the
// original's own encoding (its samples' coding, the places of further pictures in the file) and not the picture.
std::vector<JpegMarker> JpegMetadataMarkers(std::span<const BYTE> original);

// Which of the metadata markers holds the Exif: the first APP1 segment that starts with "Exif\0\0".
std::optional<std::size_t> ExifMarkerIndex(std::span<const JpegMarker> metadata);
// The APP1 marker that holds the Exif block.
JpegMarker ExifMarker(std::span<const BYTE> tiff);
// The Exif among the metadata: the TIFF structure that follows "Exif\0\0" in the first Exif APP1 segment, as
// other formats (PNG's eXIf chunk) carry it; empty when there is none or it does not start as a TIFF structure
// does. Points into the markers.
std::span<const BYTE> ExifTiffOf(std::span<const JpegMarker> metadata);

// The largest Exif block one APP1 segment holds after its "Exif\0\0".
constexpr std::size_t kMaxJpegExifBytes = 0xFFFF - 2 - 6;

// The Exif block of a JPEG file's head: the TIFF structure in its first APP1 segment that starts with
// "Exif\0\0"; empty when it has none. None when the bytes are not a JPEG file.
std::optional<std::span<const BYTE>> JpegExifBlock(std::span<const BYTE> jpeg);
// The JPEG file with its Exif segment holding the block instead: the segment is replaced where it stands, added
// after the start of image (and a JFIF header right behind it) when there was none, and taken out for an empty
// block. Every other byte stays. False when the bytes are not a JPEG file or the block does not fit a segment.
bool ReplaceJpegExifBlock(std::span<const BYTE> jpeg, std::span<const BYTE> tiff, EncodedBytes& out);
