/*
 * Re-executes the running program with one more entry in GLIBC_TUNABLES. That entry also keeps the
 * restart from repeating: the new process finds it in its environment, gets nothing from
 * TunablesWithHugePageHeap and carries on.
 */
#include "HugePageHeap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
constexpr char kHugePageTunable[] = "glibc.malloc.hugetlb";
constexpr char kHugePageSetting[] = "glibc.malloc.hugetlb=1";
constexpr char kHugePagePolicy[] = "/sys/kernel/mm/transparent_hugepage/enabled";

} // namespace

std::optional<std::string> TunablesWithHugePageHeap(const char* current)
{
    if (current == nullptr || *current == '\0')
        return std::string(kHugePageSetting);
    // The name alone decides, so a setting of 0 prevents the restart just as 1 does.
    if (std::strstr(current, kHugePageTunable) != nullptr)
        return std::nullopt;
    // Colons separate the entries: "glibc.malloc.check=3" becomes
    // "glibc.malloc.check=3:glibc.malloc.hugetlb=1".
    return std::string(current) + ':' + kHugePageSetting;
}

bool KernelOffersHugePages()
{
    std::ifstream policy(kHugePagePolicy);
    std::string line;
    if (!std::getline(policy, line))
        return false;
    // The chosen policy stands in brackets: "always [madvise] never".
    return line.find("[never]") == std::string::npos;
}

void RestartWithHugePageHeap(char** argv)
{
    const std::optional<std::string> tunables = TunablesWithHugePageHeap(std::getenv(kTunablesVariable));
    if (!tunables || !KernelOffersHugePages())
        return;
    const char* previous = std::getenv(kTunablesVariable);
    // Copied because setenv may invalidate the text that getenv returned; afterwards previous is
    // only tested for null.
    const std::string restore = previous ? previous : "";
    if (::setenv(kTunablesVariable, tunables->c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // The restart failed: go on as started, with the environment as it was.
    if (previous)
        ::setenv(kTunablesVariable, restore.c_str(), 1);
    else
        ::unsetenv(kTunablesVariable);
}
