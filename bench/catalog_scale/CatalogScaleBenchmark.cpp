// The catalogue at the scale of a large collection (ScaleCatalogue.h), built once by the benchmark in a temporary
// folder on disk.
//
// Aims: each list load (BM_List, a 10,000-picture folder in one of the eight sort orders) under 100 ms; each
// view load (BM_View: a 100-picture folder, date and tag, and the records of the 10,000-picture folder) under
// 250 ms; the whole catalogue by date (BM_AllByDate) under 1 s; a new tag for 10,000 pictures (BM_SetTag) under
// 1 s; the import of a 100-picture folder into the full catalogue (BM_ImportInto/full) at most 1.2 times its
// import into an empty one (BM_ImportInto/empty); and under 800 bytes of process memory a picture with the whole
// catalogue cached (the counters of BM_AllByDate). The keyword search with one word and with three, and the
// criteria search over a week's dates and a minimum size (BM_Search/...), each under 200 ms. The walk of the
// disk search over 100,000 files (BM_DiskSearch) at least 200,000 entries a second.
//
// The two sides of BM_ImportInto run some 10 s apart, the full catalogue being built in between, and a shared
// machine's speed can change in that time in either direction: on such a machine their ratio is the median of
// the ratios of several starts.

#include "BenchCatalogue.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogStopFlags.h"
#include "DiskFileSearch.h"
#include "FileSystem.h"
#include "IdListParam.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ScaleCatalogue.h"
#include "StatusSettings.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = CScaleCatalogue::kPictures;
constexpr int kFolders = CScaleCatalogue::kFolders;
constexpr int kLargeFolderPictures = CScaleCatalogue::kLargeFolderPictures;
constexpr int kViewPictures = CScaleCatalogue::kViewPictures;
constexpr const char16_t* kViewDate = CScaleCatalogue::kViewDate;
constexpr char16_t kPictureColumns[] = u"select PIC_ID, PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,PIC_TAG_ID,PIC_PLACE,"
                                       u"PIC_OFFSET,PIC_LENGTH,PIC_DES,PIC_NWIDTH,PIC_NHIGTH,PIC_SEAR_FAC,"
                                       u"PIC_MODY_TIME,BAK1 from PICTURE_INFO where PIC_ID in (select value from "
                                       u"json_each(?)) order by PIC_ID";

CString Formatted(const char16_t* format, int number)
{
    CString text;
    text.Format(format, number);
    return text;
}

std::unique_ptr<CScaleCatalogue>& ScaleCatalogueHolder()
{
    static std::unique_ptr<CScaleCatalogue> catalogue;
    return catalogue;
}

std::unique_ptr<CBenchCatalogue>& EmptyCatalogueHolder()
{
    static std::unique_ptr<CBenchCatalogue> catalogue;
    return catalogue;
}

// There is one main catalogue at a time: the empty one goes when the full one is built.
CScaleCatalogue& ScaleCatalogue()
{
    auto& catalogue = ScaleCatalogueHolder();
    if (!catalogue) {
        EmptyCatalogueHolder().reset();
        catalogue = std::make_unique<CScaleCatalogue>();
    }
    return *catalogue;
}

CString PicturesRoot(const CBenchCatalogue& catalogue)
{
    return catalogue.Folder() + u"/pictures/";
}

// Numbered across runs: a folder imported before would cost nothing.
void QueueExtraFolder(const CString& root)
{
    static int folder = 0;
    QueueFolder(root + Formatted(u"extra%05d/", folder++), kViewPictures, [](int) { return CString(u"2009-09-09"); });
}

// Imports enough folders, untimed, that what happens once in a catalogue's life counts in neither import: the
// date node, the statements, and the WAL file's growth to the size it keeps, which takes more than the 1,000 pages
// it holds before its first checkpoint (some 20 pages an import). The built catalogue's WAL has its size, and an
// empty one's would grow during the first half of the timed imports, each of which would extend the file.
void WarmUp(const CString& root)
{
    constexpr int kWarmUpFolders = 60;
    for (int folder = 0; folder < kWarmUpFolders; ++folder) {
        QueueExtraFolder(root);
        ImportQueued();
    }
    g_thumbnailJobQueue.RemoveAll();
}

// What an import costs besides time, summed over the timed imports. Unlike the times, which swing from one
// program start to the next with the machine's load, these repeat, so that a difference between the two
// catalogues can be told from noise.
class CImportCosts {
public:
    void Resume() { m_atResume = Now(); }
    // Nothing before the first Resume.
    void Pause()
    {
        if (!m_atResume)
            return;
        const Counts now = Now();
        m_total.pageFaults += now.pageFaults - m_atResume->pageFaults;
        m_total.writeCalls += now.writeCalls - m_atResume->writeCalls;
        m_total.writtenBytes += now.writtenBytes - m_atResume->writtenBytes;
        m_atResume.reset();
    }
    void Report(benchmark::State& state) const
    {
        const auto perImport
            = [&state](double total) { return benchmark::Counter(total / static_cast<double>(state.iterations())); };
        state.counters["page_faults"] = perImport(m_total.pageFaults);
        state.counters["write_calls"] = perImport(m_total.writeCalls);
        state.counters["written_kib"] = perImport(m_total.writtenBytes / 1024);
    }

private:
    struct Counts {
        double pageFaults = 0;
        double writeCalls = 0;
        double writtenBytes = 0;
    };

    static Counts Now()
    {
        Counts counts;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        counts.pageFaults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
        std::ifstream io("/proc/self/io");
        std::string key;
        double value = 0;
        while (io >> key >> value) {
            if (key == "syscw:")
                counts.writeCalls = value;
            else if (key == "wchar:")
                counts.writtenBytes = value;
        }
        return counts;
    }

    std::optional<Counts> m_atResume;
    Counts m_total;
};

// The thumbnail worker takes the jobs as they come.
void ImportOneFolderPerIteration(benchmark::State& state, const CString& root)
{
    CImportCosts costs;
    for (auto _ : state) {
        state.PauseTiming();
        costs.Pause();
        g_thumbnailJobQueue.RemoveAll();
        QueueExtraFolder(root);
        costs.Resume();
        state.ResumeTiming();
        if (!ImportQueued())
            state.SkipWithError("import failed");
    }
    costs.Pause();
    g_thumbnailJobQueue.RemoveAll();
    state.SetItemsProcessed(state.iterations() * kViewPictures);
    costs.Report(state);
}

// Both catalogues stay from one repetition to the next, so that both take their new pictures' memory from the
// system, as a running program does.
//
// The empty catalogue's imports would otherwise run within a second of the program's start, on memory that the
// program before it has just freed. A virtual machine's host takes freed memory back within seconds, and the
// first touch of memory it has taken back costs many times the touch of memory just freed: the empty side would
// get its memory at a price that no running program, and not the full side 25 s later, pays. The empty side
// waits until the host has taken that memory back.
void BM_ImportIntoEmpty(benchmark::State& state)
{
    if (ScaleCatalogueHolder()) {
        state.SkipWithError("runs before the full catalogue is built");
        return;
    }
    auto& catalogue = EmptyCatalogueHolder();
    if (!catalogue) {
        constexpr auto kFreedMemorySettles = std::chrono::seconds(5);
        std::this_thread::sleep_for(kFreedMemorySettles);
        catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-scale-empty");
        WarmUp(PicturesRoot(*catalogue));
    }
    ImportOneFolderPerIteration(state, PicturesRoot(*catalogue));
}

void BM_ImportIntoFull(benchmark::State& state)
{
    const CScaleCatalogue& catalogue = ScaleCatalogue();
    static const bool warmedUp = (WarmUp(catalogue.FolderPath(kFolders)), true);
    benchmark::DoNotOptimize(warmedUp);
    ImportOneFolderPerIteration(state, catalogue.FolderPath(kFolders));
}

void BM_List(benchmark::State& state, int sortCode)
{
    const CScaleCatalogue& catalogue = ScaleCatalogue();
    g_sortDirection = 0;
    for (auto _ : state) {
        g_mainCatalog->LoadNodePictureIds(catalogue.largeFolderId, sortCode, 0);
        if (g_currentPictureIds.size() < size_t{kLargeFolderPictures})
            state.SkipWithError("pictures missing from the list");
    }
}

void BM_AllByDate(benchmark::State& state)
{
    const CScaleCatalogue& catalogue = ScaleCatalogue();
    g_sortDirection = 0;
    constexpr int kChangeTime = 4;
    for (auto _ : state) {
        g_mainCatalog->LoadDateOrTagPictureIds(catalogue.allDates, kChangeTime, 2);
        if (g_currentPictureIds.size() < size_t{kPictures})
            state.SkipWithError("pictures missing from the list");
    }
    state.counters["process_bytes_per_picture"] = catalogue.residentBytesPerPicture;
    state.counters["heap_bytes_per_picture"] = catalogue.heapBytesPerPicture;
    state.counters["build_seconds"] = catalogue.buildSeconds;
}

void BM_SetTag(benchmark::State& state)
{
    const CScaleCatalogue& catalogue = ScaleCatalogue();
    int round = 0;
    for (auto _ : state)
        if (g_mainCatalog->SetPicturesTag(catalogue.largePictureIds, Formatted(u"round%d", ++round)) != 1)
            state.SkipWithError("tag change failed");
}

// Each load starts with the pictures it caches out of the caches again.
void BM_View(benchmark::State& state, const std::vector<int>& (*pictures)(const CScaleCatalogue&),
    void (*load)(const CScaleCatalogue&))
{
    const CScaleCatalogue& catalogue = ScaleCatalogue();
    for (auto _ : state) {
        state.PauseTiming();
        for (int pictureId : pictures(catalogue))
            CPictureCatalog::RemovePictureFromCaches(pictureId);
        state.ResumeTiming();
        load(catalogue);
    }
}

const std::vector<int>& ViewPictures(const CScaleCatalogue& catalogue)
{
    return catalogue.viewPictureIds;
}

const std::vector<int>& LargeFolderPictures(const CScaleCatalogue& catalogue)
{
    return catalogue.largePictureIds;
}

// Each search starts with the pictures the previous one cached out of the caches again.
void BM_Search(benchmark::State& state, void (*search)())
{
    ScaleCatalogue();
    g_pictureExtensions = {u".jpg"};
    g_searchStop = 0;
    size_t found = 0;
    for (auto _ : state) {
        search();
        state.PauseTiming();
        found = CScaleCatalogue::ForgetFoundPictures();
        state.ResumeTiming();
    }
    state.counters["found"] = static_cast<double>(found);
}

// 100 folders of 1,000 files each, none of which the request takes, so that the walk alone is timed.
void BM_DiskSearch(benchmark::State& state)
{
    constexpr int kDiskFolders = 100;
    constexpr int kFilesPerFolder = 1000;
    static const CBenchCatalogue tree("mlt-bench-disk-search");
    static const bool written = [] {
        for (int folder = 0; folder < kDiskFolders; ++folder) {
            WritePictureFiles(tree.Folder() + Formatted(u"/disk/d%03d/", folder), kFilesPerFolder);
        }
        return true;
    }();
    benchmark::DoNotOptimize(written);
    SearchRequest request;
    request.nameFilter = 1;
    request.fileNamePattern = u"*.xyz";
    g_searchStop = 0;
    long long entries = 0;
    for (auto _ : state) {
        CDiskFileSearch search(request);
        search.Walk(tree.Folder() + u"/disk");
        entries += search.EntriesSeen();
    }
    state.counters["entries_per_second"]
        = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
}

void Register()
{
    // The empty catalogue goes first: the full one, once built, stays until the program ends. A fixed count of
    // imports keeps what each repetition adds small (10,000 pictures) beside the full catalogue, so that
    // repetitions compare the same catalogue rather than one that grows by its own imports. The empty one keeps its
    // pictures from one repetition to the next too, and holds a tenth of the full one's after five.
    constexpr int kImportedFolders = 100;
    benchmark::RegisterBenchmark("BM_ImportInto/empty", BM_ImportIntoEmpty)
        ->Iterations(kImportedFolders)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ImportInto/full", BM_ImportIntoFull)
        ->Iterations(kImportedFolders)
        ->Unit(benchmark::kMillisecond);
    const char* const orders[] = {"name", "size", "type", "time", "tag", "description", "person", "place"};
    for (int code = 1; code <= 8; ++code)
        benchmark::RegisterBenchmark((std::string("BM_List/") + orders[code - 1]).c_str(), BM_List, code)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_AllByDate", BM_AllByDate)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SetTag", BM_SetTag)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_View/folder", BM_View, ViewPictures, [](const CScaleCatalogue& catalogue) {
        g_mainCatalog->LoadFolderView(catalogue.viewFolderPath);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_View/date", BM_View, ViewPictures, [](const CScaleCatalogue&) {
        std::map<int, int> dates;
        g_mainCatalog->LoadDateView(kViewDate, dates);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_View/tag", BM_View, ViewPictures, [](const CScaleCatalogue& catalogue) {
        g_mainCatalog->LoadTagView(catalogue.viewTagId);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_View/records", BM_View, LargeFolderPictures, [](const CScaleCatalogue& catalogue) {
        g_mainCatalog->LoadPictureRecords(kPictureColumns, {IdListParam(catalogue.largePictureIds)},
            catalogue.largeFolderId, CPictureCatalog::kNoStopCheck);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Search/one_word", BM_Search, [] {
        g_mainCatalog->SearchByKeywords(u"note 13");
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Search/three_words", BM_Search, [] {
        g_mainCatalog->SearchByKeywords(u"note 13;tag007;harbour");
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Search/dates_and_size", BM_Search, [] {
        SearchRequest request;
        request.allFolders = 1;
        request.pictureTypeText = kAllPictureTypesText;
        request.dateFilter = 1;
        request.firstDate = u"2003-01-01";
        request.lastDate = u"2003-01-07";
        request.sizeFilter = 1;
        g_mainCatalog->SearchByCriteria(request);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DiskSearch", BM_DiskSearch)->Unit(benchmark::kMillisecond);
}

const bool kRegistered = (Register(), true);

} // namespace
