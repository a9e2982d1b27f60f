// The web album dialog against the service double: what the user types and clicks in each mode, what reaches
// the service, what the caller reads afterwards, and the dialog staying open and usable when the service refuses
// or cannot be reached.

#include "WebAlbumDlg.h"
#include "BarDialogClass.h"
#include "MessageBoxLog.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WebServiceTestSupport.h"
#include "WinApp.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using mlt::test::CallXml;
using mlt::test::Member;
using mlt::test::Str;
using mlt::test::Struct;

// One doing of the user, on the user-interface thread; it is tried again until it says it is done (a step that
// waits for something returns false until it is there).
using Step = std::function<bool(CWebAlbumDlg&)>;

// A loopback port nobody listens on: connections to it are refused.
int RefusingPort()
{
    // The address has port 0, so bind lets the system choose a free port and getsockname reads
    // back which one it was. The socket never listens and is closed at once, which leaves the port
    // with nobody to accept a connection.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

HWND Control(CWebAlbumDlg& dialog, int id)
{
    return dialog.GetDlgItem(id)->GetSafeHwnd();
}

CString TextOf(CWebAlbumDlg& dialog, int id)
{
    return mlt::test::ControlText(dialog, id);
}

// Clicks the control with the left button, as the user does.
void Click(CWebAlbumDlg& dialog, int id)
{
    CRect client;
    dialog.GetDlgItem(id)->GetClientRect(&client);
    // The client rectangle starts at 0,0, so half its size is its middle: a button of 60 by 20 is
    // clicked at 30,10.
    const POINT middle{client.Width() / 2, client.Height() / 2};
    mlt::test::SendMouse(Control(dialog, id), mlt::test::Mouse::LeftDown, middle);
    mlt::test::SendMouse(Control(dialog, id), mlt::test::Mouse::LeftUp, middle);
}

// Empties the field and types into it, as the user does.
Step Type(int id, const std::u16string& text)
{
    // The id and the text are captured by value because the step runs later, on the user-interface
    // thread, when Type has long returned.
    return [id, text](CWebAlbumDlg& dialog) {
        dialog.GetDlgItem(id)->SetFocus();
        dialog.GetDlgItem(id)->SetWindowText(u"");
        mlt::test::TypeText(Control(dialog, id), text);
        return true;
    };
}

// The step is done as soon as the click was sent, whatever the dialog makes of it. Where the
// outcome matters, a waiting step such as CallEnded or MessagesSeen has to follow.
Step ClickOk()
{
    return [](CWebAlbumDlg& dialog) {
        Click(dialog, IDOK);
        return true;
    };
}

Step ClickCancel()
{
    return [](CWebAlbumDlg& dialog) {
        Click(dialog, IDCANCEL);
        return true;
    };
}

// The check runs once and is never retried, so what it expects must already hold; put a step that
// waits in front of it when the state comes from a worker. Its EXPECT failures are recorded
// without stopping the steps that follow.
Step Check(std::function<void(CWebAlbumDlg&)> check)
{
    return [check = std::move(check)](CWebAlbumDlg& dialog) {
        check(dialog);
        return true;
    };
}

// Just the pointer is captured, so the name must outlive the run; string literals do.
Step Picture(const char* name)
{
    return [name](CWebAlbumDlg& dialog) {
        mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), name);
        return true;
    };
}

// The left panel, as far as the dialog tells it of a call that did not reach the service.
class CRecordingLeftPanel : public CWnd {
public:
    // A real window is needed because the dialog reports to a handle with PostMessage. It is
    // created without WS_VISIBLE and so never takes part in the search for an active dialog.
    BOOL Create() { return CreateEx(0, nullptr, u"left panel", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }

    // The number of reports received. They are posted, so the count rises when messages are pumped
    // and not when the dialog sends them.
    int told = 0;

protected:
    LRESULT OnWebCallFailed(WPARAM wParam, LPARAM lParam)
    {
        EXPECT_EQ(0u, wParam);
        EXPECT_EQ(-1, lParam);
        ++told;
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingLeftPanel, CWnd)
ON_MESSAGE(WM_WEB_CONNECTION_LOST, &CRecordingLeftPanel::OnWebCallFailed)
END_MESSAGE_MAP()

class WebAlbumDlgTest : public mlt::test::WebServiceTest {
protected:
    void SetUp() override
    {
        ::setenv("MLT_MESSAGE_BOX_LOG", m_boxLog.c_str(), 1);
        // The look and the dialog's window class are prepared before a test opens a dialog; Run
        // later finds the window by that class. The main window is created before the application
        // is pointed at it.
        mlt::test::SetUpProgramLook();
        RegisterBarDialogClass();
        SignIn();
        ASSERT_TRUE(m_mainWindow.Create());
        m_application.m_pMainWnd = &m_mainWindow;
    }
    void TearDown() override
    {
        // The application lets go of the window before it is destroyed, so m_pMainWnd never points
        // to a dead one.
        m_application.m_pMainWnd = nullptr;
        m_mainWindow.DestroyWindow();
        ::unsetenv("MLT_MESSAGE_BOX_LOG");
    }

    // Runs the dialog modally while the user takes the steps; a step that never gets done cancels the dialog.
    static INT_PTR Run(CWebAlbumDlg& dialog, std::vector<Step> steps)
    {
        // Set by the test's thread when DoModal has returned and read by the user thread, hence
        // atomic.
        std::atomic<bool> ended{false};
        // DoModal blocks the calling thread until the dialog closes, so a second thread plays the
        // user. It touches the dialog through CallOnUiThread or posted messages, apart from the
        // window queries in the loop below.
        std::thread user([&dialog, &ended, steps = std::move(steps)] {
            HWND window = nullptr;
            // The steps start once the dialog's window exists, is visible and is active, since
            // keys and clicks sent earlier could be lost. If the dialog ends before that, the
            // thread leaves instead of searching for ever.
            while (!(window = FindWindow(kBarDialogClass, nullptr)) || !IsWindowVisible(window)
                || ::GetActiveWindow() != window) {
                if (ended)
                    return;
                std::this_thread::sleep_for(5ms);
            }
            for (const Step& step : steps) {
                // Each step gets a full patience period of its own, so a slow step does not eat
                // into the time of the next.
                const auto deadline
                    = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kPumpPatience);
                bool done = false;
                // A step that returns false is run again after 10 ms, so a waiting step must be
                // harmless to repeat. The pause is spent on this thread, which leaves the
                // user-interface thread free to handle messages in between.
                while (!(done = mlt::gui::CallOnUiThread([&] { return step(dialog); }))
                    && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(10ms);
                // A stuck step would otherwise leave DoModal waiting for good. The failure is
                // recorded, the dialog is cancelled by a posted command, and the remaining steps
                // are skipped because they build on the one that failed.
                if (!done) {
                    ADD_FAILURE() << "a step did not get done";
                    ::PostMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                    return;
                }
            }
            const auto deadline
                = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kPumpPatience);
            // The last step is expected to close the dialog, perhaps after a service call, so the
            // thread waits for that. A list of steps that closes nothing ends as a failure and a
            // forced cancel.
            while (!ended && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(10ms);
            if (!ended) {
                ADD_FAILURE() << "the dialog stayed open after the last step";
                ::PostMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        const INT_PTR result = dialog.DoModal();
        // The flag must be set before the join: the user thread waits for it after its last step,
        // and joining first would hold both until the deadline and then report a dialog that had
        // in fact closed.
        ended = true;
        user.join();
        return result;
    }

    // Waits until the service call has ended.
    static Step CallEnded()
    {
        // This is also true before a call has begun, so it belongs after ClickOk. It turns true
        // before the dialog's own message box appears, because OnServiceCallEnded gives up its
        // record first; tests that read the messages wait for MessagesSeen as well.
        return [](CWebAlbumDlg& dialog) { return !dialog.IsCalling(); };
    }
    // Waits until the user has seen this many messages (boxes and the service's fault messages).
    Step MessagesSeen(std::size_t count)
    {
        // Both sources are counted: the message boxes in the log and the service's fault messages.
        // The count is a total and not an increase, so a test that runs several dialogs adds what
        // was there before.
        return [this, count](CWebAlbumDlg&) { return Boxes().size() + Shown().size() >= count; };
    }

    std::string Albums() { return m_double.Service("state", "{'what': 'albums'}"); }
    std::string AddAlbum(const std::string& name)
    {
        // The name is pasted between single quotes into the request text, so it must not contain a
        // quote itself. The album belongs to "ann", the owner the tests expect of albums made
        // through the dialog too. The new album's id is returned.
        return Unquote(m_double.Service("add_album", "{'owner': 'ann', 'name': '" + name + "'}"));
    }
    std::vector<std::string> Boxes() const { return mlt::gui::ReadMessageBoxLog(m_boxLog); }
    static std::string StringText(UINT id) { return WideToUtf8(LoadStringResource(id)); }

    // Must stay declared before m_boxLog, whose initialiser asks this folder for a path; members
    // are built in the order of their declaration.
    mlt::test::CTempFolder m_folder;
    const std::string m_boxLog = WideToUtf8(m_folder.File(u"boxes.txt"));
    CWinApp m_application;
    mlt::test::CStandInMainWindow m_mainWindow;
};

TEST_F(WebAlbumDlgTest, NewAlbumIsCreatedOnTheServiceWithTheTypedChineseText)
{
    CWebAlbumDlg dialog;
    dialog.SetMode(CWebAlbumDlg::kNewAlbum);
    dialog.SetCaption(LoadStringResource(41433));
    ASSERT_EQ(IDOK,
        Run(dialog,
            {Check([](CWebAlbumDlg& shown) {
                 EXPECT_TRUE(::IsWindowVisible(Control(shown, CWebAlbumDlg::kNameEditId)));
                 EXPECT_FALSE(::IsWindowVisible(Control(shown, CWebAlbumDlg::kAlbumChooserId)));
             }),
                Type(CWebAlbumDlg::kNameEditId, u"家庭相册"), Type(CWebAlbumDlg::kDescriptionEditId, u"春节·北京"),
                Picture("web_album_new"), ClickOk()}));

    // One OK must lead to exactly one request. The test then follows the text through its three
    // stations: the XML sent, the album as the service stored it, and the album the caller reads
    // from the dialog.
    const std::vector<mlt::test::CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(1u, requests.size());
    // The UTF-8 bytes of what was typed, exactly.
    EXPECT_EQ(CallXml("newalbum",
                  Struct(mlt::test::Auth(g_authString)
                      + Member("description", Str("\xE6\x98\xA5\xE8\x8A\x82\xC2\xB7\xE5\x8C\x97\xE4\xBA\xAC"))
                      + Member("name", Str("\xE5\xAE\xB6\xE5\xBA\xAD\xE7\x9B\xB8\xE5\x86\x8C")) + mlt::test::Ver())),
        requests[0].xml);
    const std::string albums = Albums();
    EXPECT_NE(std::string::npos, albums.find("'name': '家庭相册', 'description': '春节·北京'")) << albums;
    // The caller reads the new album, with the service's id; its list is not out of date.
    EXPECT_NE(std::string::npos, albums.find("'id': '" + WideToUtf8(dialog.GetAlbum().id) + "'")) << albums;
    // The search above would also succeed for an empty id if the service held one, so the id is
    // checked to be there at all.
    EXPECT_FALSE(dialog.GetAlbum().id.IsEmpty());
    EXPECT_EQ(CString(u"家庭相册"), dialog.GetAlbum().name);
    EXPECT_FALSE(dialog.ChangedOnService());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WebAlbumDlgTest, EditShowsTheAlbumAndChangesItOnTheService)
{
    // The album is made on the service first, because an edit refers to it by the id the service
    // gave out.
    const std::string id = AddAlbum("old name");
    WebAlbumInfo album;
    album.id = Utf8ToCString(id);
    album.name = u"old name";
    album.description = u"old words";
    CWebAlbumDlg dialog;
    dialog.SetMode(CWebAlbumDlg::kEditAlbum);
    dialog.SetAlbum(album);
    dialog.SetCaption(LoadStringResource(41434));
    ASSERT_EQ(IDOK,
        Run(dialog,
            {Check([](CWebAlbumDlg& shown) {
                 EXPECT_EQ(CString(u"old name"), TextOf(shown, CWebAlbumDlg::kNameEditId));
                 EXPECT_EQ(CString(u"old words"), TextOf(shown, CWebAlbumDlg::kDescriptionEditId));
             }),
                Picture("web_album_edit"), Type(CWebAlbumDlg::kNameEditId, u"新名字"),
                Type(CWebAlbumDlg::kDescriptionEditId, u"new words"), ClickOk()}));
    // Comparing the whole list shows that the edit changed the existing album under its old id and
    // did not add a second one.
    EXPECT_EQ(
        "[{'id': '" + id + "', 'owner': 'ann', 'name': '新名字', 'description': 'new words', 'webids': []}]", Albums());
    EXPECT_EQ(album.id, dialog.GetAlbum().id);
    EXPECT_EQ(CString(u"新名字"), dialog.GetAlbum().name);
    // Mode 2 reports a change, unlike the new album of mode 1, because the caller already lists
    // this album under its old name.
    EXPECT_TRUE(dialog.ChangedOnService());
}

// Gives the chooser three listed albums, at 0 "旅行", at 1 "family" and at 2 "open one". Prepare
// leaves out the last, so the rows shown are the first two.
class WebAlbumChooserTest : public WebAlbumDlgTest {
protected:
    void SetUp() override
    {
        WebAlbumDlgTest::SetUp();
        for (const char* name : {"旅行", "family", "open one"}) {
            WebAlbumInfo album;
            album.id = Utf8ToCString(AddAlbum(name));
            album.name = Utf8ToCString(name);
            m_albums.push_back(album);
        }
        // The reset empties the service while m_albums keeps its three entries. The listed albums
        // then exist in the caller's list alone, and the request log and album list a test reads
        // hold just what its own dialog caused.
        m_double.Reset();
        SignIn();
    }

    // The chooser as the album panel opens it to move pictures out of the open album.
    void Prepare(CWebAlbumDlg& dialog, const CString& defaultName = {})
    {
        // The dialog keeps pointers into m_albums, so the vector must not grow while a dialog
        // prepared here is in use.
        dialog.SetMode(CWebAlbumDlg::kChooseAlbum, &m_albums, &m_albums[2]);
        dialog.SetDefaultName(defaultName);
        dialog.SetCaption(LoadStringResource(41435));
    }

    static std::vector<CString> Rows(CWebAlbumDlg& dialog)
    {
        auto& chooser = static_cast<CComboBox&>(*dialog.GetDlgItem(CWebAlbumDlg::kAlbumChooserId));
        // The vector is sized from the row count first, so each row's text can be read straight
        // into its place.
        std::vector<CString> rows(chooser.GetCount());
        for (int row = 0; row < chooser.GetCount(); ++row)
            chooser.GetLBText(row, rows[row]);
        return rows;
    }

    std::vector<WebAlbumInfo> m_albums;
};

// Every shown control lies whole within the border the dialog paints round its client area.
void ExpectControlsWithinTheBorder(CWebAlbumDlg& dialog)
{
    CRect inside;
    dialog.GetClientRect(&inside);
    // With a frame metric of 4 the margin is 7, so a client area 300 wide leaves 7 to 293. The top
    // is not reduced, while the left, right and bottom edges are.
    const int frame = GetSystemMetrics(SM_CXFRAME) + 3;
    inside.SetRect(inside.left + frame, inside.top, inside.right - frame, inside.bottom - frame);
    for (const int id :
        {CWebAlbumDlg::kNameEditId, CWebAlbumDlg::kAlbumChooserId, CWebAlbumDlg::kDescriptionEditId, IDOK, IDCANCEL}) {
        CWnd* control = dialog.GetDlgItem(id);
        // The mode hides either the name edit or the chooser, and the hidden one's place does not
        // matter.
        if (!control->IsWindowVisible())
            continue;
        CRect place;
        control->GetWindowRect(&place);
        // GetWindowRect gives screen coordinates; they are turned into the dialog's client
        // coordinates to be comparable with the inside rectangle.
        dialog.ScreenToClient(&place);
        CRect within;
        // The intersection equals the control's own rectangle just when no part of it sticks out.
        within.IntersectRect(place, inside);
        EXPECT_EQ(place, within) << id;
    }
}

TEST_F(WebAlbumChooserTest, OffersTheAlbumsButTheOpenOneAndPreselectsTheDefault)
{
    CWebAlbumDlg dialog;
    // The rows after the preselected one are offered too.
    Prepare(dialog, u"旅行");
    ASSERT_EQ(IDCANCEL,
        Run(dialog,
            {Check([](CWebAlbumDlg& shown) {
                 ExpectControlsWithinTheBorder(shown);
                 EXPECT_TRUE(::IsWindowVisible(Control(shown, CWebAlbumDlg::kAlbumChooserId)));
                 EXPECT_FALSE(::IsWindowVisible(Control(shown, CWebAlbumDlg::kNameEditId)));
                 // The rows keep the order of the caller's list, and "open one" is missing because
                 // Prepare left it out.
                 EXPECT_EQ((std::vector<CString>{u"旅行", u"family"}), Rows(shown));
                 EXPECT_EQ(CString(u"旅行"), TextOf(shown, CWebAlbumDlg::kAlbumChooserId));
                 EXPECT_EQ(0, static_cast<CComboBox*>(shown.GetDlgItem(CWebAlbumDlg::kAlbumChooserId))->GetCurSel());
             }),
                Picture("web_album_choose"), ClickCancel()}));
    // Opening, filling and cancelling the chooser must not contact the service.
    EXPECT_TRUE(m_double.Requests().empty());

    // A default name that no album has is proposed as the new album's; one that is too long is cut.
    CWebAlbumDlg proposing;
    // The proposed name has 22 characters, twice the ten numerals and two more; SetDefaultName
    // keeps the first 20, which match no album, so they appear as plain text in the chooser.
    Prepare(proposing, u"一二三四五六七八九十一二三四五六七八九十多余");
    ASSERT_EQ(IDCANCEL,
        Run(proposing,
            {Check([](CWebAlbumDlg& shown) {
                 EXPECT_EQ(CString(u"一二三四五六七八九十一二三四五六七八九十"),
                     TextOf(shown, CWebAlbumDlg::kAlbumChooserId));
             }),
                ClickCancel()}));
}

TEST_F(WebAlbumChooserTest, PicksAListedAlbumWithoutTheServiceAndCreatesANewName)
{
    struct Case {
        const char16_t* typed;
        int album; // the listed album picked, -1 for a new one
    };
    const Case cases[] = {
        {u"旅行", 0},
        {u"family", 1},
        {u"open one", 2}, // left out of the rows, but its exact name still picks it
        {u"family 2", -1}, // a name that begins as a listed one is another
        {u"新的相册", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.typed));
        // Each case starts with an empty service, so the album created by one case cannot turn up
        // in the list the next one compares.
        m_double.Reset();
        SignIn();
        CWebAlbumDlg dialog;
        Prepare(dialog);
        // No default name is given, so the chooser starts empty and the typed text alone decides
        // between picking and creating.
        ASSERT_EQ(IDOK, Run(dialog, {Type(CWebAlbumDlg::kAlbumChooserId, c.typed), ClickOk()}));
        EXPECT_EQ(CString(c.typed), dialog.GetAlbum().name);
        if (c.album >= 0) {
            EXPECT_EQ(m_albums[c.album].id, dialog.GetAlbum().id);
            EXPECT_FALSE(dialog.ChangedOnService());
            // A listed name takes its id from the caller's list, so neither a request nor a
            // changed album may follow.
            EXPECT_TRUE(m_double.Requests().empty());
        } else {
            EXPECT_TRUE(dialog.ChangedOnService());
            ASSERT_EQ(1u, m_double.Requests().size());
            EXPECT_EQ("mirelto.client.newalbum", m_double.Requests()[0].method);
            // The id in the service's own list must be the one the dialog hands out, which shows
            // that the caller can use the new album right away.
            EXPECT_EQ("[{'id': '" + WideToUtf8(dialog.GetAlbum().id) + "', 'owner': 'ann', 'name': '"
                    + WideToUtf8(c.typed) + "', 'description': '', 'webids': []}]",
                Albums());
        }
    }
}

TEST_F(WebAlbumChooserTest, ARowChosenFromTheListIsPicked)
{
    CWebAlbumDlg dialog;
    Prepare(dialog);
    ASSERT_EQ(IDOK,
        Run(dialog,
            {[](CWebAlbumDlg& shown) {
                 HWND chooser = Control(shown, CWebAlbumDlg::kAlbumChooserId);
                 // Nothing is selected at the start, so the first key goes to row 0, "旅行", and the
                 // second to row 1, "family". The text of the row then reaches OnOK like a typed
                 // name.
                 mlt::test::SendKey(chooser, VK_DOWN);
                 mlt::test::SendKey(chooser, VK_DOWN);
                 return true;
             },
                Check([](CWebAlbumDlg& shown) {
                    EXPECT_EQ(CString(u"family"), TextOf(shown, CWebAlbumDlg::kAlbumChooserId));
                }),
                ClickOk()}));
    EXPECT_EQ(m_albums[1].id, dialog.GetAlbum().id);
    EXPECT_TRUE(m_double.Requests().empty());
}

TEST_F(WebAlbumDlgTest, NamesKeepTwentyCharactersAndAnEmptyNameIsRefused)
{
    // 25 letters, a to y; the first 20, a to t, are what both the edit and the chooser should
    // keep.
    const std::u16string typed = u"abcdefghijklmnopqrstuvwxy";
    const CString kept = u"abcdefghijklmnopqrst";
    CWebAlbumDlg dialog;
    dialog.SetMode(CWebAlbumDlg::kNewAlbum);
    ASSERT_EQ(IDOK,
        Run(dialog,
            {ClickOk(), MessagesSeen(1), Check([&](CWebAlbumDlg& shown) {
                 // The first OK came with the name still empty, so the dialog has to be open and
                 // the service not asked.
                 EXPECT_TRUE(shown.IsWindowVisible());
                 EXPECT_TRUE(m_double.Requests().empty());
             }),
                Type(CWebAlbumDlg::kNameEditId, typed),
                Check([&](CWebAlbumDlg& shown) { EXPECT_EQ(kept, TextOf(shown, CWebAlbumDlg::kNameEditId)); }),
                ClickOk()}));
    // Exactly one box: the later OK with a name adds no message.
    EXPECT_EQ(std::vector<std::string>{StringText(41347)}, Boxes());
    EXPECT_EQ(kept, dialog.GetAlbum().name);

    // The chooser, where the name is new to the service.
    m_double.Reset();
    SignIn();
    // An empty list, not a missing one: the dialog then reads the name from the chooser, and
    // whatever is typed there counts as new.
    const std::vector<WebAlbumInfo> none;
    CWebAlbumDlg chooser;
    chooser.SetMode(CWebAlbumDlg::kChooseAlbum, &none);
    ASSERT_EQ(IDOK,
        Run(chooser,
            {Type(CWebAlbumDlg::kAlbumChooserId, typed), Check([&](CWebAlbumDlg& shown) {
                 EXPECT_EQ(kept, TextOf(shown, CWebAlbumDlg::kAlbumChooserId));
                 auto& combo = static_cast<CComboBox&>(*shown.GetDlgItem(CWebAlbumDlg::kAlbumChooserId));
                 // The high word is the end of the selection. It shows that the caret stands
                 // behind the 20th character after the text was cut and not back at the start.
                 EXPECT_EQ(20, HIWORD(combo.GetEditSel()));
             }),
                ClickOk()}));
    EXPECT_EQ(kept, chooser.GetAlbum().name);
}

TEST_F(WebAlbumDlgTest, AFailedCallLeavesTheDialogOpenWithTheMessageAndChangesNothing)
{
    const std::string taken = StringText(41376);
    const std::string unreachable = StringText(41267);
    const std::string otherFault = StringText(41003) + ":1234";
    struct Case {
        const char* name;
        int mode;
        // Run after the albums are set up, to make the coming call fail. It is empty where the
        // name "taken", already on the service, is enough for a refusal.
        std::function<void()> breakService;
        std::string message;
        // 1 just for calls that never reached the service. A fault is an answer, so the user must
        // not be signed out for it.
        int leftPanelTold;
    };
    const Case cases[] = {
        {"name in use", CWebAlbumDlg::kNewAlbum, [] {}, taken, 0},
        {"name in use on edit", CWebAlbumDlg::kEditAlbum, [] {}, StringText(41377), 0},
        {"service fault while choosing", CWebAlbumDlg::kChooseAlbum,
            [this] { m_double.AnswerFault("mirelto.client.newalbum", 1234, "broken"); }, otherFault, 0},
        {"connection refused", CWebAlbumDlg::kNewAlbum,
            [] {
                // Pointing the client at a port without a listener makes the connection fail at
                // once, so the case does not depend on a time limit.
                g_rpcEndpoint = {"127.0.0.1", RefusingPort()};
            },
            unreachable, 1},
        {"connection refused on edit", CWebAlbumDlg::kEditAlbum,
            [] {
                g_rpcEndpoint = {"127.0.0.1", RefusingPort()};
            },
            unreachable, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_double.Reset();
        SignIn();
        // The user types this name in each case, which is what makes the service refuse the two
        // cases that break nothing else.
        AddAlbum("taken");
        WebAlbumInfo mine;
        mine.id = Utf8ToCString(AddAlbum("mine"));
        mine.name = u"mine";
        // Taken after both albums exist, to be compared with the service's list once the dialog is
        // closed.
        const std::string before = Albums();
        // The box log keeps growing from case to case, so each case remembers how many messages
        // came before and looks at the new ones alone.
        const std::size_t boxesBefore = Boxes().size();
        const std::size_t shownBefore = Shown().size();
        // Kept because two cases redirect the global endpoint; it is put back before the next case
        // signs in.
        const auto service = g_rpcEndpoint;
        c.breakService();

        CRecordingLeftPanel leftPanel;
        ASSERT_TRUE(leftPanel.Create());
        const std::vector<WebAlbumInfo> none;
        CWebAlbumDlg dialog;
        dialog.SetMode(c.mode, c.mode == CWebAlbumDlg::kChooseAlbum ? &none : nullptr);
        // The album is set in each mode, not just for editing, so that the end of the case can
        // show that a failed call left it alone.
        dialog.SetAlbum(mine);
        dialog.SetLeftPanel(leftPanel.GetSafeHwnd());
        const int nameControl
            = c.mode == CWebAlbumDlg::kChooseAlbum ? CWebAlbumDlg::kAlbumChooserId : CWebAlbumDlg::kNameEditId;
        // IDCANCEL proves that the failure did not close the dialog: it took the final click on
        // Cancel to end it.
        ASSERT_EQ(IDCANCEL,
            Run(dialog,
                {Type(nameControl, u"taken"), ClickOk(), CallEnded(), MessagesSeen(boxesBefore + shownBefore + 1),
                    Check([&](CWebAlbumDlg& shown) {
                        // Open, usable again, and still showing what was typed.
                        EXPECT_TRUE(shown.IsWindowVisible());
                        // EnableInput turned OK off for the call; it must be on again for another
                        // try.
                        EXPECT_TRUE(shown.GetDlgItem(IDOK)->IsWindowEnabled());
                        EXPECT_EQ(CString(u"taken"), TextOf(shown, nameControl));
                    }),
                    ClickCancel()}));
        g_rpcEndpoint = service;

        const std::vector<std::string> boxes = Boxes();
        std::vector<std::string> messages(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore), boxes.end());
        const std::vector<mlt::test::CShownMessage> shown = Shown();
        // A message may come from either source, the dialog's box or the service client's display.
        // Put together, they must amount to the one expected text, so a fault reported twice would
        // fail here.
        for (std::size_t i = shownBefore; i < shown.size(); ++i)
            messages.push_back(WideToUtf8(shown[i].text));
        EXPECT_EQ(std::vector<std::string>{c.message}, messages);
        // The report is posted to the panel and needs pumping to arrive. Where none is expected
        // the condition holds at once, and the comparison below checks that the count is not
        // higher.
        mlt::test::PumpUntil([&] { return leftPanel.told >= c.leftPanelTold; });
        EXPECT_EQ(c.leftPanelTold, leftPanel.told);
        EXPECT_FALSE(dialog.ChangedOnService());
        EXPECT_EQ(mine.id, dialog.GetAlbum().id);
        EXPECT_EQ(mine.name, dialog.GetAlbum().name);
        EXPECT_EQ(before, Albums());
        leftPanel.DestroyWindow();
    }
}

// Held, the call ends only by the cancel (or the release): never by its silence limit.
TEST_F(WebAlbumDlgTest, AStalledServiceNeverFreezesTheWindowAndCancelEndsTheCall)
{
    const std::string method = "mirelto.client.newalbum";
    // The service takes the request but keeps its answer back, so the call is sure to be still
    // running when the steps look at the dialog. The step after ClickOk waits until the service
    // has one such call.
    m_double.Hold(method);
    CWebAlbumDlg dialog;
    dialog.SetMode(CWebAlbumDlg::kNewAlbum);
    EXPECT_EQ(IDCANCEL,
        Run(dialog,
            {Type(CWebAlbumDlg::kNameEditId, u"slow"), ClickOk(),
                [this, method](CWebAlbumDlg&) { return m_double.Held(method).waiting == 1; },
                Check([](CWebAlbumDlg& shown) {
                    // The window answers while the call waits, and offers no second OK.
                    EXPECT_TRUE(shown.IsCalling());
                    // The disabled button shows that the click was handled and the input locked
                    // while the worker waits.
                    EXPECT_FALSE(shown.GetDlgItem(IDOK)->IsWindowEnabled());
                }),
                ClickCancel()}));
    // The interrupt in OnCancel closes the connection, which the service sees as one caller
    // hanging up.
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return m_double.Held(method).hungUp == 1; })) << "the cancel cut the call";
    // A call the cancel left running would hold the dialog's end for good.
    m_double.Release(method);
    // m_album is filled from the record on success alone, so after the cancel there is neither an
    // id nor a change to report.
    EXPECT_FALSE(dialog.ChangedOnService());
    EXPECT_TRUE(dialog.GetAlbum().id.IsEmpty());
}

} // namespace
