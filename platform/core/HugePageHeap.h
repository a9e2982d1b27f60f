#pragma once
// The heap on transparent huge pages. The catalogue keeps every picture's record, path and list entries in
// memory, several hundred megabytes for a large collection; on 4 KiB pages nearly every lookup and insert into
// those tables misses the TLB, and an import into a full catalogue ran half again as slow as into an empty one.
// glibc backs its heap with huge pages only when told so before the process starts (the "glibc.malloc.hugetlb"
// tunable), so the program restarts itself once, first thing, with the tunable added.

#include <optional>
#include <string>

// The GLIBC_TUNABLES value that adds huge pages to the current one (null when unset); nothing when the current
// one already says how the heap uses huge pages, which is then left as the user set it.
std::optional<std::string> TunablesWithHugePageHeap(const char* current);

// Whether the kernel gives huge pages to a program that asks for them ("always" or "madvise"; not "never" and not
// a kernel without them).
bool KernelOffersHugePages();

// Replaces the process by the same program with the same arguments and the tunable set, unless the environment
// already says how the heap uses huge pages or the kernel has none; returns only when no restart happens (also
// when the restart itself fails, the program then going on with the ordinary heap). Call before anything else
// in main: threads, open files and allocations made before it are lost or inherited.
void RestartWithHugePageHeap(char** argv);
