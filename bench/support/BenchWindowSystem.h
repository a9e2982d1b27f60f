#pragma once
// The window system of a benchmark program: one per process, offscreen unless QT_QPA_PLATFORM names a platform,
// kept until the benchmarks have run (BenchmarkRun.h), after everything kept once it was open.

// Opens it on the first call, under the program's name; later calls find it open.
void StartBenchWindowSystem(const char* programName);
