// The face naming view offscreen over 10,000 faces stored with real 128 x 128 JPEG crops. BM_FaceViewFirstPage:
// the view made (the face list loaded) until its first page shows every crop, decoded on the view's worker (aim:
// 150 ms). BM_FaceViewScroll: one page down (back to the top at the end) until repainted; crops not decoded yet
// paint as empty squares and come with a later paint (aim: 16 ms). BM_NameFaces: a name given to 500 selected
// faces in one catalogue transaction until the view is repainted; the name alternates, so every round moves the
// faces from one person to the other (aim: 500 ms).

#include "BenchCatalogue.h"
#include "BenchWindowSystem.h"
#include "BenchmarkRun.h"
#include "FaceList.h"
#include "MLTTrainView.h"
#include "PictureCatalog.h"
#include "ResourceModule.h"
#include "StoredFaces.h"
#include "UiFont.h"
#include "WinApp.h"
#include "WindowSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kFaces = 10000;
constexpr int kNamedAtOnce = 500;
const CRect kViewPlace(0, 0, 632, 535);

// The window system (offscreen unless a screen is set), the program's resources and the catalogue of faces,
// made once per process.
struct Setting {
    Setting()
    {
        StartBenchWindowSystem("bench_face_views");
        AfxSetResourceHandle(&ProgramResourceModule());
        CreateUiFont();
        catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-face-views");
        stored = static_cast<int>(StoreTestFaces(kFaces).size());
        for (const char16_t* person : {u"Ann", u"Bob"}) {
            PersonRecord record;
            record.name = person;
            g_mainCatalog->AddPerson(record);
        }
    }

    std::unique_ptr<CBenchCatalogue> catalogue;
    int stored = 0;
};

const Setting& Open()
{
    static const Setting& setting = CBenchmarkRun::Keep(std::make_unique<const Setting>());
    return setting;
}

// A parent window with the naming view in it; the view deletes itself with its window.
struct ShownView {
    ShownView()
    {
        parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, kViewPlace, nullptr, 0);
        auto made = std::make_unique<CMLTTrainView>();
        made->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kViewPlace, &parent, 12345);
        view = made.release();
        view->OnInitialUpdate();
    }
    ~ShownView() { parent.DestroyWindow(); }

    // Paints and lets the crop worker finish what the paint asked for, painting again as it reports.
    void PaintUntilCropsShow() const
    {
        view->UpdateWindow();
        while (view->IsDecodingCrops())
            PumpWaitingMessages();
        PumpWaitingMessages();
        view->UpdateWindow();
    }

    CWnd parent;
    CMLTTrainView* view = nullptr;
};

bool CheckCatalogue(benchmark::State& state)
{
    if (Open().stored == kFaces)
        return true;
    state.SkipWithError("storing the faces failed");
    return false;
}

void BM_FaceViewFirstPage(benchmark::State& state)
{
    if (!CheckCatalogue(state))
        return;
    g_faceNamingMode = kFaceNamingMode;
    for (auto _ : state) {
        auto shown = std::make_unique<ShownView>();
        shown->PaintUntilCropsShow();
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FaceViewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FaceViewScroll(benchmark::State& state)
{
    if (!CheckCatalogue(state))
        return;
    const ShownView shown;
    shown.PaintUntilCropsShow();
    CMLTTrainView& view = *shown.view;
    const int page = view.GetVisibleRowCount() * view.GetRowHeight();
    const int bottom = view.GetTotalSize().cy - kViewPlace.Height();
    for (auto _ : state) {
        const int next = view.GetScrollPosition().y + page;
        view.ScrollToPosition(CPoint(0, next > bottom ? 0 : next));
        view.Invalidate();
        view.UpdateWindow();
        state.PauseTiming();
        // The crops of the page come in before the next scroll, as while a person reads the page.
        while (view.IsDecodingCrops())
            PumpWaitingMessages();
        PumpWaitingMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FaceViewScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NameFaces(benchmark::State& state)
{
    if (!CheckCatalogue(state))
        return;
    const ShownView shown;
    CMLTTrainView& view = *shown.view;
    // 500 faces selected with Ctrl, as the user does, row after row.
    for (int i = 0; i < kNamedAtOnce; ++i) {
        const int row = i / view.GetColumnCount();
        view.ScrollToPosition(CPoint(0, row * view.GetRowHeight()));
        const int y = row * view.GetRowHeight() - view.GetScrollPosition().y + 80;
        const int x = (i % view.GetColumnCount()) * view.GetCellWidth() + 80;
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(x, y));
        view.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(x, y));
    }
    if (view.GetSelectedCount() != kNamedAtOnce)
        state.SkipWithError("the faces were not selected");
    bool ann = true;
    for (auto _ : state) {
        view.ApplyNameToSelection(ann ? u"Ann" : u"Bob");
        view.UpdateWindow();
        ann = !ann;
    }
    state.SetItemsProcessed(state.iterations() * kNamedAtOnce);
}
BENCHMARK(BM_NameFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
