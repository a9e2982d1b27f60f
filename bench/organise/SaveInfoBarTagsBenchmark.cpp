// The information bar's tag edit saved for 1,000 selected pictures of a folder of 10,000 shown in the thumbnail
// panel, in a catalogue of 100,000 pictures built once under the build tree: what the main window does on the
// bar's save message, the catalogue's one transaction and the cells taking the new texts after it.
//
// Aim: BM_SaveInfoBarTags under 1 s. Each run gives the pictures a tag they do not have yet, so every run
// writes.

#include "BenchCatalogue.h"
#include "CatalogCaches.h"
#include "CatalogRecords.h"
#include "CatalogStopFlags.h"
#include "GridCanvas.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "ThumbnailPanel.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kInfoBarFolders = 10;
constexpr int kPicturesPerFolder = 10000;
constexpr int kSelectedPictures = 1000;
// A change of the catalogue built here asks for a new folder.
constexpr char kInfoBarCatalogueFolder[] = "/organise_info_bar-v1";

// The catalogue of 100,000 pictures, with the shown folder's pictures on disk.
class COrganiseCatalogue {
public:
    COrganiseCatalogue() : m_catalogue(CBenchCatalogue::Kept{std::string(MLT_BENCH_DATA_DIR) + kInfoBarCatalogueFolder})
    {
        if (!m_catalogue.Built()) {
            for (int folder = 0; folder < kInfoBarFolders; ++folder) {
                QueueFolder(
                    m_catalogue.PictureFolder(folder), kPicturesPerFolder, [](int) { return CString(u"2007-10-01"); });
                ImportQueued();
            }
            // The view load keeps only the pictures whose files exist.
            WritePictureFiles(m_catalogue.PictureFolder(0), kPicturesPerFolder);
            m_catalogue.MarkBuilt();
        }
        EmptyCatalogCaches();
        shownFolder = m_catalogue.PictureFolder(0);
        g_mainCatalog->LoadFolderView(shownFolder);
        shownFolderId = g_mainCatalog->GetFolderIdByPath(shownFolder);
    }

    CString shownFolder;
    int shownFolderId = 0;

private:
    CBenchCatalogue m_catalogue;
};

void BM_SaveInfoBarTags(benchmark::State& state)
{
    OpenBenchWindowSystem();
    static COrganiseCatalogue catalogue;
    CThumbnailPanel panel;
    panel.ShowFolder(catalogue.shownFolder);
    g_sortDirection = 0;
    panel.LoadFolder(catalogue.shownFolderId, 0);
    g_sortDirection = 1;
    std::vector<int> shown = panel.GetViewPictureIds();
    if (shown.size() < static_cast<size_t>(kSelectedPictures)) {
        state.SkipWithError("the shown folder lacks pictures");
        return;
    }
    const std::vector<int> selected(shown.begin(), shown.begin() + kSelectedPictures);
    int run = 0;
    for (auto _ : state) {
        CString tag;
        tag.Format(u"gulls %d", ++run);
        const PictureProperties typed{tag, u"2007-10-01", CString(), u"over the harbour"};
        if (panel.ApplyPictureInfo(selected, typed) != 1) {
            state.SkipWithError("the catalogue refused the write");
            return;
        }
    }
    state.counters["pictures"] = kSelectedPictures;
}
BENCHMARK(BM_SaveInfoBarTags)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
