// The threads of a pass: each runs its work once and is joined when it goes, also after it was moved; the usable
// cores follow the cores the process is confined to.

#include "PassThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <vector>

namespace {

TEST(PassThread, EachRunsItsWorkOnceAndIsJoinedWhenItGoesEvenAfterAMove)
{
    std::atomic<int> runs{0};
    {
        std::vector<CPassThread> threads;
        for (int i = 0; i < 3; ++i) // no room reserved: the vector moves the threads as it grows
            threads.emplace_back([&runs] { ++runs; });
    }
    EXPECT_EQ(3, runs.load());
}

TEST(PassThread, UsableCoresAreThoseTheProcessIsConfinedTo)
{
    cpu_set_t before;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    EXPECT_EQ(static_cast<unsigned>(CPU_COUNT(&before)), UsableCores());

    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    EXPECT_EQ(1u, UsableCores());
    ASSERT_EQ(0, sched_setaffinity(0, sizeof before, &before));
}

} // namespace
