// An album of 10,000 pictures over a catalogue of 100,000 pictures in ten folders, each picture with a stored
// thumbnail; the album takes every tenth picture, so that it draws on every folder. Built once under the build
// tree and reused by later runs. Drawn offscreen at the default thumbnail size into a 1600 × 900 grid.
//
// Aim: BM_AlbumFirstPage, the album chosen until its first page of thumbnails is painted, under 150 ms: the view
// reload's album load into caches that hold none of its pictures yet, the view switch, the list load in the
// album's own order, and the paint of the first page with the thumbnails decoded from the blob file.

#include "BenchCatalogue.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "GridCanvas.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "StoredThumbnails.h"
#include "ThumbnailPanel.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kAlbumFolders = 10;
constexpr int kAlbumFolderPictures = 10000;
constexpr int kAlbumEvery = 10;
// The cell size of the size slider's default position (20).
constexpr CSize kAlbumCell{164, 180};
// A change of the catalogue built here asks for a new folder.
constexpr char kAlbumCatalogueFolder[] = "/organise-album-v1";
constexpr char16_t kAlbumName[] = u"every tenth";

// The catalogue with the album; built on the first run.
class CAlbumCatalogue {
public:
    CAlbumCatalogue() : m_catalogue(CBenchCatalogue::Kept{std::string(MLT_BENCH_DATA_DIR) + kAlbumCatalogueFolder})
    {
        if (!m_catalogue.Built()) {
            Build(m_catalogue);
            m_catalogue.MarkBuilt();
        }
        albumId = g_mainCatalog->TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 1");
    }

    int albumId = 0;

private:
    static void Build(const CBenchCatalogue& catalogue)
    {
        std::vector<DropItem> album;
        std::vector<int> ids;
        for (int folder = 0; folder < kAlbumFolders; ++folder) {
            const CString path = catalogue.PictureFolder(folder);
            QueueFolder(path, kAlbumFolderPictures, [](int) { return CString(u"2008-06-14"); });
            ImportQueued();
            // The album load keeps only the pictures whose files exist.
            WritePictureFiles(path, kAlbumFolderPictures);
            ids.clear();
            g_mainCatalog->GetFolderPictureIds(path, ids);
            for (size_t i = 0; i < ids.size(); i += kAlbumEvery)
                album.push_back({ids[i], 0, DropItem::kPicture, {}});
        }
        g_thumbnailJobQueue.RemoveAll();
        StoreThumbnails();
        AlbumRecord record{0, kAlbumName, u"2008-06-14", {}, {}, 0};
        g_mainCatalog->CreateAlbum(record);
        g_mainCatalog->AddPicturesToAlbum(album, kAlbumName, 0);
    }

    CBenchCatalogue m_catalogue;
};

void BM_AlbumFirstPage(benchmark::State& state)
{
    OpenBenchWindowSystem();
    g_cellSize = kAlbumCell;
    static const CAlbumCatalogue catalogue;
    CThumbnailPanel panel;
    CGridCanvas canvas;
    int painted = 0;
    int listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As the first choice of the album after start-up finds the caches.
        EmptyCatalogCaches();
        state.ResumeTiming();
        g_viewLoadStop = 0;
        g_mainCatalog->LoadAlbumView(catalogue.albumId);
        panel.ShowAlbum(catalogue.albumId, FALSE);
        g_sortDirection = 0;
        panel.LoadAlbum(catalogue.albumId, 0);
        g_sortDirection = 1;
        painted = canvas.Paint(panel);
        listed = panel.GetViewCellCount();
    }
    canvas.Save("bench_organise_album_first_page");
    panel.Shutdown();
    if (!painted || listed != kAlbumFolders * kAlbumFolderPictures / kAlbumEvery)
        state.SkipWithError("the album was not listed and painted");
}
BENCHMARK(BM_AlbumFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
