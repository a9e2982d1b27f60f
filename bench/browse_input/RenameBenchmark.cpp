// BM_Rename: an in-place rename committed, until the grid has painted the cell under its new name. The picture
// is renamed on disk and in the catalogue, and back again by the next iteration, in a folder of 10,000
// catalogued pictures with stored thumbnails, drawn offscreen at the default thumbnail size into a 1600 × 900
// grid. Aim: under 50 ms.

#include "BenchCatalogue.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "FileSystem.h"
#include "GridCanvas.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "StoredThumbnails.h"
#include "ThumbnailPanel.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>

#include <string>

// A namespace of its own: the file shares its program's batch with the other benchmarks of browsing by hand.
namespace bench_rename {

constexpr int kPictures = 10000;
// The cell size of the size slider's default position (20).
constexpr CSize kDefaultCell{164, 180};
// A change of the catalogue built here asks for a new folder.
constexpr char kCatalogueFolder[] = "/browse_rename-v1";
// The first picture's two names, taken in turn.
constexpr char16_t kFirstName[] = u"IMG_0000.JPG";
constexpr char16_t kSecondName[] = u"IMG_0000 renamed.JPG";

// The window system and the catalogue of one folder of 10,000 pictures with stored thumbnails, whose files
// exist; built on the first run.
class CRenameSetting {
public:
    CRenameSetting() : m_catalogue(CBenchCatalogue::Kept{std::string(MLT_BENCH_DATA_DIR) + kCatalogueFolder})
    {
        OpenBenchWindowSystem();
        g_cellSize = kDefaultCell;

        folder = m_catalogue.Folder() + u"/pictures/";
        if (!m_catalogue.Built()) {
            QueueFolder(folder, kPictures, [](int) { return CString(u"2007-10-01"); });
            ImportQueued();
            g_thumbnailJobQueue.RemoveAll();
            StoreThumbnails();
            WritePictureFiles(folder, kPictures);
            m_catalogue.MarkBuilt();
        }
        EmptyCatalogCaches();
        g_mainCatalog->LoadFolderView(folder);
        folderId = g_mainCatalog->GetFolderIdByPath(folder);
        // An earlier run may have ended with the first picture under its second name.
        if (IsRegularFile(folder + kSecondName))
            firstName = kSecondName;
    }

    CString folder;
    int folderId = 0;
    CString firstName = kFirstName;

private:
    CBenchCatalogue m_catalogue;
};

CString ShownCaption(const CThumbnailPanel& panel)
{
    RECT caption{};
    CString text;
    panel.GetRenameRect(&caption, &text);
    return text;
}

void BM_Rename(benchmark::State& state)
{
    static CRenameSetting setting;
    CThumbnailPanel panel;
    CGridCanvas canvas;
    panel.ShowFolder(setting.folder);
    g_sortDirection = 0;
    panel.LoadFolder(setting.folderId, 0);
    g_sortDirection = 1;
    panel.SelectIndex(0);
    canvas.Paint(panel);
    const CString names[] = {kSecondName, kFirstName};
    int next = setting.firstName == names[0] ? 1 : 0;
    bool renamed = true;
    for (auto _ : state) {
        renamed = renamed && panel.RenameCurrentFile(names[next]) == 1;
        canvas.Paint(panel);
        next = 1 - next;
    }
    setting.firstName = names[1 - next];
    const bool shown = ShownCaption(panel) == u"/" + setting.firstName;
    panel.Shutdown();
    if (!renamed || !shown)
        state.SkipWithError("the cell does not show the new name");
}
BENCHMARK(BM_Rename)->Unit(benchmark::kMillisecond);

} // namespace bench_rename
