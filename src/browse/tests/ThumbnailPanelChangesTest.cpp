// The panel following the disk and the catalogue: pictures that another process copies into, renames in or removes
// from the shown folder, seen by the real folder monitor; and picture texts written through the panel.

#include "PanelFixture.h"

#include "CatalogPaths.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "FolderMonitor.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using mlt::test::PumpUntil;

// How soon a change on disk shows in the grid; the sanitizers' builds run several times slower.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kShownWithinMs = 8000;
#else
constexpr int kShownWithinMs = 1000;
#endif

// What the main window does with the monitor's and the catalogue's reports: carries each to the user-interface
// thread and hands it to the panel.
class CPanelLinks : public ICatalogMainWindow, public IFolderMonitorWindow {
public:
    // The folder is kept with a trailing separator, the form in which both interfaces hand it out.
    CPanelLinks(CThumbnailPanel& panel, HWND window, const CString& shownFolder)
        : m_panel(panel),
          m_window(window),
          m_shownFolder(PathWithTrailingSeparator(shownFolder))
    {}

    // ICatalogMainWindow.
    HWND GetSafeHwnd() const override { return m_window; }
    // The empty overrides complete the interface; the tests look at the panel's cells, which these
    // reports do not touch here.
    void AddDateToDateTree(const CString&) override {}
    void AddTagToTagTree(const CString&) override {}
    void RemoveDateFromDateTree(const CString&) override {}
    void RemoveTagFromTagTree(const CString&) override {}
    void Invalidate() override {}
    // The catalogue's report goes to the panel's handling of a removed picture, whatever the name
    // suggests. Ids and paths are captured by value, since the call runs after the report has
    // returned.
    void RefreshPictureCell(int pictureId) override
    {
        OnUiThread([pictureId](CThumbnailPanel& panel) { panel.OnPictureRemoved(pictureId); });
    }
    CString GetCurrentFolderPath() override { return m_shownFolder; }
    void OnCatalogPicturesChanged() override {}
    void OnSearchFoldersChanged() override {}
    void RefreshPicturePath(int pictureId) override
    {
        OnUiThread([pictureId](CThumbnailPanel& panel) { panel.OnPicturePathChanged(pictureId); });
    }
    bool IsLoggedIn() override { return false; }
    void DeleteFaceNameOnWebService(int) override {}
    void ShowMessageBox(const CString&) override {}
    bool IsShowingFaceBoxes() override { return false; }

    // IFolderMonitorWindow.
    int GetCurrentKind() override { return m_panel.GetCurrentKind(); }
    CString GetLastFolder() override { return m_shownFolder; }
    CString GetLastDate() override { return {}; }
    // This report brings a picture the catalogue now has, so it goes to the panel as an added one.
    void RefreshPictureWebState(int pictureId) override
    {
        OnUiThread([pictureId](CThumbnailPanel& panel) { panel.OnPictureAdded(pictureId); });
    }
    void OnFolderAdded(const CString& path) override
    {
        // The last argument tells a file from a folder: FALSE here, TRUE in the report of an added
        // file.
        OnUiThread([path](CThumbnailPanel& panel) { panel.OnPathCreated(path, FALSE, FALSE); });
    }
    void OnFolderRemoved(const CString& path) override
    {
        OnUiThread([path](CThumbnailPanel& panel) { panel.OnPathRemoved(path); });
    }
    // Renamed files and folders take the same way, and so do removed ones: the panel is told only
    // the paths.
    void OnFolderRenamed(const CString& oldPath, const CString& newPath) override { OnFileRenamed(oldPath, newPath); }
    void OnFileAdded(const CString& path) override
    {
        OnUiThread([path](CThumbnailPanel& panel) { panel.OnPathCreated(path, FALSE, TRUE); });
    }
    void OnFileRemoved(const CString& path) override { OnFolderRemoved(path); }
    void OnFileRenamed(const CString& oldPath, const CString& newPath) override
    {
        OnUiThread([oldPath, newPath](CThumbnailPanel& panel) { panel.OnPathRenamed(oldPath, newPath); });
    }
    void ShowNotice(const CString&) override {}

private:
    void OnUiThread(std::function<void(CThumbnailPanel&)> call)
    {
        // The posted call refers to the panel itself and not to this object, so it still works if
        // the links are gone by then, but the panel must outlive every call still waiting.
        mlt::gui::PostToUiThread([&panel = m_panel, call = std::move(call)] { call(panel); });
    }

    CThumbnailPanel& m_panel;
    const HWND m_window;
    const CString m_shownFolder;
};

class PanelChangesTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        m_shown = m_folder.File(u"shown");
        // Both pictures are catalogued before the folder is loaded. Their ids are kept in this
        // order, so m_ids[0] stands for a.jpg and m_ids[1] for b.jpg throughout the tests.
        for (const char16_t* name : {u"shown/a.jpg", u"shown/b.jpg"})
            m_ids.push_back(Catalogue(WritePicture(name)));
        m_panel.ShowFolder(m_shown);
        OnReloadThread([&] { m_panel.LoadFolder(g_mainCatalog->GetFolderIdByPath(m_shown), 0); });
        // The tests rely on this starting point: exactly these two cells, in this order.
        ASSERT_EQ(m_ids, m_panel.GetViewPictureIds());
    }

    void TearDown() override
    {
        // Monitoring stops first, so that no report comes in while the windows are being taken
        // away. Tests that never called StartMonitor have nothing to stop.
        if (m_monitor) {
            EXPECT_TRUE(m_monitor->StopMonitoring());
        }
        m_monitor.reset();
        SetFolderMonitorWindow(nullptr);
        SetCatalogMainWindow(nullptr);
        // The optional is empty unless StartMonitor replaced the extensions, so a list that was
        // empty before is also put back properly.
        if (m_savedExtensions)
            g_pictureExtensions = std::move(*m_savedExtensions);
        PanelFixture::TearDown();
    }

    void StartMonitor()
    {
        m_savedExtensions = std::exchange(g_pictureExtensions, {u".jpg"});
        m_links = std::make_unique<CPanelLinks>(m_panel, m_mainWindow.GetSafeHwnd(), m_shown);
        // Both windows are set before the monitor starts, so its first report already finds a
        // receiver.
        SetCatalogMainWindow(m_links.get());
        SetFolderMonitorWindow(m_links.get());
        FolderMonitorOptions options;
        options.quietTime = 100;
        options.stopWait = 5000;
        // An empty list of mounts keeps the test independent of those of the machine it runs on.
        options.readMounts = [] { return std::vector<MountEntry>(); };
        m_monitor = std::make_unique<CFolderMonitor>(std::move(options));
        m_monitor->StartMonitoring();
        m_monitor->WatchCataloguedFolders();
        // The tests change the disk as soon as this returns, so the requests to watch have to be
        // dealt with by then.
        m_monitor->WaitForRequests();
    }

    // The id of the view cell of that path.
    std::optional<int> CellOf(const CString& path) const
    {
        for (const CThumbnailPanel::CellPlace& cell : m_panel.GetCellPlaces()) {
            if (cell.path == path)
                return cell.pictureId;
        }
        return std::nullopt;
    }

    // Whether the condition came to hold within the time a change on disk may take to show.
    static bool ShowsSoon(const std::function<bool()>& condition) { return PumpUntil(condition, kShownWithinMs); }

    CString m_shown;
    std::vector<int> m_ids;
    std::unique_ptr<CPanelLinks> m_links;
    std::unique_ptr<CFolderMonitor> m_monitor;
    // The picture extensions of the program's settings, which the monitor goes by, as the test found them.
    std::optional<std::vector<CString>> m_savedExtensions;
};

TEST_F(PanelChangesTest, PicturesCopiedRenamedAndRemovedByAnotherProcessShowInTheGrid)
{
    // The source picture is made before monitoring starts and outside the shown folder, so the
    // copy is the first the grid can learn of it.
    const CString elsewhere = WritePicture(u"elsewhere/c.jpg");
    StartMonitor();
    const CString copied = PathJoin(m_shown, u"c.jpg");
    // A separate program makes the change, so the panel can learn of it only through the monitor.
    // The later steps need the file, hence the ASSERT.
    ASSERT_EQ(mlt::test::RunProgram({"cp", WideToUtf8(elsewhere), WideToUtf8(copied)}), 0);
    EXPECT_TRUE(ShowsSoon([&] { return CellOf(copied).has_value(); })) << "a copy into the shown folder";
    const int copiedId = CellOf(copied).value_or(0);
    EXPECT_EQ(copiedId, g_mainCatalog->GetPictureIdByPath(copied)) << "shown as the catalogued picture";

    const CString renamed = PathJoin(m_shown, u"renamed.jpg");
    ASSERT_EQ(mlt::test::RunProgram({"mv", WideToUtf8(PathJoin(m_shown, u"a.jpg")), WideToUtf8(renamed)}), 0);
    // An empty result does not equal an id, so this waits until the new path has a cell and that
    // cell carries the old id. A removal followed by an addition under a new id would not do.
    EXPECT_TRUE(ShowsSoon([&] { return CellOf(renamed) == m_ids[0]; })) << "a rename keeps the picture's cell";
    EXPECT_FALSE(CellOf(PathJoin(m_shown, u"a.jpg")));

    ASSERT_EQ(mlt::test::RunProgram({"rm", WideToUtf8(PathJoin(m_shown, u"b.jpg"))}), 0);
    EXPECT_TRUE(ShowsSoon([&] { return !CellOf(PathJoin(m_shown, u"b.jpg")); })) << "a removed picture's cell goes";

    // The renamed picture keeps its first place and the copy follows it.
    EXPECT_EQ((std::vector<int>{m_ids[0], copiedId}), m_panel.GetViewPictureIds());
}

// The folder monitor shows a new file before the catalogue has it; dragged onto a folder with the catalogued
// pictures, it moves with them, and the main frame hears of no folder moved.
TEST_F(PanelChangesTest, AFileShownBeforeTheCatalogueHasItMovesOntoAFolder)
{
    const CString arrived = WritePicture(u"shown/new.jpg");
    const CString target = m_folder.File(u"target");
    ASSERT_TRUE(CreateFolder(target));
    // The panel is told directly and no monitor runs in this test, so the catalogue does not learn
    // of the file; the check of the id 0 confirms that.
    m_panel.OnPathCreated(arrived, FALSE, TRUE);
    ASSERT_TRUE(CellOf(arrived));
    ASSERT_EQ(0, g_mainCatalog->GetPictureIdByPath(arrived));
    // The selection now mixes two catalogued pictures with one that has no catalogue entry, and
    // one move must carry all three.
    m_panel.SelectAll();

    EXPECT_EQ(1, m_panel.MoveSelectionToFolder(target));
    for (const char16_t* name : {u"a.jpg", u"b.jpg", u"new.jpg"}) {
        EXPECT_TRUE(PathExists(PathJoin(target, name))) << WideToUtf8(name);
        EXPECT_FALSE(PathExists(PathJoin(m_shown, name))) << WideToUtf8(name);
    }
    // The picture has its old id at the new path, so the catalogue followed the move instead of
    // entering a new picture.
    EXPECT_EQ(m_ids[0], g_mainCatalog->GetPictureIdByPath(PathJoin(target, u"a.jpg")));
    EXPECT_FALSE(CellOf(arrived)) << "the moved file's cell goes";
    EXPECT_TRUE(m_host.movedFolders.empty());
}

TEST_F(PanelChangesTest, PictureTextsReachTheCellsOnceTheCatalogueHasThem)
{
    const PictureProperties written{u"sea", u"2008-02-03", u"Oslo", u"by the water"};
    ASSERT_EQ(1, m_panel.ApplyPictureInfo(m_ids, written));
    // The getters answer for the selected cell, so each of the two is selected in turn.
    for (int index : {1, 0}) {
        SCOPED_TRACE(index);
        m_panel.SelectIndex(index);
        EXPECT_EQ(written.place, m_panel.GetCurrentPlace());
        EXPECT_EQ(written.description, m_panel.GetCurrentDescription());
        EXPECT_EQ(written.dateText, m_panel.GetCurrentDateText());
        EXPECT_EQ(written.tagText, m_panel.GetSelectionTagText());
    }

    // A write the catalogue refuses leaves the cells as they were.
    g_catalogueNotWritableTold = true;
    // With this setting SQLite refuses every change on the connection but still reads, so the
    // write itself fails. It is switched off again right after, as the rest of the test and the
    // fixture go on with the same catalogue.
    g_mainCatalog->Execute(u"PRAGMA query_only = ON");
    EXPECT_NE(1, m_panel.ApplyPictureInfo(m_ids, {u"lake", u"2009-01-01", u"Rome", u"other"}));
    g_mainCatalog->Execute(u"PRAGMA query_only = OFF");
    g_catalogueNotWritableTold = false;
    // The loop above ended on index 0, so this selects the other cell and reads its texts afresh.
    m_panel.SelectIndex(1);
    EXPECT_EQ(written.place, m_panel.GetCurrentPlace());
    EXPECT_EQ(written.tagText, m_panel.GetSelectionTagText());
}

} // namespace
