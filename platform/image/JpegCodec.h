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

// Takes the compressed file piece by piece as the encoder makes it; false stops the encoding.
using JpegByteSink = std::function<bool(std::span<const BYTE> bytes)>;
// A sink that collects the compressed file in the bytes, emptied first.
JpegByteSink AppendingTo(EncodedBytes& out);

// Where the markers go: after the encoder's own JFIF header, or in its place.
enum class JpegMarkerPlace { AfterJfifHeader, InsteadOfJfifHeader };

bool CompressJpeg(int width, int height, int components, const JpegRowSource& rows, int quality, EncodedBytes& out,
    std::span<const JpegMarker> markers = {});
bool CompressJpeg(int width, int height, int components, const JpegRowSource& rows, int quality,
    const JpegByteSink& sink, std::span<const JpegMarker> markers, JpegMarkerPlace place);
// A bitmap of the library at the given quality (the library's own by default), into the sink.
bool EncodeJpeg(const CDib& dib, const JpegByteSink& sink, std::span<const JpegMarker> markers, JpegMarkerPlace place,
    int quality = kJpegQuality);
