// Selecting in the grid of the main window, each until the window has painted again: a click on a cell
// (BM_ClickSelect) and the down arrow moving the current cell to the next row (BM_ArrowKey) in a folder of 10,000
// pictures, and select all (what Ctrl+A sends) over a folder of 100,000 (BM_SelectAll). Aims: 16 ms, 16 ms and
// 50 ms.

#include "BrowseInputSetting.h"

#include "ProgramCommandIds.h"
#include "VirtualKeys.h"

#include <benchmark/benchmark.h>

namespace {

void Click(CMainFrame& frame, CPoint point)
{
    const LPARAM at = MAKELPARAM(point.x, point.y);
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    frame.SendMessage(WM_LBUTTONUP, 0, at);
}

void BM_ClickSelect(benchmark::State& state)
{
    CBrowseInputSetting& setting = CBrowseInputSetting::Get();
    setting.ShowFolder(CBrowseInputSetting::kFolderPictures);
    CMainFrame& frame = setting.Frame();
    // Two cells of the first page in turn, so that every click changes the selection.
    const CPoint cells[] = {setting.CellCentre(1), setting.CellCentre(g_thumbnailPanel.GetColumnCount() + 2)};
    int turn = 0;
    for (auto _ : state) {
        Click(frame, cells[turn]);
        setting.PaintNow();
        turn = 1 - turn;
    }
    setting.Screenshot("bench_browse_input_click");
    if (frame.GetSelectedPictureCount() != 1)
        state.SkipWithError("a click did not select one cell");
}
BENCHMARK(BM_ClickSelect)->Unit(benchmark::kMillisecond);

void BM_ArrowKey(benchmark::State& state)
{
    CBrowseInputSetting& setting = CBrowseInputSetting::Get();
    setting.ShowFolder(CBrowseInputSetting::kFolderPictures);
    CMainFrame& frame = setting.Frame();
    const int columns = g_thumbnailPanel.GetColumnCount();
    Click(frame, setting.CellCentre(0));
    setting.PaintNow();
    for (auto _ : state) {
        // At the last row, back to the top (unmeasured), as the user would scroll back.
        if (g_thumbnailPanel.GetSelectedIndex() + columns >= CBrowseInputSetting::kFolderPictures) {
            state.PauseTiming();
            frame.SendMessage(WM_KEYDOWN, VK_HOME, 0);
            setting.PaintNow();
            state.ResumeTiming();
        }
        const int before = g_thumbnailPanel.GetSelectedIndex();
        frame.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        setting.PaintNow();
        if (g_thumbnailPanel.GetSelectedIndex() != before + columns) {
            state.SkipWithError("the arrow did not move to the next row");
            break;
        }
    }
    setting.Screenshot("bench_browse_input_arrow");
}
BENCHMARK(BM_ArrowKey)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state)
{
    CBrowseInputSetting& setting = CBrowseInputSetting::Get();
    const int pictures = static_cast<int>(state.range(0));
    setting.ShowFolder(pictures);
    CMainFrame& frame = setting.Frame();
    for (auto _ : state) {
        state.PauseTiming();
        frame.SendMessage(WM_COMMAND, command_ids::kClearSelectionCommand);
        setting.PaintNow();
        state.ResumeTiming();
        frame.SendMessage(WM_COMMAND, command_ids::kSelectAllCommand);
        setting.PaintNow();
    }
    setting.Screenshot("bench_browse_input_select_all");
    if (frame.GetSelectedPictureCount() != pictures)
        state.SkipWithError("not every picture was selected");
}
BENCHMARK(BM_SelectAll)->Arg(CBrowseInputSetting::kLargeFolderPictures)->Unit(benchmark::kMillisecond);

} // namespace
