// The main window on a 1920 × 1080 offscreen screen, over a fresh catalogue: a folder of 3,000 camera pictures
// (12-megapixel JPEG files without embedded thumbnails) and one 24-megapixel JPEG is opened through the path box
// and catalogued with every thumbnail made, the grid scrolled through a page at a time, each page painted with
// its thumbnails; then the 24-megapixel picture is shown in the picture view, fitted, and then at its own size.
//
// Aims: peak_mb, the process's peak resident memory (VmHWM) from the end of the set-up until the picture shows
// fitted, under 300 MB; view_mb, what showing the picture fitted adds to the peak of the browse, under 50 MB (a
// copy at the view's size and its decode, never the 72 MB of the whole picture). Also: start_mb, the resident memory
// when the browse starts; browse_peak_mb, the peak until the grid has been scrolled through; thumbnail_mb, the
// thumbnails' chunks then; actual_size_peak_mb, the peak once the picture shows at its own size, whose every pixel must
// then be held; end_mb, the resident memory then.
//
// One repetition to a process, whatever the command line asks: a later repetition in the same process starts from what the earlier ones left
// resident (the catalogue caches, the allocator's free pages), about 100 MB more at its start.

#include "AppState.h"
#include "BenchCatalogue.h"
#include "BenchWindowSystem.h"
#include "BenchmarkRun.h"
#include "BrowseContextMenus.h"
#include "BrowseState.h"
#include "CameraFolder.h"
#include "CameraPictures.h"
#include "CatalogWindows.h"
#include "GridCanvas.h"
#include "MainFrame.h"
#include "MainFrameSetup.h"
#include "MainWindowLinks.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "ResourceModule.h"
#include "StatusSettings.h"
#include "ThumbDecorations.h"
#include "ThumbnailBlocks.h"
#include "Unicode.h"
#include "WindowSystem.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kCameraPictures = 3000;
constexpr int kLargeWidth = 6000;
constexpr int kLargeHeight = 4000;
constexpr char kLargeName[] = "PANO_0001.JPG";
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kMainMenu = 125;
constexpr UINT kActualSizeCommand = 220;
constexpr int kDefaultThumbSlider = 20;
// However loaded the machine, a few minutes see the folder catalogued.
constexpr auto kPatience = std::chrono::minutes(10);

// The window system on a full-HD screen, with what the main window needs.
void StartWindowSystem(const std::filesystem::path& folder)
{
    UseBenchScreen(folder.string(), kScreenWidth, kScreenHeight);
    StartBenchWindowSystem("bench_browse_memory");
    AfxSetResourceHandle(&ProgramResourceModule());
    PrepareForMainFrame();
    LoadThumbDecorations();
}

// A resident-memory figure of /proc/self/status in megabytes ("VmHWM", "VmRSS"); 0 when missing.
double StatusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024;
    return 0;
}

// From here on VmHWM counts only what comes after.
bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

class CBrowseFrame : public CMainFrame {
public:
    using CMainFrame::m_pictureEntity;
    using CMainFrame::m_viewKey;
    using CMainFrame::m_viewReloadThread;
};

// The pictures of the browse, linked into a folder below the benchmark's catalogue: the camera folder is made
// once and kept, the large picture is written for the run.
class CBrowsedFolder {
public:
    explicit CBrowsedFolder(const std::filesystem::path& folder) : m_folder(folder)
    {
        const std::filesystem::path camera = CameraFolder(kCameraPictures);
        std::error_code error;
        if (camera.empty() || !std::filesystem::create_directories(m_folder, error))
            return;
        for (const auto& entry : std::filesystem::directory_iterator(camera, error)) {
            std::filesystem::create_hard_link(entry.path(), m_folder / entry.path().filename(), error);
            if (error)
                return;
        }
        const std::vector<BYTE> large = EncodedJpeg(CameraLikePicture(kLargeWidth, kLargeHeight));
        std::ofstream(m_folder / kLargeName, std::ios::binary)
            .write(reinterpret_cast<const char*>(large.data()), static_cast<std::streamsize>(large.size()));
        m_complete = true;
    }

    bool Complete() const { return m_complete; }
    CString Path() const { return Utf8ToCString(m_folder.string()); }
    CString LargePicture() const { return Utf8ToCString((m_folder / kLargeName).string()); }

private:
    std::filesystem::path m_folder;
    bool m_complete = false;
};

// The main window over a fresh catalogue, showing the computer as the folder tree starts.
class CBrowseSetting {
public:
    CBrowseSetting()
        : m_catalogue("mlt-bench-browse-memory"),
          m_pictures(std::filesystem::path(WideToUtf8(m_catalogue.Folder())) / "camera")
    {
        StartWindowSystem(WideToUtf8(m_catalogue.Folder()));
        g_pictureExtensions = {u".jpg"};
        g_thumbSliderPos = kDefaultThumbSlider;
        m_frame = new CBrowseFrame; // deletes itself with its window
        m_frame->LoadFrame(kMainMenu);
        m_frame->SetWindowPos(nullptr, 0, 0, kScreenWidth, kScreenHeight, SWP_NOZORDER);
        m_frame->ShowWindow(SW_SHOW);
        g_mainWindow = m_frame->GetSafeHwnd();
        // As the start-up does: the grid follows the catalogue, and the panel takes its memory budget.
        MainWindowLinks().Install(m_frame);
        SetCatalogThumbnailPanel(&g_thumbnailPanel.CatalogPanel());
        g_thumbnailPanel.Init();
        PumpMessagesUntil([] { return g_viewLoaded == 1; }, kPatience);
    }
    CBrowseSetting(const CBrowseSetting&) = delete;
    CBrowseSetting& operator=(const CBrowseSetting&) = delete;
    ~CBrowseSetting()
    {
        SetCatalogThumbnailPanel(nullptr);
        MainWindowLinks().Install(nullptr);
        if (::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        g_mainWindow = nullptr;
        g_thumbnailPanel.Shutdown();
    }

    bool Ready() const { return m_pictures.Complete(); }

    // The folder typed into the path box, until it is catalogued with every thumbnail made.
    bool OpenFolder()
    {
        CWnd* box = m_frame->GetDlgItem(729);
        if (!box)
            return false;
        box->SetWindowText(m_pictures.Path());
        m_frame->SendMessage(WM_COMBO_ENTER, 0, 0);
        const CString shown = m_pictures.Path() + u"/";
        return PumpMessagesUntil(
            [&] {
                const auto reload = m_frame->m_viewReloadThread;
                return m_frame->m_viewKey == shown && g_viewLoaded == 1 && (!reload || !reload->IsRunning())
                    && g_thumbnailPanel.GetViewCellCount() == kCameraPictures + 1 && g_thumbnailJobQueue.GetCount() == 0
                    && g_scannedPictureQueue.GetCount() == 0;
            },
            kPatience);
    }

    // The grid scrolled down a page at a time to its end, each page painted with its thumbnails; false when a
    // page did not get them.
    bool ScrollThrough()
    {
        CRect grid;
        m_frame->GetThumbnailRect(&grid);
        const int pageCells = std::max(g_thumbnailPanel.GetRowCount() * g_thumbnailPanel.GetColumnCount(), 1);
        const int pages = g_thumbnailPanel.GetViewCellCount() / pageCells + 1;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                m_frame->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
            const bool painted = PumpMessagesUntil(
                [&] {
                    m_frame->UpdateWindow();
                    return g_thumbnailPanel.IsShownPageLoaded(grid.Height());
                },
                kPatience);
            if (!painted)
                return false;
        }
        return true;
    }

    // The large picture selected and shown in the picture view, fitted.
    bool ShowLargePicture()
    {
        const std::vector<int> ids = g_thumbnailPanel.GetViewPictureIds();
        const int folderCells = g_thumbnailPanel.GetViewCellCount() - static_cast<int>(ids.size());
        const CString large = m_pictures.LargePicture();
        for (size_t index = 0; index < ids.size(); ++index) {
            if (g_thumbnailPanel.GetPicturePath(ids[index]) == large) {
                g_thumbnailPanel.SelectIndex(folderCells + static_cast<int>(index));
                break;
            }
        }
        m_frame->SendMessage(WM_COMMAND, command_ids::kShowSinglePictureCommand, 0);
        m_frame->UpdateWindow();
        PumpWaitingMessages();
        return m_frame->m_pictureEntity.m_path == large && m_frame->m_pictureEntity.GetZoom() < 1.0F;
    }

    // The shown picture at its own size, as the view's button shows it.
    bool ShowAtActualSize()
    {
        m_frame->SendMessage(WM_COMMAND, kActualSizeCommand, 0);
        m_frame->UpdateWindow();
        PumpWaitingMessages();
        return m_frame->m_pictureEntity.GetZoom() == 1.0F;
    }

private:
    CBenchCatalogue m_catalogue;
    CBrowsedFolder m_pictures;
    CBrowseFrame* m_frame = nullptr;
};

void BM_BrowseThenViewLargePicture(benchmark::State& state)
{
    std::optional<CBrowseSetting> setting;
    double startMegabytes = 0;
    double browsePeak = 0;
    double thumbnailBytes = 0;
    double viewPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setting.emplace();
        startMegabytes = StatusMegabytes("VmRSS");
        if (!setting->Ready() || !ResetPeakMemory()) {
            state.SkipWithError("the pictures could not be written, or the peak memory cannot be reset");
            return;
        }
        state.ResumeTiming();
        if (!setting->OpenFolder()) {
            state.SkipWithError("the folder was not catalogued with its thumbnails");
            return;
        }
        if (!setting->ScrollThrough()) {
            state.SkipWithError("a page of the grid did not get its thumbnails");
            return;
        }
        browsePeak = StatusMegabytes("VmHWM");
        thumbnailBytes = static_cast<double>(ThumbnailChunkBytes());
        if (!setting->ShowLargePicture()) {
            state.SkipWithError("the large picture was not shown fitted");
            return;
        }
        viewPeak = StatusMegabytes("VmHWM");
        if (!setting->ShowAtActualSize()) {
            state.SkipWithError("the large picture was not shown at its own size");
            return;
        }
    }
    state.counters["start_mb"] = startMegabytes;
    state.counters["browse_peak_mb"] = browsePeak;
    state.counters["thumbnail_mb"] = thumbnailBytes / (1024 * 1024);
    state.counters["peak_mb"] = viewPeak;
    state.counters["view_mb"] = viewPeak - browsePeak;
    state.counters["actual_size_peak_mb"] = StatusMegabytes("VmHWM");
    state.counters["end_mb"] = StatusMegabytes("VmRSS");
}
BENCHMARK(BM_BrowseThenViewLargePicture)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);

} // namespace
