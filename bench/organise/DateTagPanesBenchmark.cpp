// The date and tag panes over a catalogue of 500,000 pictures in 5,000 folders, each folder shot on one of 1,000
// days, and 10,000 tags of 50 pictures each.
//
// Aims: the date pane filled from the catalogue (its nodes read, the tree filled, every year and month opened) and
// painted, BM_DateTree, under 200 ms; the tag pane filled with its groups, every group opened and painted,
// BM_TagPane, under 100 ms.

#include "BenchCatalogue.h"
#include "CatalogCaches.h"
#include "DateTagPanes.h"
#include "GridCanvas.h"
#include "ImageList.h"
#include "PictureCatalog.h"
#include "WindowSystem.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr int kPictures = 500000;
constexpr int kFolders = 5000;
constexpr int kFolderDays = 1000;
constexpr int kTags = 10000;
constexpr char kCatalogueFolder[] = "/organise-dates-tags-v1";
constexpr UINT kPaneImagesBitmap = 30051;

CString FolderPath(const CString& root, int folder)
{
    CString path;
    path.Format(u"%s/pictures/f%04d/", static_cast<LPCTSTR>(root), folder);
    return path;
}

CString DateOfFolder(int folder)
{
    const int day = folder % kFolderDays;
    CString date;
    date.Format(u"%04d-%02d-%02d", 2003 + day / 336, day / 28 % 12 + 1, day % 28 + 1);
    return date;
}

// Tags begin with every letter and digit, as a collection's do.
CString TagName(int tag)
{
    static const char16_t kInitials[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    CString name;
    name.Format(u"%c%05d", kInitials[tag % 36], tag);
    return name;
}

// The catalogue, built on first use and kept for later runs.
CBenchCatalogue& Catalogue()
{
    static CBenchCatalogue catalogue(CBenchCatalogue::Kept{MLT_BENCH_DATA_DIR + std::string(kCatalogueFolder)});
    static const bool built = [] {
        if (g_mainCatalog->TableInt(u"select count(*) from PICTURE_INFO") >= kPictures)
            return true;
        const CString root = catalogue.Folder();
        for (int folder = 0; folder < kFolders; ++folder) {
            const CString date = DateOfFolder(folder);
            QueueFolder(FolderPath(root, folder), kPictures / kFolders, [&date](int) { return date; });
            ImportQueued();
            g_thumbnailJobQueue.RemoveAll();
        }
        std::vector<int> ids;
        for (int folder = 0; folder < kFolders; ++folder) {
            ids.clear();
            g_mainCatalog->GetFolderPictureIds(FolderPath(root, folder), ids);
            const int perTag = static_cast<int>(ids.size()) / 2;
            for (int half = 0; half < 2; ++half)
                g_mainCatalog->SetPicturesTag(
                    {ids.begin() + half * perTag, ids.begin() + (half + 1) * perTag}, TagName(folder * 2 + half));
        }
        return true;
    }();
    benchmark::DoNotOptimize(built);
    return catalogue;
}

// A pane in a screen-high window, as the left tab control holds it.
struct PaneWindow {
    PaneWindow()
    {
        images.Create(kPaneImagesBitmap, 16, 0, RGB(255, 0, 255));
        parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 900), nullptr, 0);
    }
    // The toolkit deletes a destroyed window's widgets at its next turn: that turn comes here, while the window
    // system is open, not in its destruction at the process's exit, after the toolkit's own statics went.
    ~PaneWindow()
    {
        parent.DestroyWindow();
        PumpWaitingMessages();
    }
    PaneWindow(const PaneWindow&) = delete;
    PaneWindow& operator=(const PaneWindow&) = delete;

    void Open(CLoadedTreePane& pane, UINT dialog)
    {
        pane.SetImageList(&images);
        pane.Create(dialog, &parent);
        pane.MoveWindow(0, 0, 260, 900);
        pane.ShowWindow(SW_SHOW);
    }

    // Until the pane's loader has handed its nodes to the tree.
    static void AwaitFill(CLoadedTreePane& pane)
    {
        while (pane.IsRefilling())
            PumpWaitingMessages();
        PumpWaitingMessages();
    }

    CImageList images;
    CWnd parent;
};

void OpenEveryItemBelow(CTreeCtrl& tree, HTREEITEM parent, const std::function<void(HTREEITEM)>& opening = {})
{
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        // Days and tags open nothing.
        if (!tree.ItemHasChildren(item))
            continue;
        if (opening)
            opening(item);
        tree.Expand(item, TVE_EXPAND);
        OpenEveryItemBelow(tree, item, opening);
    }
}

// Opens the pane, fills it from the catalogue, opens every item with children and paints the tree; `fillGroup`
// first fills a group that fills itself only when opened.
template <typename Pane, typename FillGroup>
void MeasurePaneFill(benchmark::State& state, const char* counter, FillGroup fillGroup)
{
    OpenBenchWindowSystem();
    Catalogue();
    for (auto _ : state) {
        PaneWindow window;
        Pane pane;
        window.Open(pane, Pane::IDD);
        pane.Refill();
        PaneWindow::AwaitFill(pane);
        auto& tree = pane.GetTree();
        OpenEveryItemBelow(tree, tree.GetRootItem(), [&](HTREEITEM group) { fillGroup(tree, group); });
        tree.UpdateWindow();
        state.counters[counter] = static_cast<double>(tree.GetCount());
        state.PauseTiming();
        pane.DestroyWindow();
        state.ResumeTiming();
    }
}

void BM_DateTree(benchmark::State& state)
{
    MeasurePaneFill<CDateTreePane>(state, "days", [](CDateArchiveTree&, HTREEITEM) {});
}
BENCHMARK(BM_DateTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TagPane(benchmark::State& state)
{
    MeasurePaneFill<CTagTreePane>(state, "items", [](CTagTree& tree, HTREEITEM group) { tree.ExpandGroup(group); });
}
BENCHMARK(BM_TagPane)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
