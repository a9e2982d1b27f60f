// The program started offscreen until its main window has painted for the first time: over a catalogue of
// 100,000 pictures in 100 folders (BM_Startup/catalogue100k) and over an empty data folder (BM_Startup/empty).
// The time runs from the start of the process to the program's report of its first paint; closing it is not
// timed.
//
// Aims: the start over the large catalogue under 1 s, and at most 0.5 s more than the empty start.

#include "BenchCatalogue.h"
#include "FileSystem.h"
#include "ProgramRun.h"
#include "Unicode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kFolders = 100;
constexpr int kPicturesPerFolder = 1000;

const CString kBenchFolder = Utf8ToCString(STARTUP_BENCH_FOLDER);

CString Formatted(const char16_t* format, int number)
{
    CString text;
    text.Format(format, number);
    return text;
}

// The large catalogue, built on the first run and kept: a later run finds it complete.
void PrepareLargeCatalogue(const CString& dataFolder)
{
    const CString complete = PathJoin(dataFolder, u"catalogue-complete");
    if (IsRegularFile(complete))
        return;
    CBenchCatalogue catalogue(CBenchCatalogue::Kept{WideToUtf8(dataFolder)});
    for (int folder = 0; folder < kFolders; ++folder) {
        const CString folderPath = PathJoin(kBenchFolder, Formatted(u"pictures/%03d/", folder));
        // The files exist, as a user's do: the program drops pictures whose files are gone.
        CreateFolderTree(folderPath);
        for (int picture = 0; picture < kPicturesPerFolder; ++picture) {
            CFile file;
            file.Open(folderPath + Formatted(u"IMG_%04d.JPG", picture), CFile::modeCreate | CFile::modeWrite);
        }
        QueueFolder(folderPath, kPicturesPerFolder,
            [folder](int picture) { return Formatted(u"2005-%02d-01", (folder + picture) % 12 + 1); });
        if (!ImportQueued())
            return;
    }
    CFile marker;
    marker.Open(complete, CFile::modeCreate | CFile::modeWrite);
}

void BM_Startup(benchmark::State& state, const char16_t* userFolder, bool largeCatalogue)
{
    const mlt::test::CProgramUser user(PathJoin(kBenchFolder, userFolder));
    if (largeCatalogue)
        PrepareLargeCatalogue(user.DataFolder());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto run = std::make_unique<mlt::test::CProgramRun>(user);
        if (!run->WaitForFirstPaint()) {
            state.SkipWithError("the program did not paint its window");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        run->RequestClose();
        if (run->WaitForExit() != 0) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
    }
}

BENCHMARK_CAPTURE(BM_Startup, catalogue100k, u"catalogue100k", true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Startup, empty, u"empty", false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
