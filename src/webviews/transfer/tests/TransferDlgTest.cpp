// The transfer window following a real transfer manager against the service double, and driven by the
// manager's messages: rows, their states, counts, warnings, the stops, the compact strip and its tooltip, and the
// chime at the end of a series.

#include "TransferDlg.h"
#include "TransferFixture.h"
#include "TransferPanel.h"

#include "GuiTestSupport.h"
#include "RecordingOpener.h"
#include "RecordingSoundOutput.h"
#include "ResourceModule.h"
#include "UiTestSupport.h"
#include "WindowCapture.h"

#include <cstdlib>
#include <memory>

namespace mlt::test {
namespace {

// The left panel's part: the manager it owns, its stops and its queueing.
class CStandInPanel : public ITransferPanel {
public:
    // Keeps a reference to the fixture's smart pointer rather than to the manager, so the panel
    // can be built before a manager exists and follows whichever one the pointer holds later.
    explicit CStandInPanel(std::unique_ptr<CTransferManager>& manager) : m_manager(manager) {}

    // Dereferences without a null check, so nothing may reach the panel once TearDown has reset
    // the manager.
    CTransferManager& Transfers() override { return *m_manager; }
    void StopUploads() override { m_manager->StopUploads(); }
    void StopDownloads() override { m_manager->StopDownloads(); }
    int QueueUploads(std::vector<UploadJob> jobs, bool quiet) override
    {
        // The size has to be read before the move below, which leaves `jobs` without a dependable
        // content.
        retried += static_cast<int>(jobs.size());
        m_manager->QueueUploads(std::move(jobs), quiet);
        // Queueing comes before the start, so the worker finds the jobs. The 1 returned afterwards
        // is the interface's answer for a signed-in user.
        m_manager->Start(KindUpload);
        return 1;
    }
    int QueueDownloads(std::vector<DownloadJob> jobs, bool quiet) override
    {
        retried += static_cast<int>(jobs.size());
        m_manager->QueueDownloads(std::move(jobs), quiet);
        m_manager->Start(KindDownload);
        return 1;
    }

    // One running sum for both directions: two uploads and one download queued through the panel
    // give 3.
    int retried = 0;

private:
    std::unique_ptr<CTransferManager>& m_manager;
};

// A list's rows as "column 1|column 2".
std::vector<std::string> ListRows(CListCtrl& list)
{
    // Column 0 is left out because it holds the key that ties a row to its record. A fresh upload
    // reads "<folder>/sea.jpg|等待上传".
    std::vector<std::string> rows;
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows.push_back(WideToUtf8(list.GetItemText(row, 1)) + "|" + WideToUtf8(list.GetItemText(row, 2)));
    return rows;
}

// Joins a real manager, a real dialog and a plain parent window. The manager posts straight to the
// dialog, without the main window relaying, so a test can either run a worker or send the same
// messages by hand.
class TransferWindow : public TransferFixture {
protected:
    void SetUp() override
    {
        // The fixture records the messages; the window system's messenger delivers them to the window instead.
        static IWindowMessenger* const windowSystemMessenger = SetWindowMessenger(nullptr);
        // The static is initialised once per process, so later tests reuse the messenger found by
        // the first one instead of picking up whatever is installed by then.
        m_windowSystemMessenger = windowSystemMessenger;
        TransferFixture::SetUp();
        // Has to follow the base SetUp, which installs the recorder; the other way round, the
        // dialog would get no messages.
        SetWindowMessenger(m_windowSystemMessenger);
        SetUpProgramLook();
        ASSERT_TRUE(
            m_mainWindow.CreateEx(0, u"MltWnd", u"", WS_POPUP | WS_VISIBLE, CRect(40, 30, 940, 730), nullptr, 0));
        ASSERT_TRUE(dialog.Create(&m_mainWindow));
        dialog.SetPanel(&m_panel);
        // The dialog must exist by now, since its handle is where the manager's progress messages
        // go.
        manager->SetMainWindow(dialog.GetSafeHwnd());
    }

    void TearDown() override
    {
        // The manager goes first, while the window it sends to still exists; then the dialog goes
        // before its parent.
        manager.reset();
        dialog.DestroyWindow();
        m_mainWindow.DestroyWindow();
        TransferFixture::TearDown();
        // Done last, so the window system's messenger is the one left installed whatever the base
        // TearDown changes.
        SetWindowMessenger(m_windowSystemMessenger);
    }

    // The kind's worker ran to its end and its messages reached the window.
    void RunToEnd(int kind)
    {
        manager->Start(kind);
        EXPECT_TRUE(PumpUntil([&] { return !manager->IsRunning(kind); }));
        // A worker that has ended may still have messages in the queue; this extra pumping lets
        // the rows and counts catch up before a test reads them.
        PumpFor(200);
    }

    // Each request to play was for the program's completion chime; how many there were.
    size_t Chimes() const
    {
        // Compares address and size, not content, so a sound counts as the chime only if it is the
        // very resource in the program module. A wrong sound fails the test but is still counted.
        const BinaryResource* chime = ProgramResourceModule().FindBinary(ResourceKind::Wave, 844);
        for (const std::span<const unsigned char> wave : sounds.played)
            EXPECT_TRUE(chime && wave.data() == chime->bytes.data() && wave.size() == chime->bytes.size());
        return sounds.played.size();
    }

    // Reads the control's own style bit. IsWindowVisible would also ask about the parents and say
    // no for each control while the dialog is hidden, as it is in many of these tests.
    bool Shown(int id) { return (dialog.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
    bool Enabled(int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    std::string Text(int id) { return WideToUtf8(ControlText(dialog, id)); }
    void Click(int id)
    {
        // Sends the button's notification directly to the dialog, so the handler has finished when
        // this returns. It also works on a hidden or disabled button; check Shown or Enabled
        // separately where that matters.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
            reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }

    DownloadJob DownloadJobOf(const CString& webId, const char16_t* title, bool costsPoints)
    {
        DownloadJob job;
        job.webId = webId;
        job.title = title;
        job.targetFolder = Folder() + u"/target";
        job.keepAnswer = 1;
        job.costsPoints = costsPoints ? 1 : 0;
        return job;
    }

    IWindowMessenger* m_windowSystemMessenger = nullptr;
    CRecordingSoundOutput sounds;
    CWnd m_mainWindow;
    CStandInPanel m_panel{manager};
    // Declared last and therefore destroyed first, before the panel it points to and the main
    // window that is its parent.
    CTransferDlg dialog;
};

TEST_F(TransferWindow, UploadRowsWaitThenLeaveAsTheManagerSendsThem)
{
    std::vector<UploadJob> jobs;
    std::vector<std::string> waiting;
    for (const char16_t* name : {u"sea.jpg", u"hill.jpg", u"town.jpg"}) {
        jobs.push_back(UploadJobOf(AddPicture(name, 80, 60)));
        waiting.push_back(WideToUtf8(Folder() + u"/" + name) + "|等待上传");
    }
    dialog.AddUploadItems(jobs);
    EXPECT_EQ(waiting, ListRows(dialog.GetUploadList()));
    // Adding rows leaves the totals alone; they change when a counts message arrives.
    EXPECT_EQ("0", Text(CTransferDlg::kUploadTotalId));

    manager->QueueUploads(jobs, true);
    RunToEnd(KindUpload);

    EXPECT_TRUE(ListRows(dialog.GetUploadList()).empty()) << "sent pictures leave the list";
    EXPECT_EQ("3", Text(CTransferDlg::kUploadTotalId));
    EXPECT_EQ("0", Text(CTransferDlg::kUploadRemainingId));
    EXPECT_TRUE(Shown(CTransferDlg::kUploadIdleId));
    EXPECT_FALSE(Shown(CTransferDlg::kUploadBusyId));
    EXPECT_FALSE(Enabled(CTransferDlg::kStopUploadId));
    EXPECT_EQ(1u, Chimes()) << "once, when the last picture was sent";

    // Total 0 and remaining 0 look like the end of a series, but no row is left to finish, so the
    // chime must not sound again.
    dialog.SendMessage(WM_UPLOAD_COUNTS, 0, 0);
    EXPECT_EQ(1u, Chimes()) << "the sign-out's counts find the last row done already";
}

TEST_F(TransferWindow, UsedUpPointsFailTheRestOfTheDownloadsAndShowTheWarning)
{
    Double().Service("add_account", "{'name': 'bob', 'password': 'pw'}");
    Double().Service("make_friends", "{'name': 'ann', 'other': 'bob'}");
    // With no points left, ann's own picture can still be downloaded, while bob's, which costs
    // points, is refused.
    Double().Service("set_account", "{'name': 'ann', 'points': 0}");
    const CString own = AddWebPicture("ann", "own");
    const CString friends = AddWebPicture("bob", "friends");
    // The first job is the user's own: the queueing asks nothing.
    const std::vector<DownloadJob> jobs = {DownloadJobOf(own, u"河边", false), DownloadJobOf(friends, u"", true)};
    dialog.AddDownloadItems(jobs);
    EXPECT_EQ((std::vector<std::string>{"河边|等待下载", "无标题|等待下载"}), ListRows(dialog.GetDownloadList()));

    manager->QueueDownloads(jobs, true);
    RunToEnd(KindDownload);

    // Her own picture arrived and its row left; the refused one stays, shown as 无标题 because its
    // title is empty.
    EXPECT_EQ((std::vector<std::string>{"无标题|下载失败"}), ListRows(dialog.GetDownloadList()));
    EXPECT_TRUE(Shown(CTransferDlg::kPointsWarningId));
    EXPECT_TRUE(Shown(CTransferDlg::kEarnPointsId));
    // The warning takes the place of the stop button and of both activity lines.
    EXPECT_FALSE(Shown(CTransferDlg::kStopDownloadId));
    EXPECT_FALSE(Shown(CTransferDlg::kDownloadIdleId));
    EXPECT_FALSE(Shown(CTransferDlg::kDownloadBusyId));
    EXPECT_EQ(0u, Chimes()) << "the last download failed";

    CRecordingOpenerScope opener;
    Click(CTransferDlg::kEarnPointsId);
    ASSERT_EQ(1u, opener.Opened().size());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // address begins with the service's web host.
    EXPECT_EQ(0u, opener.Opened()[0].rfind("http://" + g_serviceWebHost + "/", 0)) << opener.Opened()[0];
}

TEST_F(TransferWindow, StoppingUploadsCancelsTheWaitingRowsAtOnceAndEndsTheSeries)
{
    const int big = AddPicture(u"big.bmp", 1000, 1000);
    const int next = AddPicture(u"next.jpg", 40, 30);
    const std::vector<UploadJob> jobs = {UploadJobOf(big, 0), UploadJobOf(next, 0)};
    dialog.AddUploadItems(jobs);
    dialog.SendMessage(WM_UPLOAD_COUNTS, 2, 2);
    // Slows the service down so that the large picture is still under way when the stop button is
    // clicked.
    Double().ReadSlowly(200000);
    transferWindows.choices = UploadChoices{.sizeOption = 0};
    manager->QueueUploads(jobs, true);
    manager->Start(KindUpload);
    // Waits until the service has seen the capacity request, which proves the worker is inside the
    // series and not merely started.
    ASSERT_TRUE(PumpUntil([&] {
        return std::ranges::any_of(Double().Requests(),
            [](const CServiceRequest& r) { return r.method == "mirelto.client.getuploadcapacity"; });
    }));
    EXPECT_TRUE(PumpUntil([&] { return Shown(CTransferDlg::kUploadBusyId); }));
    EXPECT_TRUE(Enabled(CTransferDlg::kStopUploadId));

    Click(CTransferDlg::kStopUploadId);
    // No pumping lies between the click and these checks: the worker's end and the cancelled texts
    // must come from the stop handler itself.
    EXPECT_FALSE(manager->IsRunning(KindUpload));
    const std::vector<std::string> cancelled
        = {WideToUtf8(Folder()) + "/big.bmp|取消上传", WideToUtf8(Folder()) + "/next.jpg|取消上传"};
    EXPECT_EQ(cancelled, ListRows(dialog.GetUploadList())) << "at once";
    // Back to full speed, so the rest of the test doesn't wait on the slowed service.
    Double().ReadSlowly(0);

    // The idle line appears later, through the message loop, so it has to be waited for.
    EXPECT_TRUE(PumpUntil([&] { return Shown(CTransferDlg::kUploadIdleId); }));
    EXPECT_EQ(cancelled, ListRows(dialog.GetUploadList())) << "the series' early end keeps them cancelled";
    EXPECT_FALSE(Shown(CTransferDlg::kUploadBusyId));
    EXPECT_FALSE(Enabled(CTransferDlg::kStopUploadId));
    EXPECT_EQ(0u, Chimes());
}

TEST_F(TransferWindow, TheLastDownloadArrivingChimesOnce)
{
    const std::vector<DownloadJob> jobs = {DownloadJobOf(AddWebPicture("ann", "one"), u"一", false),
        DownloadJobOf(AddWebPicture("ann", "two"), u"二", false)};
    dialog.AddDownloadItems(jobs);
    manager->QueueDownloads(jobs, true);
    RunToEnd(KindDownload);

    EXPECT_TRUE(ListRows(dialog.GetDownloadList()).empty());
    EXPECT_EQ(1u, Chimes());
    // As with uploads, a later 0 and 0 must not repeat the chime once the list is empty.
    dialog.SendMessage(WM_DOWNLOAD_COUNTS, 0, 0);
    EXPECT_EQ(1u, Chimes());
}

TEST_F(TransferWindow, UsedUpCapacityKeepsItsWarningWhenTheCountsEnd)
{
    // No worker runs here, so 7 and 8 need no pictures behind them; the messages alone drive the
    // window.
    dialog.AddUploadItems({UploadJobOf(7), UploadJobOf(8)});
    dialog.SendMessage(WM_UPLOAD_COUNTS, 2, 2);
    // The first parameter names the direction: 0 for uploads, 1 for downloads. The order matters,
    // as the counts that follow report nothing remaining and must neither bring back the idle line
    // nor change the failed rows.
    dialog.SendMessage(WM_TRANSFER_STOPPED, 0, kUploadCapacityUsedUp);
    dialog.SendMessage(WM_UPLOAD_COUNTS, 2, 0);

    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(u"上传失败", dialog.GetUploadList().GetItemText(row, 2));
    EXPECT_TRUE(Shown(CTransferDlg::kCapacityWarningId));
    EXPECT_TRUE(Shown(CTransferDlg::kBuyTrafficId));
    EXPECT_FALSE(Shown(CTransferDlg::kStopUploadId));
    EXPECT_FALSE(Shown(CTransferDlg::kUploadIdleId)) << "the activity line stays hidden";
    EXPECT_FALSE(Shown(CTransferDlg::kUploadBusyId));
}

TEST_F(TransferWindow, TheCompactStripGivesTheCountsInItsTooltipAndRemembersItsPlace)
{
    dialog.AddUploadItems({UploadJobOf(7), UploadJobOf(8), UploadJobOf(9)});
    dialog.SendMessage(WM_UPLOAD_COUNTS, 3, 1);
    dialog.SendMessage(WM_DOWNLOAD_COUNTS, 4, 4);
    dialog.ShowPage(CTransferDlg::kCompactPage);
    dialog.ShowWindow(SW_SHOW);

    CRect strip;
    dialog.GetWindowRect(&strip);
    EXPECT_EQ(CSize(CTransferDlg::kCompactWidth, CTransferDlg::kCompactHeight), strip.Size());
    CRect main;
    m_mainWindow.GetWindowRect(&main);
    // The main window spans 40 to 940 across and starts at 30 down, so the strip's first place is
    // (940 - 745, 30 + 105) = (195, 135).
    EXPECT_EQ(CPoint(main.right - 745, main.top + 105), strip.TopLeft());
    CString tip;
    // Total, remaining and rate of the uploads, then the same three for the downloads; nothing is
    // transferring, so both rates are 0.0.
    tip.Format(LoadStringResource(61230), 3, 1, 0.0, 4, 4, 0.0);
    EXPECT_EQ(tip, dialog.GetToolTipText());
    EXPECT_TRUE(Shown(CTransferDlg::kToFullId));
    EXPECT_FALSE(Shown(CTransferDlg::kToCompactId));

    dialog.SetTimer(CTransferDlg::kRateTimer, CTransferDlg::kRateTimerMilliseconds, nullptr);
    // The starting text has no spaces before its units while the timer's has, so the first tick
    // shows as a change even if all values were zero.
    ASSERT_TRUE(PumpUntil([&] { return dialog.GetUploadStripText() != u"0.0% | 0.0kb/s"; }));
    // Two of three uploads are done: (3 - 1) / 3 gives 66.7 %. For downloads, (4 - 4) / 4 gives
    // 0.0 %.
    EXPECT_EQ(u"66.7 % | 0.0 kb/s", dialog.GetUploadStripText());
    EXPECT_EQ(u"0.0 % | 0.0 kb/s", dialog.GetDownloadStripText());
    SaveScreenshot(dialog, "transfer_window_strip");

    dialog.SetWindowPos(nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Non-client messages carry screen coordinates; (110, 125) lies just inside the strip, now at
    // (100, 120).
    dialog.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(110, 125));
    EXPECT_EQ(CTransferDlg::kFullPage, dialog.GetPage());
    CRect full;
    dialog.GetWindowRect(&full);
    // One pixel of slack, since centring an odd size in whole pixels has to round.
    EXPECT_NEAR(main.CenterPoint().x, full.CenterPoint().x, 1);
    EXPECT_NEAR(main.CenterPoint().y, full.CenterPoint().y, 1);

    Click(CTransferDlg::kToCompactId);
    dialog.GetWindowRect(&strip);
    // The place it was moved to wins over the first place, (195, 135).
    EXPECT_EQ(CPoint(100, 120), strip.TopLeft()) << "the strip comes back where it was left";
}

TEST_F(TransferWindow, TheFullWindowShowsBothLists)
{
    std::vector<UploadJob> uploads;
    for (const char16_t* name : {u"sea.jpg", u"hill.jpg", u"town.jpg"})
        uploads.push_back(UploadJobOf(AddPicture(name, 80, 60)));
    dialog.AddUploadItems(uploads);
    dialog.AddDownloadItems({DownloadJobOf(u"W1", u"河边的树", false), DownloadJobOf(u"W2", u"", true)});
    dialog.SendMessage(WM_UPLOAD_COUNTS, 3, 3);
    dialog.SendMessage(WM_DOWNLOAD_COUNTS, 2, 2);
    dialog.SendMessage(WM_TRANSFER_STOPPED, 1, kDownloadPointsUsedUp);
    dialog.ShowPage(CTransferDlg::kFullPage);
    dialog.ShowWindow(SW_SHOW);
    PumpFor(200);
    SaveScreenshot(dialog, "transfer_window_full");

    // Running out of points fails each waiting row, even the first, whose job costs none.
    EXPECT_EQ((std::vector<std::string>{"河边的树|下载失败", "无标题|下载失败"}), ListRows(dialog.GetDownloadList()));
}

// The pixels of the two pictures of one size that differ in a channel by more than a little.
int DifferingPixels(const CWindowImage& one, const CWindowImage& other)
{
    // A channel may differ by up to 8: 200 and 208 count as equal, 200 and 209 don't. The loops
    // follow the first picture's size, so the second must be at least as large.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
    int differing = 0;
    for (int y = 0; y < one.Height(); ++y) {
        for (int x = 0; x < one.Width(); ++x) {
            const COLORREF a = one.GetPixel(x, y);
            const COLORREF b = other.GetPixel(x, y);
            if (!near(GetRValue(a), GetRValue(b)) || !near(GetGValue(a), GetGValue(b))
                || !near(GetBValue(a), GetBValue(b)))
                ++differing;
        }
    }
    return differing;
}

// On a real screen (the program's X server stacks the windows, not the toolkit): the window, shown as the main
// window shows it, lies above the main window whether the main window came up before it was shown (as at the
// program's start, its native window made after the window's) or after; its list is drawn there and a click there
// reaches it.
TEST_F(TransferWindow, ShowsAboveTheMainWindowOnTheScreenAndTakesTheClicksThere)
{
    if (!HasScreen())
        GTEST_SKIP() << "the offscreen platform stacks no windows; run under an X server";
    dialog.AddUploadItems({UploadJobOf(AddPicture(u"sea.jpg", 80, 60))});
    CListCtrl& list = dialog.GetUploadList();
    for (const bool mainUpAfterwards : {false, true}) {
        SCOPED_TRACE(mainUpAfterwards ? "main window up after the window was shown" : "main window up first");
        dialog.ShowWindow(SW_HIDE);
        // Clears the selection left by the previous round; otherwise the check after the click
        // would pass without the click arriving.
        list.SetItemState(0, 0, LVIS_SELECTED);
        if (!mainUpAfterwards)
            m_mainWindow.SetForegroundWindow();
        dialog.ShowPage(CTransferDlg::kFullPage);
        dialog.ShowWindow(SW_SHOW);
        if (mainUpAfterwards)
            m_mainWindow.SetForegroundWindow();

        CRect listRect;
        list.GetWindowRect(&listRect);
        // The list's own drawing is the reference. If another window covered the list, the same
        // area of the screen would differ from it.
        const CWindowImage drawn = CaptureWindow(list.GetSafeHwnd());
        EXPECT_TRUE(PumpUntil([&] { return DifferingPixels(drawn, CaptureScreen(listRect)) == 0; }))
            << DifferingPixels(drawn, CaptureScreen(listRect)) << " of the list's pixels differ on the screen";

        CRect row;
        ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
        // GetItemRect answers in the list's client coordinates, but the click needs a point on the
        // screen.
        list.ClientToScreen(&row);
        // Each case clicks elsewhere in the row: two clicks at one point would make a double click.
        ClickOnScreen(CPoint(row.left + row.Width() * (mainUpAfterwards ? 2 : 1) / 3, row.CenterPoint().y));
        EXPECT_TRUE(PumpUntil([&] { return list.GetNextItem(-1, LVNI_SELECTED) == 0; }))
            << "the click went past the window";
    }
}

} // namespace
} // namespace mlt::test
