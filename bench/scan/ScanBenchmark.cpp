// The picture scanner's import-mode walk of one folder of 10,000 small picture files into a fresh catalogue,
// the thumbnail worker over 50 camera JPEGs of 12 megapixels, each taken several times, on one thread, and a new
// folder of 3,000 camera pictures without embedded thumbnails catalogued with their thumbnails by the workers of
// every processor.

#include "BenchFolder.h"
#include "CameraFolder.h"
#include "CameraPictures.h"
#include "CatalogCaches.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ProgramFolder.h"
#include "StatusSettings.h"
#include "ThumbnailWorker.h"
#include "Unicode.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The temporary stream is closed at the end of the statement, so the bytes are handed to the file
// before the function returns.
void WriteBytes(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A catalogue in a temporary program folder, with empty caches and queues.
class CFreshCatalog {
public:
    // Points the program at the temporary folder, clears what an earlier catalogue left in the
    // global caches and queues, then creates the catalogue. Only one object may live at a time,
    // since they all share g_mainCatalog.
    CFreshCatalog() : m_folder("mlt-bench-scan-catalogue")
    {
        ::setenv("MIRELTO_DATA_DIR", m_folder.Path().c_str(), 1);
        // Needed after the variable changes and before the catalogue is created, so that it is
        // created in the new folder.
        RecomputeProgramFolder();
        EmptyCatalogCaches();
        g_thumbnailJobQueue.RemoveAll();
        g_thumbnailUpdateQueue.RemoveAll();
        CreateMainCatalog();
        g_mainCatalog->CreateSchemaAndOpenBlobs();
    }
    CFreshCatalog(const CFreshCatalog&) = delete;
    CFreshCatalog& operator=(const CFreshCatalog&) = delete;
    ~CFreshCatalog()
    {
        // The catalogue goes first. The folder member is destroyed only after this body, so it is
        // still there while the catalogue closes.
        DestroyMainCatalog();
        EmptyCatalogCaches();
        g_thumbnailJobQueue.RemoveAll();
        g_thumbnailUpdateQueue.RemoveAll();
    }

private:
    CBenchFolder m_folder;
};

void UsePictureExtensions()
{
    if (g_pictureExtensions.empty())
        g_pictureExtensions = {u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".tif"};
}

// The files are written once, before the loop, and every pass walks the same ones; only the
// catalogue is replaced. No thumbnail worker runs, so the jobs stay queued and their number shows
// how many pictures were imported.
void BM_ScanFolderNow_Import10000(benchmark::State& state)
{
    constexpr int kPictures = 10000;
    UsePictureExtensions();
    const CBenchFolder pictures("mlt-bench-scan-pictures");
    const std::vector<BYTE> small = EncodedJpeg(CameraLikePicture(32, 24));
    for (int i = 0; i < kPictures; ++i)
        WriteBytes(std::filesystem::path(pictures.Path()) / ("IMG_" + std::to_string(10000 + i) + ".JPG"), small);
    const CString folder = Utf8ToCString(pictures.Path());
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = std::make_unique<CFreshCatalog>();
        state.ResumeTiming();
        g_pictureScanner.ScanFolderNow(folder, 0);
        state.PauseTiming();
        if (g_thumbnailJobQueue.GetCount() != kPictures)
            state.SkipWithError("not every picture was imported");
        // This also empties the job queue, so the next pass counts from zero again.
        catalog.reset();
        state.ResumeTiming();
    }
    // kIsRate divides the total by the measured time, so two passes in one second would show as
    // 20,000.
    state.counters["pictures/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * kPictures, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanFolderNow_Import10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 camera pictures, written once per process for each kind.
class CCameraFolder {
public:
    static constexpr int kPictures = 50;

    // The picture is encoded once and the same bytes are written under 50 names, so every job
    // costs the worker the same decoding.
    explicit CCameraFolder(bool embeddedThumbnail) : m_folder("mlt-bench-scan-camera")
    {
        const CxImage picture = CameraLikePicture(4000, 3000);
        const std::vector<BYTE> bytes = embeddedThumbnail ? CameraJpegWithThumbnail(picture) : EncodedJpeg(picture);
        for (int i = 0; i < kPictures; ++i) {
            const std::string path = m_folder.Path() + "/DSC_" + std::to_string(1000 + i) + ".jpg";
            WriteBytes(path, bytes);
            m_paths.push_back(Utf8ToCString(path));
        }
    }
    const std::vector<CString>& Paths() const { return m_paths; }

private:
    CBenchFolder m_folder;
    std::vector<CString> m_paths;
};

// Imports the pictures once, keeps the thumbnail jobs this queues, and replays them in each pass
// with the timer running only while they are worked off. The catalogue is shared by all passes, so
// later rounds store thumbnails for pictures that already have one.
void RunThumbnailWorker(benchmark::State& state, const CCameraFolder& pictures)
{
    constexpr int kRounds = 4;
    UsePictureExtensions();
    CFreshCatalog catalog;
    for (const CString& path : pictures.Paths())
        g_scannedPictureQueue.Append({path, u"2007-10-01", u"2007-10-1 8:5:3"});
    g_mainCatalog->EnableQueuedImport();
    g_mainCatalog->ImportScannedPictures();
    // The copy is taken before the queue is cleared, because taking jobs empties the queue and
    // each pass has to fill it again.
    const std::vector<ThumbnailRecord> jobs = g_thumbnailJobQueue.Snapshot();
    g_thumbnailJobQueue.RemoveAll();

    CPictureCatalog workerCatalog;
    std::int64_t thumbnails = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // 50 pictures in 4 rounds make 200 jobs a pass.
        for (int round = 0; round < kRounds; ++round)
            for (const ThumbnailRecord& job : jobs)
                g_thumbnailJobQueue.Append(job);
        state.ResumeTiming();
        // Runs on this thread until a pass reports nothing done; each successful one counts as one
        // thumbnail.
        while (CThumbnailWorker::RunOnePass(workerCatalog))
            ++thumbnails;
    }
    // Rows are counted, not jobs, so the right number stays 50 however many rounds ran.
    if (g_mainCatalog->TableInt(u"select count(*) from PICTURE_INFO where PIC_LENGTH > 0") != CCameraFolder::kPictures)
        state.SkipWithError("thumbnails were not stored");
    state.counters["thumbnails/s"] = benchmark::Counter(static_cast<double>(thumbnails), benchmark::Counter::kIsRate);
}

void BM_ThumbnailWorker_12MP_NoEmbeddedThumbnail(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the number
    // of iterations; the slow 12-megapixel encoding then happens once.
    static const CCameraFolder pictures(false);
    RunThumbnailWorker(state, pictures);
}
BENCHMARK(BM_ThumbnailWorker_12MP_NoEmbeddedThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailWorker_12MP_EmbeddedThumbnail(benchmark::State& state)
{
    static const CCameraFolder pictures(true);
    RunThumbnailWorker(state, pictures);
}
BENCHMARK(BM_ThumbnailWorker_12MP_EmbeddedThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the folder's first show, the walk that catalogues its rows, until every picture has its thumbnail; the
// workers are told the first page as the thumbnail panel tells them its visible cells. "first page s" is when
// the thumbnails of the first page were all stored, ready to be painted.
void BM_CatalogueNewFolder(benchmark::State& state)
{
    constexpr int kFirstPage = 48;
    // Milliseconds between queries. The waits notice the end up to about this much late, which is
    // small beside the seconds measured.
    constexpr DWORD kPoll = 5;
    const int pictures = static_cast<int>(state.range(0));
    UsePictureExtensions();
    const std::filesystem::path folder = CameraFolder(pictures);
    if (folder.empty()) {
        state.SkipWithError("the camera folder could not be made");
        return;
    }
    double firstPageSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = std::make_unique<CFreshCatalog>();
        // Declared after the catalogue so that, if the loop is left early, the workers are
        // destroyed before it.
        CThumbnailWorker workers;
        state.ResumeTiming();
        const auto shown = std::chrono::steady_clock::now();
        // Started before the walk, so thumbnails can be made while the folder is still being
        // catalogued.
        workers.Start();
        g_pictureScanner.ScanFolderNow(Utf8ToCString(folder.string()), 0);
        std::vector<int> firstPage;
        for (CSQLite3Cursor rows
             = g_mainCatalog->QueryText(u"select PIC_ID from PICTURE_INFO order by PIC_ID limit ?", {kFirstPage});
             !rows.AtEnd(); rows.Step())
            firstPage.push_back(rows.FieldInt(0));
        // Also guards firstPage.back() below, which needs at least one element.
        if (firstPage.empty()) {
            state.SkipWithError("the folder was not catalogued");
            break;
        }
        workers.PreferPictures(firstPage);
        // The page holds the lowest ids, so exactly firstPage.size() rows have an id up to its
        // last one. With ids 1 to 48 the wait ends when all 48 have a length; a smaller folder
        // waits for just its own rows.
        while (g_mainCatalog->TableInt(
                   u"select count(*) from PICTURE_INFO where PIC_LENGTH > 0 and PIC_ID <= ?", {firstPage.back()})
            < static_cast<int>(firstPage.size()))
            Sleep(kPoll);
        firstPageSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
        while (g_mainCatalog->TableInt(u"select count(*) from PICTURE_INFO where PIC_LENGTH > 0") < pictures)
            Sleep(kPoll);
        state.PauseTiming();
        // The workers have to stop before the catalogue they store into is destroyed.
        workers.Stop();
        catalog.reset();
        state.ResumeTiming();
    }
    // The sum over all passes becomes a mean, while the rate below covers the whole folder.
    state.counters["first page s"] = firstPageSeconds / static_cast<double>(state.iterations());
    state.counters["thumbnails/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * pictures, benchmark::Counter::kIsRate);
}
// The argument is the number of pictures, read through state.range(0). A single pass is fixed
// because each one catalogues the whole folder.
BENCHMARK(BM_CatalogueNewFolder)->Arg(3000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
