#include "RowBands.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Enough pixels for the rows to be shared out among threads.
constexpr long kSharedPixels = 1L << 24;

// Runs a pass that counts the visits of every row, and checks that each row was visited once.
void ExpectEveryRowOnce(long pixels, int height)
{
    std::vector<std::atomic<int>> visits(static_cast<std::size_t>(height));
    ForRowBands(pixels, height, [&](int first, int last) {
        ASSERT_LE(0, first);
        ASSERT_LT(first, last);
        ASSERT_LE(last, height);
        for (int row = first; row < last; ++row)
            visits[static_cast<std::size_t>(row)].fetch_add(1);
    });
    for (int row = 0; row < height; ++row)
        ASSERT_EQ(1, visits[static_cast<std::size_t>(row)].load()) << "row " << row << " of " << height;
}

TEST(RowBands, EveryRowIsPassedOnceWhateverTheHeight)
{
    for (const int height : {1, 2, 3, 15, 16, 17, 1000, 1499}) {
        SCOPED_TRACE("height " + std::to_string(height));
        ExpectEveryRowOnce(kSharedPixels, height);
        ExpectEveryRowOnce(1, height);
    }
}

TEST(RowBands, PassesStartedTogetherFromSeveralThreadsEachPassEveryRowOnce)
{
    // The passes take the helpers from each other; every one must still get all its rows done.
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 6; ++caller)
        callers.emplace_back([] {
            for (int round = 0; round < 20; ++round)
                ExpectEveryRowOnce(kSharedPixels, 700);
        });
    for (std::thread& caller : callers)
        caller.join();
}

TEST(RowBands, ABandThatThrowsEndsThePassWithItsErrorOnceNoBandRunsAnyMore)
{
    // The pass lives on the caller's stack: no band may still run on another thread once the call is over.
    constexpr int kHeight = 1000;
    std::atomic<int> running{0};
    const auto pass = [&](int first, int last) {
        running.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        running.fetch_sub(1);
        if (first <= kHeight / 2 && kHeight / 2 < last)
            throw std::runtime_error("band failed");
    };
    EXPECT_THROW(ForRowBands(kSharedPixels, kHeight, pass), std::runtime_error);
    EXPECT_EQ(0, running.load()) << "a band still ran when the pass returned";
}

// The nice values of the threads that ran the bands of a pass started on the calling thread.
std::set<int> NiceValuesOfBands()
{
    std::mutex mutex;
    std::set<int> values;
    ForRowBands(kSharedPixels, 64, [&](int, int) {
        const int nice = ::getpriority(PRIO_PROCESS, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // long enough for the helpers to join in
        const std::lock_guard lock(mutex);
        values.insert(nice);
    });
    return values;
}

TEST(RowBands, ThePassOfAThreadInTheBackgroundRunsInTheBackgroundAndNoOtherDoes)
{
    const int foreground = ::getpriority(PRIO_PROCESS, 0);
    const int background = std::min(foreground + 5, 19);
    std::set<int> ofBackgroundPass;
    std::thread([&] {
        ::setpriority(PRIO_PROCESS, 0, background);
        ofBackgroundPass = NiceValuesOfBands();
    }).join();
    EXPECT_EQ(std::set<int>{background}, ofBackgroundPass);
    EXPECT_EQ(std::set<int>{foreground}, NiceValuesOfBands());
}

} // namespace
