// The friend page and the send-message dialog against the service double: ann is signed in, and her friends'
// pictures are files the double serves.

#include "FrdAlbumView.h"
#include "FriendListCtrl.h"
#include "FriendPageTestSupport.h"
#include "SendMessageDlg.h"

#include "GuiTestSupport.h"
#include "MessageBoxLog.h"
#include "ProgramFolder.h"
#include "RecordingOpener.h"
#include "ServiceDouble.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WebPicDownloader.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"
#include "WindowCapture.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mlt::test {
namespace {

// Control ids of the send-message dialog. The tests fill the title and text edits through them and
// only read the recipients edit.
constexpr int kTitleEdit = 1126;
constexpr int kRecipientsEdit = 32822;
constexpr int kTextEdit = 1143;
constexpr COLORREF kBobColour = RGB(200, 40, 40);
constexpr COLORREF kCarlColour = RGB(40, 90, 200);

// A picture file of one colour, as the picture host serves it.
std::string IconFile(const CTempFolder& folder, COLORREF colour)
{
    // PNG keeps the colour exactly, which the pixel comparison in the first test depends on; a
    // lossy format could shift it. With one colour throughout, scaling does not change the centre
    // either.
    CxImage picture(48, 48, 24, kImageTypePng);
    for (long y = 0; y < 48; ++y) {
        for (long x = 0; x < 48; ++x)
            picture.SetPixelColor(x, y, colour);
    }
    const CString path = folder.File(u"icon.png");
    EXPECT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypePng));
    return ReadFileBytes(path);
}

// A GIF of a few dozen bytes whose logical screen is 10000 × 10000.
std::string GifBombFile(const CTempFolder& folder)
{
    const CString path = folder.File(u"bomb.gif");
    EXPECT_TRUE(CxImage(1, 1, 24).Save(WideToUtf8(path).c_str(), kImageTypeGif));
    std::string bomb = ReadFileBytes(path);
    // Bytes 6 to 9 of a GIF hold the logical screen's width and height, low byte first: 10 27 is
    // 0x2710, or 10000. The image inside stays 1 × 1, so the file remains tiny while its header
    // announces a huge canvas.
    bomb.replace(6, 4, "\x10\x27\x10\x27", 4);
    return bomb;
}

std::string Text(UINT id)
{
    return WideToUtf8(LoadStringResource(id));
}

class FriendListTest : public WebServiceTest {
protected:
    void SetUp() override
    {
        SignIn("ann");
        ASSERT_TRUE(m_panel.CreateEx(0, u"MltWnd", u"", WS_POPUP | WS_VISIBLE, CRect(40, 40, 260, 400), nullptr, 0));
        ASSERT_TRUE(m_page.CreateEx(0, u"MltWnd", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 215, 340), &m_panel, 1));
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 215, 340), &m_page, 428, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
        ASSERT_TRUE(m_grid.SetupGrid());
    }
    void TearDown() override
    {
        // The worker is stopped while the grid's window still exists; the windows then go from the
        // innermost outwards, as destroying a parent would take its children with it.
        m_grid.StopWorker();
        m_grid.DestroyWindow();
        m_page.DestroyWindow();
        m_panel.DestroyWindow();
    }

    // A friend of ann's; with a picture when a colour is given.
    int AddFriend(const std::string& name, std::optional<COLORREF> colour = std::nullopt)
    {
        // The double answers with the new account's id as text. The same id names the picture's
        // path on the host, /u/ and the number, and is the friendId the grid lists.
        const int id = std::stoi(m_double.Service("add_account", "{'name': '" + name + "', 'password': 'p'}"));
        m_double.Service("make_friends", "{'name': 'ann', 'other': '" + name + "'}");
        if (colour)
            m_double.ServeFile("/u/" + std::to_string(id), 200, IconFile(m_folder, *colour));
        return id;
    }
    // Loads the friends as the left panel does after a login: on its login thread.
    void LoadOnLoginThread()
    {
        // The join blocks the window's thread without pumping, so LoadFriends must finish without
        // sending a message to a window of this thread, or both would wait for ever. What it posts
        // is handled by the pumping afterwards.
        std::thread login([this] { m_grid.LoadFriends(); });
        login.join();
        PumpFor(50);
    }
    CPoint CellCentre(int row, int col)
    {
        CRect rect;
        EXPECT_TRUE(m_grid.GetCellRect(row, col, &rect));
        return rect.CenterPoint();
    }
    int FileRequestsOf(const std::string& path)
    {
        const std::vector<std::string> paths = m_double.FileRequests();
        // Whole paths are compared, so requests for /u/12 are not counted for /u/1.
        return static_cast<int>(std::count(paths.begin(), paths.end(), path));
    }
    std::vector<std::string> Boxes() const { return gui::ReadMessageBoxLog(m_environment.BoxLog()); }
    // Changes the endpoint for the calls that follow, so a test first adds its friends through the
    // double and then calls this.
    void AimAtAClosedPort() { g_rpcEndpoint = {"127.0.0.1", 1}; }

    // The order of these members matters: the environment is built from the folder, so the folder
    // has to be constructed before it and destroyed after it.
    CTempFolder m_folder;
    CFriendPageEnvironment m_environment{m_folder, m_double.Port()};
    CStandInLeftPanel m_panel;
    CWnd m_page;
    CFriendListCtrl m_grid{0, 6, 0, 0};
};

TEST_F(FriendListTest, FriendsBecomeRowsAndTheirPicturesArrive)
{
    const int bob = AddFriend("bob", kBobColour);
    const int carl = AddFriend("carl", kCarlColour);
    const int dave = AddFriend("dave"); // the picture host has no picture of dave
    LoadOnLoginThread();

    ASSERT_EQ(3, m_grid.GetRowCount());
    const int ids[] = {bob, carl, dave};
    const char16_t* names[] = {u"bob", u"carl", u"dave"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(ids[row], m_grid.GetFriends()[static_cast<std::size_t>(row)].friendId);
        EXPECT_EQ(CString(names[row]), m_grid.GetItemText(row, CFriendListCtrl::kNameColumn));
        EXPECT_EQ(CFriendListCtrl::kRowHeight, m_grid.GetRowHeight(row));
        for (int col : {CFriendListCtrl::kMessageColumn, CFriendListCtrl::kAlbumColumn, CFriendListCtrl::kSpaceColumn})
            EXPECT_NE(nullptr, m_grid.GetItemBitmap(row, col)) << row << "," << col;
        // The picture column has no cell bitmap even after the load; whether a picture has arrived
        // is asked through HasFriendIcon.
        EXPECT_EQ(nullptr, m_grid.GetItemBitmap(row, CFriendListCtrl::kPictureColumn));
    }

    ASSERT_TRUE(PumpUntil([&] { return m_grid.HasFriendIcon(bob) && m_grid.HasFriendIcon(carl); }));
    // A missing picture is asked for once more past the cache, and then no more.
    ASSERT_TRUE(PumpUntil([&] { return FileRequestsOf("/u/" + std::to_string(dave)) == 2; }));
    // Time for a third request to show up, since a count of 2 reached a moment ago does not prove
    // that the asking has ended.
    PumpFor(300);
    EXPECT_EQ(2, FileRequestsOf("/u/" + std::to_string(dave)));
    EXPECT_FALSE(m_grid.HasFriendIcon(dave));

    // Paints what is still invalid, so that the capture shows the pictures that have just arrived.
    m_grid.UpdateWindow();
    const CWindowImage image = CaptureWindow(m_grid.GetSafeHwnd());
    const CPoint bobPicture = CellCentre(0, CFriendListCtrl::kPictureColumn);
    const CPoint carlPicture = CellCentre(1, CFriendListCtrl::kPictureColumn);
    EXPECT_EQ(kBobColour, image.GetPixel(bobPicture.x, bobPicture.y));
    EXPECT_EQ(kCarlColour, image.GetPixel(carlPicture.x, carlPicture.y));
    SaveScreenshot(m_grid.GetSafeHwnd(), "friend_list");

    // Signed out: no rows, no pictures.
    m_grid.StopWorker();
    m_grid.Clear();
    EXPECT_EQ(0, m_grid.GetRowCount());
    EXPECT_TRUE(m_grid.GetFriends().empty());
    EXPECT_FALSE(m_grid.HasFriendIcon(bob));
}

TEST_F(FriendListTest, PictureBombsNeitherHoldUpTheWindowNorShow)
{
    // bob comes before the bombs because his picture must be fetched while a worker is still free.
    // Once the held downloads occupy all the workers, no other picture can arrive until the
    // release.
    const int bob = AddFriend("bob", kBobColour);
    std::vector<std::string> bombs;
    for (const char* name : {"eve", "fay", "gus", "hal", "ivy"}) {
        bombs.push_back("/u/" + std::to_string(AddFriend(name)));
        m_double.ServeFile(bombs.back(), 200, GifBombFile(m_folder));
        // Held before the friends are loaded, so that even the first request for a bomb waits. The
        // five bombs must be at least as many as the workers, or the waiting count below is never
        // reached.
        m_double.Hold(bombs.back());
    }
    LoadOnLoginThread();

    // Every picture worker waits in a bomb's download, which only the release ends (or the download's own time
    // limit, a minute): meanwhile the window shows bob's picture and runs a call posted to it.
    ASSERT_TRUE(PumpUntil(
        [&] { return m_grid.HasFriendIcon(bob) && m_double.Held(bombs).waiting == CWebPicDownloader::kWorkerCount; }));
    // Stays empty until the posted call has run. The held requests are counted inside that call,
    // so the numbers show how things stood when the window ran it and not some time later.
    std::optional<CServiceDouble::HeldRequests> heldWhenRun;
    gui::PostToUiThread([&] { heldWhenRun = m_double.Held(bombs); });
    ASSERT_TRUE(PumpUntil([&] { return heldWhenRun.has_value(); }));
    EXPECT_EQ((CServiceDouble::HeldRequests{CWebPicDownloader::kWorkerCount, 0}), *heldWhenRun)
        << "the window waited for a download to end";

    // Each bomb is fetched twice (once more past the cache, as a picture that could not be shown) and never shows.
    for (const std::string& bomb : bombs)
        m_double.Release(bomb);
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(
            bombs.begin(), bombs.end(), [&](const std::string& bomb) { return FileRequestsOf(bomb) == 2; });
    }));
    // Lets the outcome of the last downloads reach the window before the check that no bomb shows.
    PumpFor(100);
    for (const FriendInfo& friendInfo : m_grid.GetFriends())
        EXPECT_EQ(friendInfo.friendId == bob, m_grid.HasFriendIcon(friendInfo.friendId)) << friendInfo.friendId;
}

TEST_F(FriendListTest, AServiceThatRefusesLeavesTheListEmptyAndSaysNothing)
{
    // The double does know a friend, so the empty list below comes from the failed call and not
    // from ann having no friends.
    AddFriend("bob", kBobColour);
    AimAtAClosedPort();
    LoadOnLoginThread();
    EXPECT_EQ(0, m_grid.GetRowCount());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FriendListTest, HoverHighlightsOneCellAndNamesItsAction)
{
    AddFriend("bob");
    AddFriend("carl");
    m_grid.LoadFriends();
    ASSERT_EQ(2, m_grid.GetRowCount());
    const HWND grid = m_grid.GetSafeHwnd();

    struct Case {
        int col;
        const char16_t* tip;
        bool highlighted;
    };
    // The picture cell has a tip but no highlight; the three action cells have both. The cases run
    // in one go, so each move also leaves the cell of the case before.
    const Case cases[] = {
        {CFriendListCtrl::kPictureColumn, u"bob的主页", false},
        {CFriendListCtrl::kMessageColumn, u"给bob发消息", true},
        {CFriendListCtrl::kAlbumColumn, u"bob的相册", true},
        {CFriendListCtrl::kSpaceColumn, u"bob的空间", true},
    };
    for (const Case& c : cases) {
        SendMouse(grid, Mouse::Move, CellCentre(0, c.col));
        EXPECT_EQ(CString(c.tip), m_grid.GetTipText()) << c.col;
        EXPECT_EQ(c.highlighted, (m_grid.GetItemState(0, c.col) & CFriendListCtrl::kStateHover) != 0) << c.col;
    }

    // From one row's name to the other row's message icon: only the second is highlighted.
    SendMouse(grid, Mouse::Move, CellCentre(0, CFriendListCtrl::kNameColumn));
    EXPECT_TRUE(m_grid.GetItemState(0, CFriendListCtrl::kNameColumn) & CFriendListCtrl::kStateHover);
    // The last case above left this cell highlighted, so the check shows that a move within one
    // row clears the old highlight too.
    EXPECT_FALSE(m_grid.GetItemState(0, CFriendListCtrl::kSpaceColumn) & CFriendListCtrl::kStateHover);
    SendMouse(grid, Mouse::Move, CellCentre(1, CFriendListCtrl::kMessageColumn));
    EXPECT_FALSE(m_grid.GetItemState(0, CFriendListCtrl::kNameColumn) & CFriendListCtrl::kStateHover);
    EXPECT_TRUE(m_grid.GetItemState(1, CFriendListCtrl::kMessageColumn) & CFriendListCtrl::kStateHover);
    EXPECT_EQ(CString(u"给carl发消息"), m_grid.GetTipText());
    m_grid.UpdateWindow();
    SaveScreenshot(grid, "friend_list_hover");
}

TEST_F(FriendListTest, APictureClickOpensTheFriendsSite)
{
    const int bob = AddFriend("bob");
    m_grid.LoadFriends();
    ASSERT_EQ(1, m_grid.GetRowCount());
    const std::string home = Text(41359);
    struct Case {
        const char* file; // null: no file
        std::string opened;
    };
    const Case cases[] = {
        {nullptr, home},
        {"<Mirelto><PrivateSite SuffixURL=\".old.example\"/><PrivateSite SuffixURL=\".friends.example/\"/></Mirelto>",
            "http://" + std::to_string(bob) + ".friends.example/"},
        {"<Mirelto><PrivateSite SuffixURL=\"\"/></Mirelto>", home},
        {"<Mirelto><PrivateSite", home},
    };
    for (const Case& c : cases) {
        const CString file = ProgramFile(u"Mirelto.xml");
        // The friends are loaded once while the file changes between clicks, so a click must go by
        // the file as it is then and not as it was at the load.
        if (c.file)
            WriteFileBytes(file, c.file);
        // A new recorder for each case, so its list holds just the address opened by this click.
        const CRecordingOpenerScope opener;
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftDown, CellCentre(0, CFriendListCtrl::kPictureColumn));
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftUp, CellCentre(0, CFriendListCtrl::kPictureColumn));
        EXPECT_EQ(std::vector<std::string>{c.opened}, opener.Opened()) << (c.file ? c.file : "no file");
    }
}

TEST_F(FriendListTest, TheMessageIconsChooseWhoTheMessageGoesTo)
{
    AddFriend("bob");
    AddFriend("carl");
    AddFriend("dave");
    m_grid.LoadFriends();
    ASSERT_EQ(3, m_grid.GetRowCount());
    const HWND grid = m_grid.GetSafeHwnd();
    // The keys travel with both halves of the click; MK_CONTROL adds the clicked friend to those
    // already chosen instead of replacing them.
    const auto click = [&](int row, UINT keys) {
        SendMouse(grid, Mouse::LeftDown, CellCentre(row, CFriendListCtrl::kMessageColumn), keys);
        SendMouse(grid, Mouse::LeftUp, CellCentre(row, CFriendListCtrl::kMessageColumn), keys);
    };

    CString firstRecipients;
    {
        // The driver must exist before the click: the click opens a modal dialog and does not
        // return until that has closed, so nothing after it could press a button.
        const CDialogDriver cancel(
            {ClickOf(IDCANCEL)}, [&](CWnd& dialog) { firstRecipients = ControlText(dialog, kRecipientsEdit); });
        click(0, 0);
    }
    EXPECT_EQ(CString(u"bob;"), firstRecipients);

    CString recipients;
    bool readOnly = false;
    {
        const CDialogDriver send({ClickOf(IDOK)}, [&](CWnd& dialog) {
            recipients = ControlText(dialog, kRecipientsEdit);
            readOnly = (dialog.GetDlgItem(kRecipientsEdit)->GetStyle() & ES_READONLY) != 0;
            dialog.GetDlgItem(kTitleEdit)->SetWindowText(u"hello");
            dialog.GetDlgItem(kTextEdit)->SetWindowText(u"see you");
        });
        // The first click chose bob, and cancelling its dialog did not undo that. Adding row 2
        // with Ctrl gives bob and dave, while carl's row between them stays out.
        click(2, MK_CONTROL);
    }
    EXPECT_EQ(CString(u"bob;dave;"), recipients);
    EXPECT_TRUE(readOnly);
    // One call for all the friends chosen.
    EXPECT_EQ("[{'from': 'ann', 'to': ['bob', 'dave'], 'subject': 'hello', 'content': 'see you'}]",
        m_double.Service("state", "{'what': 'messages'}"));
    // A single box for the message sent; the dialog cancelled before it showed none.
    EXPECT_EQ(std::vector<std::string>{Text(41348)}, Boxes());

    // The friend menu's letter, typed in either case while a menu of the grid is open, sends to the same friends.
    EXPECT_EQ(0, m_grid.SendMessage(WM_MENUCHAR, 'x', 0));
    for (const char16_t letter : {u's', u'S'}) {
        // Emptied so that the wait below ends with this letter's dialog and not with the text left
        // from the one before.
        recipients.Empty();
        const CDialogDriver cancel(
            {ClickOf(IDCANCEL)}, [&](CWnd& dialog) { recipients = ControlText(dialog, kRecipientsEdit); });
        // MNC_CLOSE in the high word of the result makes Windows close the open menu. The dialog
        // need not have appeared when the message returns, hence the pumping that follows.
        EXPECT_EQ(MNC_CLOSE << 16, m_grid.SendMessage(WM_MENUCHAR, letter, 0));
        ASSERT_TRUE(PumpUntil([&] { return !recipients.IsEmpty(); }));
        EXPECT_EQ(CString(u"bob;dave;"), recipients);
    }
}

TEST_F(FriendListTest, TheTestsAreToldEachFriendsCellsWhereTheyAreShown)
{
    AddFriend("bob");
    AddFriend("carl");
    m_grid.LoadFriends();
    ASSERT_EQ(2, m_grid.GetRowCount());
    const auto texts = [](const std::vector<TestControlItem>& items) {
        std::vector<CString> shown;
        for (const TestControlItem& item : items)
            shown.push_back(item.text);
        return shown;
    };

    const std::vector<TestControlItem> items = m_grid.GetTestControlItems(false);
    const std::vector<CString> expected{u"bob的主页", u"bob", u"给bob发消息", u"bob的相册", u"bob的空间", u"carl的主页",
        u"carl", u"给carl发消息", u"carl的相册", u"carl的空间"};
    ASSERT_EQ(expected, texts(items));
    // The items come row by row, five to a friend: item 7 is row 7 / 5 = 1, column 7 % 5 = 2, the
    // cell for a message to carl.
    for (std::size_t i = 0; i < items.size(); ++i) {
        CRect cell;
        ASSERT_TRUE(m_grid.GetCellRect(static_cast<int>(i / 5), static_cast<int>(i % 5), &cell));
        EXPECT_EQ(cell, items[i].rect) << i;
        EXPECT_FALSE(items[i].selected) << i;
    }

    // The message icon chooses carl's row; the dialog it opens is cancelled.
    {
        const CDialogDriver cancel({ClickOf(IDCANCEL)});
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftDown, CellCentre(1, CFriendListCtrl::kMessageColumn));
        SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftUp, CellCentre(1, CFriendListCtrl::kMessageColumn));
    }
    // With true only the cells of chosen rows are listed, here carl's five, which begin at item 5.
    EXPECT_EQ(std::vector<CString>(expected.begin() + 5, expected.end()), texts(m_grid.GetTestControlItems(true)));

    // Under a friend's albums the cells have no place on the screen.
    SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftDown, CellCentre(0, CFriendListCtrl::kAlbumColumn));
    SendMouse(m_grid.GetSafeHwnd(), Mouse::LeftUp, CellCentre(0, CFriendListCtrl::kAlbumColumn));
    // The albums' call ends here, so the double has its request before the next test's reset.
    ASSERT_TRUE(PumpUntil([&] { return !m_grid.GetAlbumView()->IsLoading(); }));
    // The cells may still be listed with their texts, but each must have an empty rectangle, so
    // that no test clicks through the album view.
    for (const TestControlItem& item : m_grid.GetTestControlItems(false))
        EXPECT_TRUE(item.rect.IsRectEmpty()) << WideToUtf8(item.text);
}

// The dialog run alone, for one friend; what the user does happens once it shows.
class SendMessageDlgTest : public FriendListTest {
protected:
    void SetUp() override
    {
        FriendListTest::SetUp();
        m_bob = AddFriend("bob");
    }
    // Makes a new dialog for each call and returns its result. The driver is set up first because
    // DoModal blocks: act runs once the dialog shows, and the messages in then follow to close it.
    INT_PTR Run(const std::function<void(CWnd&)>& act, std::vector<PostedMessage> then)
    {
        const CDialogDriver driver(std::move(then), act);
        CSendMessageDlg dialog(&m_grid);
        dialog.SetRecipients({m_bob}, u"bob;");
        dialog.ReportLostConnectionTo(m_panel.GetSafeHwnd());
        return dialog.DoModal();
    }
    static void Fill(CWnd& dialog, const char16_t* title, const char16_t* text)
    {
        dialog.GetDlgItem(kTitleEdit)->SetWindowText(title);
        dialog.GetDlgItem(kTextEdit)->SetWindowText(text);
    }
    std::string Messages() { return m_double.Service("state", "{'what': 'messages'}"); }

    int m_bob = 0;
};

TEST_F(SendMessageDlgTest, TitleAndTextMustBothBeGiven)
{
    struct Case {
        const char16_t* title;
        const char16_t* text;
        int focused;
    };
    // With both fields empty the title gets the focus, so it is checked before the text.
    const Case cases[] = {
        {u"", u"", kTitleEdit},
        {u"", u"text", kTitleEdit},
        {u"title", u"", kTextEdit},
    };
    for (const Case& c : cases) {
        int focused = 0;
        const INT_PTR result = Run(
            [&](CWnd& dialog) {
                Fill(dialog, c.title, c.text);
                // Sent and not posted, so the refusal is complete when the focus is read in the
                // next step. The dialog has to stay open for that; the driver cancels it
                // afterwards.
                dialog.SendMessage(WM_COMMAND, IDOK);
                const CWnd* focus = CWnd::GetFocus();
                focused = focus ? focus->GetDlgCtrlID() : 0;
            },
            {ClickOf(IDCANCEL)});
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(c.focused, focused);
    }
    // Three refusals with the same text, whichever field was missing.
    EXPECT_EQ(std::vector<std::string>(3, Text(42393)), Boxes());
    // What the service holds, not its requests: a late request of an earlier test may still arrive.
    EXPECT_EQ("[]", Messages());

    // Blanks are a title.
    EXPECT_EQ(IDOK, Run([](CWnd& dialog) { Fill(dialog, u"  ", u"text"); }, {ClickOf(IDOK)}));
    // The two blanks arrive untrimmed, so only a title of length zero is refused.
    EXPECT_EQ("[{'from': 'ann', 'to': ['bob'], 'subject': '  ', 'content': 'text'}]", Messages());
}

TEST_F(SendMessageDlgTest, AChineseMessageReachesTheServiceAsTyped)
{
    const std::u16string title = u"周末聚会";
    // The camera lies outside the basic plane: two UTF-16 units here that must become one
    // four-byte UTF-8 sequence. The line break has to survive as well.
    const std::u16string text = u"星期六下午三点，老地方见！\r\n带上相机 📷";
    const INT_PTR result = Run(
        [&](CWnd& dialog) {
            dialog.GetDlgItem(kTitleEdit)->SetFocus();
            // The title goes in as typed characters and the text is set in one piece, so both ways
            // into an edit are covered.
            TypeText(dialog.GetDlgItem(kTitleEdit)->GetSafeHwnd(), title);
            dialog.GetDlgItem(kTextEdit)->SetWindowText(text.c_str());
            dialog.UpdateWindow();
            SaveScreenshot(dialog.GetSafeHwnd(), "send_message");
        },
        {ClickOf(IDOK)});
    EXPECT_EQ(IDOK, result);
    const std::vector<CServiceRequest> requests = m_double.Requests();
    // The calls that added bob are not among these requests; the only one is the message itself.
    // The assertion also guards the access to the first element.
    ASSERT_EQ(1u, requests.size());
    EXPECT_NE(std::string::npos, requests[0].xml.find(Member("subject", Str(WideToUtf8(CString(title.c_str()))))));
    EXPECT_NE(std::string::npos, requests[0].xml.find(Member("content", Str(WideToUtf8(CString(text.c_str()))))));
    EXPECT_EQ(std::vector<std::string>{Text(41348)}, Boxes());
}

TEST_F(SendMessageDlgTest, WhatTheUserSeesWhenTheServiceFails)
{
    // A fault: the service's own message, shown by the client; the dialog closes.
    m_double.AnswerFault("mirelto.client.sendfriendmessage", 10118, "the subject is empty");
    // IDOK says only that the dialog was closed by its send button, not that the message arrived.
    EXPECT_EQ(IDOK, Run([](CWnd& dialog) { Fill(dialog, u"t", u"x"); }, {ClickOf(IDOK)}));
    ASSERT_EQ(1u, Shown().size());
    // The fault carries an English text while a Chinese one is expected, so the fault's string is
    // not shown as it came.
    EXPECT_EQ(CString(u"消息的标题不能为空"), Shown()[0].text);
    EXPECT_TRUE(Boxes().empty());

    // No answer: the left panel is told, the dialog closes without a box of its own.
    AimAtAClosedPort();
    EXPECT_EQ(IDOK, Run([](CWnd& dialog) { Fill(dialog, u"t", u"x"); }, {ClickOf(IDOK)}));
    // The report may still be in the message queue when DoModal returns, so it is pumped before
    // the panel's record is read.
    PumpFor(50);
    EXPECT_EQ(std::vector<LPARAM>{-1}, m_panel.connectionLost);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SendMessageDlgTest, ASlowServiceNeitherFreezesTheDialogNorHoldsItOpen)
{
    // Set before the dialog runs, so that its send meets a service that does not answer.
    m_double.Stall("mirelto.client.sendfriendmessage");
    bool sendingWhileResponsive = false;
    const INT_PTR result = Run(
        [&](CWnd& dialog) {
            Fill(dialog, u"t", u"x");
            dialog.SendMessage(WM_COMMAND, IDOK);
            // The call waits on the service; the dialog still answers.
            auto& sendDialog = static_cast<CSendMessageDlg&>(dialog);
            // Reached only because the send button's command returned while the call was still
            // under way. The edit still gives its text, and the button is disabled, which keeps a
            // second send from starting.
            sendingWhileResponsive = sendDialog.IsSending() && ControlText(dialog, kTitleEdit) == u"t"
                && !dialog.GetDlgItem(IDOK)->IsWindowEnabled();
        },
        {ClickOf(IDCANCEL)});
    EXPECT_TRUE(sendingWhileResponsive);
    // Cancel must end the dialog while the call is still stalled; if closing waited for the
    // answer, Run would be held up here.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace mlt::test
