/*
 * Runs the benchmarks from the command line and then releases the objects kept in a process-wide
 * list, while main is still running.
 */
#include "BenchmarkRun.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<std::shared_ptr<const void>>& Kept()
{
    static std::vector<std::shared_ptr<const void>> kept;
    return kept;
}

} // namespace

void CBenchmarkRun::KeepErased(std::shared_ptr<const void> object)
{
    Kept().push_back(std::move(object));
}

void CBenchmarkRun::CloseKept()
{
    std::vector<std::shared_ptr<const void>>& kept = Kept();
    // Popping from the back fixes the order: with A, B, C kept, C is released first.
    while (!kept.empty())
        kept.pop_back();
}

int CBenchmarkRun::Main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    CloseKept();
    benchmark::Shutdown();
    return 0;
}
