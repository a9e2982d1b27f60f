#pragma once
// The colour histogram of the clothing below a face, and its comparison between the faces of one picture:
// two faces whose clothing looks alike get their records' distinctive byte cleared.

#include "FaceDetector.h"
#include "FaceFeatureRecord.h"

#include <array>
#include <cstdint>
#include <span>

struct RegionHistogram {
    // Each bin's share of the region's pixels times 32,768.
    std::array<int, kRegionHistogramBins> bins{};
    int valid = 0;
};

// The mean of 0.114 blue + 0.587 green + 0.299 red over columns left..right and rows top..bottom, both ends
// included; 0 when bottom < top or the sum is not above 0. The rectangle lies inside the picture.
double MeanRegionLuma(const ImageBuffer& image, int left, int top, int right, int bottom);

// Red and blue in 6 levels, green in 8: bin red / 43 + 6 x (blue / 43) + 36 x (green / 32). The region lies
// inside the picture and is not empty.
void RegionColorHistogram(
    const ImageBuffer& image, int left, int top, int width, int height, std::array<int, kRegionHistogramBins>& bins);

// Chi-square distance of the two records' histograms over 32,768; 999 when either record has none.
double RegionHistogramDistance(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// The records of one picture's faces in detection order, empty for a face without one: clears the distinctive
// byte of every pair whose histograms lie closer than 0.35.
void MarkSimilarRegionHistograms(std::span<const std::span<std::uint8_t>> records);
