/*
 * Sets up one main window over a kept catalogue and drives it for the benchmarks that share it.
 * The first call of Get starts the window system, builds the catalogue if it is not marked as
 * built, loads both folders' views and pumps messages until the window has settled. ShowFolder
 * then puts a folder in the grid, and has to come before CellCentre, which reads the grid's
 * present layout. The state lies largely in globals such as g_thumbnailPanel and g_mainCatalog, so
 * the benchmarks work on the same window one after another.
 */
#include "BrowseInputSetting.h"
#include "BenchWindowSystem.h"
#include "BenchmarkRun.h"
#include "WindowSystem.h"

#include "AppState.h"
#include "BenchCatalogue.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "MainFrameSetup.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "ResourceModule.h"
#include "StatusSettings.h"
#include "StoredThumbnails.h"
#include "ThumbDecorations.h"
#include "Unicode.h"
#include "WindowCapture.h"
#include "WorkQueues.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A change of the catalogue built here asks for a new folder.
constexpr char kCatalogueFolder[] = "/browse_input-v1";
constexpr int kMainMenu = 125;

} // namespace

CBrowseInputSetting& CBrowseInputSetting::Get()
{
    // The static is only a reference: the object is handed to CBenchmarkRun::Keep, so the end of
    // this static destroys nothing. Plain new is needed because make_unique cannot reach the
    // private constructor.
    static CBrowseInputSetting& setting
        = CBenchmarkRun::Keep(std::unique_ptr<CBrowseInputSetting>(new CBrowseInputSetting));
    return setting;
}

CBrowseInputSetting::CBrowseInputSetting()
{
    StartBenchWindowSystem("bench_browse_input");
    AfxSetResourceHandle(&ProgramResourceModule());
    PrepareForMainFrame();
    LoadThumbDecorations();
    m_catalogue
        = std::make_unique<CBenchCatalogue>(CBenchCatalogue::Kept{std::string(MLT_BENCH_DATA_DIR) + kCatalogueFolder});
    if (!m_catalogue->Built()) {
        BuildCatalogue();
        m_catalogue->MarkBuilt();
    }
    // The caches as a start-up finds them: the build's own records lack the thumbnails stored after them.
    EmptyCatalogCaches();
    for (const int pictures : {kFolderPictures, kLargeFolderPictures})
        g_mainCatalog->LoadFolderView(FolderPath(pictures));

    g_thumbSliderPos = 20;
    m_frame = new CMainFrame;
    m_frame->LoadFrame(kMainMenu);
    m_frame->SetWindowPos(nullptr, 0, 0, 1600, 1000, SWP_NOZORDER);
    m_frame->ShowWindow(SW_SHOW);
    g_mainWindow = m_frame->GetSafeHwnd();
    // The computer, which the folder tree starts on, loads first.
    const auto start = std::chrono::steady_clock::now();
    // Both conditions must hold: a view loaded after 80 ms is still pumped for until 500 ms, and
    // one loaded after 900 ms ends the wait then.
    while (!g_viewLoaded || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500))
        PumpWaitingMessages();
}

CBrowseInputSetting::~CBrowseInputSetting()
{
    if (::IsWindow(m_frame->GetSafeHwnd()))
        m_frame->DestroyWindow();
    g_mainWindow = nullptr;
    // The panel is shut down in the destructor's body, while m_catalogue still exists; members are
    // destroyed after it.
    g_thumbnailPanel.Shutdown();
}

CString CBrowseInputSetting::FolderPath(int pictures) const
{
    CString path;
    path.Format(u"%s/pictures/f%d/", m_catalogue->Folder().GetString(), pictures);
    return path;
}

void CBrowseInputSetting::BuildCatalogue()
{
    for (const int pictures : {kFolderPictures, kLargeFolderPictures}) {
        QueueFolder(FolderPath(pictures), pictures, [](int) { return CString(u"2007-10-01"); });
        ImportQueued();
        // The view load keeps only the pictures whose files exist.
        WritePictureFiles(FolderPath(pictures), pictures);
    }
    // Drops the thumbnail jobs still queued after the imports; StoreThumbnails supplies the
    // thumbnails instead.
    g_thumbnailJobQueue.RemoveAll();
    StoreThumbnails();
}

void CBrowseInputSetting::ShowFolder(int pictures)
{
    const CString path = FolderPath(pictures);
    m_frame->SendMessage(WM_COMMAND, command_ids::kClearSelectionCommand);
    g_thumbnailPanel.ShowFolder(path);
    g_sortDirection = 0;
    g_thumbnailPanel.LoadFolder(g_mainCatalog->GetFolderIdByPath(path), kSortCustom);
    g_sortDirection = 1;
    m_frame->SendMessage(WM_SIZE, 0, 0);
    m_frame->SendMessage(WM_SCROLL_GRID_TO, 0, 0);
    // UpdateWindow paints only what is marked as invalid, so without this PaintNow could return
    // with nothing drawn.
    m_frame->Invalidate(FALSE);
    PaintNow();
}

void CBrowseInputSetting::PaintNow()
{
    m_frame->UpdateWindow();
}

CPoint CBrowseInputSetting::CellCentre(int index) const
{
    CRect grid;
    m_frame->GetThumbnailRect(&grid);
    const int columns = g_thumbnailPanel.GetColumnCount();
    const CSize cell = g_cellSize;
    // The grid spreads its columns with equal gaps; a cell's middle lies in the middle of its column's share.
    const int gap = (grid.Width() - columns * cell.cx - CThumbnailPanel::kColumnMargin) / (columns + 1);
    // Whole rows scrolled past are taken off: at offset 360 with cells 180 high, index 29 in 9
    // columns is row 3 - 2 = 1.
    const int row = index / columns - g_thumbnailPanel.GetScrollOffset() / cell.cy;
    // With a gap of 10, cells of 164 x 180, 9 columns and no scrolling, index 11 is column 2 of
    // row 1: x is 30 + 328 + 82 = 440 and y is 180 + 90 = 270 from the grid's corner.
    return {grid.left + gap * (index % columns + 1) + cell.cx * (index % columns) + cell.cx / 2,
        grid.top + row * cell.cy + cell.cy / 2};
}

void CBrowseInputSetting::Screenshot(const char* name) const
{
    const char* folder = std::getenv("MLT_SCREENSHOT_DIR");
    if (folder && *folder)
        SaveWindowImage(m_frame->GetSafeHwnd(), Utf8ToCString(std::string(folder) + "/" + name + ".png"));
}
