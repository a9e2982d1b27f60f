#pragma once
// Pictures for the face search tests, made from the public-domain photographs of the face library's test data.

#include "ServiceDouble.h"
#include "xImage.h"

#include <string>
#include <vector>

namespace mlt::test {

// The picture as a JPEG file's bytes.
std::string JpegBytes(const CxImage& picture);
// The astronaut's portrait, 416 pixels square, as a JPEG file's bytes: one face with two eyes and a mouth.
std::string AstronautJpeg();

inline constexpr const char* kJpegType = "Content-Type: image/jpeg\r\n";
// A service double of the tests' own that serves the pictures, started once per test program. Each call
// empties it: no files and no recorded requests.
CServiceDouble& FreshPictureServer();

} // namespace mlt::test
