#pragma once
// Runs our decoder the way its caller does and compares samples.

#include "JpegTestPictures.h"

#include <cstdint>
#include <vector>

namespace mlt::jpeg::test {

struct OurDecoded {
    int headerResult = 0;
    int dataResult = 0;
    int width = 0; // as the header reports
    int height = 0;
    int components = 0;
    int colour = 0;
    int sampling = 0;
    int precision = 0;
    int outWidth = 0; // of the destination
    int outHeight = 0;
    std::vector<uint8_t> samples; // 8-bit destinations
    std::vector<uint16_t> wide; // 16-bit destinations
};

// Decodes into a tightly packed destination of the scaled size (a JpegScale), 8-bit or 16-bit samples.
OurDecoded DecodeOurs(const Bytes& jpeg, int colour, int channels, int scale = 1, int precision = 8);

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// Swaps the first and third sample of every pixel.
std::vector<uint8_t> SwapRedBlue(std::vector<uint8_t> samples);

} // namespace mlt::jpeg::test
