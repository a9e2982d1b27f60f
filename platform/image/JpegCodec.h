#pragma once
// JPEG compression over libjpeg-turbo, for writers that do not start from a bitmap (face crops, thumbnails).

#include "Codecs.h"

#include <functional>
#include <span>
#include <vector>

constexpr int kJpegQuality = 90;

// Gives row y counted from the top: width × components bytes, grey (1 component) or blue, green, red (3).
using JpegRowSource = std::function<const BYTE*(int y)>;

// A marker segment that a file carries besides its picture (Exif, ICC profile, XMP, a comment): its code
// (JPEG_APP0 + n, JPEG_COM) and its bytes after the length.
struct JpegMarker {
    int code = 0;
    std::vector<BYTE> data;
};

// The markers are written after the encoder's own header.
bool CompressJpeg(int width, int height, int components, const JpegRowSource& rows, int quality, EncodedBytes& out,
    std::span<const JpegMarker> markers = {});
