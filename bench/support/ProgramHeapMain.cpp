// The figures of a benchmark linked with this main are taken on the heap the program runs on (huge pages and a
// larger cache of freed blocks, see ProgramHeap.h): large blocks that come and go cost far more in fresh 4 KiB
// pages than on the program's heap.
#include "BenchmarkRun.h"
#include "ProgramHeap.h"

int main(int argc, char** argv)
{
    RestartWithProgramHeap(argv);
    return CBenchmarkRun::Main(argc, argv);
}
