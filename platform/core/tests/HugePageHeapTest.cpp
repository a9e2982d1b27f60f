/*
 * Checks how a program gets its heap onto huge pages through GLIBC_TUNABLES. One test covers the
 * text built from the variable's current value. The other forks, and the child restarts this test
 * program with a filter that runs only the reporting test, whose file the parent then reads.
 */
#include "HugePageHeap.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(HugePageHeap, TheTunableJoinsWhatTheEnvironmentSaysUnlessItAlreadyChoosesHugePages)
{
    struct Case {
        const char* current;
        std::optional<std::string> expected;
    };
    // A null current stands for an unset variable. No value means nothing is to be changed, which
    // holds even where huge pages are explicitly turned off with hugetlb=0.
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TunablesWithHugePageHeap(c.current)) << (c.current ? c.current : "(unset)");
}

// The restarted program: this test program again, running only the test below, which writes down the tunables
// it started with.
constexpr char kReportVariable[] = "MLT_HUGE_PAGE_REPORT";

TEST(HugePageHeapRestarted, WritesDownItsTunables)
{
    const char* report = std::getenv(kReportVariable);
    if (report == nullptr)
        GTEST_SKIP() << "run by the restart test only";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::ofstream(report) << (tunables ? tunables : "");
}

TEST(HugePageHeap, TheProgramRestartsItselfOnceWithTheTunableSet)
{
    if (!KernelOffersHugePages())
        GTEST_SKIP() << "the kernel offers no huge pages: no restart";
    const std::string report = ::testing::TempDir() + "huge_page_report";
    // A report from an earlier run would otherwise pass for this one's.
    std::remove(report.c_str());
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    // The variables are set after the fork, so the parent's environment stays as it was.
    if (child == 0) {
        ::setenv(kReportVariable, report.c_str(), 1);
        ::setenv("GLIBC_TUNABLES", "glibc.malloc.check=0", 1);
        std::string self = "huge_page_test";
        // The reporting test has a suite name of its own, so this filter leaves out the forking
        // test and the restarted program does not fork again.
        std::string filter = "--gtest_filter=HugePageHeapRestarted.*";
        char* argv[] = {self.data(), filter.data(), nullptr};
        // A successful restart replaces the process and does not return, so exit code 99 is
        // reached only without one.
        RestartWithHugePageHeap(argv);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "99: the program went on without restarting";
    std::string tunables;
    std::getline(std::ifstream(report), tunables);
    EXPECT_EQ("glibc.malloc.check=0:glibc.malloc.hugetlb=1", tunables);
}

} // namespace
