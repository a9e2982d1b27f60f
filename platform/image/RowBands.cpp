#include "RowBands.h"

#include "PassThread.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>

namespace {

// Below this many pixels a pass runs on the calling thread alone; above it, the rows are shared out.
constexpr long kParallelPixels = 1L << 20;
constexpr unsigned kMostThreads = 4;
// Each thread's share of the rows is cut into this many bands, which the threads take in turn as they get free: a
// thread that starts late or loses its core to another process leaves its bands to the others instead of holding
// up the end of the pass.
constexpr unsigned kBandsPerThread = 4;

} // namespace

void ForRowBands(long pixels, int height, const std::function<void(int first, int last)>& pass)
{
    const unsigned threads = pixels < kParallelPixels
        ? 1U
        : std::clamp(UsableCores(), 1U, std::min(kMostThreads, static_cast<unsigned>(height)));
    if (threads == 1) {
        pass(0, height);
        return;
    }
    const int bands = std::min(height, static_cast<int>(threads * kBandsPerThread));
    const int rowsPerBand = (height + bands - 1) / bands;
    std::atomic<int> nextBand{0};
    const auto takeBands = [&] {
        for (int first = nextBand.fetch_add(rowsPerBand); first < height; first = nextBand.fetch_add(rowsPerBand))
            pass(first, std::min(height, first + rowsPerBand));
    };
    // Joined at the end, or when the calling thread's bands throw.
    std::vector<CPassThread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned helper = 1; helper < threads; ++helper) {
        try {
            helpers.emplace_back(takeBands);
        } catch (const std::system_error&) {
            break; // no more threads to be had: those there are take all the bands
        }
    }
    takeBands();
}
