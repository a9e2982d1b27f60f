/*
 * Adds the heap settings to the environment and executes the running program again, since they are
 * read only at process start. The restarted process finds the settings already present, gets
 * nothing to add and carries on, which is what ends the cycle.
 */
#include "ProgramHeap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
constexpr char kHugePagePolicy[] = "/sys/kernel/mm/transparent_hugepage/enabled";

struct HeapSetting {
    const char* tunable;
    const char* value;
};

constexpr HeapSetting kHugePages{"glibc.malloc.hugetlb", "1"};
constexpr HeapSetting kFreedBlockCache{"glibc.malloc.tcache_count", "200"};

// Looks for the name alone, so a setting present with another value is kept. Entries are joined by
// colons: an unset variable with huge pages offered becomes
// "glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=200".
void AddUnlessMade(std::string& tunables, const HeapSetting& setting)
{
    if (std::strstr(tunables.c_str(), setting.tunable) != nullptr)
        return;
    if (!tunables.empty())
        tunables += ':';
    tunables.append(setting.tunable).append("=").append(setting.value);
}

} // namespace

std::optional<std::string> TunablesWithProgramHeap(const char* current, bool hugePages)
{
    const std::string before = current ? current : "";
    std::string tunables = before;
    if (hugePages)
        AddUnlessMade(tunables, kHugePages);
    AddUnlessMade(tunables, kFreedBlockCache);
    if (tunables == before)
        return std::nullopt;
    return tunables;
}

bool KernelOffersHugePages()
{
    std::ifstream policy(kHugePagePolicy);
    std::string line;
    // A policy file that is absent or empty counts as no huge pages.
    if (!std::getline(policy, line))
        return false;
    // The chosen policy stands in brackets: "always [madvise] never".
    return line.find("[never]") == std::string::npos;
}

void RestartWithProgramHeap(char** argv)
{
    const char* previous = std::getenv(kTunablesVariable);
    const std::optional<std::string> tunables = TunablesWithProgramHeap(previous, KernelOffersHugePages());
    if (!tunables)
        return;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string restore = previous ? previous : "";
    // Kept apart from the text so that a variable set to nothing is not confused with an unset
    // one.
    const bool wasSet = previous != nullptr;
    if (::setenv(kTunablesVariable, tunables->c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // The restart failed: go on as started, with the environment as it was.
    if (wasSet)
        ::setenv(kTunablesVariable, restore.c_str(), 1);
    else
        ::unsetenv(kTunablesVariable);
}
