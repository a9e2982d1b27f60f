// The desktop's requests to end the program reach the program as calls, as often as they come, and take their
// default action again once nobody listens.

#include "TerminationSignals.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Polls every 5 ms, since the call comes some time after the signal was raised. The result asks
// for equality, so a call too many that has already come fails as well.
bool WaitForCount(const std::atomic<int>& count, int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kWaitPatience);
    while (count < expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return count == expected;
}

TEST(TerminationSignals, EachRequestBecomesACallOnTheWatchingThread)
{
    std::atomic<int> requests{0};
    const CTerminationSignals signals([&] { ++requests; });
    int expected = 0;
    // SIGTERM comes again at the end to show that one answered signal does not end the watch. Each
    // call is awaited before the next signal is raised.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
        ASSERT_EQ(0, ::raise(signal));
        EXPECT_TRUE(WaitForCount(requests, ++expected)) << "signal " << signal;
    }
}

TEST(TerminationSignals, OnceTheWatchIsGoneATerminationEndsTheProcess)
{
    // Runs in a child, because the expected outcome is the death of the process.
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        {
            const CTerminationSignals signals([] {});
        }
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // The child reaches its _exit(0) only if it survived the signal, so a normal exit means that
    // SIGTERM did not take its default action.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

} // namespace
