// The picture search pane and its form over a catalogue the tests fill: the fields of the form turned into
// searches, a search stopped by a newer one, the found folders, and the pictures of the pane.

#include "SearchPane.h"
#include "BrowseTestCatalogue.h"
#include "CatalogCaches.h"
#include "CatalogWindows.h"
#include "DateTimeCtrl.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "ResourceModule.h"
#include "SearchRun.h"
#include "SearchWorker.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WorkQueues.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ids of the form's controls, as Control passes them to GetDlgItem; they must match the dialog
// resource.
constexpr int kNameBox = 1682;
constexpr int kKeywordBox = 1639;
constexpr int kLocationBox = 1616;
constexpr int kStartButton = 1544;
constexpr int kStopButton = 1543;
constexpr int kMoreOptionsButton = 1630;
constexpr int kTypeBox = 1705;
constexpr int kSizeCheck = 1249;
constexpr int kWidthEdit = 1317;
constexpr int kHeightEdit = 1594;
constexpr int kDateCheck = 1550;
constexpr int kFirstDate = 1598;
constexpr int kLastDate = 1576;

// The main window's place: counts what the form, the pane and the catalogue's search send it.
class CSearchHostWindow : public CWnd, public ICatalogMainWindow {
public:
    int resultsShown = 0;
    int thumbnailViews = 0;
    int searchesFinished = 0;

    HWND GetSafeHwnd() const override { return CWnd::GetSafeHwnd(); }
    void AddDateToDateTree(const CString&) override {}
    void AddTagToTagTree(const CString&) override {}
    void RemoveDateFromDateTree(const CString&) override {}
    void RemoveTagFromTagTree(const CString&) override {}
    void Invalidate() override {}
    void RefreshPictureCell(int) override {}
    CString GetCurrentFolderPath() override { return {}; }
    void OnCatalogPicturesChanged() override {}
    void OnSearchFoldersChanged() override {}
    void RefreshPicturePath(int) override {}
    bool IsLoggedIn() override { return false; }
    void DeleteFaceNameOnWebService(int) override {}
    void ShowMessageBox(const CString&) override {}
    bool IsShowingFaceBoxes() override { return false; }

protected:
    // Counting does not consume a message: it still goes on to CWnd. The counters only grow, so
    // tests compare them with an earlier value or reset them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CATALOG_PICTURES_CHANGED)
            ++resultsShown;
        if (message == WM_SEARCH_FINISHED)
            ++searchesFinished;
        if (message == WM_COMMAND && LOWORD(wParam) == command_ids::kShowThumbnailsCommand)
            ++thumbnailViews;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SearchPaneTest : public ::testing::Test {
public:
    // The form's control of that id; what a case of a table fills.
    CWnd& Control(int id) { return *m_pane.GetSearchView().GetDlgItem(id); }
    // Sends the notification straight to the form, so its handler has finished when this returns.
    // No mouse input is involved, and the button's own state does not change.
    void Click(int id) { m_pane.GetSearchView().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void Check(int id)
    {
        // The notification alone would leave the box unchecked, so the state is set first and the
        // handler then sees it checked.
        static_cast<CButton&>(Control(id)).SetCheck(BST_CHECKED);
        Click(id);
    }

protected:
    // The caches and result lists are the process's: no test sees another's folders.
    static void ForgetSearchState()
    {
        EmptyCatalogCaches();
        // Starting a new search without running one serves here to clear what the last search left
        // behind.
        BeginNewSearch();
    }

    void SetUp() override
    {
        ForgetSearchState();
        ASSERT_TRUE(OpenBrowseTestCatalogue(m_folder.Path()));
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 640), nullptr, 0));
        // The host must be a real window before the catalogue is told of it, and it is registered
        // before the pane exists, so no search can run without a receiver.
        SetCatalogMainWindow(&m_host);
        ASSERT_TRUE(m_pane.Create(CSearchPane::IDD, &m_host));
        m_pane.MoveWindow(0, 0, 240, 640);
        m_pane.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // Searches run on other threads and use both the catalogue and the host. They are stopped
        // and waited for first; only then is the host unregistered, the windows destroyed and the
        // catalogue closed.
        CPictureSearchWorker::Stop();
        WaitForSearchesToEnd(mlt::test::kWaitPatience);
        SetCatalogMainWindow(nullptr);
        m_pane.DestroyWindow();
        m_host.DestroyWindow();
        CloseBrowseTestCatalogue();
        ForgetSearchState();
    }

    static void SetDate(CWnd& picker, int year, int month, int day)
    {
        static_cast<CDateTimeCtrl&>(picker).SetTime(CTime(year, month, day, 0, 0, 0));
    }
    // Searches the test folder, or with the all-drives entry, as the start button does; the names of what was
    // found.
    std::set<std::string> SearchFolder(bool allDrives = false)
    {
        // The all-drives entry is taken to be the last in the location box; otherwise the test
        // folder is put in the box.
        auto& locations = static_cast<CComboBox&>(Control(kLocationBox));
        if (allDrives)
            locations.SetCurSel(locations.GetCount() - 1);
        else
            PutFolderInLocationBox(locations, m_folder.Path());
        FinishSearch([this] { Click(kStartButton); });
        std::set<std::string> names;
        // The result list holds picture ids, which are turned into bare file names. The set makes
        // the comparison independent of the order in which pictures were found.
        for (const int pictureId : g_pendingViewPictureIds.Snapshot())
            names.insert(WideToUtf8(PathFileName(g_mainCatalog->GetPicturePath(pictureId))));
        return names;
    }
    // Runs the start and waits for the catalogue's word that a search ended, once no search runs any more (the
    // word of a search stopped just before may come first).
    void FinishSearch(const std::function<void()>& start)
    {
        // Read before the start, so that an end reported while the start is still running counts
        // too. Waiting for a higher count alone would not do, as a stopped search can raise it;
        // hence the second condition with a zero wait.
        const int finished = m_host.searchesFinished;
        start();
        EXPECT_TRUE(
            mlt::test::PumpUntil([&] { return m_host.searchesFinished > finished && WaitForSearchesToEnd(0); }));
    }
    int AddPicture(const char16_t* name, const char16_t* date, int width, int height)
    {
        const int pictureId
            = g_mainCatalog->ImportPictureFiles({m_folder.File(name), date, u"2007-10-1 8:5:3"}, FALSE, FALSE);
        EXPECT_GT(pictureId, 0);
        // The import is given no dimensions, and the file need not exist, so the size that the
        // search compares is written directly into the picture's row.
        g_mainCatalog->Execute(
            u"update PICTURE_INFO set PIC_NWIDTH = ?, PIC_NHIGTH = ? where PIC_ID = ?", {width, height, pictureId});
        // Drops the thumbnail job the import may have queued, since these tests are not about
        // thumbnails.
        g_thumbnailJobQueue.RemoveAll();
        return pictureId;
    }
    void SetTag(int pictureId, const char16_t* tag)
    {
        // The tag's node is created on first use and found again later, so two pictures given the
        // same word share one tag id.
        const int tagId = g_mainCatalog->GetOrCreateTagNode(tag);
        g_mainCatalog->Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID = ?", {tagId, pictureId});
    }
    // A JPEG file of that name in the test folder that the catalogue does not know yet.
    void WriteFile(const CString& name)
    {
        // The content is irrelevant, so the picture is tiny, but it is a real JPEG that the disk
        // walk can import.
        CxImage picture(8, 8, 24, kImageTypeBmp);
        ASSERT_TRUE(picture.Save(WideToUtf8(m_folder.File(name)).c_str(), kImageTypeJpg));
    }

    mlt::test::CTempFolder m_folder;
    mlt::test::CResourceScope m_resources{&ProgramResourceModule()};
    // Limits the process-wide list of extensions to the two used here. The initializer runs before
    // SetUp, so the shorter list is in force before the catalogue opens; the destructor puts the
    // old list back after TearDown.
    std::vector<CString> m_savedExtensions = std::exchange(g_pictureExtensions, {u".jpg", u".png"});
    CSearchHostWindow m_host;
    CSearchPane m_pane;

public:
    ~SearchPaneTest() override { g_pictureExtensions = std::move(m_savedExtensions); }
};

// Pictures of the test folder (none on disk, so the disk walk adds nothing): large ones are "sea1" and "hill",
// October 2007 holds "sea1" and "sea2", the tag "beach" is on "sea2"; "far.jpg" lies in another folder.
class SearchCriteriaTest : public SearchPaneTest {
protected:
    void SetUp() override
    {
        // The base sets up the catalogue and the pane first; the pictures below can only be
        // imported into an open catalogue.
        SearchPaneTest::SetUp();
        AddPicture(u"sea1.jpg", u"2007-10-01", 1600, 1200);
        SetTag(AddPicture(u"sea2.png", u"2007-10-31", 640, 480), u"beach");
        AddPicture(u"hill.jpg", u"2008-01-01", 3000, 2000);
        // This picture shares the tag and the month with "sea2" but not the folder, so it shows
        // whether a search was kept to the folder.
        const int far = g_mainCatalog->ImportPictureFiles(
            {u"/elsewhere/far.jpg", u"2007-10-02", u"2007-10-2 8:5:3"}, FALSE, FALSE);
        SetTag(far, u"beach");
        g_thumbnailJobQueue.RemoveAll();
    }
};

TEST_F(SearchCriteriaTest, EachFieldOfTheFormNarrowsTheSearch)
{
    // One row per form field: fill sets the field, allDrives picks the location, and expected
    // lists the file names. The text in what names the row when a check fails.
    struct Case {
        const char* what;
        std::function<void(SearchCriteriaTest&)> fill;
        bool allDrives;
        std::set<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no field: every picture of the folder", [](SearchCriteriaTest&) {}, false,
            {"sea1.jpg", "sea2.png", "hill.jpg"}},
        {"part of the name, in any case", [](SearchCriteriaTest& t) { t.Control(kNameBox).SetWindowText(u"SEA"); },
            false, {"sea1.jpg", "sea2.png"}},
        {"a tag word, in the folder", [](SearchCriteriaTest& t) { t.Control(kKeywordBox).SetWindowText(u"beach"); },
            false, {"sea2.png"}},
        {"a tag word over every drive is the keyword search",
            [](SearchCriteriaTest& t) { t.Control(kKeywordBox).SetWindowText(u"beach"); }, true,
            {"sea2.png", "far.jpg"}},
        {"a file type", [](SearchCriteriaTest& t) { t.Control(kTypeBox).SetWindowText(u".png"); }, false, {"sea2.png"}},
        {"a least width and height",
            [](SearchCriteriaTest& t) {
                // The size edits belong to this check box, so it is switched on before they are
                // filled.
                t.Check(kSizeCheck);
                // Both limits are 1000: 1600 x 1200 and 3000 x 2000 pass, while 640 x 480 fails on
                // both sides.
                t.Control(kWidthEdit).SetWindowText(u"1000");
                t.Control(kHeightEdit).SetWindowText(u"1000");
            },
            false, {"sea1.jpg", "hill.jpg"}},
        {"a range of dates, both ends included",
            [](SearchCriteriaTest& t) {
                t.Check(kDateCheck);
                // The two ends are exactly the dates of "sea1" and "sea2", so excluding either end
                // would lose a picture; "hill", of 1 January 2008, stays outside.
                SetDate(t.Control(kFirstDate), 2007, 10, 1);
                SetDate(t.Control(kLastDate), 2007, 10, 31);
            },
            false, {"sea1.jpg", "sea2.png"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a cleared form, and the keyword box is emptied explicitly, so one
        // row's field cannot narrow the next row's search.
        m_pane.GetSearchView().ResetForm();
        Control(kKeywordBox).SetWindowText(u"");
        c.fill(*this);
        EXPECT_EQ(SearchFolder(c.allDrives), c.expected) << c.what;
        m_pane.ResetSearchForm();
    }
}

TEST_F(SearchCriteriaTest, StartingEmptiesTheGridAndShowsTheResultViewAndEnterWaitsForTheRunningSearch)
{
    // Clears whatever was counted while the pane was being set up, so that the exact count below
    // belongs to this start alone.
    m_host.resultsShown = 0;
    Control(kNameBox).SetWindowText(u"sea");
    PutFolderInLocationBox(static_cast<CComboBox&>(Control(kLocationBox)), m_folder.Path());
    // The checks sit inside the start callback because they must run after the click but before
    // FinishSearch pumps messages, while the form still counts as searching.
    FinishSearch([this] {
        Click(kStartButton);
        EXPECT_EQ(1, m_host.resultsShown);
        EXPECT_EQ(1, m_host.thumbnailViews);
        EXPECT_TRUE(m_pane.GetSearchView().IsSearching());
        EXPECT_FALSE(Control(kStartButton).IsWindowEnabled());
        // A second start while the first runs does nothing.
        m_pane.GetSearchView().OnSearch();
        // The count is still 1, so the second start did not empty the grid again.
        EXPECT_EQ(1, m_host.resultsShown);
    });
    // The typed name went into the box's history.
    EXPECT_NE(CB_ERR, static_cast<CComboBox&>(Control(kNameBox)).FindStringExact(-1, u"sea"));
}

TEST_F(SearchPaneTest, ASearchStoppedByANewerOneAddsNothingToTheNewerOnesResults)
{
    // Enough uncatalogued files that the first search's disk walk is still importing when the second starts.
    for (int i = 0; i < 300; ++i)
        WriteFile(CString(u"old") + Utf8ToCString(std::to_string(i).c_str()) + u".jpg");
    // The only file whose name contains "new"; the 300 others contain "old", so a leftover of the
    // first search is recognisable by its name.
    WriteFile(u"new.jpg");
    Control(kNameBox).SetWindowText(u"old");
    PutFolderInLocationBox(static_cast<CComboBox&>(Control(kLocationBox)), m_folder.Path());
    Click(kStartButton);
    // Waits for a first result, so that the stop meets a search that has already added pictures
    // and not one that has yet to begin.
    mlt::test::PumpUntil([] { return g_pendingViewPictureIds.GetCount() > 0; });
    Click(kStopButton);
    Control(kNameBox).SetWindowText(u"new");
    // The new search starts right after the stop, without waiting for the old one to end; this
    // overlap is what the test is about.
    FinishSearch([this] { Click(kStartButton); });
    // A vector, unlike the set in SearchFolder, also reveals a picture listed twice.
    std::vector<CString> found;
    for (const int pictureId : g_pendingViewPictureIds.Snapshot())
        found.push_back(PathFileName(g_mainCatalog->GetPicturePath(pictureId)));
    EXPECT_EQ(std::vector<CString>{u"new.jpg"}, found);
}

TEST_F(SearchPaneTest, FoundFoldersFillTheTreeAndTheFurtherOptionsMoveTheHeader)
{
    // One picture lies in a subfolder of the test folder and one directly in the root, giving two
    // result folders with different treatment of the trailing separator.
    for (const CString& path : {m_folder.File(u"a/1.jpg"), CString(u"/1.jpg")}) {
        const int pictureId
            = g_mainCatalog->ImportPictureFiles({path, u"2007-10-01", u"2007-10-1 8:5:3"}, FALSE, FALSE);
        // The description is the only place where the word "found" is stored, so the keyword
        // search below has to match on it.
        g_mainCatalog->Execute(u"update PICTURE_INFO set PIC_DES = 'found' where PIC_ID = ?", {pictureId});
    }
    g_thumbnailJobQueue.RemoveAll();
    Control(kKeywordBox).SetWindowText(u"found");
    // The returned names are not needed; the search is run for the folders it finds.
    SearchFolder(true);
    for (int i = 0; i < 2; ++i)
        m_pane.AddResultFolder();
    std::set<CString> items;
    const CCheckImageTreeCtrl& tree = m_pane.GetResultTree();
    // Walks the top level only, as the found folders are expected side by side there, each one
    // checked.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        items.insert(tree.GetItemText(item));
        EXPECT_TRUE(tree.IsChecked(item));
    }
    // The root folder keeps its separator; any other loses it.
    EXPECT_EQ((std::set<CString>{u"/", PathWithoutTrailingSeparator(m_folder.File(u"a"))}), items);

    // GetWindowRect answers in screen coordinates, so the rectangle is converted to the pane's own
    // before its top is compared.
    const auto headerTop = [this] {
        CRect header;
        m_pane.GetDlgItem(1057)->GetWindowRect(&header);
        m_pane.ScreenToClient(&header);
        return header.top;
    };
    EXPECT_EQ(288, headerTop());
    mlt::test::SaveScreenshot(m_pane.GetSafeHwnd(), "search_pane");
    Click(kMoreOptionsButton);
    EXPECT_TRUE(Control(kTypeBox).IsWindowVisible());
    // The further options push the header down by 518 - 288 = 230 pixels. In a pane 640 high that
    // is still above the limit of 640 - 90 = 550.
    EXPECT_EQ(518, headerTop());
    mlt::test::SaveScreenshot(m_pane.GetSafeHwnd(), "search_pane_more_options");
    // At 500 high the limit becomes 410, less than 518, so the header has to move up.
    m_pane.MoveWindow(0, 0, 240, 500);
    EXPECT_EQ(500 - 90, headerTop()) << "held 90 pixels above the pane's bottom";
}

} // namespace
