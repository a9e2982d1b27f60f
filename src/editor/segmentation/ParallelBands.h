#pragma once
// Whole-picture passes split into bands of consecutive elements (pixels, rows, colours), each band on a thread of
// its own. The work of one element must not depend on that of another, so that the result is the same however the
// range is split, and on any machine.

#include "PassThread.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <latch>
#include <system_error>
#include <vector>

// Bands of fewer elements are not worth a thread.
inline constexpr std::size_t kMinBandElements = 4096;

// How many bands a pass over count elements takes: one for each core, up to eight, and one for small counts.
inline std::size_t BandCount(std::size_t count)
{
    const std::size_t cores = std::clamp<std::size_t>(UsableCores(), 1, 8);
    return std::clamp<std::size_t>(count / kMinBandElements, 1, cores);
}

// Calls work(band, begin, end) for bands 0 ... bands - 1 that cover 0 ... count - 1 in order, and returns once every
// band is done; the first exception a band throws is thrown again then. Every thread is made before any band
// starts, so that a pass that runs out of memory for its threads (std::bad_alloc) has not begun; where the system
// has no thread to give, the bands are worked one after the other on the caller's thread.
template <class Work>
void ForEachBand(std::size_t count, std::size_t bands, Work work)
{
    std::vector<std::exception_ptr> failures(bands);
    auto workOn = [&](std::size_t band) {
        try {
            work(band, count * band / bands, count * (band + 1) / bands);
        } catch (...) {
            failures[band] = std::current_exception();
        }
    };
    std::latch start(1);
    bool alone = false; // written before the start, read after it
    {
        std::vector<CPassThread> threads;
        threads.reserve(bands);
        try {
            for (std::size_t band = 1; band < bands; ++band)
                threads.emplace_back([&, band] {
                    start.wait();
                    if (!alone)
                        workOn(band);
                });
        } catch (const std::system_error&) {
            alone = true;
        } catch (...) {
            alone = true;
            start.count_down();
            throw;
        }
        start.count_down();
        for (std::size_t band = 0; band < (alone ? bands : 1); ++band)
            workOn(band);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// The same with BandCount(count) bands, for work(begin, end).
template <class Work>
void ForEachBand(std::size_t count, Work work)
{
    ForEachBand(count, BandCount(count),
        [&work](std::size_t, std::size_t begin, std::size_t end) { work(begin, end); });
}
