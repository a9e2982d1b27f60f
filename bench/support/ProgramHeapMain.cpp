// The figures of a benchmark linked with this main are taken on the heap the program runs on (huge pages and a
// larger cache of freed blocks, see ProgramHeap.h): large blocks that come and go cost far more in fresh 4 KiB
// pages than on the program's heap.
#include "ProgramHeap.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    RestartWithProgramHeap(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
