#pragma once
// The heap the program runs on. glibc takes its heap settings only when the process starts (the GLIBC_TUNABLES
// variable), so the program restarts itself once, first thing, with them added:
// - the heap on transparent huge pages: the catalogue keeps every picture's record, path and list entries in
//   memory, several hundred megabytes for a large collection; on 4 KiB pages nearly every lookup and insert into
//   those tables misses the TLB, and an import into a full catalogue ran half again as slow as into an empty one;
// - a per-thread cache of 200 freed small blocks of each size instead of 7. An import frees hundreds of small
//   blocks (names, paths, texts) a batch; past the seventh of a size they went to glibc's fast lists, which it
//   merges whole before every allocation of 1 KiB or more, touching each block where it lies. In a heap of
//   hundreds of megabytes those blocks lie far apart, and the merges cost an import into a full catalogue about
//   a hundred cache misses more than one into an empty catalogue; kept in the thread's cache, they serve its next
//   allocations of their size instead, still in the cache of the processor.

#include <optional>
#include <string>

// The GLIBC_TUNABLES value with the program's heap settings added to the current one (null when unset): huge
// pages when hugePages is set, and the larger cache of freed blocks. A setting the current value already makes is
// left as the user made it; nothing when there is nothing to add.
std::optional<std::string> TunablesWithProgramHeap(const char* current, bool hugePages);

// Whether the kernel gives huge pages to a program that asks for them ("always" or "madvise"; not "never" and not
// a kernel without them).
bool KernelOffersHugePages();

// Replaces the process by the same program with the same arguments and the program's heap settings added, unless
// the environment already makes all of them; returns only when no restart happens (also when the restart itself
// fails, the program then going on with the heap as it is). Call before anything else in main: threads, open
// files and allocations made before it are lost or inherited.
void RestartWithProgramHeap(char** argv);
