/*
 * Measures brightness and colour distribution over picture rectangles and compares the histograms
 * stored in face records. Bins are counted from pixels as shares of 32,768, while the comparison
 * reads them back from records as big-endian 16-bit numbers. The pairwise marking relies on that
 * distance and changes the records in place.
 */
#include "RegionHistogram.h"

#include <cmath>

namespace {

constexpr double kHistogramScale = 32768;
constexpr double kSimilarClothing = 0.35;
constexpr double kNoHistogram = 999;

const std::uint8_t* PixelAt(const ImageBuffer& image, int x, int y)
{
    return image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride + 3 * x;
}

int Big16(const std::uint8_t* at)
{
    return (at[0] << 8) | at[1];
}

} // namespace

double MeanRegionLuma(const ImageBuffer& image, int left, int top, int right, int bottom)
{
    if (bottom < top)
        return 0;
    double sum = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const std::uint8_t* p = PixelAt(image, x, y);
            sum += 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
        }
    }
    // Also catches right < left, where no pixel is added and the divisor below could be 0.
    if (!(sum > 0))
        return 0;
    return sum / ((static_cast<double>(right) - left + 1) * (static_cast<double>(bottom) - top + 1));
}

void RegionColorHistogram(
    const ImageBuffer& image, int left, int top, int width, int height, std::array<int, kRegionHistogramBins>& bins)
{
    std::array<long long, kRegionHistogramBins> counts{};
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const std::uint8_t* p = PixelAt(image, x, y);
            // Blue 100, green 200, red 50 gives 1 + 6 x 2 + 36 x 6 = 229; white gives the highest
            // bin, 287.
            ++counts[p[2] / 43 + 6 * (p[0] / 43) + 36 * (p[1] / 32)];
        }
    }
    const double pixels = static_cast<double>(width) * height;
    // Rounds to nearest: one pixel of three gives 10,923.
    for (int bin = 0; bin < kRegionHistogramBins; ++bin)
        bins[bin] = static_cast<int>(std::floor(static_cast<double>(counts[bin]) / pixels * kHistogramScale + 0.5));
}

double RegionHistogramDistance(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    if (a[kRecordHistogramValidOffset] == 0 || b[kRecordHistogramValidOffset] == 0)
        return kNoHistogram;
    double sum = 0;
    for (int bin = 0; bin < kRegionHistogramBins; ++bin) {
        const int u = Big16(&a[kRecordHistogramOffset + 2 * bin]);
        const int v = Big16(&b[kRecordHistogramOffset + 2 * bin]);
        // A bin empty in both records would divide 0 by 0.
        if (u + v > 0)
            sum += static_cast<double>(u - v) * (u - v) / (u + v);
    }
    // Equal histograms give 0, and two without a common bin about 2, far below kNoHistogram.
    return sum / kHistogramScale;
}

void MarkSimilarRegionHistograms(std::span<const std::span<std::uint8_t>> records)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            // The distance indexes the spans unchecked, so empty ones must not reach it.
            if (records[i].empty() || records[j].empty())
                continue;
            if (RegionHistogramDistance(records[i], records[j]) < kSimilarClothing) {
                records[i][kRecordHistogramDistinctiveOffset] = 0;
                records[j][kRecordHistogramDistinctiveOffset] = 0;
            }
        }
    }
}
