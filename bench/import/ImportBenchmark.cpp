// The folder import into a fresh catalogue: 10,000 queued pictures spread over 100 folders, one import (one
// transaction) per folder as the folder walk makes them; and the memory the caches take per picture once
// 100,000 pictures are cached.

#include "CatalogCaches.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "Unicode.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>

namespace {

// A catalogue in a temporary program folder, with empty caches and queues.
class CFreshCatalog {
public:
    CFreshCatalog()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mlt-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
        ::setenv("MIRELTO_DATA_DIR", m_folder.c_str(), 1);
        RecomputeProgramFolder();
        EmptyCatalogCaches();
        g_thumbnailJobQueue.RemoveAll();
        CreateMainCatalog();
        g_mainCatalog->CreateSchemaAndOpenBlobs();
    }
    CFreshCatalog(const CFreshCatalog&) = delete;
    CFreshCatalog& operator=(const CFreshCatalog&) = delete;
    ~CFreshCatalog()
    {
        DestroyMainCatalog();
        EmptyCatalogCaches();
        g_thumbnailJobQueue.RemoveAll();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};

void QueueFolder(int folder, int pictures)
{
    CString folderPath;
    folderPath.Format(u"/home/user/Pictures/2007/Trip %03d/", folder);
    for (int picture = 0; picture < pictures; ++picture) {
        CString name;
        name.Format(u"IMG_%04d.JPG", picture);
        CString date;
        date.Format(u"2007-%02d-%02d", folder % 12 + 1, picture % 28 + 1);
        g_scannedPictureQueue.Append({folderPath + name, date, u"2007-10-1 8:5:3"});
    }
}

void ImportFolders(benchmark::State& state, int folders, int picturesPerFolder)
{
    for (int folder = 0; folder < folders; ++folder) {
        state.PauseTiming();
        QueueFolder(folder, picturesPerFolder);
        state.ResumeTiming();
        g_mainCatalog->EnableQueuedImport();
        if (g_mainCatalog->ImportScannedPictures() != 1)
            state.SkipWithError("import failed");
    }
}

void BM_ImportScannedPictures(benchmark::State& state)
{
    constexpr int kFolders = 100;
    constexpr int kPicturesPerFolder = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = std::make_unique<CFreshCatalog>();
        state.ResumeTiming();
        ImportFolders(state, kFolders, kPicturesPerFolder);
        state.PauseTiming();
        catalog.reset();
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
        CFreshCatalog catalog;
        ImportFolders(state, kFolders, kPicturesPerFolder);
        g_thumbnailJobQueue.RemoveAll();
        malloc_trim(0);
        const size_t withCaches = mallinfo2().uordblks;
        EmptyCatalogCaches();
        const size_t withoutCaches = mallinfo2().uordblks;
        bytesPerPicture = static_cast<double>(withCaches - withoutCaches) / (kFolders * kPicturesPerFolder);
    }
    state.counters["cache_bytes_per_picture"] = bytesPerPicture;
}
BENCHMARK(BM_CacheMemoryPerPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
