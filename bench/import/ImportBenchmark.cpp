// The folder import into a fresh catalogue on disk: 10,000 queued pictures spread over 100 folders, one import
// (one transaction) per folder as the folder walk makes them (aim: 50,000 pictures a second); and the memory the
// caches take per picture once 100,000 pictures are cached.

#include "BenchCatalogue.h"
#include "CatalogCaches.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {

// The timer must be running on entry, since each folder pauses it while queueing and resumes it
// for the import, so only ImportQueued counts. It is left running on return.
void ImportFolders(benchmark::State& state, int folders, int picturesPerFolder)
{
    for (int folder = 0; folder < folders; ++folder) {
        state.PauseTiming();
        CString folderPath;
        folderPath.Format(u"/home/user/Pictures/2007/Trip %03d/", folder);
        QueueFolder(folderPath, picturesPerFolder, [folder](int picture) {
            CString date;
            // The modulo keeps months within 1 to 12 and days within 1 to 28, valid in February
            // too: folder 13, picture 30 becomes 2007-02-03.
            date.Format(u"2007-%02d-%02d", folder % 12 + 1, picture % 28 + 1);
            return date;
        });
        state.ResumeTiming();
        if (!ImportQueued())
            state.SkipWithError("import failed");
    }
}

void BM_ImportScannedPictures(benchmark::State& state)
{
    constexpr int kFolders = 100;
    constexpr int kPicturesPerFolder = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-import");
        state.ResumeTiming();
        ImportFolders(state, kFolders, kPicturesPerFolder);
        state.PauseTiming();
        // Destroyed with the timer stopped, so closing the catalogue is not charged to the import.
        catalogue.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kPicturesPerFolder);
}
BENCHMARK(BM_ImportScannedPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheMemoryPerPicture(benchmark::State& state)
{
    constexpr int kFolders = 1000;
    constexpr int kPicturesPerFolder = 100;
    double bytesPerPicture = 0;
    for (auto _ : state) {
        CBenchCatalogue catalogue("mlt-bench-import");
        ImportFolders(state, kFolders, kPicturesPerFolder);
        // The jobs the import queued are dropped before the first reading, so they count in
        // neither figure.
        g_thumbnailJobQueue.RemoveAll();
        malloc_trim(0);
        const size_t withCaches = mallinfo2().uordblks;
        EmptyCatalogCaches();
        // uordblks counts bytes in allocated blocks, so the fall between the two readings is what
        // emptying the caches released. Nothing else may allocate or free much between them.
        const size_t withoutCaches = mallinfo2().uordblks;
        bytesPerPicture = static_cast<double>(withCaches - withoutCaches) / (kFolders * kPicturesPerFolder);
    }
    state.counters["cache_bytes_per_picture"] = bytesPerPicture;
}
// One pass is enough: the figure is a size, not a time, and a later pass would overwrite it.
BENCHMARK(BM_CacheMemoryPerPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
