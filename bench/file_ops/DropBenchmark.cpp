// The main window at 1600 × 1000, offscreen, over a catalogue of its own: a folder of 100 catalogued pictures shown
// in the grid, all selected, dragged onto a sibling folder of the folder tree.
//
// Aim: BM_DropOntoTreeFolder/100, from the release over the tree folder until the moved cells are gone from the
// painted grid, under 1 s: the files moved and the move recorded behind the progress popup, the cells taken out
// of the grid, and the paint.

#include "AppState.h"
#include "BenchCatalogue.h"
#include "BenchWindowSystem.h"
#include "BrowseContextMenus.h"
#include "BrowseState.h"
#include "FileSystem.h"
#include "FlatStyleComboBox.h"
#include "MainFrame.h"
#include "MainFrameSetup.h"
#include "ProgramCommandIds.h"
#include "ResourceModule.h"
#include "ShellFolderTree.h"
#include "StatusSettings.h"
#include "WindowSystem.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr int kMainMenu = 125;
constexpr int kPathBox = 729;

class CDropBenchFrame : public CMainFrame {
public:
    using CMainFrame::m_folderPane;
    using CMainFrame::m_viewKey;
    using CMainFrame::m_viewReloadThread;
};

// Pumps the window's messages until the condition holds; false after a minute without it.
bool PumpUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpWaitingMessages();
    }
    return true;
}

// The window system, a catalogue in a temporary folder and the main window; made once per process.
class CDropSetting {
public:
    CDropSetting()
    {
        StartBenchWindowSystem("bench_file_ops");
        AfxSetResourceHandle(&ProgramResourceModule());
        PrepareForMainFrame();
        m_catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-file-ops-drop");
        g_pictureExtensions = {u".jpg"};
        m_frame = new CDropBenchFrame; // deletes itself with its window
        m_frame->LoadFrame(kMainMenu);
        m_frame->SetWindowPos(nullptr, 0, 0, 1600, 1000, SWP_NOZORDER);
        m_frame->ShowWindow(SW_SHOW);
        g_mainWindow = m_frame->GetSafeHwnd();
        PumpUntil([] { return g_viewLoaded != 0; });
    }
    CDropSetting(const CDropSetting&) = delete;
    CDropSetting& operator=(const CDropSetting&) = delete;
    ~CDropSetting()
    {
        if (::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        g_mainWindow = nullptr;
        g_thumbnailPanel.Shutdown();
    }

    CDropBenchFrame& Frame() { return *m_frame; }

    // A new folder of catalogued pictures, and an empty sibling; the first shown in the grid, all selected. False
    // when the grid did not come to show them.
    bool ShowNewFolder(int pictures, CString& target)
    {
        ++m_folders;
        CString name;
        name.Format(u"from%d", m_folders);
        const CString folder = PathJoin(m_catalogue->Folder(), name);
        name.Format(u"to%d", m_folders);
        target = PathJoin(m_catalogue->Folder(), name);
        CreateFolder(folder);
        CreateFolder(target);
        // As the folder monitor reports them in the program.
        for (const CString& made : {folder, target})
            m_frame->m_folderPane.GetShellTree().OnFolderCreated(made);
        WritePictureFiles(folder + u"/", pictures);
        QueueFolder(folder + u"/", pictures, [](int) { return CString(u"2007-10-01"); });
        if (!ImportQueued())
            return false;
        m_frame->GetDlgItem(kPathBox)->SetWindowText(folder);
        m_frame->SendMessage(WM_COMBO_ENTER, 0, 0);
        const bool shown = PumpUntil([&] {
            const auto reload = m_frame->m_viewReloadThread;
            return m_frame->m_viewKey == folder + u"/" && g_viewLoaded && (!reload || !reload->IsRunning())
                && g_thumbnailPanel.GetViewCellCount() == pictures
                && m_frame->m_folderPane.GetShellTree().GetItemPath() == folder + u"/";
        });
        m_frame->SendMessage(WM_COMMAND, command_ids::kSelectAllCommand, 0);
        m_frame->UpdateWindow();
        return shown;
    }

    // Where the target's item of the folder tree shows, in the main window's client area.
    bool TreeItemPoint(const CString& target, CPoint& point)
    {
        CShellFolderTree& tree = m_frame->m_folderPane.GetShellTree();
        const HTREEITEM item = tree.FindChildItem(tree.GetParentItem(tree.GetSelectedItem()), PathFileName(target));
        CRect rect;
        if (!item || !tree.EnsureVisible(item) || !tree.GetItemRect(item, &rect, TRUE))
            return false;
        point = rect.CenterPoint();
        tree.ClientToScreen(&point);
        m_frame->ScreenToClient(&point);
        return true;
    }

    CPoint FirstCellCentre() { return CRect(m_frame->GetTestControlItems(false).front().rect).CenterPoint(); }

private:
    std::unique_ptr<CBenchCatalogue> m_catalogue;
    CDropBenchFrame* m_frame = nullptr;
    int m_folders = 0;
};

LPARAM PointParam(CPoint point)
{
    return MAKELPARAM(point.x, point.y);
}

void BM_DropOntoTreeFolder(benchmark::State& state)
{
    static CDropSetting setting;
    CDropBenchFrame& frame = setting.Frame();
    const int pictures = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CString target;
        CPoint onTarget;
        if (!setting.ShowNewFolder(pictures, target) || !setting.TreeItemPoint(target, onTarget)) {
            state.SkipWithError("the folder or its sibling did not show");
            break;
        }
        const CPoint press = setting.FirstCellCentre();
        frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(press));
        frame.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(press + CPoint(40, 40)));
        frame.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(onTarget));
        state.ResumeTiming();

        frame.SendMessage(WM_LBUTTONUP, 0, PointParam(onTarget));
        frame.UpdateWindow();

        state.PauseTiming();
        if (g_thumbnailPanel.GetViewCellCount() != 0) {
            state.SkipWithError("the moved cells stayed in the grid");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pictures);
}
BENCHMARK(BM_DropOntoTreeFolder)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
