// The friend album view and the friend space view inside the friend page, against the service double: ann is
// signed in, bob is her friend with web pictures and albums, and the picture host serves their thumbnails.

#include "FrdAlbumView.h"
#include "FrdSpaceView.h"
#include "FriendListCtrl.h"
#include "FriendPageTestSupport.h"
#include "ProgramCommandIds.h"

#include "Clipboard.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "MessageBoxLog.h"
#include "ProgramFolder.h"
#include "RecordingOpener.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WebServiceEndpoints.h"
#include "WebServiceTestSupport.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mlt::test {
namespace {

constexpr COLORREF kThumbnailColour = RGB(40, 150, 90);
// Client points on the friends link and the albums link of the view's header. They are fixed
// pixels, so a header whose links move needs new values here.
constexpr CPoint kFriendsCrumb{10, 9};
constexpr CPoint kAlbumsCrumb{60, 9};

// The main window's drop targets: whatever lies outside the view is the target the test sets.
class CStandInDropTargets : public IWebDropTargets {
public:
    WebDropTarget target;
    bool marked = false;

    WebDropTarget TrackDrop(CPoint) override
    {
        marked = target.kind != WebDropTarget::Kind::None;
        return target;
    }
    // Clears the mark itself, so a drag leaves nothing marked whether it ends here or in EndDrop.
    WebDropTarget Drop(CPoint) override
    {
        marked = false;
        return target;
    }
    void EndDrop() override { marked = false; }
};

class FriendViewsTest : public WebServiceTest {
protected:
    void SetUp() override
    {
        SignIn("ann");
        m_thumbnail = ThumbnailFile();
        m_double.Service("add_account", "{'name': 'bob', 'password': 'p'}");
        m_double.Service("make_friends", "{'name': 'ann', 'other': 'bob'}");
        ASSERT_TRUE(m_panel.CreateEx(0, u"MltWnd", u"", WS_POPUP | WS_VISIBLE, CRect(40, 40, 400, 460), nullptr, 0));
        ASSERT_TRUE(m_page.CreateEx(0, u"MltWnd", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 340, 400), &m_panel, 1));
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 340, 400), &m_page, 428, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(m_grid.SetupGrid());
        // Collects the jobs in place of a real queue. Batches are appended, so a test that queues
        // more than once clears m_queued in between.
        m_grid.SetDownloadQueue([this](std::vector<DownloadJob> jobs) {
            m_queued.insert(m_queued.end(), jobs.begin(), jobs.end());
            return 1;
        });
        m_grid.SetDropTargets(&m_targets);
    }
    // Stops the grid's worker before any window goes, so no load is left to report to a destroyed
    // one, then destroys the windows from the innermost outwards.
    void TearDown() override
    {
        m_grid.StopWorker();
        m_grid.DestroyWindow();
        m_page.DestroyWindow();
        m_panel.DestroyWindow();
    }

    // The picture is saved by path, so the JPEG goes through a file in the test's folder and comes
    // back as the bytes to serve.
    std::string ThumbnailFile()
    {
        CxImage picture(60, 45, 24, kImageTypeJpg);
        for (long y = 0; y < 45; ++y)
            for (long x = 0; x < 60; ++x)
                picture.SetPixelColor(x, y, kThumbnailColour);
        const CString path = m_folder.File(u"thumbnail.jpg");
        EXPECT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypeJpg));
        return ReadFileBytes(path);
    }
    // Pictures of bob's, titled "p0", "p1" ..., in the album when one is named; the picture host serves each
    // one's thumbnail (the double numbers a picture's storage right after its web id).
    void AddPictures(int count, const std::string& album = "")
    {
        for (int i = 0; i < count; ++i) {
            const std::string webId = Unquote(m_double.Service(
                "add_picture", "{'owner': 'bob', 'title': 'p" + std::to_string(i) + "', 'album': '" + album + "'}"));
            // The web id is one character followed by a number: w12 gives 12, so the storage
            // number is 13 and the thumbnail is served at /13/w12_q.jpg. An id without digits
            // there would make stoll throw.
            const long long fsid = std::stoll(webId.substr(1)) + 1;
            m_double.ServeFile("/" + std::to_string(fsid) + "/" + webId + "_q.jpg", 200, m_thumbnail);
        }
    }
    std::string AddAlbum(const std::string& name, int pictures)
    {
        const std::string id = Unquote(m_double.Service("add_album", "{'owner': 'bob', 'name': '" + name + "'}"));
        AddPictures(pictures, id);
        return id;
    }
    // bob is ann's single friend, so his icons are in row 0; the column picks the view to open.
    CPoint IconOfBob(int col)
    {
        CRect rect;
        EXPECT_TRUE(m_grid.GetCellRect(0, col, &rect));
        return rect.CenterPoint();
    }
    CFrdSpaceView& OpenSpace()
    {
        // Skipped when the friends are already listed, so a view can be opened again without
        // reloading them.
        if (m_grid.GetRowCount() == 0)
            m_grid.LoadFriends();
        EXPECT_EQ(1, m_grid.GetRowCount());
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftDown, IconOfBob(CFriendListCtrl::kSpaceColumn));
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftUp, IconOfBob(CFriendListCtrl::kSpaceColumn));
        return *m_grid.GetSpaceView();
    }
    CFrdAlbumView& OpenAlbums()
    {
        if (m_grid.GetRowCount() == 0)
            m_grid.LoadFriends();
        EXPECT_EQ(1, m_grid.GetRowCount());
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftDown, IconOfBob(CFriendListCtrl::kAlbumColumn));
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftUp, IconOfBob(CFriendListCtrl::kAlbumColumn));
        return *m_grid.GetAlbumView();
    }
    // Finds an album by its tree text, which carries the picture count, as in Trip(120), and
    // selects it. The reference points at the record held by the tree item's data, so it must not
    // be kept once the tree is filled anew.
    WebAlbumInfo& AlbumInTree(CFrdAlbumView& view, const char16_t* itemText)
    {
        CTreeCtrl& tree = view.GetAlbumTree();
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == itemText) {
                tree.SelectItem(item);
                return *reinterpret_cast<WebAlbumInfo*>(tree.GetItemData(item));
            }
        ADD_FAILURE() << "no album item " << WideToUtf8(itemText);
        // ADD_FAILURE marks the test failed but does not leave the function, so a reference is
        // still owed; the static record outlives the call.
        static WebAlbumInfo none;
        return none;
    }
    // The count is needed beside IsLoading because it tells one page from another: with 51
    // pictures the first page has 50 records and the second has 1.
    bool LoadedPage(const CFriendPictureView& view, std::size_t pictures)
    {
        return !view.IsLoading() && m_grid.GetPicturePage().records.size() == pictures;
    }
    // SetCurSel sends no notification by itself, so the CBN_SELCHANGE a user's choice would cause
    // is sent by hand. SendMessage returns after the handler has run, so a test can check
    // IsLoading right afterwards.
    void ChoosePage(CFriendPictureView& view, UINT comboId, int row)
    {
        view.GetPageChooser().SetCurSel(row);
        view.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(view.GetPageChooser().GetSafeHwnd()));
    }
    std::vector<CString> ChooserRows(CFriendPictureView& view)
    {
        std::vector<CString> rows;
        for (int i = 0; i < view.GetPageChooser().GetCount(); ++i) {
            CString text;
            view.GetPageChooser().GetLBText(i, text);
            rows.push_back(text);
        }
        return rows;
    }
    // The first thumbnail's square shows the served picture (near its colour: it is a JPEG).
    bool FirstThumbnailPainted(CFriendPictureView& view)
    {
        view.UpdateWindow();
        const CPoint centre = view.GetGrid()->GetCellRect(0).CenterPoint();
        const COLORREF shown = CaptureWindow(view.GetSafeHwnd()).GetPixel(centre.x, centre.y);
        // The channel values widen to int before the subtraction, so the difference may be
        // negative and abs is needed. A shown red of 33 to 47 passes against 40.
        return std::abs(GetRValue(shown) - GetRValue(kThumbnailColour)) < 8
            && std::abs(GetGValue(shown) - GetGValue(kThumbnailColour)) < 8
            && std::abs(GetBValue(shown) - GetBValue(kThumbnailColour)) < 8;
    }
    // Compares the full method name, so getfriendalbums does not also count getfriendalbumpics.
    int CallsOf(const std::string& method)
    {
        const std::vector<CServiceRequest> requests = m_double.Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(),
            [&](const CServiceRequest& request) { return request.method == "mirelto.client." + method; }));
    }

    // The order of the members matters: the environment reads the folder while it is built and
    // must be destroyed before it. m_targets and m_queued are destroyed before m_grid, which
    // refers to both, so TearDown has to stop the worker and destroy the grid's window first.
    CTempFolder m_folder;
    CFriendPageEnvironment m_environment{m_folder, m_double.Port()};
    std::string m_thumbnail;
    CStandInLeftPanel m_panel;
    CWnd m_page;
    CFriendListCtrl m_grid{0, 6, 0, 0};
    CStandInDropTargets m_targets;
    std::vector<DownloadJob> m_queued;
};

TEST_F(FriendViewsTest, TheSpaceShowsServicePagesOfTheFriendsPicturesAndTheFriendsLinkLeavesAtThePress)
{
    // The service hands out 50 pictures a page, so 51 give two pages and leave p50 alone on the
    // second.
    AddPictures(51);
    CFrdSpaceView& view = OpenSpace();
    EXPECT_EQ(IFriendViewOwner::kSpaceViewMode, m_grid.GetViewMode());
    EXPECT_TRUE(view.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return LoadedPage(view, 50); }));
    EXPECT_EQ(51, m_grid.GetPicturePage().shownTotal);
    EXPECT_EQ((std::vector<CString>{u"允许查看  51张图片", u"   第1页", u"   第2页"}), ChooserRows(view));
    ASSERT_TRUE(PumpUntil([&] { return FirstThumbnailPainted(view); }));
    // One thumbnail has been waited for; the pause gives the others time to arrive for the
    // screenshot.
    PumpFor(300);
    view.UpdateWindow();
    SaveScreenshot(view.GetSafeHwnd(), "friend_space_view");

    // Scrolling moves the pictures, never the chooser under the header.
    view.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    // Guards the check below: in a view that had not scrolled, the chooser would be in place
    // anyway.
    ASSERT_GT(view.GetScrollPosition().y, 0);
    CRect chooser;
    view.GetPageChooser().GetWindowRect(&chooser);
    view.ScreenToClient(&chooser);
    EXPECT_EQ(CFriendPictureView::kHeaderHeight, chooser.top);

    // Row 0 (the total) loads nothing; row 2 asks for the service's page 2, which holds one picture.
    ChoosePage(view, CFrdSpaceView::kPageComboId, 0);
    EXPECT_FALSE(view.IsLoading());
    ChoosePage(view, CFrdSpaceView::kPageComboId, 2);
    ASSERT_TRUE(PumpUntil([&] { return LoadedPage(view, 1); }));
    EXPECT_EQ(2, view.GetPageChooser().GetCurSel());
    EXPECT_EQ(CString(u"p50"), m_grid.GetPicturePage().records[0].title);

    SendMouse(view.GetSafeHwnd(), Mouse::LeftDown, kFriendsCrumb);
    EXPECT_FALSE(view.IsWindowVisible()) << "the press alone hands the page back";
    EXPECT_EQ(IFriendViewOwner::kListMode, m_grid.GetViewMode());
}

// The total is only the service's word: a chooser row for each page it claims would hold the window for hours.
TEST_F(FriendViewsTest, TheChooserOffersABoundedNumberOfPagesWhateverTotalTheServiceClaims)
{
    // One real picture against a claimed two billion, which at 50 a page would make 40 million
    // rows. The chooser stops at 10000 pages plus the row with the total.
    AddPictures(1);
    m_double.Service("set_account", "{'name': 'bob', 'claimed_picture_count': 2000000000}");
    CFrdSpaceView& view = OpenSpace();
    ASSERT_TRUE(PumpUntil([&] { return LoadedPage(view, 1); }));
    const std::vector<CString> rows = ChooserRows(view);
    ASSERT_EQ(CFriendPictureView::kMostChooserPages + 1, static_cast<int>(rows.size()));
    EXPECT_EQ(CString(u"允许查看  2000000000张图片"), rows.front());
    EXPECT_EQ(CString(u"   第10000页"), rows.back());
}

TEST_F(FriendViewsTest, TheAlbumViewListsTheAlbumsOpensOneByPagesAndItsLinksGoBack)
{
    AddAlbum("Trip", 120);
    AddAlbum("Empty", 0);
    CFrdAlbumView& view = OpenAlbums();
    EXPECT_EQ(IFriendViewOwner::kAlbumViewMode, m_grid.GetViewMode());
    ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetAlbumTree().GetCount() == 2; }));
    view.UpdateWindow();
    SaveScreenshot(view.GetSafeHwnd(), "friend_album_list");

    view.OpenAlbum(AlbumInTree(view, u"Trip(120)"));
    EXPECT_EQ(CFrdAlbumView::kPictureMode, view.GetMode());
    EXPECT_FALSE(view.GetAlbumTree().IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return LoadedPage(view, 50); }));
    // The total's row plus three pages: 120 pictures split into 50, 50 and 20.
    EXPECT_EQ(4, view.GetPageChooser().GetCount());
    ASSERT_TRUE(PumpUntil([&] { return FirstThumbnailPainted(view); }));
    PumpFor(300);
    view.UpdateWindow();
    SaveScreenshot(view.GetSafeHwnd(), "friend_album_pictures");
    ChoosePage(view, CFrdAlbumView::kPageComboId, 3);
    ASSERT_TRUE(PumpUntil([&] { return LoadedPage(view, 20); }));
    EXPECT_EQ(3, view.GetPageChooser().GetCurSel());

    // The albums link returns to the list; the friends link hands the page back.
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDown, kAlbumsCrumb);
    SendMouse(view.GetSafeHwnd(), Mouse::LeftUp, kAlbumsCrumb);
    EXPECT_EQ(CFrdAlbumView::kAlbumListMode, view.GetMode());
    EXPECT_EQ(nullptr, view.GetAlbum());
    EXPECT_TRUE(view.GetAlbumTree().IsWindowVisible());
    EXPECT_TRUE(view.IsWindowVisible());
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDown, kFriendsCrumb);
    EXPECT_TRUE(view.IsWindowVisible()) << "the album view leaves at the release";
    SendMouse(view.GetSafeHwnd(), Mouse::LeftUp, kFriendsCrumb);
    EXPECT_FALSE(view.IsWindowVisible());
    EXPECT_EQ(IFriendViewOwner::kListMode, m_grid.GetViewMode());

    // The albums are not asked for again.
    const int albumCalls = CallsOf("getfriendalbums");
    OpenAlbums();
    EXPECT_EQ(2u, view.GetAlbumTree().GetCount());
    EXPECT_EQ(albumCalls, CallsOf("getfriendalbums"));
}

TEST_F(FriendViewsTest, DraggingTheSelectionOutQueuesItsDownloadsAtTheTarget)
{
    AddPictures(5);
    CFrdSpaceView& view = OpenSpace();
    ASSERT_TRUE(PumpUntil([&] { return LoadedPage(view, 5); }));
    const HWND window = view.GetSafeHwnd();
    const auto& records = m_grid.GetPicturePage().records;
    const CPoint first = view.GetGrid()->GetCellRect(0).CenterPoint();
    const CPoint third = view.GetGrid()->GetCellRect(2).CenterPoint();
    CRect client;
    view.GetClientRect(&client);
    // 30 pixels past the right edge. The moves still go to the view's window, as a mouse captured
    // during a drag would send them.
    const CPoint outside(client.right + 30, 60);

    struct Case {
        WebDropTarget target;
        bool queued;
    };
    // The target's path holds a folder for the first kind and a local album's name for the second,
    // which is why the checks below look for it in targetFolder or in albumName.
    const Case cases[] = {
        {{WebDropTarget::Kind::Folder, u"/pictures/bob"}, true},
        {{WebDropTarget::Kind::LocalAlbum, u"家人"}, true},
        {{WebDropTarget::Kind::None, {}}, false},
    };
    for (const Case& c : cases) {
        m_queued.clear();
        m_targets.target = c.target;
        // Built anew for each case: a plain click selects the first picture alone, and the click
        // with Ctrl adds the third.
        SendMouse(window, Mouse::LeftDown, first);
        SendMouse(window, Mouse::LeftUp, first);
        SendMouse(window, Mouse::LeftDown, third, MK_CONTROL);
        SendMouse(window, Mouse::LeftUp, third, MK_CONTROL);
        ASSERT_EQ((std::vector<int>{0, 2}), view.GetGrid()->Selection());
        // Pressing on a picture that is already selected must not reduce the selection to it, or a
        // single job would be queued below.
        SendMouse(window, Mouse::LeftDown, first);
        SendMouse(window, Mouse::Move, first + CPoint(20, 20), MK_LBUTTON);
        SendMouse(window, Mouse::Move, outside, MK_LBUTTON);
        EXPECT_EQ(c.queued, m_targets.marked);
        SendMouse(window, Mouse::LeftUp, outside);
        EXPECT_FALSE(m_targets.marked) << "the target is unmarked when the drag ends";
        if (!c.queued) {
            EXPECT_TRUE(m_queued.empty());
            continue;
        }
        ASSERT_EQ(2u, m_queued.size());
        const bool intoAlbum = c.target.kind == WebDropTarget::Kind::LocalAlbum;
        for (std::size_t i = 0; i < 2; ++i) {
            const DownloadJob& job = m_queued[i];
            // Cells 0 and 2 were selected, so job 0 matches record 0 and job 1 matches record 2.
            EXPECT_EQ(records[i * 2].webId, job.webId);
            EXPECT_EQ(records[i * 2].title, job.title);
            EXPECT_EQ(intoAlbum ? 1 : 0, job.addToAlbum);
            EXPECT_EQ(intoAlbum ? CString() : c.target.path, job.targetFolder);
            EXPECT_EQ(intoAlbum ? c.target.path : CString(), job.albumName);
            EXPECT_EQ(i == 0 ? 0 : 1, job.keepAnswer);
            EXPECT_EQ(1, job.costsPoints) << "a friend's picture";
        }
    }
}

TEST_F(FriendViewsTest, KeysMoveTheSelectionAndThePhotoPageOpensOrIsCopied)
{
    g_serviceWebHost = "photos.example";
    AddPictures(5);
    CFrdSpaceView& view = OpenSpace();
    ASSERT_TRUE(PumpUntil([&] { return LoadedPage(view, 5); }));
    const HWND window = view.GetSafeHwnd();
    const auto& records = m_grid.GetPicturePage().records;

    // End goes to the last of five pictures, index 4, and Left steps back to 3. The web link
    // copied next is therefore that of records[3].
    SendKey(window, VK_END);
    EXPECT_EQ(std::vector<int>{4}, view.GetGrid()->Selection());
    SendKey(window, VK_LEFT);
    EXPECT_EQ(std::vector<int>{3}, view.GetGrid()->Selection());
    const std::string address
        = "http://photos.example/photo/" + std::to_string(records[3].fsid) + "/" + WideToUtf8(records[3].webId);
    view.SendMessage(WM_COMMAND, command_ids::kCopyWebLinkCommand, 0);
    EXPECT_EQ(address, WideToUtf8(GetClipboardText()));
    SendKey(window, 'D');
    EXPECT_TRUE(view.GetGrid()->Selection().empty());

    const CRecordingOpenerScope opener;
    // The D key has just cleared the selection, so the double-click alone decides that the second
    // picture's page opens.
    SendMouse(window, Mouse::LeftDoubleClick, view.GetGrid()->GetCellRect(1).CenterPoint());
    const std::string second
        = "http://photos.example/photo/" + std::to_string(records[1].fsid) + "/" + WideToUtf8(records[1].webId);
    EXPECT_EQ(std::vector<std::string>{second}, opener.Opened());
}

TEST_F(FriendViewsTest, AWholeAlbumGoesIntoANewFolderItsNameCannotLeave)
{
    AddAlbum("../up", 2);
    AddAlbum("..", 1);
    AddAlbum("Trip", 3);
    CFrdAlbumView& view = OpenAlbums();
    ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetAlbumTree().GetCount() == 3; }));
    // The name ../up, taken from here, would lead to a folder up directly in the test's folder,
    // which must not appear.
    const CString downloads = m_folder.File(u"downloads");
    // Trip and Trip_1 are taken, so the album Trip has to land in Trip_2.
    for (const char16_t* taken : {u"Trip", u"Trip_1"})
        std::filesystem::create_directories(ToFsPath(downloads + u"/" + taken));
    const CString newAlbum = LoadStringResource(42318);

    struct Case {
        const char16_t* item;
        CString folder;
        std::size_t pictures;
    };
    // The order counts: the first album cannot use its own name and takes the substitute one, so
    // the second, equally unusable, finds that folder present and gets _1.
    const Case cases[] = {
        {u"../up(2)", downloads + u"/" + newAlbum, 2},
        {u"..(1)", downloads + u"/" + newAlbum + u"_1", 1},
        {u"Trip(3)", downloads + u"/Trip_2", 3},
    };
    for (const Case& c : cases) {
        m_queued.clear();
        // The extra slashes must vanish: the expected folders have a single one after downloads.
        view.DownloadAlbumToFolder(AlbumInTree(view, c.item), downloads + u"///");
        ASSERT_TRUE(PumpUntil([&] { return !view.IsPreparingDownload(); }));
        EXPECT_TRUE(IsFolder(c.folder)) << WideToUtf8(c.folder);
        ASSERT_EQ(c.pictures, m_queued.size()) << WideToUtf8(c.item);
        for (const DownloadJob& job : m_queued) {
            EXPECT_EQ(c.folder, job.targetFolder);
            EXPECT_EQ(1, job.costsPoints);
            EXPECT_FALSE(job.title.IsEmpty());
        }
    }
    EXPECT_FALSE(IsFolder(m_folder.File(u"up"))) << "nothing is made beside the target folder";

    // The titles were fetched once: the album goes into a local album without asking again.
    const int titleCalls = CallsOf("getfriendalbumpics");
    m_queued.clear();
    view.DownloadAlbumToLocalAlbum(AlbumInTree(view, u"Trip(3)"), u"旅行");
    // Checked without pumping: with the titles at hand the jobs are queued before the call
    // returns.
    EXPECT_EQ(3u, m_queued.size());
    EXPECT_EQ(titleCalls, CallsOf("getfriendalbumpics"));
    EXPECT_EQ(CString(u"旅行"), m_queued.front().albumName);
    EXPECT_EQ(1, m_queued.front().addToAlbum);
}

TEST_F(FriendViewsTest, TheWaitCursorShowsWhileAWholeAlbumIsPreparedForItsDownload)
{
    AddAlbum("Trip", 3);
    CFrdAlbumView& view = OpenAlbums();
    ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetAlbumTree().GetCount() == 1; }));
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    const auto shownCursor = [] {
        // SetCursor returns the cursor it replaces, so the current one is read by setting none and
        // putting it back.
        const HCURSOR shown = ::SetCursor(nullptr);
        ::SetCursor(shown);
        return shown;
    };
    // The double reads the request a byte a second: the titles are held back until the test lets them go.
    m_double.ReadSlowly(1);

    view.DownloadAlbumToLocalAlbum(AlbumInTree(view, u"Trip(3)"), u"旅行");

    EXPECT_EQ(wait, shownCursor());
    // The pointer moving over the album list keeps it.
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    CTreeCtrl& tree = view.GetAlbumTree();
    tree.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(tree.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(wait, shownCursor());
    EXPECT_TRUE(m_queued.empty());

    // Until here the request was held back, which kept the empty queue and the wait cursor
    // observable.
    m_double.ReadSlowly(0);
    ASSERT_TRUE(PumpUntil([&] { return !view.IsPreparingDownload(); }));
    EXPECT_EQ(3u, m_queued.size());
    EXPECT_NE(wait, shownCursor());
}

TEST_F(FriendViewsTest, AServiceWithoutAnswerIsToldToThePanelAndLeavesThePageEmpty)
{
    AddPictures(3);
    // The friends load while the service still answers, so the failure below belongs to the space
    // view's first page alone.
    m_grid.LoadFriends();
    // Relies on nothing listening at port 1 of this machine, so the connection fails.
    g_rpcEndpoint = {"127.0.0.1", 1};
    SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftDown, IconOfBob(CFriendListCtrl::kSpaceColumn));
    CFrdSpaceView& view = *m_grid.GetSpaceView();
    ASSERT_TRUE(PumpUntil([&] { return !m_panel.connectionLost.empty(); }));
    // The panel hears of it exactly once, with -1, and telling the user is left to it: the page
    // opens no message box.
    EXPECT_EQ((std::vector<LPARAM>{-1}), m_panel.connectionLost);
    EXPECT_TRUE(m_grid.GetPicturePage().records.empty());
    EXPECT_EQ(0, m_grid.GetPicturePage().shownTotal);
    EXPECT_TRUE(view.IsWindowVisible());
    EXPECT_TRUE(gui::ReadMessageBoxLog(m_environment.BoxLog()).empty());
}

} // namespace
} // namespace mlt::test
