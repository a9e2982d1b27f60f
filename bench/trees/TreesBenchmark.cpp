/*
 * Times an image tree control holding 10,000 folders, once for building and expanding it and once
 * for repainting it. Both benchmarks start the window system first, because TreeWindow creates
 * real windows and loads its pictures from the program's resources. The fill benchmark builds a
 * new window each iteration, while the paint benchmark reuses one.
 */
#include "BenchWindowSystem.h"
#include "ImageList.h"
#include "ImageTreeCtrl.h"
#include "ResourceModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kFolders = 10000;
constexpr int kFoldersPerParent = 100;

void StartWindowSystem()
{
    StartBenchWindowSystem("bench_trees");
    AfxSetResourceHandle(&ProgramResourceModule());
}

// A screen-sized tree of folder pictures in a top-level window.
struct TreeWindow {
    TreeWindow()
    {
        parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 900), nullptr, 0);
        tree.CreateEx(0, u"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS,
            CRect(0, 0, 320, 900), &parent, 1);
        pictures.Create(30002, 16, 0, RGB(255, 255, 255));
        tree.SetImageList(&pictures, TVSIL_NORMAL);
        // At 22 pixels a row, the 900-pixel window shows about 41 of the 10,000 rows.
        tree.SetItemHeight(22);
    }

    // 100 folders of 99 sub-folders each, every one expanded.
    void Fill()
    {
        HTREEITEM parentItem = nullptr;
        for (int i = 0; i < kFolders; ++i) {
            CString name;
            name.Format(u"Folder %05d", i);
            // Items 0, 100, 200 and so on become roots; 101 to 199 go under 100.
            if (i % kFoldersPerParent == 0) {
                parentItem = tree.InsertItem(name, 0, 1);
            } else {
                tree.InsertItem(name, 0, 1, parentItem);
            }
        }
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            tree.Expand(item, TVE_EXPAND);
    }

    CWnd parent;
    CImageTreeCtrl tree;
    CImageList pictures;
};

void BM_TreeFill(benchmark::State& state)
{
    StartWindowSystem();
    for (auto _ : state) {
        TreeWindow window;
        window.Fill();
        benchmark::DoNotOptimize(window.tree.GetCount());
        state.PauseTiming();
        // Destroying the parent also destroys the child tree, here with the clock stopped.
        window.parent.DestroyWindow();
        state.ResumeTiming();
    }
}

void BM_TreePaint(benchmark::State& state)
{
    StartWindowSystem();
    TreeWindow window;
    window.Fill();
    window.tree.SelectItem(window.tree.GetNextVisibleItem(window.tree.GetFirstVisibleItem()));
    for (auto _ : state) {
        // UpdateWindow paints only an invalid region, so without this the loop would measure
        // nothing.
        window.tree.Invalidate(FALSE);
        window.tree.UpdateWindow();
    }
}

} // namespace

BENCHMARK(BM_TreeFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreePaint)->Unit(benchmark::kMillisecond);
