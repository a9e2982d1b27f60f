#include "RowBands.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Below this many pixels a pass runs on the calling thread alone; above it, the rows are shared out.
constexpr long kParallelPixels = 1L << 20;
constexpr unsigned kMostBands = 4;

} // namespace

void ForRowBands(long pixels, int height, const std::function<void(int first, int last)>& pass)
{
    const unsigned bands = pixels < kParallelPixels
        ? 1U
        : std::clamp(std::thread::hardware_concurrency(), 1U, std::min(kMostBands, static_cast<unsigned>(height)));
    std::vector<std::thread> helpers;
    const int rowsPerBand = (height + static_cast<int>(bands) - 1) / static_cast<int>(bands);
    for (unsigned band = 1; band < bands; ++band) {
        const int first = static_cast<int>(band) * rowsPerBand;
        helpers.emplace_back(pass, first, std::min(height, first + rowsPerBand));
    }
    pass(0, std::min(height, rowsPerBand));
    for (std::thread& helper : helpers)
        helper.join();
}
