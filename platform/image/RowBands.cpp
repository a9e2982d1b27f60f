#include "RowBands.h"

#include "PassThread.h"

#include <algorithm>
#include <system_error>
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
        : std::clamp(UsableCores(), 1U, std::min(kMostBands, static_cast<unsigned>(height)));
    const int rowsPerBand = (height + static_cast<int>(bands) - 1) / static_cast<int>(bands);
    // Joined as they go, at the end or when the calling thread's band throws.
    std::vector<CPassThread> helpers;
    helpers.reserve(bands);
    for (unsigned band = 1; band < bands; ++band) {
        const int first = static_cast<int>(band) * rowsPerBand;
        const int last = std::min(height, first + rowsPerBand);
        try {
            helpers.emplace_back([&pass, first, last] { pass(first, last); });
        } catch (const std::system_error&) {
            pass(first, last); // no thread to be had: the band is done here
        }
    }
    pass(0, std::min(height, rowsPerBand));
}
