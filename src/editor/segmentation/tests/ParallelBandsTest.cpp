#include "ParallelBands.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Every element is worked on exactly once, by the band whose range holds it, the bands in order and adjoining.
TEST(ParallelBands, CoverEveryElementOnceWhateverTheirNumber)
{
    for (const std::size_t count : {0u, 1u, 7u, 1000u})
        for (const std::size_t bands : {1u, 2u, 3u, 8u}) {
            std::vector<int> visits(count, 0);
            std::vector<std::size_t> starts(bands);
            std::vector<std::size_t> ends(bands);
            ForEachBand(count, bands, [&](std::size_t band, std::size_t begin, std::size_t end) {
                starts[band] = begin;
                ends[band] = end;
                for (std::size_t i = begin; i < end; ++i)
                    ++visits[i];
            });
            EXPECT_EQ(std::vector<int>(count, 1), visits) << count << " in " << bands;
            EXPECT_EQ(0u, starts.front()) << count << " in " << bands;
            EXPECT_EQ(count, ends.back()) << count << " in " << bands;
            for (std::size_t band = 1; band < bands; ++band)
                EXPECT_EQ(ends[band - 1], starts[band]) << count << " in " << bands;
        }
}

// A band that fails does not stop the others; its exception reaches the caller once all are done.
TEST(ParallelBands, PassOnTheExceptionOfABandOnceAllAreDone)
{
    std::vector<int> done(4, 0);
    EXPECT_THROW(ForEachBand(400, 4,
                     [&](std::size_t band, std::size_t, std::size_t) {
                         if (band == 2)
                             throw std::runtime_error("band 2");
                         done[band] = 1;
                     }),
        std::runtime_error);
    EXPECT_EQ((std::vector<int>{1, 1, 0, 1}), done);
}

} // namespace
