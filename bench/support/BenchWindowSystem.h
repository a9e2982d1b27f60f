#pragma once
// The window system of a benchmark program: one per process, offscreen unless QT_QPA_PLATFORM names a platform,
// kept until the benchmarks have run (BenchmarkRun.h), after everything kept once it was open.

#include <string>

// Opens it on the first call, under the program's name; later calls find it open.
void StartBenchWindowSystem(const char* programName);

// The offscreen screen of the given size, from a configuration file written into the folder; before the window
// system opens.
void UseBenchScreen(const std::string& folder, int width, int height);
