// The panel's three threads: the thumbnail loader (the visible cells without their picture: the stored
// thumbnail, else the file's own; the pictures without a stored one it also names to the thumbnail workers that
// make the catalogue's pending thumbnails meanwhile, a thread for each processor), the large loader (the visible
// pictures reduced to 240 pixels while the size slider is large) and the cache trimmer (frees the pictures of
// cells far from the visible rows, within a budget taken from the physical memory).
//
// A loader reads a file into a picture holder of its own, away from the view list's lock, and hands it to the
// cell under the lock, so that a paint never waits for a file and never sees a cell half loaded. The cell is
// held by a share of its own meanwhile, so a list switch cannot free it under the loader.

#include "ThumbnailPanel.h"

#include "AppState.h"
#include "PictureCatalog.h"
#include "WindowMessages.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// A thread's stop flag: raised by its stop, and answered by the thread as its very last step, so that the
// user-interface thread waits for the end while it keeps delivering what the thread may wait for from it.
enum ThreadStop : int { kRunning = 0, kStopAsked = 1, kEnded = 2 };

// How long a stop waits for a loader. Paints and list switches stop the loaders on the user-interface thread,
// and a loader's read of a file on a stalled network or USB mount may never return: past this the loader is
// left to end by itself once its read comes back.
constexpr DWORD kLoaderStopWait = 500;
// How much longer the shutdown waits for such loaders.
constexpr DWORD kAbandonedLoaderWait = 5000;

constexpr int kLargeSide = 240;
// Physical memory per cell kept decoded while the large loader runs, and once it has stopped.
constexpr std::uint64_t kBytesPerLargeCell = 399360;
constexpr std::uint64_t kBytesPerSmallCell = 61440;

// The pace of the threads: one cell per millisecond (thumbnail loader) or ten (large loader), and how long an
// idle pass waits. The thumbnail workers keep no pace: they run below the window's priority instead.
constexpr DWORD kThumbnailLoaderStartDelay = 1;
constexpr DWORD kLargeLoaderStartDelay = 100;
constexpr DWORD kThumbnailCellPause = 1;
constexpr DWORD kLargeCellPause = 10;
constexpr DWORD kThumbnailPassPause = 10;
constexpr DWORD kTrimmerIdle = 100;
constexpr DWORD kTrimmerStep = 1;
// Cells the trimmer frees on either side of the kept ones in one hold of the view list's lock: enough to keep
// up with the fastest scrolling, few enough that a paint hardly waits.
constexpr int kTrimmerBatch = 128;

// Starts and stops of the threads come from the user-interface thread (paints, grid switches) and from the
// view reload thread (a list's reset); they take turns here. A critical section, so that the user-interface
// thread keeps delivering while a stop from the reload thread waits for a loader.
CCriticalSection& ThreadControl()
{
    static CCriticalSection control;
    return control;
}

void StartThread(
    std::thread& thread, std::atomic<int>& stop, void (*procedure)(CThumbnailPanel*), CThumbnailPanel* panel)
{
    if (thread.joinable())
        return;
    stop = kRunning;
    thread = std::thread(procedure, panel);
}

// Raises the flag and waits for the thread's loop to end; true when a thread was running. A thread that has
// not ended within the time is detached.
bool StopThread(std::thread& thread, std::atomic<int>& stop, DWORD milliseconds)
{
    if (!thread.joinable())
        return false;
    stop = kStopAsked;
    if (WaitUntil([&stop] { return stop == kEnded; }, milliseconds))
        thread.join();
    else
        thread.detach();
    return true;
}

void PostCellLoaded(const RECT& cellRect)
{
    const HWND mainWindow = g_mainWindow;
    if (IsWindow(mainWindow))
        PostMessage(
            mainWindow, WM_THUMB_CELL_LOADED, static_cast<WPARAM>(cellRect.left), static_cast<LPARAM>(cellRect.top));
}

// A visible cell a loader reads, with what it reads it from.
using Wanted = std::pair<CThumbnailPanel::CellPtr, CThumbnailCell::Source>;

// What the two loaders read into a cell: whether the cell wants it, the read, the hand-over, and what a failed
// read leaves (true: nothing to read again until the grid moves).
struct CellRead {
    bool (*wants)(const CThumbnailCell& cell);
    bool (*read)(CThumbnailImage& image, const CThumbnailCell::Source& source);
    void (*adopt)(CThumbnailCell& cell, CThumbnailImage&& image);
    bool (*failed)(CThumbnailCell& cell);
    DWORD pause;
};

// Every visible cell without its picture: the stored thumbnail where the catalogue has one (it may have been
// stored, or the cell trimmed, after a paint), else the file's own thumbnail.
const CellRead kThumbnailRead{
    [](const CThumbnailCell& cell) { return cell.m_kind != CThumbnailCell::kFolderKind && !cell.IsLoaded(); },
    [](CThumbnailImage& image, const CThumbnailCell::Source& source) {
        if (source.thumbLength == 0)
            return image.LoadThumbnail(source.path) != FALSE;
        const std::vector<BYTE> blob = g_mainCatalog->ReadThumbnailBlob(source.thumbOffset, source.thumbLength);
        return !blob.empty() && image.LoadFromMemory(blob.data(), static_cast<int>(blob.size()));
    },
    [](CThumbnailCell& cell, CThumbnailImage&& image) {
        if (cell.m_thumbLength == 0)
            cell.AdoptEmbedded(std::move(image));
        else
            cell.AdoptStored(std::move(image));
    },
    [](CThumbnailCell& cell) {
        if (cell.m_thumbLength == 0)
            return true;
        cell.RenewStoredThumbnail();
        return false;
    },
    kThumbnailCellPause,
};

const CellRead kLargeRead{
    [](const CThumbnailCell& cell) { return cell.m_kind != CThumbnailCell::kFolderKind && !cell.IsLargeLoaded(); },
    [](CThumbnailImage& image, const CThumbnailCell::Source& source) {
        return image.LoadReduced(source.path, kLargeSide) != FALSE;
    },
    [](CThumbnailCell& cell, CThumbnailImage&& image) { cell.AdoptLarge(std::move(image)); },
    [](CThumbnailCell&) { return true; },
    kLargeCellPause,
};

// The view list as the loaders see it.
struct LoaderView {
    const std::vector<CThumbnailPanel::CellPtr>& list;
    CCriticalSection& lock;
    const std::atomic<int>& firstIndex;
    const std::atomic<int>& rows;
    const std::atomic<int>& columns;

    // The index after the last cell a paint of the grid can show from the first index.
    int End(int first) const { return first + (rows + 2) * columns; }
};

// A loader follows the first visible index: when it moved, the cells whose read failed are read again.
template <typename Run>
void FollowFirstIndex(Run& loader, const LoaderView& cells)
{
    const int first = cells.firstIndex;
    if (first != loader.lastFirstIndex) {
        loader.lastFirstIndex = first;
        loader.unreadable.clear();
    }
}

// The visible cells that the read wants, in the grid's order, but those whose read failed from what they still
// stand for.
template <typename Run>
std::vector<Wanted> WantedCells(const Run& loader, const LoaderView& cells, const CellRead& cellRead)
{
    std::vector<Wanted> wanted;
    std::lock_guard hold(cells.lock);
    const int first = std::max(0, loader.lastFirstIndex);
    const int end = std::min(cells.End(first), static_cast<int>(cells.list.size()));
    for (int index = first; index < end; ++index) {
        const CThumbnailPanel::CellPtr& cell = cells.list[static_cast<size_t>(index)];
        if (!cellRead.wants(*cell))
            continue;
        Wanted here{cell, cell->GetSource()};
        if (std::find(loader.unreadable.begin(), loader.unreadable.end(), here) == loader.unreadable.end())
            wanted.push_back(std::move(here));
    }
    return wanted;
}

// One pass over the visible cells that the read wants. Each pass looks at every visible cell again, so that a
// cell that lost its picture or gained a stored thumbnail after an earlier pass is read too. It ends once they
// are read, when the first visible index moves, or at the stop.
template <typename Run>
void LoadVisibleCells(Run& loader, const LoaderView& cells, const CellRead& cellRead)
{
    const int first = loader.lastFirstIndex;
    for (Wanted& wanted : WantedCells(loader, cells, cellRead)) {
        if (loader.stop != kRunning || cells.firstIndex != first)
            return;
        CThumbnailImage image;
        const bool read = cellRead.read(image, wanted.second);
        RECT cellRect{};
        bool adopted = false;
        {
            std::lock_guard hold(cells.lock);
            CThumbnailCell& cell = *wanted.first;
            // The cell may have been loaded, renamed or given a stored thumbnail meanwhile.
            if (cellRead.wants(cell) && cell.GetSource() == wanted.second) {
                if (read) {
                    cellRead.adopt(cell, std::move(image));
                    cellRect = cell.GetCellRect();
                    adopted = true;
                } else if (cellRead.failed(cell)) {
                    loader.unreadable.push_back(std::move(wanted));
                }
            }
        }
        if (adopted)
            PostCellLoaded(cellRect);
        Sleep(cellRead.pause);
    }
}

// The pictures of the visible range whose catalogue thumbnail is still to be made.
std::vector<int> VisiblePicturesWithoutThumbnail(const LoaderView& cells)
{
    std::vector<int> pictures;
    std::lock_guard hold(cells.lock);
    const int first = std::max(0, static_cast<int>(cells.firstIndex));
    const int end = std::min(cells.End(first), static_cast<int>(cells.list.size()));
    for (int index = first; index < end; ++index) {
        const CThumbnailCell& cell = *cells.list[static_cast<size_t>(index)];
        if (cell.m_kind != CThumbnailCell::kFolderKind && cell.m_thumbLength == 0)
            pictures.push_back(cell.m_pictureId);
    }
    return pictures;
}

} // namespace

void CThumbnailPanel::StartLoader(
    LoaderThread& loader, void (*procedure)(CThumbnailPanel*, std::shared_ptr<LoaderRun>), CThumbnailPanel* panel)
{
    if (loader.thread.joinable())
        return;
    loader.run = std::make_shared<LoaderRun>();
    loader.thread = std::thread(procedure, panel, loader.run);
}

void CThumbnailPanel::StartThumbnailLoader()
{
    std::lock_guard control(ThreadControl());
    StartLoader(m_thumbnailLoader, &ThumbnailLoaderThreadProc, this);
    m_thumbnailWorker.Start();
}

void CThumbnailPanel::StopThumbnailLoader()
{
    std::lock_guard control(ThreadControl());
    StopLoader(m_thumbnailLoader);
    m_thumbnailWorker.Stop(kLoaderStopWait);
}

void CThumbnailPanel::StartLargeThumbnailLoader()
{
    std::lock_guard control(ThreadControl());
    if (m_largeLoader.thread.joinable())
        return;
    SetCacheBudget(kBytesPerLargeCell, kDecodedLargeBytes);
    StartLoader(m_largeLoader, &LargeThumbnailLoaderThreadProc, this);
}

void CThumbnailPanel::StopLargeThumbnailLoader()
{
    std::lock_guard control(ThreadControl());
    const bool wasRunning = m_largeLoader.thread.joinable();
    StopLoader(m_largeLoader);
    if (wasRunning)
        SetCacheBudget(kBytesPerSmallCell, kDecodedThumbnailBytes);
}

void CThumbnailPanel::StopLoader(LoaderThread& loader)
{
    if (loader.run && StopThread(loader.thread, loader.run->stop, kLoaderStopWait) && loader.run->stop != kEnded)
        m_abandonedLoaders.push_back(loader.run);
    loader.run.reset();
}

void CThumbnailPanel::StopLoaders()
{
    StopThumbnailLoader();
    StopLargeThumbnailLoader();
    WaitForAbandonedLoaders();
}

void CThumbnailPanel::WaitForAbandonedLoaders()
{
    std::lock_guard control(ThreadControl());
    WaitUntil(
        [this] {
            return std::all_of(m_abandonedLoaders.begin(), m_abandonedLoaders.end(),
                [](const std::shared_ptr<LoaderRun>& run) { return run->stop == kEnded; });
        },
        kAbandonedLoaderWait);
    m_abandonedLoaders.clear();
}

void CThumbnailPanel::StartCacheTrimmer()
{
    std::lock_guard control(ThreadControl());
    StartThread(m_cacheTrimmer, m_cacheTrimmerStop, &CacheTrimmerThreadProc, this);
}

void CThumbnailPanel::StopCacheTrimmer()
{
    std::lock_guard control(ThreadControl());
    // The trimmer reads no file: it always ends at its next check.
    StopThread(m_cacheTrimmer, m_cacheTrimmerStop, INFINITE);
}

void CThumbnailPanel::ThumbnailLoaderThreadProc(CThumbnailPanel* panel, std::shared_ptr<LoaderRun> run)
{
    Sleep(kThumbnailLoaderStartDelay);
    panel->RunThumbnailLoader(*run);
    run->stop = kEnded;
}

void CThumbnailPanel::LargeThumbnailLoaderThreadProc(CThumbnailPanel* panel, std::shared_ptr<LoaderRun> run)
{
    Sleep(kLargeLoaderStartDelay);
    panel->RunLargeThumbnailLoader(*run);
    run->stop = kEnded;
}

void CThumbnailPanel::CacheTrimmerThreadProc(CThumbnailPanel* panel)
{
    panel->RunCacheTrimmer();
    panel->m_cacheTrimmerStop = kEnded;
}

void CThumbnailPanel::RunThumbnailLoader(LoaderRun& run)
{
    const LoaderView cells{m_viewList, m_viewListLock, m_firstIndex, m_rows, m_columns};
    while (run.stop == kRunning) {
        FollowFirstIndex(run, cells);
        m_thumbnailWorker.PreferPictures(VisiblePicturesWithoutThumbnail(cells));
        LoadVisibleCells(run, cells, kThumbnailRead);
        Sleep(kThumbnailPassPause);
    }
}

void CThumbnailPanel::RunLargeThumbnailLoader(LoaderRun& run)
{
    const LoaderView cells{m_viewList, m_viewListLock, m_firstIndex, m_rows, m_columns};
    while (run.stop == kRunning) {
        FollowFirstIndex(run, cells);
        LoadVisibleCells(run, cells, kLargeRead);
        Sleep(kLargeCellPause);
    }
}

void CThumbnailPanel::SetCacheBudget(std::uint64_t physicalBytesPerCell, std::uint64_t decodedBytesPerCell)
{
    m_cacheSize
        = static_cast<int>(std::min(m_physicalMemory / physicalBytesPerCell, m_thumbnailMemory / decodedBytesPerCell));
}

// The cells kept around the first visible index: half the budget's cells beyond the visible ones before it,
// the rest after it, and at least the rows the loaders read.
CThumbnailPanel::KeptCells CThumbnailPanel::CellsKeptAround(int first, int budget) const
{
    const int visible = m_rows * m_columns;
    const int loaded = (m_rows + 2) * m_columns;
    const int half = (budget - visible) / 2;
    if (first < half)
        return {0, std::max(budget - first, first + loaded)};
    return {first - half, std::max(first - visible + half, first + loaded)};
}

// After each move of the first visible index the trimmer frees every cell outside the kept ones, walking from
// them towards both ends of the list a batch at a time, so that the decoded pictures stay within the budget
// however fast the grid scrolls. A freed cell is read again by the loader of the slider's size (or decoded by
// its next paint) when it comes back into view.
void CThumbnailPanel::RunCacheTrimmer()
{
    int below = -1;
    int above = std::numeric_limits<int>::max();
    while (m_cacheTrimmerStop == kRunning) {
        const int count = GetViewCellCount();
        const int budget = m_cacheSize;
        if (count == 0 || count < budget) {
            Sleep(kTrimmerIdle);
            continue;
        }
        const int first = m_firstIndex;
        if (first != m_trimmerLastFirstIndex) {
            m_trimmerLastFirstIndex = first;
            const KeptCells kept = CellsKeptAround(first, budget);
            below = kept.begin - 1;
            above = kept.end;
        }
        if (below < 0 && above >= count) {
            Sleep(kTrimmerIdle);
            continue;
        }
        {
            std::lock_guard hold(m_viewListLock);
            // A paint sets the first index before it takes the lock: cells it has just decoded for a grid moved
            // meanwhile stay, and the kept ones are taken anew.
            if (m_firstIndex != first)
                continue;
            const int size = static_cast<int>(m_viewList.size());
            for (int freed = 0; freed < kTrimmerBatch && below >= 0; ++freed, --below) {
                if (below < size)
                    m_viewList[static_cast<size_t>(below)]->Trim();
            }
            for (int freed = 0; freed < kTrimmerBatch && above < size; ++freed, ++above)
                m_viewList[static_cast<size_t>(above)]->Trim();
        }
        Sleep(kTrimmerStep);
    }
}
