// The main of the benchmark programs that bring none of their own.
#include "BenchmarkRun.h"

int main(int argc, char** argv)
{
    return CBenchmarkRun::Main(argc, argv);
}
