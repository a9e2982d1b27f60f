// The program started offscreen, timed from the start of its process to one of its reports; closing it is not
// timed.
// - BM_Startup/catalogue100k: over a catalogue of 100,000 pictures in 100 folders, until the main window is
//   on the screen as a person sees it: shown, with every pane of it painted. Aim: under 1 s.
// - BM_Startup/empty: the same over an empty data folder. Aim: catalogue100k at most 0.5 s above it.
// - BM_Startup/lastFolder10k: over a catalogue of 100,000 pictures in ten folders, each picture with a stored
//   thumbnail, whose settings name one of the folders as the last one shown, so that the start reopens it: until
//   the grid has painted its first page of real thumbnails. Aim: under 1.5 s. Its counter first_paint_ms is the
//   time until the main window was on the screen in the same runs.
//
// The catalogues are built on the first run under the build tree and kept; a later run finds them complete.

#include "BenchCatalogue.h"
#include "FileSystem.h"
#include "ProfileFile.h"
#include "ProgramRun.h"
#include "StoredThumbnails.h"
#include "Unicode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

const CString kBenchFolder = Utf8ToCString(STARTUP_BENCH_FOLDER);

struct CatalogueShape {
    int folders = 0;
    int picturesPerFolder = 0;
    bool storedThumbnails = false;
};

struct StartupCase {
    const char16_t* userFolder = nullptr;
    std::optional<CatalogueShape> catalogue;
    // The settings name the first folder of the catalogue as the last one shown, and the run lasts until the
    // grid has painted its first page of thumbnails.
    bool reopensLastFolder = false;
};

CString Formatted(const char16_t* format, int number)
{
    CString text;
    text.Format(format, number);
    return text;
}

// A folder of the catalogue, without a separator at its end, as the settings name it.
CString PicturesFolder(const mlt::test::CProgramUser& user, int folder)
{
    return PathJoin(user.Root(), Formatted(u"pictures/%03d", folder));
}

// Builds the catalogue on the first run; false when it could not be built.
bool PrepareCatalogue(const mlt::test::CProgramUser& user, const CatalogueShape& shape)
{
    const CString complete = user.DataFile(u"catalogue-complete");
    if (IsRegularFile(complete))
        return true;
    CBenchCatalogue catalogue(CBenchCatalogue::Kept{WideToUtf8(user.DataFolder())});
    for (int folder = 0; folder < shape.folders; ++folder) {
        const CString folderPath = PicturesFolder(user, folder) + u"/";
        // The files exist, as a user's do: the program drops pictures whose files are gone.
        WritePictureFiles(folderPath, shape.picturesPerFolder);
        QueueFolder(folderPath, shape.picturesPerFolder,
            [folder](int picture) { return Formatted(u"2005-%02d-01", (folder + picture) % 12 + 1); });
        if (!ImportQueued())
            return false;
    }
    if (shape.storedThumbnails)
        StoreThumbnails();
    CFile marker;
    return marker.Open(complete, CFile::modeCreate | CFile::modeWrite) != FALSE;
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void BM_Startup(benchmark::State& state, const StartupCase& startup)
{
    const mlt::test::CProgramUser user(PathJoin(kBenchFolder, startup.userFolder));
    if (startup.catalogue && !PrepareCatalogue(user, *startup.catalogue)) {
        state.SkipWithError("the catalogue could not be built");
        return;
    }
    if (startup.reopensLastFolder)
        WritePrivateProfileString(
            u"DiskSetting", u"Folder:", PicturesFolder(user, 0).GetString(), user.DataFile(u"StatusSetting.ini"));
    double firstPaintSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto run = std::make_unique<mlt::test::CProgramRun>(user);
        if (!run->WaitForFirstPaint()) {
            state.SkipWithError("the program did not paint its window");
            return;
        }
        firstPaintSeconds += Seconds(std::chrono::steady_clock::now() - start);
        if (startup.reopensLastFolder && !run->WaitForThumbnails()) {
            state.SkipWithError("the program did not paint the thumbnails of its last folder");
            return;
        }
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        run->RequestClose();
        if (run->WaitForExit() != 0) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
    }
    if (startup.reopensLastFolder)
        state.counters["first_paint_ms"] = firstPaintSeconds * 1000 / static_cast<double>(state.iterations());
}

const StartupCase kLargeCatalogue{u"catalogue100k", CatalogueShape{100, 1000, false}, false};
const StartupCase kEmpty{u"empty", std::nullopt, false};
const StartupCase kLastFolder{u"lastFolder10k", CatalogueShape{10, 10000, true}, true};

BENCHMARK_CAPTURE(BM_Startup, catalogue100k, kLargeCatalogue)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Startup, empty, kEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Startup, lastFolder10k, kLastFolder)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
