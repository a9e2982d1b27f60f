// The album page against the service double: the albums it shows, its album and picture commands (the service
// first, the page only after it confirmed), its two workers, and the downloads that leave it.

#include "OutBarAlbumDlg.h"
#include "BarDialogClass.h"
#include "FileSystem.h"
#include "MessageBoxLog.h"
#include "ProgramFolder.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"
#include "WebServiceTestSupport.h"
#include "WinApp.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using mlt::test::PumpUntil;

// Goes into the fsid of the picture records AddPicture makes and, in the last test, into the path
// of the thumbnail files the double serves. The two must agree, or the page asks for files that
// are not there.
constexpr int kThumbnailFolder = 9;

// The left panel and the main window as the page sees them.
class CRecordingAlbumHost final : public IWebAlbumPageHost, public IWebDropTargets {
public:
    // Appends one entry per call, so queued.size() counts the commands that led to downloads and
    // queued[n] holds the jobs of one command.
    int QueueDownloads(std::vector<DownloadJob> jobs) override
    {
        queued.push_back(std::move(jobs));
        return 1;
    }
    void ConnectionLost() override { ++connectionLosses; }
    void ReloadAlbums() override { ++reloads; }
    // An id without a record is left out of the answer rather than given an empty record, so the
    // map may be smaller than the list asked for.
    std::map<CString, WebPictureInfo> PictureRecords(const std::vector<CString>& webIds) const override
    {
        std::map<CString, WebPictureInfo> records;
        for (const CString& webId : webIds) {
            if (const auto found = pictures.find(webId); found != pictures.end())
                records.insert(*found);
        }
        return records;
    }
    void DownloadPictures(const std::vector<CString>& webIds) override { calls.push_back({"download", {}, webIds}); }
    void DeletePictures(const std::vector<CString>& webIds) override { calls.push_back({"delete", {}, webIds}); }
    void AddPicturesToAlbum(const CString& albumId, const std::vector<CString>& webIds) override
    {
        calls.push_back({"add", albumId, webIds});
    }

    // The point is ignored: a test sets dropTarget beforehand and so decides what lies under the
    // mouse. The marked flag goes up here and down in Drop or EndDrop, which lets a test see
    // whether a drag left its marks behind.
    WebDropTarget TrackDrop(CPoint) override
    {
        marked = true;
        return dropTarget;
    }
    WebDropTarget Drop(CPoint) override
    {
        marked = false;
        return dropTarget;
    }
    void EndDrop() override { marked = false; }

    // One picture command that reached the host. albumId stays empty for download and delete,
    // which name no album.
    struct PictureCall {
        std::string operation;
        CString albumId;
        std::vector<CString> webIds;
    };
    std::vector<PictureCall> calls;
    std::vector<std::vector<DownloadJob>> queued;
    int connectionLosses = 0;
    int reloads = 0;
    // Filled by AddPicture; a picture put on the double in any other way has no record here.
    std::map<CString, WebPictureInfo> pictures;
    WebDropTarget dropTarget;
    bool marked = false;
};

// The page with the user's answers given by the test.
class CTestAlbumPage : public COutBarAlbumDlg {
public:
    // False answers album dialogs from dialogAnswer without a window; true runs the page's own
    // dialog, which then needs a CDialogDriver to close it.
    bool realDialog = false;
    bool yes = true;
    std::vector<AlbumDialogRequest> dialogs;
    AlbumDialogAnswer dialogAnswer;

protected:
    // Keeps the request as well as giving the prepared answer, so a test can check the mode, the
    // default name and the album left out. With realDialog set nothing is recorded in dialogs.
    AlbumDialogAnswer RunAlbumDialog(const AlbumDialogRequest& request) override
    {
        if (realDialog)
            return COutBarAlbumDlg::RunAlbumDialog(request);
        dialogs.push_back(request);
        return dialogAnswer;
    }
    bool AskYesNo(const CString&) override { return yes; }
};

// The fixture starts with a page that has a window and a host but no albums. A test first puts
// albums on the double with AddAlbum, then calls SignInPage, which brings them into the page. What
// is added to the double after that stays unseen until Refresh or another load.
class AlbumPageTest : public mlt::test::WebServiceTest {
protected:
    void SetUp() override
    {
        ::setenv("MLT_MESSAGE_BOX_LOG", m_boxLog.c_str(), 1);
        mlt::test::SetUpProgramLook();
        SignIn();
        ASSERT_TRUE(m_parent.CreateEx(
            0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 480), nullptr, 0));
        // Made with new and never deleted here, because the page deletes itself when its window is
        // destroyed.
        m_page = new CTestAlbumPage;
        ASSERT_TRUE(m_page->Create(
            nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 240, 460), &m_parent, 0xE902));
        m_page->OnInitialUpdate();
        // The host and the drop targets are the same recording object. It is a member of the
        // fixture, and TearDown destroys the page before the members go, so the page never
        // outlives it.
        m_page->SetHost(m_host);
        m_page->SetDropTargets(&m_host);
    }
    void TearDown() override
    {
        // The pointer is null when SetUp failed before making the page, or when a test destroyed
        // the window itself and cleared it. Otherwise the workers are stopped while the page still
        // exists.
        if (m_page)
            m_page->StopWorkers();
        m_parent.DestroyWindow(); // the page deletes itself with its window
        ::unsetenv("MLT_MESSAGE_BOX_LOG");
    }

    // Returns the id the double gave the album. The name goes into a quoted literal in the
    // double's notation, so a single quote in it would end the literal early; backslash escapes
    // are read by the double. Pictures are titled p0, p1 and so on.
    std::string AddAlbum(const std::string& name, int pictures = 0)
    {
        const std::string id = Unquote(m_double.Service("add_album", "{'owner': 'ann', 'name': '" + name + "'}"));
        for (int i = 0; i < pictures; ++i)
            AddPicture(id, "p" + std::to_string(i));
        return id;
    }
    // Works on both sides: the double gets the picture in the album, and the host gets the record
    // from which the page can learn title, folder and suffix. Without the second half the page
    // would know the picture by its id alone.
    std::string AddPicture(const std::string& albumId, const std::string& title)
    {
        const std::string webId = Unquote(
            m_double.Service("add_picture", "{'owner': 'ann', 'title': '" + title + "', 'album': '" + albumId + "'}"));
        WebPictureInfo picture;
        picture.webId = Utf8ToCString(webId);
        picture.title = Utf8ToCString(title);
        picture.fsid = kThumbnailFolder;
        picture.suffix = u"jpg";
        m_host.pictures[picture.webId] = picture;
        return webId;
    }
    // The albums are in the tree when this returns: the load needs no pumping, unlike a refresh.
    void SignInPage()
    {
        m_page->LoadAlbums();
        m_page->SetLoginState(1);
    }
    // The refresh runs on a worker and its result reaches the page through the message loop, so
    // the wait has to pump messages; a plain sleep would never see it finish.
    void Refresh()
    {
        m_page->RefreshAlbums();
        ASSERT_TRUE(PumpUntil([&] { return !m_page->IsRefreshRunning(); }));
    }
    // Walks the root item and its siblings, so the texts come in the order shown. An empty tree
    // gives an empty list.
    std::vector<CString> TreeTexts()
    {
        std::vector<CString> texts;
        CTreeCtrl& tree = m_page->GetAlbumTree();
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }
    // Counts siblings from the root: index 0 is the root item itself, index 1 takes one step. An
    // index past the end gives null.
    HTREEITEM TreeItem(int index)
    {
        CTreeCtrl& tree = m_page->GetAlbumTree();
        HTREEITEM item = tree.GetRootItem();
        while (item && index-- > 0)
            item = tree.GetNextSiblingItem(item);
        return item;
    }
    void SelectAlbum(int index) { m_page->GetAlbumTree().SelectItem(TreeItem(index)); }
    // Reads the picture ids out of the text of the double's state, in album order. The album must
    // exist there, since a failed search is not checked.
    std::vector<std::string> AlbumWebIds(const std::string& albumId)
    {
        const std::string albums = m_double.Service("state", "{'what': 'albums'}");
        const std::size_t at = albums.find("'id': '" + albumId + "'");
        const std::size_t list = albums.find("'webids': [", at);
        const std::size_t end = albums.find(']', list);
        std::vector<std::string> ids;
        // The searched text 'webids': [ is 11 characters long, so list + 11 is the first character
        // inside the bracket. For ['W1', 'W2'] the loop takes W1, sets quote to its closing mark,
        // and the next search finds the opening mark of W2. An empty list yields nothing, as the
        // next quote lies beyond end.
        for (std::size_t quote = albums.find('\'', list + 11); quote < end; quote = albums.find('\'', quote + 1)) {
            const std::size_t close = albums.find('\'', quote + 1);
            ids.push_back(albums.substr(quote + 1, close - quote - 1));
            quote = close;
        }
        return ids;
    }
    // Takes a new snapshot on every call, so a test waiting for a request has to call it again
    // inside its wait.
    std::vector<std::string> Methods()
    {
        std::vector<std::string> methods;
        for (const auto& request : m_double.Requests())
            methods.push_back(request.method);
        return methods;
    }
    // A port where nothing listens: the connection is refused.
    void RefuseConnections() { g_rpcEndpoint = {"127.0.0.1", 1}; }

    // Must stay declared before m_boxLog: members are initialized in order of declaration, and the
    // log's path is built from this folder.
    mlt::test::CTempFolder m_folder;
    const std::string m_boxLog = WideToUtf8(m_folder.File(u"boxes.txt"));
    CWinApp m_application;
    CWnd m_parent;
    // Not owned. A test that destroys the parent window must set this to null, or TearDown would
    // call into a deleted page.
    CTestAlbumPage* m_page = nullptr;
    CRecordingAlbumHost m_host;
};

TEST_F(AlbumPageTest, ShowsEachAlbumWithItsPictureCountOnceSignedIn)
{
    AddAlbum("家庭", 7);
    AddAlbum("旅行");

    SignInPage();

    EXPECT_EQ((std::vector<CString>{u"家庭(7)", u"旅行(0)"}), TreeTexts());
    EXPECT_EQ(2u, m_page->GetAlbums().size());
}

TEST_F(AlbumPageTest, LoadsNothingBeforeItsWindowExists)
{
    // May live on the stack because it never gets a window, and so never deletes itself.
    CTestAlbumPage unmade;
    unmade.LoadAlbums();
    EXPECT_TRUE(m_double.Requests().empty());
    EXPECT_TRUE(unmade.GetAlbums().empty());
}

TEST_F(AlbumPageTest, RefreshBringsShownAlbumsUpToDateButLeavesNewOnesForTheNextSignIn)
{
    const std::string id = AddAlbum("家庭", 1);
    SignInPage();
    // Two changes on the service after the load: a picture in an album the page shows, and an
    // album it does not know. The refresh takes up the first, so the count goes from 1 to 2, and
    // passes over the second.
    AddPicture(id, "new");
    AddAlbum("made on the web site");

    Refresh();

    EXPECT_EQ((std::vector<CString>{u"家庭(2)"}), TreeTexts());
}

TEST_F(AlbumPageTest, RefreshThatReachesNoServiceChangesNothing)
{
    const std::string id = AddAlbum("家庭", 1);
    SignInPage();
    AddPicture(id, "new");
    // Comes after the sign-in, so that the load succeeds and the refresh is the call that fails.
    RefuseConnections();

    Refresh();

    EXPECT_EQ((std::vector<CString>{u"家庭(1)"}), TreeTexts());
    EXPECT_EQ(1, m_host.connectionLosses);
}

TEST_F(AlbumPageTest, ARefreshWaitsForTheServiceOnAWorkerAndTheTreeTakesTheAnswerOnceItComes)
{
    const std::string id = AddAlbum("家庭", 1);
    SignInPage();
    m_page->OpenAlbum(TreeItem(0));
    AddPicture(id, "new");
    // The double reads the request a byte a second: the answer is held back until the test lets it go.
    m_double.ReadSlowly(1);

    m_page->RefreshAlbums();

    // Long enough for a wrongly early answer to show up, and far too short for the request to be
    // read at a byte a second.
    mlt::test::PumpFor(300);
    EXPECT_TRUE(m_page->IsRefreshRunning());
    // The open album still has its one picture although the service already holds two: the page's
    // data changes when the answer is taken up, not when the refresh starts.
    EXPECT_EQ(1u, m_page->GetOpenAlbum()->webIds.size());
    m_page->LeaveAlbum(); // the page goes on answering the user meanwhile
    EXPECT_EQ((std::vector<CString>{u"家庭(1)"}), TreeTexts());
    m_double.ReadSlowly(0);
    ASSERT_TRUE(PumpUntil([&] { return !m_page->IsRefreshRunning(); }));
    EXPECT_EQ((std::vector<CString>{u"家庭(2)"}), TreeTexts());
    EXPECT_EQ(0, m_host.connectionLosses);
}

TEST_F(AlbumPageTest, APageThatGoesWhileItsServiceCallsRunStopsThem)
{
    AddAlbum("家庭", 1);
    SignInPage();
    SelectAlbum(0);
    m_double.Stall("mirelto.client.getalbums");
    m_double.Stall("mirelto.client.delalbum");
    // Looks through a fresh list of the requests the double has received.
    const auto asked = [&](const char* method) {
        const std::vector<std::string> methods = Methods();
        return std::find(methods.begin(), methods.end(), method) != methods.end();
    };
    m_page->RefreshAlbums();
    m_page->OnDeleteAlbum();
    // Waits until both calls have arrived at the double. Destroying the window earlier could catch
    // the workers before they are in a call, and the interruption would go untested.
    ASSERT_TRUE(PumpUntil([&] { return asked("mirelto.client.getalbums") && asked("mirelto.client.delalbum"); }));

    // The calls never get their answers: the page's end interrupts them instead of waiting for the service.
    m_parent.DestroyWindow();
    m_page = nullptr;
    // Gives messages still under way from the stopped workers time to arrive, so that a false
    // report of a lost connection would be counted.
    mlt::test::PumpFor(100);
    EXPECT_EQ(0, m_host.connectionLosses) << "a stop is no lost connection";
}

TEST_F(AlbumPageTest, DeletesAnAlbumOnlyOnceTheServiceHasDeletedIt)
{
    // A fault and a refusal differ: with fault the service answers and says no, with refuse there
    // is no answer at all. The second alone counts as a lost connection.
    struct Case {
        const char* name;
        bool yes;
        bool refuse;
        bool fault;
        bool gone;
        int connectionLosses;
    };
    const Case cases[] = {
        {"yes", true, false, false, true, 0},
        {"no", false, false, false, false, 0},
        {"service fault", true, false, true, false, 0},
        {"refused connection", true, true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one page and one double, so both are emptied here; otherwise the albums
        // kept by the failing cases would add to the counts of the next one.
        m_double.Reset();
        SignIn();
        m_page->Clear();
        m_host.connectionLosses = 0;
        m_page->yes = c.yes;
        const std::string id = AddAlbum("家庭", 2);
        SignInPage();
        if (c.fault)
            m_double.AnswerFault("mirelto.client.delalbum", 10006, "backend");
        // Set after SignInPage, which still has to load the album that is to be deleted.
        if (c.refuse)
            RefuseConnections();
        SelectAlbum(0);

        m_page->OnDeleteAlbum();
        // True at once in the case answered with no, where no worker is started.
        ASSERT_TRUE(PumpUntil([&] { return !m_page->IsDeleteRunning(); }));

        // RefuseConnections changed a global, which would also keep the next case from loading its
        // album.
        g_rpcEndpoint = {"127.0.0.1", m_double.Port()};
        EXPECT_EQ(c.gone ? 0u : 1u, TreeTexts().size());
        EXPECT_EQ(c.gone ? 0u : 1u, m_page->GetAlbums().size());
        EXPECT_EQ(c.connectionLosses, m_host.connectionLosses);
        // The id is searched with its quotes, so that an id which merely begins with the same
        // characters does not match.
        const bool onService
            = m_double.Service("state", "{'what': 'albums'}").find("'" + id + "'") != std::string::npos;
        EXPECT_EQ(!c.gone, onService);
    }
}

TEST_F(AlbumPageTest, AnAlbumOpenedWhileItsDeletionRunsIsLeftOnceTheServiceDeletedIt)
{
    AddAlbum("家庭", 2);
    SignInPage();
    SelectAlbum(0);
    // Holds the deletion back long enough for the user to open the very album that is being
    // deleted.
    m_double.ReadSlowly(1);

    m_page->OnDeleteAlbum();
    m_page->OpenAlbum(TreeItem(0));
    ASSERT_NE(nullptr, m_page->GetOpenAlbum());
    m_double.ReadSlowly(0);
    ASSERT_TRUE(PumpUntil([&] { return !m_page->IsDeleteRunning(); }));

    // Taking the album out of the page must also close it: an open album that is no longer in the
    // list would leave the page showing pictures of something gone.
    EXPECT_EQ(COutBarAlbumDlg::kTreeMode, m_page->GetViewMode());
    EXPECT_EQ(nullptr, m_page->GetOpenAlbum());
    EXPECT_TRUE(TreeTexts().empty());
    EXPECT_TRUE(m_page->GetAlbums().empty());
}

TEST_F(AlbumPageTest, NewAndChosenAlbumsJoinTheTreeOnlyWhenTheDialogCreatedThem)
{
    SignInPage();
    WebAlbumInfo created;
    created.id = u"A77";
    created.name = u"新的";

    m_page->dialogAnswer = {true, false, created};
    m_page->OnNewAlbum();
    EXPECT_EQ((std::vector<CString>{u"新的(0)"}), TreeTexts());

    created.id = u"A78";
    created.name = u"选的";
    // The second flag tells ChooseAlbum that the dialog made the album just now. With true the
    // album joins the tree; with false, as below, its id is returned and the tree stays at two.
    m_page->dialogAnswer = {true, true, created};
    EXPECT_EQ(CString(u"A78"), m_page->ChooseAlbum(u"默认"));
    EXPECT_EQ(CString(u"默认"), m_page->dialogs.back().defaultName);
    EXPECT_EQ((std::vector<CString>{u"新的(0)", u"选的(0)"}), TreeTexts());

    m_page->dialogAnswer = {true, false, created};
    EXPECT_EQ(CString(u"A78"), m_page->ChooseAlbum(u"")) << "an album chosen from the list is not added again";
    EXPECT_EQ(2u, TreeTexts().size());

    // An empty answer stands for a cancelled dialog: ChooseAlbum gives an empty id and OnNewAlbum
    // adds nothing.
    m_page->dialogAnswer = {};
    EXPECT_EQ(CString(), m_page->ChooseAlbum(u""));
    m_page->OnNewAlbum();
    EXPECT_EQ(2u, TreeTexts().size());
}

TEST_F(AlbumPageTest, AnAlbumTypedIntoTheChooserIsMadeOnTheServiceAndJoinsTheTree)
{
    AddAlbum("家庭");
    SignInPage();
    m_page->realDialog = true;
    RegisterBarDialogClass();
    CString chosen;
    {
        // Has to exist before ChooseAlbum is called, because that call does not return until its
        // dialog is closed. The driver types the name into control 1606 and presses OK.
        const mlt::test::CDialogDriver user(
            {{0, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)}},
            [](CWnd& dialog) { dialog.GetDlgItem(1606)->SetWindowText(u"新的"); }, kBarDialogClass);
        chosen = m_page->ChooseAlbum(u"");
    }

    ASSERT_FALSE(chosen.IsEmpty());
    // The returned id is looked up in the double's state, which shows that the album was really
    // made there and not just added to the tree.
    EXPECT_NE(std::string::npos, m_double.Service("state", "{'what': 'albums'}").find("'" + WideToUtf8(chosen) + "'"));
    EXPECT_EQ((std::vector<CString>{u"家庭(0)", u"新的(0)"}), TreeTexts());
}

TEST_F(AlbumPageTest, AnEditedAlbumTakesTheNameTheDialogGaveTheService)
{
    AddAlbum("家庭", 3);
    SignInPage();
    SelectAlbum(0);
    // A copy with the id and pictures of the shown album, so that only the name differs. The
    // double keeps the old name, which means the new text in the tree comes from the answer; the
    // count of 3 has to survive the change.
    WebAlbumInfo edited = m_page->GetAlbums().front();
    edited.name = u"亲人";
    m_page->dialogAnswer = {true, true, edited};

    m_page->OnEditAlbum();

    EXPECT_EQ((std::vector<CString>{u"亲人(3)"}), TreeTexts());
    ASSERT_EQ(1u, m_page->dialogs.size());
    EXPECT_EQ(COutBarAlbumDlg::AlbumDialogMode::Edit, m_page->dialogs[0].mode);
}

TEST_F(AlbumPageTest, RemoveWorkerTakesThePicturesOutOnTheServiceThenInThePage)
{
    const std::string id = AddAlbum("家庭", 4);
    SignInPage();
    m_page->OpenAlbum(TreeItem(0));
    ASSERT_EQ(COutBarAlbumDlg::kThumbnailMode, m_page->GetViewMode());
    // The ids in service order, read before the command. Grid cell 1 stands for before[1], so
    // elements 0, 2 and 3 must remain.
    const std::vector<std::string> before = AlbumWebIds(id);
    m_page->GetGrid().SelectOnly(1);

    m_page->OnRemoveFromAlbum();
    ASSERT_TRUE(PumpUntil([&] { return !m_page->IsRemoveWorkerRunning(); }));

    EXPECT_EQ((std::vector<std::string>{before[0], before[2], before[3]}), AlbumWebIds(id));
    EXPECT_EQ(3u, m_page->GetOpenAlbum()->webIds.size());
    EXPECT_EQ((std::vector<CString>{u"家庭(3)"}), TreeTexts());
    // The selection holds positions, not ids. Kept after the removal, position 1 would mean
    // before[2], a picture the user never chose.
    EXPECT_TRUE(m_page->GetGrid().Selection().empty());
}

TEST_F(AlbumPageTest, RemoveWorkerThatReachesNoServiceLeavesTheAlbum)
{
    AddAlbum("家庭", 2);
    SignInPage();
    m_page->OpenAlbum(TreeItem(0));
    m_page->GetGrid().SelectOnly(0);
    RefuseConnections();

    m_page->OnRemoveFromAlbum();
    ASSERT_TRUE(PumpUntil([&] { return !m_page->IsRemoveWorkerRunning(); }));

    EXPECT_EQ(2u, m_page->GetOpenAlbum()->webIds.size());
    EXPECT_EQ(1, m_host.connectionLosses);
}

TEST_F(AlbumPageTest, MoveWorkerMovesOnTheServiceAndHasTheAlbumsReloaded)
{
    const std::string from = AddAlbum("家庭", 3);
    const std::string to = AddAlbum("旅行");
    SignInPage();
    m_page->OpenAlbum(TreeItem(0));
    const std::vector<std::string> before = AlbumWebIds(from);
    m_page->GetGrid().SelectOnly(0);
    m_page->dialogAnswer.ok = true;
    // The id is enough: the target is an album the page already shows, and the move takes place on
    // the service.
    m_page->dialogAnswer.album.id = Utf8ToCString(to);

    m_page->OnMoveToAlbum();
    ASSERT_TRUE(PumpUntil([&] { return !m_page->IsMoveWorkerRunning(); }));

    EXPECT_EQ((std::vector<std::string>{before[1], before[2]}), AlbumWebIds(from));
    EXPECT_EQ((std::vector<std::string>{before[0]}), AlbumWebIds(to));
    // The page does not shift the pictures between its own albums but asks the host for a reload,
    // since two albums changed at once.
    EXPECT_EQ(1, m_host.reloads);
    ASSERT_EQ(1u, m_page->dialogs.size());
    EXPECT_EQ(m_page->GetOpenAlbum(), m_page->dialogs[0].leftOut) << "the open album is no target";
}

TEST_F(AlbumPageTest, PictureCommandsHandTheSelectedPicturesOfThePageToTheWebPicturesPage)
{
    const std::string id = AddAlbum("家庭", 60);
    const std::string other = AddAlbum("旅行");
    SignInPage();
    m_page->OpenAlbum(TreeItem(0));
    const std::vector<std::string> webIds = AlbumWebIds(id);
    m_page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 90)); // the first cell
    m_page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 90));
    // With the control key the second cell joins the first in the selection instead of replacing
    // it.
    m_page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(150, 90));
    m_page->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(150, 90));
    const std::vector<CString> selected{Utf8ToCString(webIds[0]), Utf8ToCString(webIds[1])};
    m_page->dialogAnswer.ok = true;
    m_page->dialogAnswer.album.id = Utf8ToCString(other);

    struct Case {
        UINT command;
        const char* operation;
        std::string albumId;
    };
    // Each command goes through WM_COMMAND as from a menu. Only add asks for an album, so the
    // other two must pass an empty album id even though dialogAnswer holds one.
    const Case cases[] = {{32813, "download", ""}, {32821, "delete", ""}, {41904, "add", other}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        m_host.calls.clear();
        m_page->SendMessage(WM_COMMAND, c.command);
        ASSERT_EQ(1u, m_host.calls.size());
        EXPECT_EQ(c.operation, m_host.calls[0].operation);
        EXPECT_EQ(Utf8ToCString(c.albumId), m_host.calls[0].albumId);
        EXPECT_EQ(selected, m_host.calls[0].webIds);
    }

    m_page->dialogAnswer = {};
    m_host.calls.clear();
    m_page->SendMessage(WM_COMMAND, 41904);
    EXPECT_TRUE(m_host.calls.empty()) << "no album chosen";
}

TEST_F(AlbumPageTest, ASecondCommandWhileAWorkerRunsStartsNothingAndTheStopEndsIt)
{
    AddAlbum("家庭", 2);
    SignInPage();
    m_page->OpenAlbum(TreeItem(0));
    m_page->GetGrid().SelectOnly(0);
    // The removal gets no answer, so its worker keeps running until it is stopped.
    m_double.Stall("mirelto.client.delpicsfromalbum");

    const auto removals = [&] {
        const std::vector<std::string> methods = Methods();
        return std::count(methods.begin(), methods.end(), "mirelto.client.delpicsfromalbum");
    };
    m_page->OnRemoveFromAlbum();
    // The first request must have arrived before the second command is given, or a count of 1
    // would not tell which of them sent it.
    ASSERT_TRUE(PumpUntil([&] { return removals() == 1; }));
    m_page->OnRemoveFromAlbum();
    // Time for a second worker, had one been started, to reach the double and raise the count to
    // 2.
    mlt::test::PumpFor(200);
    EXPECT_EQ(1, removals());

    m_page->StopWorkers();
    EXPECT_FALSE(m_page->IsRemoveWorkerRunning());
    mlt::test::PumpFor(100);
    EXPECT_EQ(2u, m_page->GetOpenAlbum()->webIds.size()) << "a stopped run changes nothing";
    EXPECT_EQ(0, m_host.connectionLosses) << "a stop is no lost connection";
}

TEST_F(AlbumPageTest, AnAlbumDownloadsIntoAFolderOfItsOwnThatNeverLeavesTheParent)
{
    struct Case {
        // As the service sends it, in the double's own notation.
        std::string album;
        std::vector<CString> existing;
        CString folder;
    };
    // A free name is used as it is; a taken one gets the first free number, so with 旅行 and 旅行_1
    // present the folder is 旅行_2. Names with ? or / and the name .. would not do as one folder
    // below the parent and give way to 新建网络相册, which is numbered in the same way. A control
    // character becomes one underscore: a line feed between line and feed gives line_feed.
    const Case cases[] = {
        {"旅行", {}, u"旅行"},
        {"旅行", {u"旅行", u"旅行_1"}, u"旅行_2"},
        {"what?", {}, u"新建网络相册"},
        {"a/b", {u"新建网络相册"}, u"新建网络相册_1"},
        {"..", {}, u"新建网络相册"},
        // Control characters would break the name in every list that shows it, or cut it short.
        {"line\\nfeed\\x1b[31m", {}, u"line_feed_[31m"},
        {"cut\\x00short", {}, u"cut_short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.album);
        m_double.Reset();
        SignIn();
        m_page->Clear();
        m_host.queued.clear();
        mlt::test::CTempFolder parent;
        for (const CString& name : c.existing)
            ASSERT_TRUE(CreateFolder(PathJoin(parent.Path(), name)));
        m_double.Service("add_album", "{'owner': 'ann', 'name': '" + c.album + "'}");
        SignInPage();
        // The id is taken from the page, which has loaded the album without pictures. They are
        // added afterwards, and the Refresh below brings their ids into the page.
        const std::string albumId = WideToUtf8(m_page->GetAlbums().front().id);
        const std::string first = AddPicture(albumId, "first");
        AddPicture(albumId, "second");
        Refresh();

        // The trailing slash must not end up doubled in the target folder, which is compared as
        // text with a path joined without it.
        m_page->DownloadAlbumToFolder(TreeItem(0), parent.Path() + u"/");

        const CString expected = PathJoin(parent.Path(), c.folder);
        EXPECT_TRUE(IsFolder(expected));
        ASSERT_EQ(1u, m_host.queued.size());
        const std::vector<DownloadJob>& jobs = m_host.queued[0];
        ASSERT_EQ(2u, jobs.size());
        EXPECT_EQ(Utf8ToCString(first), jobs[0].webId);
        EXPECT_EQ(CString(u"first"), jobs[0].title);
        for (const DownloadJob& job : jobs) {
            EXPECT_EQ(expected, job.targetFolder);
            // Zero because the pictures go into a plain folder; a drop on a local album sets it to
            // 1.
            EXPECT_EQ(0, job.addToAlbum);
        }
        // Within a batch the first job carries 0 and the one after it 1, so the order of the jobs
        // matters.
        EXPECT_EQ(0, jobs[0].keepAnswer);
        EXPECT_EQ(1, jobs[1].keepAnswer);
    }
}

TEST_F(AlbumPageTest, AFolderThatCannotBeMadeIsReportedAndNothingIsQueued)
{
    AddAlbum("旅行", 1);
    SignInPage();
    mlt::test::CTempFolder parent;
    // A file where the parent folder should be: no folder can be made in it, whoever the user is.
    const CString notAFolder = PathJoin(parent.Path(), u"file");
    mlt::test::WriteFileBytes(notAFolder, "x");

    m_page->DownloadAlbumToFolder(TreeItem(0), notAFolder);

    EXPECT_TRUE(m_host.queued.empty());
    // SetUp directs message boxes into a log file, so the report can be counted here without a
    // window waiting for a click.
    EXPECT_EQ(1u, mlt::gui::ReadMessageBoxLog(m_boxLog).size());
}

TEST_F(AlbumPageTest, DraggedOutAlbumsAndPicturesQueueTheirDownloadsWhereTheyAreDropped)
{
    const std::string id = AddAlbum("旅行", 3);
    SignInPage();
    const std::vector<std::string> webIds = AlbumWebIds(id);
    const HWND page = m_page->GetSafeHwnd();
    // The messages are sent, not posted, so the drop has been handled and its jobs are queued when
    // this returns.
    const auto dragTo = [&](CPoint from, CPoint to) {
        ::SendMessage(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ::SendMessage(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        ::SendMessage(page, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    };
    // The page is 240 wide, so x = 400 lies well beyond its right edge.
    const CPoint outside(400, 100);

    // The whole album from the tree onto a local album.
    SelectAlbum(0);
    m_host.dropTarget = {WebDropTarget::Kind::LocalAlbum, u"假期"};
    dragTo(CPoint(40, 40), outside);
    ASSERT_EQ(1u, m_host.queued.size());
    EXPECT_EQ(3u, m_host.queued[0].size());
    EXPECT_EQ(CString(u"假期"), m_host.queued[0][2].albumName);
    EXPECT_EQ(1, m_host.queued[0][2].addToAlbum);
    EXPECT_FALSE(m_host.marked) << "the marks are cleared at the drop";

    // Two pictures of the open album onto a folder; a release close to the press is a click, not a drop.
    m_page->OpenAlbum(TreeItem(0));
    m_page->GetGrid().SelectOnly(0);
    ::SendMessage(page, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(150, 90));
    ::SendMessage(page, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(150, 90));
    ASSERT_EQ((std::vector<int>{0, 1}), m_page->GetGrid().Selection());
    mlt::test::CTempFolder folder;
    m_host.dropTarget = {WebDropTarget::Kind::Folder, folder.Path()};
    // Moves 3 across and 2 down, which is still a click: the number of batches stays at 1.
    dragTo(CPoint(60, 90), CPoint(63, 92));
    EXPECT_EQ(1u, m_host.queued.size());
    // The press lands on a picture that is already selected and must keep both selected, or the
    // batch would hold one job instead of two.
    dragTo(CPoint(60, 90), outside);
    ASSERT_EQ(2u, m_host.queued.size());
    ASSERT_EQ(2u, m_host.queued[1].size());
    EXPECT_EQ(Utf8ToCString(webIds[0]), m_host.queued[1][0].webId);
    EXPECT_EQ(Utf8ToCString(webIds[1]), m_host.queued[1][1].webId);
    EXPECT_EQ(folder.Path(), m_host.queued[1][0].targetFolder);

    // A refused target queues nothing.
    m_host.dropTarget = {WebDropTarget::Kind::None, {}};
    dragTo(CPoint(60, 90), outside);
    EXPECT_EQ(2u, m_host.queued.size());
}

TEST_F(AlbumPageTest, TheOpenAlbumIsTheUploadTargetAndTheBackTabLeavesIt)
{
    AddAlbum("家庭", 2);
    SignInPage();
    m_page->OpenAlbum(TreeItem(0));
    // While an album is open it counts as the one under the mouse, without any mouse movement.
    EXPECT_EQ(m_page->GetAlbums().front().id, m_page->GetHoverAlbumId());

    ::SendMessage(m_page->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 8));
    ::SendMessage(m_page->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 8));

    EXPECT_EQ(COutBarAlbumDlg::kTreeMode, m_page->GetViewMode());
    EXPECT_EQ(nullptr, m_page->GetOpenAlbum());
    EXPECT_TRUE(m_page->GetAlbumTree().IsWindowVisible());
}

TEST_F(AlbumPageTest, PicturesOfThePageInEachMode)
{
    m_page->SetLoginState(0);
    mlt::test::SaveScreenshot(m_parent.GetSafeHwnd(), "album_page_signed_out");

    AddAlbum("家庭", 7);
    const std::string travel = AddAlbum("旅行", 60);
    AddAlbum("朋友");
    // Sends the thumbnail requests to the double, which serves the files prepared below.
    g_servicePictureHost = "127.0.0.1:" + std::to_string(m_double.Port());
    const std::vector<std::string> webIds = AlbumWebIds(travel);
    // Gives seven pictures distinct colours that fit into a byte: red runs from 40 to 220, blue
    // from 200 down to 50, and x + y reaches at most 119 + 89 = 208.
    for (int i = 0; i < 7; ++i) {
        CxImage picture(120, 90, 24, kImageTypeJpg);
        for (DWORD y = 0; y < 90; ++y)
            for (DWORD x = 0; x < 120; ++x)
                picture.SetPixelColor(x, y,
                    RGBQUAD{
                        static_cast<BYTE>(40 + 30 * i), static_cast<BYTE>(x + y), static_cast<BYTE>(200 - 25 * i), 0});
        const std::vector<BYTE> bytes = mlt::test::JpegOf(picture);
        m_double.ServeFile(
            "/" + std::to_string(kThumbnailFolder) + "/" + webIds[static_cast<std::size_t>(i)] + "_q.jpg", 200,
            std::string(bytes.begin(), bytes.end()));
    }
    SignInPage();
    m_page->SendMessage(WM_SIZE);
    mlt::test::PumpFor(100);
    mlt::test::SaveScreenshot(m_parent.GetSafeHwnd(), "album_page_tree");

    m_page->OpenAlbum(TreeItem(1));
    m_page->GetGrid().SelectOnly(1);
    m_page->Invalidate();
    // Seven files are served for an album of 60 pictures, so waiting for more than seven could run
    // into the time limit.
    EXPECT_TRUE(PumpUntil([&] { return m_page->GetPager().CachedCount() >= 7; }));
    mlt::test::SaveScreenshot(m_parent.GetSafeHwnd(), "album_page_thumbnails");
    // Sixty pictures on two pages mean that a page of this size holds between 30 and 59 cells.
    EXPECT_EQ(2, m_page->GetPager().GetPageCount());
}

} // namespace
