// The web pictures page as a window: the signed-in page of thumbnails loaded from the service double, its
// selection by the keys through the grid, the downloads it queues, its picture commands and menu letters, and
// pictures dragged onto the main window's folders.

#include "OutBarSpaceDlg.h"
#include "Clipboard.h"
#include "GuiTestSupport.h"
#include "ProgramCommandIds.h"
#include "ProgramFolder.h"
#include "TestPictures.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WebServiceEndpoints.h"
#include "WebServiceTestSupport.h"
#include "WebThumbGrid.h"
#include "WebThumbPager.h"
#include "xImage.h"

#include <filesystem>
#include <fstream>

using namespace mlt::test;

namespace {

// The double numbers a picture's owner folder right after its web id ("W" and the number).
int SpaceOwnerFolderOf(const std::string& webId)
{
    // Drops the leading letter and adds one: "W12" gives 12 + 1 = 13. An id without digits after
    // its first character makes stoi throw. The tests use the result both to serve thumbnails and
    // to build the photo page addresses they expect.
    return std::stoi(webId.substr(1)) + 1;
}

// Answers for the user and the desktop: the album chosen, the pages opened.
class CAnsweredSpacePage final : public COutBarSpaceDlg {
public:
    // Empty until a test sets it, and empty stands for a chooser the user cancelled.
    CString chosenAlbum;
    // Addresses in the order the page asked for them. No browser starts, so a test reads the size
    // to learn whether a command opened anything at all.
    std::vector<CString> opened;

protected:
    CString ChooseWebAlbum() override { return chosenAlbum; }
    void OpenInBrowser(const CString& address) override { opened.push_back(address); }
};

// The main window's folder tree: every point right of the page is the folder "/photos/drop", below it nothing.
class CRecordingDropSite final : public IWebDropTargets {
public:
    WebDropTarget TrackDrop(CPoint screen) override
    {
        // Counts each ask during a drag and is not reset between drags, so a test can tell at its
        // end that the page consulted the site at least once.
        ++marks;
        marked = true;
        return TargetAt(screen);
    }
    WebDropTarget Drop(CPoint screen) override
    {
        // Drop and EndDrop both clear the mark, so a drag may end by either call and the test
        // still finds no mark left.
        marked = false;
        return TargetAt(screen);
    }
    void EndDrop() override { marked = false; }

    static WebDropTarget TargetAt(CPoint screen)
    {
        // Only the height is looked at. A point over the page itself, such as (30, 200), therefore
        // also answers with the folder, and it is up to the page not to drop there. Anything lower
        // than 600 gives the default target, which takes nothing.
        if (screen.y > 600)
            return {};
        return {WebDropTarget::Kind::Folder, u"/photos/drop"};
    }
    int marks = 0;
    bool marked = false;
};

std::vector<BYTE> SpaceTestJpeg(int shade)
{
    // RGBQUAD lists blue, green, red. A higher shade lowers blue and raises red: shade 0 gives 200
    // and 60, shade 4 gives 80 and 220. Shade 5 would make red 260 and wrap in the byte, so 4 is
    // the highest usable one. Green reaches at most 119 + 89 = 208.
    CxImage picture(120, 90, 24, kImageTypeJpg);
    for (DWORD y = 0; y < 90; ++y)
        for (DWORD x = 0; x < 120; ++x)
            picture.SetPixelColor(x, y,
                RGBQUAD{static_cast<BYTE>(200 - 30 * shade), static_cast<BYTE>(x + y),
                    static_cast<BYTE>(60 + 40 * shade), 0});
    return JpegOf(picture);
}

class OutBarSpaceDlgTest : public WebServiceTest {
protected:
    void SetUp() override
    {
        SetUpProgramLook();
        // The program folder is a global, so the old value is kept for TearDown to put back.
        m_savedProgramFolder = g_programFolder;
        g_programFolder = Utf8ToCString(m_programFolder.string());
        std::filesystem::create_directories(m_programFolder);
        // Shade 4 sets the placeholder apart from the thumbnails that AddPictures serves with
        // shades 0, 1 and 2, so the two can be told apart in a screenshot. It is written before
        // the page exists.
        const std::vector<BYTE> placeholder = SpaceTestJpeg(4);
        std::ofstream(m_programFolder / "download.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(placeholder.data()), static_cast<std::streamsize>(placeholder.size()));
        ASSERT_TRUE(
            m_leftPanel.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 420), nullptr, 0));
        // The windows nest as panel, bar and page, all at 0,0 and of the same size. A client point
        // of the page is thus also a screen point while the panel stays where it was created.
        ASSERT_TRUE(m_bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 420), &m_leftPanel, 1106));
        m_page = new CAnsweredSpacePage; // deletes itself with its window
        ASSERT_TRUE(m_page->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 420), &m_bar, 0xE901));
        // The page is created by hand and not by a frame, so the fixture makes the first-update
        // call itself.
        static_cast<CView*>(m_page)->OnInitialUpdate();
        // Catches the jobs in place of a real download queue. Each call replaces m_queued, which
        // therefore holds the latest batch and not a sum. The hook is static and captures the
        // fixture, so it must be taken out again in TearDown.
        COutBarSpaceDlg::SetDownloadQueue([this](std::vector<DownloadJob> jobs) { m_queued = std::move(jobs); });
    }
    void TearDown() override
    {
        COutBarSpaceDlg::SetDownloadQueue({});
        // The default folder is static as well. Left set, it would reach the next test, and the
        // check that nothing is queued without a known folder would depend on the order of the
        // tests.
        COutBarSpaceDlg::SetDefaultDownloadFolder({}, false);
        // Destroying the panel destroys its child windows, and the page deletes itself with its
        // window. m_page must not be used after this line.
        m_leftPanel.DestroyWindow();
        g_programFolder = m_savedProgramFolder;
        std::filesystem::remove_all(m_programFolder);
    }

    // Pictures of the user on the service; the first `served` have thumbnails.
    std::vector<CString> AddPictures(int count, int served)
    {
        // Thumbnails are fetched from the double's own port, where ServeFile below puts them.
        g_servicePictureHost = "127.0.0.1:" + std::to_string(m_double.Port());
        std::vector<CString> webIds;
        for (int index = 0; index < count; ++index) {
            // The id numbers start at 1, so the picture at index 4 has gid 5.
            const std::string webId = Unquote(m_double.Service("add_picture",
                "{'owner': 'ann', 'title': 't" + std::to_string(index) + "', 'gid': " + std::to_string(index + 1)
                    + "}"));
            if (index < served) {
                const std::vector<BYTE> bytes = SpaceTestJpeg(index);
                // The path has to match what the page asks for: web id "W7" is served as
                // "/8/W7_q.jpg". Pictures past `served` get no file at all.
                m_double.ServeFile("/" + std::to_string(SpaceOwnerFolderOf(webId)) + "/" + webId + "_q.jpg", 200,
                    std::string(bytes.begin(), bytes.end()));
            }
            webIds.push_back(Utf8ToCString(webId));
        }
        return webIds;
    }
    void SignInPage()
    {
        // The load reads what the service holds at this moment, so a test adds its pictures before
        // it calls this. The pump at the end lets the messages of the load and of the new state be
        // handled before the test sends input.
        SignIn();
        m_page->LoadWebPictures();
        m_page->SetLoginState(1);
        PumpFor(100);
    }
    void Send(UINT message, WPARAM wParam, CPoint client)
    {
        ::SendMessage(m_page->GetSafeHwnd(), message, wParam, MAKELPARAM(client.x, client.y));
    }
    // The centre of a cell's thumbnail square.
    CPoint CellCentre(int cell) const { return m_page->Grid().GetCellRect(cell).CenterPoint(); }

    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const std::filesystem::path m_programFolder
        = std::filesystem::temp_directory_path() / ("space_page_program_" + std::to_string(::getpid()));
    CString m_savedProgramFolder;
    CWnd m_leftPanel;
    CWnd m_bar;
    // Not owned here: the window deletes it.
    CAnsweredSpacePage* m_page = nullptr;
    std::vector<DownloadJob> m_queued;
};

TEST_F(OutBarSpaceDlgTest, SignedInPageShowsTheFirstPageAndMovesTheSelectionByKeys)
{
    SaveScreenshot(m_leftPanel.GetSafeHwnd(), "space_page_signed_out");
    SignIn();
    std::vector<CString> webIds;
    // Sixty pictures are ten more than one page of the grid takes, which makes the second page.
    for (int index = 0; index < 60; ++index) {
        webIds.push_back(Utf8ToCString(Unquote(m_double.Service("add_picture",
            "{'owner': 'ann', 'title': 't" + std::to_string(index) + "', 'gid': " + std::to_string(index + 1) + "}"))));
    }
    m_page->LoadWebPictures();
    m_page->SetLoginState(1);
    PumpFor(200);
    EXPECT_EQ(50, m_page->Pager().CountOnPage());
    EXPECT_EQ(2, m_page->Pager().GetPageCount());
    EXPECT_EQ(webIds[0], m_page->PageWebIds().at(0));
    // The look-up by name goes from web id to gid: index 4 was added with gid 5.
    EXPECT_EQ(std::optional<std::int32_t>(5), m_page->FindItemByName(webIds[4]));
    // Gid 60 belongs to the last picture, which is on the second page. The look-up must therefore
    // search the whole list and not only the fifty pictures shown.
    EXPECT_EQ(std::optional<CString>(webIds[59]), m_page->FindItemById(60));

    // Home goes to cell 0, Right to cell 1 and Down one row on, to 1 + columns. With three columns
    // that is cell 4. The count is read from the grid, as it depends on the width.
    SendKey(m_page->GetSafeHwnd(), VK_HOME);
    SendKey(m_page->GetSafeHwnd(), VK_RIGHT);
    SendKey(m_page->GetSafeHwnd(), VK_DOWN);
    PumpFor(50);
    const int columns = m_page->Grid().Columns();
    EXPECT_EQ(std::vector<int>{1 + columns}, m_page->Grid().Selection());
    m_page->SendMessage(WM_COMMAND, command_ids::kDownloadWebPicturesCommand, 0);
    EXPECT_TRUE(m_queued.empty()) << "no picture folder is known";
    // The folder does not exist and the job is still queued, so queueing does not depend on the
    // folder being there.
    COutBarSpaceDlg::SetDefaultDownloadFolder(u"/nonexistent/folder", false);
    m_page->SendMessage(WM_COMMAND, command_ids::kDownloadWebPicturesCommand, 0);
    ASSERT_EQ(1u, m_queued.size());
    // On the first page a cell's number is also the picture's index in the list.
    EXPECT_EQ(webIds[1 + columns], m_queued[0].webId);
    SaveScreenshot(m_leftPanel.GetSafeHwnd(), "space_page_signed_in");
}

TEST_F(OutBarSpaceDlgTest, PicturesOfThePageSignedInAndOut)
{
    const std::vector<CString> webIds = AddPictures(5, 3);
    SignInPage();
    m_page->SendMessage(WM_SIZE);
    // Thumbnails arrive in the background, so the test pumps until the three served ones are in
    // the cache.
    EXPECT_TRUE(PumpUntil([&] { return m_page->Pager().CachedCount() >= 3; }));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(1));
    Send(WM_LBUTTONUP, 0, CellCentre(1));
    // A move with no button down passes over cell 2. It must leave the selection on cell 1.
    Send(WM_MOUSEMOVE, 0, CellCentre(2));
    PumpFor(100);
    // Served thumbnails are painted; the pictures the service has no thumbnail for show the placeholder.
    SaveScreenshot(m_leftPanel.GetSafeHwnd(), "space_page_signed_in_thumbnails");
    EXPECT_EQ(std::vector<int>{1}, m_page->Grid().Selection());

    m_page->SetLoginState(0);
    PumpFor(50);
    SaveScreenshot(m_leftPanel.GetSafeHwnd(), "space_page_logged_out");
    // Both controls remain children of the page in either state, and signing out only swaps which
    // one is visible.
    EXPECT_FALSE(m_page->GetDlgItem(COutBarSpaceDlg::kPageChooserId)->IsWindowVisible());
    EXPECT_TRUE(m_page->GetDlgItem(COutBarSpaceDlg::kSignedOutPictureId)->IsWindowVisible());
}

TEST_F(OutBarSpaceDlgTest, PictureCommandsActOnTheFirstSelectedPicture)
{
    const std::vector<CString> webIds = AddPictures(4, 0);
    SignInPage();
    // Builds the address the page should give for a picture: "W7" becomes "/photo/8/W7" on the
    // service's web host.
    const auto photoPage = [&](std::size_t index) {
        const std::string webId = WideToUtf8(webIds[index]);
        return Utf8ToCString(
            "http://" + g_serviceWebHost + "/photo/" + std::to_string(SpaceOwnerFolderOf(webId)) + "/" + webId);
    };

    // The double-click comes without a click before it, so it has to open the picture under the
    // pointer and not one selected earlier.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, CellCentre(2));
    ASSERT_EQ(1u, m_page->opened.size());
    EXPECT_EQ(photoPage(2), m_page->opened[0]);

    // The selection keeps the order of the clicks, {3, 0}. The first selected picture is therefore
    // cell 3, not the lowest cell, and the commands below must act on it.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(3));
    Send(WM_LBUTTONUP, 0, CellCentre(3));
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, CellCentre(0));
    Send(WM_LBUTTONUP, MK_CONTROL, CellCentre(0));
    EXPECT_EQ((std::vector<int>{3, 0}), m_page->Grid().Selection());
    m_page->SendMessage(WM_COMMAND, command_ids::kOpenWebPageCommand, 0);
    ASSERT_EQ(2u, m_page->opened.size());
    EXPECT_EQ(photoPage(3), m_page->opened[1]);

    // The menu's letters: "C" copies the link of the selection's first picture.
    SetClipboardText(u"before");
    m_page->SendMessage(WM_MENUCHAR, 'c', 0);
    PumpFor(50);
    EXPECT_EQ(photoPage(3), GetClipboardText());
    m_page->SendMessage(WM_MENUCHAR, 'z', 0);

    // Add to an album: nothing when the user cancels the chooser, else the selection goes to the chosen album.
    const std::string album = Unquote(m_double.Service("add_album", "{'owner': 'ann', 'name': 'trip'}"));
    // chosenAlbum is still empty here, so this first command is the cancelled one.
    m_page->SendMessage(WM_COMMAND, command_ids::kAddToWebAlbumCommand, 0);
    m_page->chosenAlbum = Utf8ToCString(album);
    m_page->SendMessage(WM_COMMAND, command_ids::kAddToWebAlbumCommand, 0);
    // The addition runs in the background, so the service's state is polled. The text sought has
    // both ids side by side, as in "W4', 'W1", which also proves that the order of the selection
    // was kept.
    EXPECT_TRUE(PumpUntil([&] {
        return m_double.Service("state", "{'what': 'albums'}")
                   .find(WideToUtf8(webIds[3]) + "', '" + WideToUtf8(webIds[0]))
            != std::string::npos;
    }));
}

TEST_F(OutBarSpaceDlgTest, DraggedSelectionDownloadsWhereItIsDropped)
{
    const std::vector<CString> webIds = AddPictures(4, 0);
    SignInPage();
    CRecordingDropSite dropSite;
    // A click on cell 0 and a shift-click on cell 2 select the range 0 to 2, three pictures.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(0));
    Send(WM_LBUTTONUP, 0, CellCentre(0));
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, CellCentre(2));
    Send(WM_LBUTTONUP, MK_SHIFT, CellCentre(2));

    struct DropCase {
        const char* name;
        bool withSite;
        CPoint release;
        std::size_t jobs;
    };
    // The folder case must stay last: the checks after the loop read the jobs that it leaves in
    // m_queued.
    const DropCase cases[] = {
        {"no main window to drop on", false, CPoint(400, 100), 0},
        {"released on the page itself", true, CPoint(30, 200), 0},
        {"a place that takes nothing", true, CPoint(400, 700), 0},
        {"a folder of the main window", true, CPoint(400, 100), 3},
    };
    for (const DropCase& drop : cases) {
        SCOPED_TRACE(drop.name);
        // The queue hook writes only when jobs come. Without this, the jobs of one case would be
        // counted in the next.
        m_queued.clear();
        m_page->SetDropTargets(drop.withSite ? &dropSite : nullptr);
        // The press falls on a picture inside the selection. It has to drag all three and must not
        // narrow the selection to this one.
        Send(WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(1));
        Send(WM_MOUSEMOVE, MK_LBUTTON, drop.release);
        Send(WM_LBUTTONUP, 0, drop.release);
        EXPECT_EQ(drop.jobs, m_queued.size());
        EXPECT_EQ(3u, m_page->Grid().Selection().size()) << "a drag keeps the selection";
        EXPECT_FALSE(dropSite.marked) << "the release takes the marks away";
    }
    ASSERT_EQ(3u, m_queued.size());
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(webIds[index], m_queued[index].webId);
        EXPECT_EQ(CString(u"/photos/drop"), m_queued[index].targetFolder);
    }
    EXPECT_GT(dropSite.marks, 0);

    // A press on empty space bands instead: no drag, nothing downloaded.
    m_queued.clear();
    // The release point is the one that gave three jobs above, so only the place of the press can
    // account for the empty queue.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(5, 30));
    Send(WM_MOUSEMOVE, MK_LBUTTON, CPoint(400, 100));
    Send(WM_LBUTTONUP, 0, CPoint(400, 100));
    EXPECT_TRUE(m_queued.empty());
}

} // namespace
