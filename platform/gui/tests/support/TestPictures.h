#pragma once
// Pictures encoded the way the program stores and reads them, for tests that feed decoders.

#include "xImage.h"

#include <vector>

namespace mlt::test {

// The picture as JPEG file bytes; fails the test when it cannot be encoded.
std::vector<BYTE> JpegOf(const CxImage& picture);

} // namespace mlt::test
