#pragma once
// JPEG compression over libjpeg-turbo, for writers that do not start from a bitmap (face crops, thumbnails).

#include "Codecs.h"

#include <functional>

constexpr int kJpegQuality = 90;

// Gives row y counted from the top: width × components bytes, grey (1 component) or blue, green, red (3).
using JpegRowSource = std::function<const BYTE*(int y)>;

bool CompressJpeg(int width, int height, int components, const JpegRowSource& rows, int quality, EncodedBytes& out);
