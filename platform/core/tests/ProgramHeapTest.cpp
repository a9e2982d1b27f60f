/*
 * Checks how a program gives itself malloc settings through GLIBC_TUNABLES:
 * TunablesWithProgramHeap works out the value, and RestartWithProgramHeap starts the program anew,
 * since glibc reads the variable only at program start. The restart test forks a child that
 * becomes this test program again, filtered to the one test that writes its tunables to a report
 * file. The parent waits for the child and compares the report.
 */
#include "ProgramHeap.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProgramHeap, TheSettingsJoinWhatTheEnvironmentSaysUnlessItAlreadyMakesThem)
{
    struct Case {
        const char* current;
        bool hugePages;
        std::optional<std::string> expected;
    };
    // A tunable already named keeps its value, whatever it is: hugetlb=0 stays and only
    // tcache_count is added. When nothing is left to add, the result is nullopt and not the
    // unchanged text.
    const Case cases[] = {
        {nullptr, true, "glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=200"},
        {"", true, "glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=200"},
        {nullptr, false, "glibc.malloc.tcache_count=200"},
        {"glibc.malloc.check=3", true, "glibc.malloc.check=3:glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=200"},
        {"glibc.malloc.hugetlb=0", true, "glibc.malloc.hugetlb=0:glibc.malloc.tcache_count=200"},
        {"glibc.malloc.tcache_count=0", true, "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=2:glibc.malloc.tcache_count=7", true, std::nullopt},
        {"glibc.malloc.tcache_count=7", false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TunablesWithProgramHeap(c.current, c.hugePages))
            << (c.current ? c.current : "(unset)") << (c.hugePages ? " with" : " without") << " huge pages";
}

// The restarted program: this test program again, running only the test below, which writes down the tunables
// it started with.
constexpr char kReportVariable[] = "MLT_PROGRAM_HEAP_REPORT";

TEST(ProgramHeapRestarted, WritesDownItsTunables)
{
    const char* report = std::getenv(kReportVariable);
    if (report == nullptr)
        GTEST_SKIP() << "run by the restart test only";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::ofstream(report) << (tunables ? tunables : "");
}

TEST(ProgramHeap, TheProgramRestartsItselfOnceWithItsSettings)
{
    const std::string report = ::testing::TempDir() + "program_heap_report";
    // A report left by an earlier run could otherwise pass for this one's.
    std::remove(report.c_str());
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        ::setenv(kReportVariable, report.c_str(), 1);
        ::setenv("GLIBC_TUNABLES", "glibc.malloc.check=0", 1);
        std::string self = "program_heap_test";
        std::string filter = "--gtest_filter=ProgramHeapRestarted.*";
        char* argv[] = {self.data(), filter.data(), nullptr};
        // A restart replaces the child's program image, so the line after this is reached only
        // when none took place.
        RestartWithProgramHeap(argv);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "99: the program went on without restarting";
    std::string tunables;
    std::getline(std::ifstream(report), tunables);
    // The expected text depends on the machine, as hugetlb is added only where the kernel offers
    // huge pages.
    EXPECT_EQ(KernelOffersHugePages() ? "glibc.malloc.check=0:glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=200"
                                      : "glibc.malloc.check=0:glibc.malloc.tcache_count=200",
        tunables);
}

} // namespace
