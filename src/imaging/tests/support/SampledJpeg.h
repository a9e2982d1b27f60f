#pragma once
// JPEG files encoded by libjpeg itself at the colour sampling a test asks for, which the image library's own
// encoder does not choose: for the tests and fuzz seeds of the lossless turns.

#include "ExifBuilder.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace mlt::test {

// How the colour of a JPEG is sampled: the first component's factors over the others' 1 × 1, or grey; and whether
// its components are red, green and blue themselves (as its Adobe segment then says) rather than brightness and
// colour differences.
struct JpegSampling {
    const char* name;
    int components;
    int horizontal;
    int vertical;
    bool rgbCoded = false;
};

inline constexpr JpegSampling k444{"4:4:4", 3, 1, 1};
inline constexpr JpegSampling k422{"4:2:2", 3, 2, 1};
inline constexpr JpegSampling k420{"4:2:0", 3, 2, 2};
inline constexpr JpegSampling kGrey{"grey", 1, 1, 1};
inline constexpr JpegSampling kRgbCoded{"RGB-coded", 3, 1, 1, true};

// A marker segment to write after the JFIF header: its code (0xE1 for APP1) and its bytes after the length.
using JpegTestMarker = std::pair<int, Bytes>;

// A pattern in which neighbouring pixels differ, at quality 85, with the markers after its JFIF header.
Bytes SampledJpeg(int width, int height, const JpegSampling& sampling, const std::vector<JpegTestMarker>& markers = {},
    bool progressive = false);
// One colour all over (red, green and blue; the first for grey).
Bytes FlatJpeg(int width, int height, const JpegSampling& sampling, const std::array<std::uint8_t, 3>& colour);

} // namespace mlt::test
