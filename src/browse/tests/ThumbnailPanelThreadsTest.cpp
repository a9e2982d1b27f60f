// The panel's loader and cache threads: what they read into the visible cells and report to the main window,
// how they follow the scrolling, the pending catalogue thumbnails, the trimmer's budget, and the threads
// started and stopped while they work.

#include "PanelFixture.h"

#include "BrowseTestCatalogue.h"
#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "Unicode.h"
#include "WorkQueues.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using mlt::test::PumpFor;
using mlt::test::PumpUntil;

// The size slider's positions that run the thumbnail loader and the large loader.
constexpr int kSmallSlider = 10;
constexpr int kLargeSlider = 28;

// One thread that runs the steps it is given in turn, as the main window's view reload thread loads a list and
// then goes on with it.
class CStepThread {
public:
    CStepThread() : m_thread([this] { RunSteps(); }) {}
    CStepThread(const CStepThread&) = delete;
    CStepThread& operator=(const CStepThread&) = delete;
    ~CStepThread()
    {
        Post({});
        m_thread.join();
    }

    // Returns once the step has run there.
    void Run(std::function<void()> step) { Post(std::packaged_task<void()>(std::move(step))).get(); }

private:
    std::future<void> Post(std::packaged_task<void()> step)
    {
        std::future<void> done = step.valid() ? step.get_future() : std::future<void>();
        {
            std::lock_guard lock(m_lock);
            m_steps.push_back(std::move(step));
        }
        m_posted.notify_one();
        return done;
    }

    void RunSteps()
    {
        for (;;) {
            std::packaged_task<void()> step;
            {
                std::unique_lock lock(m_lock);
                m_posted.wait(lock, [this] { return !m_steps.empty(); });
                step = std::move(m_steps.front());
                m_steps.pop_front();
            }
            if (!step.valid())
                return;
            step();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<std::packaged_task<void()>> m_steps;
    std::thread m_thread;
};

// The panel hears of the thumbnails the catalogue stores, as the start-up installs it, for the scope.
class CInstalledCatalogPanel {
public:
    explicit CInstalledCatalogPanel(CThumbnailPanel& panel) { SetCatalogThumbnailPanel(&panel.CatalogPanel()); }
    CInstalledCatalogPanel(const CInstalledCatalogPanel&) = delete;
    CInstalledCatalogPanel& operator=(const CInstalledCatalogPanel&) = delete;
    ~CInstalledCatalogPanel() { SetCatalogThumbnailPanel(nullptr); }
};

// A folder of pictures whose thumbnails are not stored: only the loaders can show them.
class PanelThreadsTest : public PanelFixture {
protected:
    // The picture at the unreadable index is a file no loader can read.
    void FillFolder(int pictures, int unreadable = -1)
    {
        for (int picture = 0; picture < pictures; ++picture) {
            CString name;
            name.Format(u"pictures/p%03d.jpg", picture);
            const CString path = WritePicture(name);
            if (picture == unreadable)
                std::ofstream(WideToUtf8(path), std::ios::trunc) << "not a picture";
            Catalogue(path);
        }
        folderId = g_mainCatalog->GetFolderIdByPath(m_folder.File(u"pictures"));
        OnReloadThread([this] { m_panel.LoadFolder(folderId, 0); });
    }

    // The cells that the loaders reported, as the (left, top) of their rectangles.
    std::set<std::pair<WPARAM, LPARAM>> ReportedCells() const
    {
        std::set<std::pair<WPARAM, LPARAM>> cells;
        for (const auto& message : m_mainWindow.Of(WM_THUMB_CELL_LOADED))
            cells.emplace(message.wParam, message.lParam);
        return cells;
    }

    // Paints until the cells from the first index, as many as a paint shows, show their pictures.
    bool PaintUntilShown(int first, int count)
    {
        return PumpUntil([&] {
            Paint();
            for (int index = first; index < first + count; ++index) {
                if (!ShowsPicture(index))
                    return false;
            }
            return true;
        });
    }

    // Paints as the main window does: again whenever the panel has reported a loaded cell since the last paint,
    // and never otherwise; whether the condition came to hold within a time only a stuck loader outlasts.
    bool PaintOnReportsUntil(const std::function<bool()>& done)
    {
        size_t reportsPainted = m_mainWindow.Of(WM_THUMB_CELL_LOADED).size();
        return PumpUntil(
            [&] {
                const size_t reports = m_mainWindow.Of(WM_THUMB_CELL_LOADED).size();
                if (reports != reportsPainted) {
                    reportsPainted = reports;
                    Paint();
                }
                return done();
            },
            kStuckLoader);
    }

    static constexpr int kStuckLoader = 20000;
    int folderId = 0;
};

TEST_F(PanelThreadsTest, EachLoaderReadsTheVisibleCellsAndReportsEachOnce)
{
    FillFolder(12);
    // Two columns; the paint draws two rows more than fit.
    const std::set<std::pair<WPARAM, LPARAM>> visibleCells
        = {{5, 0}, {94, 0}, {5, 92}, {94, 92}, {5, 184}, {94, 184}, {5, 276}, {94, 276}};
    for (int slider : {kSmallSlider, kLargeSlider}) {
        SCOPED_TRACE(slider);
        g_thumbSliderPos = slider;
        OnReloadThread([this] { m_panel.LoadFolder(folderId, 0); });
        m_mainWindow.messages.clear();
        ASSERT_EQ(1, Paint());
        EXPECT_FALSE(ShowsPicture(0));
        ASSERT_TRUE(PumpUntil([&] { return ReportedCells() == visibleCells; }));
        PumpFor(50);
        EXPECT_EQ(visibleCells.size(), m_mainWindow.Of(WM_THUMB_CELL_LOADED).size());
        ASSERT_TRUE(PaintUntilShown(0, 4));
    }
}

TEST_F(PanelThreadsTest, ScrollingRestartsTheLoaderAtTheNewFirstIndex)
{
    FillFolder(60);
    Paint();
    ASSERT_TRUE(PaintUntilShown(0, 4));

    // Twenty rows down: the loader starts there, not where it stopped.
    m_panel.ScrollBy(20 * kCellHeight);
    ASSERT_TRUE(PaintUntilShown(40, 4));

    // Half-way back: nothing was read on the way. The paint draws before it lets the loader go on.
    m_panel.StopThumbnailLoader();
    m_panel.ScrollBy(-10 * kCellHeight);
    Paint();
    EXPECT_FALSE(ShowsPicture(20));
    ASSERT_TRUE(PaintUntilShown(20, 4));
}

TEST_F(PanelThreadsTest, TheThumbnailLoaderStoresPendingCatalogueThumbnailsBetweenItsPasses)
{
    FillFolder(2);
    const CString path = m_folder.File(u"pictures/p001.jpg");
    const int pictureId = g_mainCatalog->GetPictureIdByPath(path);
    g_thumbnailJobQueue.Append({pictureId, path, {}, 0});
    m_panel.StartThumbnailLoader();
    ASSERT_TRUE(PumpUntil([&] {
        return g_mainCatalog->QueryInt("select PIC_LENGTH from PICTURE_INFO where PIC_ID = ?", {pictureId}) > 0;
    }));
    EXPECT_EQ(0, g_thumbnailJobQueue.GetCount());
}

TEST_F(PanelThreadsTest, AVisibleCellShowsTheThumbnailStoredAfterTheLoaderPassedIt)
{
    // The second picture is still being copied when the grid first shows it: its file holds no picture yet.
    FillFolder(4, 1);
    const CString path = m_folder.File(u"pictures/p001.jpg");
    const int pictureId = g_mainCatalog->GetPictureIdByPath(path);
    const CInstalledCatalogPanel installed(m_panel);

    Paint();
    ASSERT_TRUE(PaintOnReportsUntil([this] { return ShowsPicture(0) && ShowsPicture(2) && ShowsPicture(3); }))
        << "the loader went past the second cell";
    EXPECT_FALSE(ShowsPicture(1));

    // The copy ends and the catalogue makes the picture's thumbnail on its workers.
    WritePicture(u"pictures/p001.jpg");
    g_thumbnailJobQueue.Append({pictureId, path, {}, 0});
    EXPECT_TRUE(PaintOnReportsUntil([this] { return ShowsPicture(1); }))
        << "the cell waits for a paint nobody asks for";
    EXPECT_GT(g_mainCatalog->QueryInt("select PIC_LENGTH from PICTURE_INFO where PIC_ID = ?", {pictureId}), 0);
}

TEST_F(PanelThreadsTest, ASelectedCellFollowsTheCatalogueWhileTheLoaderReadsIt)
{
    // The second picture is still being copied; once selected its cell sits in the view list and the mosaic.
    FillFolder(4, 1);
    const CString path = m_folder.File(u"pictures/p001.jpg");
    const int pictureId = g_mainCatalog->GetPictureIdByPath(path);
    const CInstalledCatalogPanel installed(m_panel);
    m_panel.SelectIndex(1);
    ASSERT_EQ(std::vector<int>{pictureId}, m_panel.GetMosaicPictureIds());
    Paint();
    ASSERT_TRUE(PaintOnReportsUntil([this] { return ShowsPicture(0) && ShowsPicture(2) && ShowsPicture(3); }));

    // The thumbnail worker stores the finished copy's thumbnail, then a turn of the picture drops the cell's
    // picture. No paint follows: each time only the loader, reading the cell as it now stands, decodes it.
    WritePicture(u"pictures/p001.jpg");
    g_thumbnailJobQueue.Append({pictureId, path, {}, 0});
    ASSERT_TRUE(PumpUntil([this] { return m_panel.GetDecodedCellCount() == 4; }, kStuckLoader));
    std::thread([&] { m_panel.RefreshPictureCell(pictureId, FALSE, TRUE); }).join();
    ASSERT_TRUE(PumpUntil([this] { return m_panel.GetDecodedCellCount() == 4; }, kStuckLoader));
    Paint();
    EXPECT_TRUE(ShowsPicture(1));
    EXPECT_EQ(std::vector<int>{pictureId}, m_panel.GetMosaicPictureIds());
}

// Whether every picture of the folder has a stored thumbnail that decodes.
bool AllStoredThumbnailsDecode(int pictures)
{
    int decoded = 0;
    for (CSQLite3Cursor row = g_mainCatalog->Query("select PIC_OFFSET, PIC_LENGTH from PICTURE_INFO"); !row.AtEnd();
         row.Step()) {
        const std::vector<BYTE> blob = g_mainCatalog->ReadThumbnailBlob(row.FieldInt(0), row.FieldInt(1));
        CThumbnailImage image;
        if (!blob.empty() && image.LoadFromMemory(blob.data(), static_cast<int>(blob.size())))
            ++decoded;
    }
    return decoded == pictures;
}

TEST_F(PanelThreadsTest, ThumbnailsComeBackWhenTheThumbnailFileIsDeletedOrGarbled)
{
    constexpr int kPictures = 4;
    FillFolder(kPictures);
    for (const int pictureId : m_panel.GetViewPictureIds())
        g_thumbnailJobQueue.Append({pictureId, g_mainCatalog->GetPicturePath(pictureId), {}, 0});
    m_panel.StartThumbnailLoader();
    ASSERT_TRUE(PumpUntil([] { return AllStoredThumbnailsDecode(kPictures); }));
    m_panel.StopThumbnailLoader();

    const std::string thumbnailFile = WideToUtf8(m_folder.File(u"MltThumbs.db"));
    const std::function<void()> damages[] = {
        [&] {
            const auto size = std::filesystem::file_size(thumbnailFile);
            std::ofstream(thumbnailFile, std::ios::binary | std::ios::trunc) << std::string(size, 'Z');
        },
        [&] {
            CloseBrowseTestCatalogue();
            std::filesystem::remove(thumbnailFile);
            ASSERT_TRUE(OpenBrowseTestCatalogue(m_folder.Path()));
        },
    };
    for (const auto& damage : damages) {
        damage();
        ASSERT_FALSE(AllStoredThumbnailsDecode(kPictures));
        OnReloadThread([this] { m_panel.LoadFolder(folderId, 0); });
        ASSERT_TRUE(PaintUntilShown(0, kPictures)) << "the loader reads the pictures' own thumbnails";
        ASSERT_TRUE(PumpUntil([] { return AllStoredThumbnailsDecode(kPictures); })) << "and new ones are stored";
    }
}

TEST_F(PanelThreadsTest, TheTrimmerLeavesAListShorterThanItsBudget)
{
    FillFolder(40);
    m_panel.Init();
    ASSERT_TRUE(PaintUntilShown(0, 4));
    for (int rows : {6, 6, -12}) {
        m_panel.ScrollBy(rows * kCellHeight);
        Paint();
        PumpFor(150);
    }
    // The pictures the loader read are kept: the paint draws before it lets a loader go on, and no stored
    // thumbnail could stand in for them.
    m_panel.StopThumbnailLoader();
    Paint();
    for (int index = 0; index < 4; ++index)
        EXPECT_TRUE(ShowsPicture(index)) << index;
}

TEST_F(PanelThreadsTest, TheTrimmerKeepsTheDecodedPicturesWithinItsBudgetWhileTheGridScrollsBothWays)
{
    constexpr int kPictures = 40;
    constexpr int kBudget = 12;
    FillFolder(kPictures);
    m_panel.SetThumbnailMemory(kBudget * CThumbnailPanel::kDecodedThumbnailBytes);
    m_panel.Init();
    const struct {
        int slider;
        std::uint64_t bytesPerCell;
    } sizes[] = {
        {kSmallSlider, CThumbnailPanel::kDecodedThumbnailBytes},
        {kLargeSlider, CThumbnailPanel::kDecodedLargeBytes},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.slider);
        g_thumbSliderPos = size.slider;
        m_panel.SetThumbnailMemory(kBudget * size.bytesPerCell);
        OnReloadThread([this] { m_panel.LoadFolder(folderId, 0); });
        ASSERT_TRUE(PaintUntilShown(0, 4));
        ASSERT_EQ(kBudget, m_panel.GetCacheBudget());
        // Two columns and two rows show: down to the last page a row at a time, and back up. Every page shows
        // its pictures again, read once more by the loader where the trimmer freed them.
        constexpr int kLastFirstRow = kPictures / 2 - 2;
        std::vector<int> rowSteps(kLastFirstRow, 1);
        rowSteps.insert(rowSteps.end(), kLastFirstRow, -1);
        int firstRow = 0;
        for (int step : rowSteps) {
            m_panel.ScrollBy(step * kCellHeight);
            firstRow += step;
            ASSERT_TRUE(PaintUntilShown(2 * firstRow, 4)) << firstRow;
            ASSERT_TRUE(PumpUntil([this] { return m_panel.GetDecodedCellCount() <= kBudget; }))
                << "row " << firstRow << ": " << m_panel.GetDecodedCellCount() << " cells decoded";
        }
    }
}

TEST_F(PanelThreadsTest, AFolderStillBeingCataloguedGainsItsPicturesAndKeepsWhatItShows)
{
    FillFolder(6);
    const CString folder = m_folder.File(u"pictures");
    CStepThread reload;
    g_sortDirection = 0;
    reload.Run([this] { m_panel.LoadFolder(folderId, 0); });
    g_sortDirection = 1;
    m_panel.ScrollBy(kCellHeight);
    m_panel.SelectIndex(3);
    ASSERT_TRUE(PaintUntilShown(2, 4));
    std::vector<int> shown = m_panel.GetViewPictureIds();

    // The next batch of the folder's import: its pictures follow in the folder's order.
    for (const char16_t* name : {u"pictures/p100.jpg", u"pictures/p050.jpg", u"pictures/p200.jpg"})
        shown.push_back(Catalogue(WritePicture(name)));
    bool extended = false;
    for (int round = 0; round < 2; ++round) {
        reload.Run([&] { extended = m_panel.ExtendLoadedFolder(folder); });
        EXPECT_TRUE(extended);
        EXPECT_EQ(shown, m_panel.GetViewPictureIds()) << "each picture once, after those shown";
    }
    EXPECT_EQ(kCellHeight, m_panel.GetScrollOffset());
    EXPECT_EQ(3, m_panel.GetSelectedIndex());
    EXPECT_EQ(1, m_panel.GetMosaicCellCount()) << "the selection stays picked";
    m_panel.StopThumbnailLoader();
    Paint();
    for (int index = 2; index < 6; ++index)
        EXPECT_TRUE(ShowsPicture(index)) << "the decoded thumbnail of cell " << index << " was kept";

    // Once another load has replaced the list, the reload thread extends it no more; nor does a thread that
    // loaded no list.
    OnReloadThread([this] { m_panel.LoadFolder(folderId, 0); });
    Catalogue(WritePicture(u"pictures/late.jpg"));
    reload.Run([&] { extended = m_panel.ExtendLoadedFolder(folder); });
    EXPECT_FALSE(extended);
    std::thread([&] { extended = m_panel.ExtendLoadedFolder(folder); }).join();
    EXPECT_FALSE(extended);
    EXPECT_EQ(shown, m_panel.GetViewPictureIds());
}

TEST_F(PanelThreadsTest, LoadersAndTrimmerStartAndStopWhileTheyWork)
{
    FillFolder(40);
    m_panel.Init();
    g_sortDirection = 0;
    std::thread reloads([this] {
        for (int reload = 0; reload < 4; ++reload)
            m_panel.LoadFolder(folderId, reload % 2);
    });
    for (int round = 0; round < 24; ++round) {
        g_thumbSliderPos = round % 3 == 0 ? kLargeSlider : kSmallSlider;
        m_panel.ScrollBy(round % 4 == 3 ? -3 * kCellHeight : kCellHeight);
        Paint();
        if (round % 5 == 4) {
            m_panel.StopCacheTrimmer();
            m_panel.StopThumbnailLoader();
            m_panel.StartCacheTrimmer();
        }
        PumpFor(15);
    }
    reloads.join();
    g_sortDirection = 1;
    g_thumbSliderPos = kSmallSlider;
    m_panel.ScrollBy(-m_panel.GetScrollOffset());
    EXPECT_TRUE(PaintUntilShown(0, 4));
    m_panel.Shutdown();
    EXPECT_EQ(0, m_panel.GetViewCellCount());
}

} // namespace

TEST_F(PanelThreadsTest, TheShownPageIsLoadedOnceEveryCellOfTheRowsTheGridShowsHasItsPicture)
{
    const int gridHeight = 2 * kCellHeight;
    EXPECT_FALSE(m_panel.IsShownPageLoaded(gridHeight)) << "an empty list";
    // Two columns: the unreadable picture opens the third row, drawn by a paint but out of the grid.
    FillFolder(12, 4);
    // Laid out as for a paint, with no loader started yet.
    m_panel.SetLayoutFromRect(RECT{0, 0, m_canvas.Width(), gridHeight});
    EXPECT_FALSE(m_panel.IsShownPageLoaded(gridHeight)) << "placeholders until the loader has read the pictures";
    EXPECT_TRUE(PumpUntil([&] {
        Paint();
        return m_panel.IsShownPageLoaded(gridHeight);
    }));

    // Half a row down the third row shows in part.
    m_panel.ScrollBy(kCellHeight / 2);
    Paint();
    EXPECT_FALSE(m_panel.IsShownPageLoaded(gridHeight));

    // Three rows down it has gone by; the rows now shown are read in their turn.
    m_panel.ScrollBy(3 * kCellHeight - kCellHeight / 2);
    Paint();
    EXPECT_TRUE(PumpUntil([&] {
        Paint();
        return m_panel.IsShownPageLoaded(gridHeight);
    }));
}
