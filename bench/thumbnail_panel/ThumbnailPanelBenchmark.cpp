// The thumbnail panel over a catalogue of 100,000 pictures in ten folders, each with a stored thumbnail of a
// photograph's detail, built once by the benchmark under the build tree and reused by later runs. Drawn
// offscreen at the default thumbnail size into a 1600 × 900 grid.
//
// Aims: BM_FirstPage, the switch to a folder of 10,000 pictures (its view switch, its list load in the custom
// order or by name, and the paint of its first page with the thumbnails decoded from the blob file), under
// 150 ms; BM_ScrollPaint, the paint after each scroll by a page, under 16 ms. Memory: bytes of a cell in the
// loaded list (bytes_per_cell) and of a cell whose thumbnail is decoded (bytes_per_painted_cell).
// BM_UncataloguedFolderFirstPage, a folder of 10,000 pictures that no catalogue knows (in a fresh catalogue of
// its own): its first page while the rest is still being catalogued, within a few hundred ms.
//
// The catalogue's caches hold the folder before the switch, as its view load leaves them; that load is the
// catalogue's own and measured by bench_catalog_scale.

#include "BenchCatalogue.h"
#include "BenchmarkRun.h"
#include "BrowseState.h"
#include "CameraPictures.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "GridCanvas.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "StatusSettings.h"
#include "StoredThumbnails.h"
#include "ThumbnailBlocks.h"
#include "ThumbnailPanel.h"
#include "Unicode.h"
#include "WorkQueues.h"
#include "xImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 10;
constexpr int kPicturesPerFolder = 10000;
// The cell size of the size slider's default position (20).
constexpr CSize kDefaultCell{164, 180};
// A change of the catalogue built here asks for a new folder.
constexpr char kCatalogueFolder[] = "/thumbnail_panel-v1";

// The catalogue of the benchmark, with the shown folder in the caches; built on the first run.
class CPanelCatalogue {
public:
    CPanelCatalogue() : m_catalogue(CBenchCatalogue::Kept{std::string(MLT_BENCH_DATA_DIR) + kCatalogueFolder})
    {
        if (!m_catalogue.Built()) {
            Build(m_catalogue);
            m_catalogue.MarkBuilt();
        }
        // The caches as a start-up finds them: the build's own records lack the thumbnails stored after them.
        EmptyCatalogCaches();
        shownFolder = m_catalogue.PictureFolder(0);
        g_mainCatalog->LoadFolderView(shownFolder);
        shownFolderId = g_mainCatalog->GetFolderIdByPath(shownFolder);
    }

    CString shownFolder;
    int shownFolderId = 0;

private:
    static void Build(const CBenchCatalogue& catalogue)
    {
        for (int folder = 0; folder < kFolders; ++folder) {
            QueueFolder(
                catalogue.PictureFolder(folder), kPicturesPerFolder, [](int) { return CString(u"2007-10-01"); });
            ImportQueued();
        }
        g_thumbnailJobQueue.RemoveAll();
        StoreThumbnails();
        // The view load keeps only the pictures whose files exist.
        WritePictureFiles(catalogue.PictureFolder(0), kPicturesPerFolder);
    }

    CBenchCatalogue m_catalogue;
};

void OpenWindowSystem()
{
    OpenBenchWindowSystem();
    g_cellSize = kDefaultCell;
}

// The window system and the catalogue of 100,000 pictures.
struct Setting {
    Setting()
    {
        OpenWindowSystem();
        catalogue = std::make_unique<CPanelCatalogue>();
    }

    std::unique_ptr<CPanelCatalogue> catalogue;
};

Setting& TheSetting()
{
    static Setting& setting = CBenchmarkRun::Keep(std::make_unique<Setting>());
    return setting;
}

// A view switch and the reload that the main window's reload thread runs for it.
void SwitchToFolder(CThumbnailPanel& panel, const CPanelCatalogue& catalogue, int sortMode)
{
    panel.ShowFolder(catalogue.shownFolder);
    g_sortDirection = 0;
    panel.LoadFolder(catalogue.shownFolderId, sortMode);
    g_sortDirection = 1;
}

// The allocator's bytes in use, those of its own mappings for large blocks included, and the thumbnails' chunks.
double UsedBytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd + ThumbnailChunkBytes());
}

// A folder of 10,000 small JPEG files that no catalogue knows, written once per process.
class CUncataloguedFolder {
public:
    static constexpr int kPictures = 10000;

    CUncataloguedFolder() : m_path(std::filesystem::temp_directory_path() / "mlt-bench-uncatalogued-XXXXXX")
    {
        std::string pattern = m_path.string();
        if (!::mkdtemp(pattern.data()))
            return;
        m_path = pattern;
        const std::vector<BYTE> small = EncodedJpeg(CameraLikePicture(32, 24));
        for (int i = 0; i < kPictures; ++i)
            std::ofstream(m_path / ("IMG_" + std::to_string(10000 + i) + ".JPG"), std::ios::binary)
                .write(reinterpret_cast<const char*>(small.data()), static_cast<std::streamsize>(small.size()));
    }
    CUncataloguedFolder(const CUncataloguedFolder&) = delete;
    CUncataloguedFolder& operator=(const CUncataloguedFolder&) = delete;
    ~CUncataloguedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // With the trailing separator, as the folder tree gives a folder.
    CString Path() const { return Utf8ToCString(m_path.string()) + u"/"; }

private:
    std::filesystem::path m_path;
};

using BenchClock = std::chrono::steady_clock;

double SecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// The reload of a folder that no catalogue knows, in a fresh catalogue each time, as the main window's reload
// thread runs it: the folder shows once the import's first batch is catalogued, and each later batch extends
// its list. The time until its first page is painted, and (scan_ms) until the whole folder is catalogued and
// listed.
void BM_UncataloguedFolderFirstPage(benchmark::State& state)
{
    OpenWindowSystem();
    if (g_pictureExtensions.empty())
        g_pictureExtensions = {u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".tif"};
    static const CUncataloguedFolder pictures;
    const CString folder = pictures.Path();
    CThumbnailPanel panel;
    CGridCanvas canvas;
    double scanSeconds = 0;
    int listed = 0;
    for (auto _ : state) {
        auto catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-uncatalogued-catalogue");
        const BenchClock::time_point start = BenchClock::now();
        double firstPageSeconds = 0;
        g_pictureScanner.ScanFolderNow(folder, 0, [&](int) {
            if (firstPageSeconds > 0) {
                panel.ExtendLoadedFolder(folder);
                return;
            }
            panel.ShowFolder(folder);
            g_sortDirection = 0;
            panel.LoadFolder(g_mainCatalog->GetFolderIdByPath(folder), 0);
            g_sortDirection = 1;
            canvas.Paint(panel);
            firstPageSeconds = SecondsSince(start);
        });
        state.SetIterationTime(firstPageSeconds);
        scanSeconds += SecondsSince(start);
        listed = panel.GetViewCellCount();
        panel.Reset(FALSE);
    }
    canvas.Save("bench_thumbnail_panel_uncatalogued_first_page");
    panel.Shutdown();
    if (listed != CUncataloguedFolder::kPictures)
        state.SkipWithError("the folder was not listed whole");
    state.counters["scan_ms"] = benchmark::Counter(scanSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UncataloguedFolderFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstPage(benchmark::State& state)
{
    Setting& setting = TheSetting();
    const int sortMode = static_cast<int>(state.range(0));
    CThumbnailPanel panel;
    CGridCanvas canvas;
    int painted = 0;
    for (auto _ : state) {
        SwitchToFolder(panel, *setting.catalogue, sortMode);
        painted = canvas.Paint(panel);
    }
    canvas.Save("bench_thumbnail_panel_first_page");
    panel.Shutdown();
    if (!painted)
        state.SkipWithError("the first page was not painted");
}
BENCHMARK(BM_FirstPage)->ArgName("sort")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPaint(benchmark::State& state)
{
    Setting& setting = TheSetting();
    CThumbnailPanel panel;
    CGridCanvas canvas;
    const double emptyBytes = UsedBytes();
    SwitchToFolder(panel, *setting.catalogue, 0);
    const double listBytes = UsedBytes();
    canvas.Paint(panel);
    const int page = panel.GetRowCount() * kDefaultCell.cy;
    const int pages = panel.GetPageCount();
    int pageNumber = 0;
    for (auto _ : state) {
        // The whole folder once down; then back to its top, where the trimmer left the pictures decoded.
        if (++pageNumber == pages) {
            panel.ScrollBy(-panel.GetScrollOffset());
            pageNumber = 0;
        } else {
            panel.ScrollBy(page);
        }
        canvas.Paint(panel);
    }
    const double paintedBytes = UsedBytes();
    const int paintedCells
        = std::min(static_cast<int>(state.iterations()) + 1, pages) * panel.GetRowCount() * panel.GetColumnCount();
    state.counters["bytes_per_cell"] = (listBytes - emptyBytes) / kPicturesPerFolder;
    state.counters["bytes_per_painted_cell"] = (paintedBytes - listBytes) / paintedCells;
    panel.Shutdown();
}
BENCHMARK(BM_ScrollPaint)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
