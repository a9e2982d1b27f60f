// The main window at 1600 × 1000, offscreen, over the catalogue of 500,000 pictures (ScaleCatalogue.h), its
// search pane open.
//
// Aim: BM_SearchFirstPage, a search for three words typed into the pane's form and started with its button, until
// the grid has painted its first page of results, under 250 ms: the worker's keyword search, the results posted
// to the window and taken into the grid, and the paint. The words find about 2,600 pictures: a description of
// the large folder, a tag of 25 folders and the tag of the 100-picture folder.

#include "AppState.h"
#include "BenchWindowSystem.h"
#include "BenchmarkRun.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "MainFrame.h"
#include "MainFrameSetup.h"
#include "MainWindowLinks.h"
#include "ProgramCommandIds.h"
#include "ResourceModule.h"
#include "ScaleCatalogue.h"
#include "StatusSettings.h"
#include "ThumbDecorations.h"
#include "WindowSystem.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A change of the catalogue built here asks for a new folder.
constexpr char kSearchCatalogueFolder[] = "/search_view-scale-v1";
constexpr int kMainMenu = 125;
constexpr int kStartButton = 1544;
constexpr char16_t kThreeWords[] = u"note 13;tag007;harbour";

class CSearchBenchFrame : public CMainFrame {
public:
    using CMainFrame::m_searchPane;
};

// The window system, the catalogue and the main window showing the search view; made once per process.
class CSearchViewSetting {
public:
    CSearchViewSetting()
    {
        StartBenchWindowSystem("bench_search_view");
        AfxSetResourceHandle(&ProgramResourceModule());
        PrepareForMainFrame();
        LoadThumbDecorations();
        m_catalogue = std::make_unique<CScaleCatalogue>(
            CBenchCatalogue::Kept{std::string(MLT_BENCH_DATA_DIR) + kSearchCatalogueFolder});
        g_pictureExtensions = {u".jpg"};
        g_thumbSliderPos = 20;
        m_frame = new CSearchBenchFrame; // deletes itself with its window
        m_frame->LoadFrame(kMainMenu);
        m_frame->SetWindowPos(nullptr, 0, 0, 1600, 1000, SWP_NOZORDER);
        m_frame->ShowWindow(SW_SHOW);
        g_mainWindow = m_frame->GetSafeHwnd();
        // The search's results and its end reach the window through the links, as in the program.
        MainWindowLinks().Install(m_frame);
        m_frame->SendMessage(WM_COMMAND, command_ids::kSearchPicturesCommand, 0);
        PumpWaitingMessages();
    }
    CSearchViewSetting(const CSearchViewSetting&) = delete;
    CSearchViewSetting& operator=(const CSearchViewSetting&) = delete;
    ~CSearchViewSetting()
    {
        MainWindowLinks().Install(nullptr);
        if (::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        g_mainWindow = nullptr;
        g_thumbnailPanel.Shutdown();
    }

    CSearchBenchFrame& Frame() { return *m_frame; }
    CSuperSearchView& Form() { return m_frame->m_searchPane.GetSearchView(); }

    // The cells of one page of the grid.
    int PageCells() const
    {
        CRect grid;
        m_frame->GetThumbnailRect(&grid);
        const int rows = (grid.Height() + g_cellSize.cy - 1) / g_cellSize.cy;
        return rows * g_thumbnailPanel.GetColumnCount();
    }

private:
    std::unique_ptr<CScaleCatalogue> m_catalogue;
    CSearchBenchFrame* m_frame = nullptr;
};

void BM_SearchFirstPage(benchmark::State& state)
{
    static CSearchViewSetting& setting = CBenchmarkRun::Keep(std::make_unique<CSearchViewSetting>());
    CSuperSearchView& form = setting.Form();
    form.SetKeywordText(kThreeWords);
    CComboBox& locations = form.GetLocationBox();
    locations.SetCurSel(locations.GetCount() - 1);
    size_t found = 0;
    int shown = 0;
    for (auto _ : state) {
        form.SendMessage(WM_COMMAND, MAKEWPARAM(kStartButton, BN_CLICKED), 0);
        // The page fills from the results the window takes in while the worker runs; a short result ends with
        // the search (the grid keeps only the found pictures whose files exist, so it may show fewer than found).
        bool searching = true;
        do {
            searching = form.IsSearching();
            PumpWaitingMessages();
            shown = g_thumbnailPanel.GetViewCellCount();
        } while (shown < setting.PageCells() && searching);
        setting.Frame().UpdateWindow();

        state.PauseTiming();
        while (form.IsSearching())
            PumpWaitingMessages();
        PumpWaitingMessages();
        found = CScaleCatalogue::ForgetFoundPictures();
        state.ResumeTiming();
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["first_page_cells"] = shown;
    if (found == 0 || shown == 0)
        state.SkipWithError("nothing found or shown");
}
BENCHMARK(BM_SearchFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
