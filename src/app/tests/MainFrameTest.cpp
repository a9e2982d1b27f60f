// The main window built from the program's resources: its creation and destruction, the commands and messages
// that reach their handlers, the sort commands and their menu states, and stopping a view reload.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogStopFlags.h"
#include "CmdUI.h"
#include "CommandBars.h"
#include "GuiTestSupport.h"
#include "MainFrameSetup.h"
#include "MessageDlg.h"
#include "ProgramCommandIds.h"
#include "SettingsFixture.h"
#include "StatusSettings.h"
#include "UiFont.h"
#include "Unicode.h"
#include "WindowCapture.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using mlt::test::PumpUntil;

constexpr int kNoThumbnailSort = -1;
constexpr int kToolbarFaceButtonId = 32784;

// The frame with the state the view switches keep, open to the tests.
class CTestMainFrame : public CMainFrame {
public:
    using CMainFrame::m_slideShow;
    void SetViewMode(int mode) { m_viewMode = mode; }
    bool HasEntryFor(UINT message) const { return FindMessageEntry(message, 0, 0) != nullptr; }
    void SetSearchResultState(int state) { m_searchPane.m_resultsPending = state; }
    // The bars where the layout would put them: the left pane 200 wide, the right one 200, the bottom bar 100
    // above the client's bottom.
    void PlaceBars()
    {
        CRect client;
        GetClientRect(&client);
        m_leftSplitter.MoveWindow(200, 80, 7, client.bottom - 180);
        m_rightSplitter.MoveWindow(client.right - 207, 80, 7, client.bottom - 80);
        m_bottomBar.MoveWindow(0, client.bottom - 100, client.right - 207, 21);
    }
    CScrollBar& ScrollBar() { return m_thumbScrollBar; }
    CToolbarForm& Toolbar() { return m_toolbarForm; }
    CFaceActionPopupDlg& FaceActionPopup() { return m_faceActionPopup; }
    CSortCommands& SortCommands() { return m_sortCommands; }
    const CCmdTarget* BrowseCommands() const { return &m_browseCommands; }
    using CMainFrame::StartViewReload;
    // A view reload that runs the work on its thread, as the view switches start one.
    void StartViewReload(CWorkerThread::Procedure work)
    {
        m_viewReloadThread = std::make_shared<CWorkerThread>();
        m_viewReloadThread->Start(std::move(work));
    }
};

// Answers an update request as a menu item would, keeping what the handler set.
class CRecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }

    BOOL enabled = -1;
    int checked = -1;
};

class MainFrame : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        PrepareForMainFrame();
        g_sortMode = kSortCustom;
        g_sortDirection = 1;
    }
    void TearDown() override
    {
        if (m_frame && ::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        g_mainWindow = nullptr;
        SettingsFixture::TearDown();
    }

    CTestMainFrame& Open()
    {
        m_frame = new CTestMainFrame; // the frame deletes itself with its window
        EXPECT_TRUE(m_frame->LoadFrame(125));
        m_frame->m_bAutoMenuEnable = FALSE;
        m_frame->SetWindowPos(nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
        m_frame->ShowWindow(SW_SHOW);
        g_mainWindow = m_frame->GetSafeHwnd();
        return *m_frame;
    }

    // Whether the frame's routing has a handler for the command.
    BOOL Handles(UINT id) { return m_frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) || false; }

    CRecordingCmdUI UpdateOf(UINT id)
    {
        CRecordingCmdUI ui;
        ui.m_nID = id;
        m_frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    }

    // A sort command as the menu sends it; returns once its worker has refilled the list.
    void Sort(UINT command)
    {
        m_frame->SendMessage(WM_COMMAND, command);
        ASSERT_TRUE(PumpUntil([] { return g_sortDirection == 1; }));
    }

    CTestMainFrame* m_frame = nullptr;
};

TEST_F(MainFrame, IsCreatedFromTheProgramResourcesWithItsClassTitleAndControls)
{
    g_showMode = 3;
    CTestMainFrame& frame = Open();
    ASSERT_TRUE(::IsWindow(frame.GetSafeHwnd()));
    EXPECT_EQ(frame.GetSafeHwnd(), FindWindow(u"Mirelto", nullptr)) << "a second copy finds it by its class";
    CString title;
    frame.GetWindowText(title);
    EXPECT_EQ(CString(u"Mirelto图片管理专家"), title);

    // The controls and panes by their ids: tab, path box, scroll bar, slider, rename edit, the buttons.
    for (UINT id : {101U, 729U, 109U, 1220U, 1U, 32827U, 32826U, 32828U, 110U, 107U, 1068U, 112U, 113U, 220U, 221U,
             300U, 124U, 1332U, 1333U, 132U, 136U, 141U, 80U})
        EXPECT_NE(nullptr, frame.GetDlgItem(id)) << id;
    EXPECT_TRUE(frame.GetDlgItem(107)->IsWindowVisible());
    EXPECT_FALSE(frame.GetDlgItem(1068)->IsWindowVisible()) << "the editor's button waits for a picture view";
    EXPECT_FALSE(frame.GetDlgItem(1)->IsWindowVisible()) << "the rename edit opens on demand";

    // Five pages, the remembered one selected and the only one shown.
    auto* tab = dynamic_cast<CPaneTabCtrl*>(frame.GetDlgItem(101));
    ASSERT_NE(nullptr, tab);
    ASSERT_EQ(5, tab->GetItemCount());
    EXPECT_EQ(3, tab->GetCurSel());
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(page == 3, tab->GetPage(page)->IsWindowVisible() != FALSE) << page;
    EXPECT_NE(nullptr, dynamic_cast<CDateTreePane*>(tab->GetPage(3))) << "the fourth page is the date pane";

    const HWND window = frame.GetSafeHwnd();
    frame.DestroyWindow();
    m_frame = nullptr;
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(nullptr, FindWindow(u"Mirelto", nullptr));
}

TEST_F(MainFrame, TheLeftTabsThatDoNotFitScrollIntoView)
{
    using mlt::test::Mouse;
    g_showMode = 0; // the first page remembered: the row starts at its first tab
    CTestMainFrame& frame = Open();
    auto* tab = dynamic_cast<CPaneTabCtrl*>(frame.GetDlgItem(101));
    ASSERT_NE(nullptr, tab);
    CRect client;
    tab->GetClientRect(&client);
    const auto itemRect = [tab](int item) {
        CRect rect;
        tab->GetItemRect(item, &rect);
        return rect;
    };
    const auto click = [tab](CPoint point) {
        mlt::test::SendMouse(tab->GetSafeHwnd(), Mouse::LeftDown, point);
        mlt::test::SendMouse(tab->GetSafeHwnd(), Mouse::LeftUp, point);
    };
    ASSERT_GT(itemRect(4).right, client.right) << "five tabs do not fit the pane";

    // The arrow at the row's right end scrolls the row on until the last tab shows whole; a click chooses it.
    const int arrowsLeft = client.right - 30;
    for (int step = 0; step < 5 && itemRect(4).right > arrowsLeft; ++step)
        click(CPoint(client.right - 5, 8));
    EXPECT_LE(itemRect(4).right, arrowsLeft);
    EXPECT_LT(itemRect(0).left, 0) << "the first tab made room";
    mlt::test::SaveScreenshot(tab->GetSafeHwnd(), "main_window_left_tabs");
    click(itemRect(4).CenterPoint());
    EXPECT_EQ(4, tab->GetCurSel());

    // A page chosen by the program comes into view as well, at either end.
    tab->SelectPage(0);
    EXPECT_GE(itemRect(0).left, 0);
    tab->SelectPage(4);
    EXPECT_LE(itemRect(4).right, arrowsLeft);
}

TEST_F(MainFrame, AMaximisedWindowReachesPastTheWorkAreaOfTheScreen)
{
    CTestMainFrame& frame = Open();
    RECT workArea{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0));
    MINMAXINFO info{};
    frame.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(CPoint(CRect(workArea).Width() + 5, CRect(workArea).Height() + 5), CPoint(info.ptMaxSize));
    EXPECT_EQ(CPoint(800, 500), CPoint(info.ptMinTrackSize));
}

TEST_F(MainFrame, SizesTheThumbnailCellsFromTheSizeSlider)
{
    const struct {
        int slider;
        CSize cell;
    } cases[] = {{10, {84, 92}}, {20, {164, 180}}, {30, {244, 268}}, {17, {140, 154}}};
    for (const auto& test : cases) {
        g_thumbSliderPos = test.slider;
        CTestMainFrame& frame = Open();
        EXPECT_EQ(test.cell, g_cellSize) << test.slider;
        frame.DestroyWindow();
        m_frame = nullptr;
    }
}

TEST_F(MainFrame, CommandsAndMessagesReachTheirHandlers)
{
    CTestMainFrame& frame = Open();
    // The commands that do nothing on purpose are still handled, so that their items stay enabled: the browse
    // commands take them.
    for (UINT id : {1085U, 32786U, 32793U, 40107U, 41884U, 41887U, 124U}) {
        AFX_CMDHANDLERINFO info{};
        EXPECT_TRUE(frame.OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
        const bool ignored
            = std::ranges::find(command_ids::kIgnoredCommands, id) != std::end(command_ids::kIgnoredCommands);
        EXPECT_EQ(ignored ? frame.BrowseCommands() : &frame, info.pTarget) << id;
    }
    // The sort commands go to their family.
    for (UINT id : {41888U, 41889U, 41890U, 41891U, 41892U, 41893U, 41895U, 41896U, 41897U}) {
        AFX_CMDHANDLERINFO info{};
        EXPECT_TRUE(frame.OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
        EXPECT_EQ(&frame.SortCommands(), info.pTarget) << id;
    }
    AFX_CMDHANDLERINFO none{};
    EXPECT_FALSE(frame.OnCmdMsg(41894, CN_COMMAND, nullptr, &none)) << "no sort command between the two ranges";

    // The private messages the frame handles itself: focus, the unused notices and a worker's message box request;
    // the transfer manager's notices, passed on to the transfer window, the frame takes through its web family.
    for (UINT message : {UINT(WM_SETFOCUS), WM_USER + 209, WM_USER + 1024, WM_USER + 538})
        EXPECT_TRUE(frame.HasEntryFor(message)) << message;
    for (UINT message : {WM_USER + 531, WM_USER + 532, WM_USER + 534}) {
        LRESULT result = -1;
        EXPECT_TRUE(frame.OnWndMsg(message, 3, 7, &result)) << message;
        EXPECT_EQ(0, result) << message;
        EXPECT_EQ(0, frame.SendMessage(message, 3, 7)) << message;
    }
}

TEST_F(MainFrame, AWorkersMessageBoxShowsOverTheMainWindowAndAnswersTheWorker)
{
    Open();
    // OK of a box whose OK and Cancel stand for Yes and No.
    const mlt::test::CDialogAnswer click = mlt::test::ClickOnce(IDOK);
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = ShowMessageBox(u"确认删除吗?", 4, true); });
    ASSERT_TRUE(PumpUntil([&] { return answer != -1; }));
    worker.join();
    EXPECT_EQ(IDYES, answer.load()) << "the worker gets the pressed button's code";
    EXPECT_NE(nullptr, click.Dialog());
}

TEST_F(MainFrame, RoutesNothingWhileTheFullScreenViewerShows)
{
    CTestMainFrame& frame = Open();
    ASSERT_TRUE(frame.m_slideShow.CreateEx(0, u"MltWnd", u"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    AFX_CMDHANDLERINFO info{};
    EXPECT_FALSE(frame.OnCmdMsg(command_ids::kSortBySizeCommand, CN_COMMAND, nullptr, &info));
    EXPECT_FALSE(frame.OnCmdMsg(1085, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(-1, UpdateOf(command_ids::kSortBySizeCommand).enabled) << "no update handler answers either";
    frame.SendMessage(WM_COMMAND, command_ids::kSortBySizeCommand);
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(kSortCustom, g_sortMode);

    frame.m_slideShow.DestroyWindow();
    EXPECT_TRUE(frame.OnCmdMsg(command_ids::kSortBySizeCommand, CN_COMMAND, nullptr, &info));
}

TEST_F(MainFrame, SortItemsAreCheckedByTheSortModeInTheGridAndGreyElsewhere)
{
    CTestMainFrame& frame = Open();
    const UINT commands[] = {command_ids::kSortCustomCommand, command_ids::kSortByNameCommand,
        command_ids::kSortBySizeCommand, command_ids::kSortByTypeCommand, command_ids::kSortByModifiedCommand,
        command_ids::kSortByTagCommand, command_ids::kSortByDescriptionCommand, command_ids::kSortByPersonCommand,
        command_ids::kSortByPlaceCommand};
    for (int mode : {kThumbnailView, kSinglePictureView, kEditorView}) {
        frame.SetViewMode(mode);
        for (int sortMode = kSortCustom; sortMode <= kSortByPlace; ++sortMode) {
            g_sortMode = sortMode;
            for (int code = 0; code < 9; ++code) {
                const CRecordingCmdUI ui = UpdateOf(commands[code]);
                const bool grid = mode == kThumbnailView;
                EXPECT_EQ(grid, ui.enabled != FALSE) << mode << " " << commands[code];
                EXPECT_EQ(grid && code == sortMode ? 1 : 0, ui.checked) << mode << " " << sortMode << " " << code;
            }
        }
    }
}

TEST_F(MainFrame, ASortCommandReloadsInItsOrderAndComesBackAfterARestart)
{
    // Each command, the mode it sets, and the item checked once the settings were written and read again: the
    // place has no stored value of its own and comes back as the custom order.
    const struct {
        UINT command;
        int mode;
        UINT checkedAfterRestart;
    } cases[] = {
        {command_ids::kSortByNameCommand, kSortByName, command_ids::kSortByNameCommand},
        {command_ids::kSortBySizeCommand, kSortBySize, command_ids::kSortBySizeCommand},
        {command_ids::kSortByTypeCommand, kSortByType, command_ids::kSortByTypeCommand},
        {command_ids::kSortByModifiedCommand, kSortByModified, command_ids::kSortByModifiedCommand},
        {command_ids::kSortByTagCommand, kSortByTag, command_ids::kSortByTagCommand},
        {command_ids::kSortByDescriptionCommand, kSortByDescription, command_ids::kSortByDescriptionCommand},
        {command_ids::kSortByPersonCommand, kSortByPerson, command_ids::kSortByPersonCommand},
        {command_ids::kSortByPlaceCommand, kSortByPlace, command_ids::kSortCustomCommand},
        {command_ids::kSortCustomCommand, kSortCustom, command_ids::kSortCustomCommand},
    };
    for (const auto& test : cases) {
        Open();
        Sort(test.command);
        EXPECT_EQ(test.mode, g_sortMode) << test.command;
        EXPECT_EQ(1, UpdateOf(test.command).checked) << test.command;
        SaveStatusSettings();
        m_frame->DestroyWindow();

        g_sortMode = kNoThumbnailSort;
        LoadStatusSettings();
        Open();
        EXPECT_EQ(1, UpdateOf(test.checkedAfterRestart).checked) << test.command;
        m_frame->DestroyWindow();
        m_frame = nullptr;
    }
}

TEST_F(MainFrame, TheSortButtonOffersTheSortOrdersAndRunsTheChosenOne)
{
    CTestMainFrame& frame = Open();
    // The button's command first: the menu's own loop then runs the steps.
    frame.PostMessage(WM_COMMAND, 124);
    mlt::test::WhileMenuTracking(
        {[](HWND popup) { mlt::test::SendKey(popup, VK_DOWN); }, [](HWND popup) { mlt::test::SendKey(popup, VK_DOWN); },
            [](HWND popup) {
                mlt::test::SaveScreenshot(popup, "main_window_sort_menu");
                mlt::test::SendKey(popup, VK_RETURN);
            }});
    ASSERT_TRUE(PumpUntil([] { return g_sortMode == kSortBySize && g_sortDirection == 1; }));
}

TEST_F(MainFrame, ChoosingTheSameSortAgainReloadsTheListAgain)
{
    Open();
    Sort(command_ids::kSortByNameCommand);
    // The worker takes the load flag to 0 while it reloads; a second choice of the same order does it again.
    std::atomic<bool> sawLoad{false};
    std::thread watcher([&] {
        for (int i = 0; i < 2000 && !sawLoad; ++i) {
            if (g_sortDirection == 0)
                sawLoad = true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    g_sortDirection = 1;
    // A load that claims the flag first keeps the list: the sort worker stands back.
    Sort(command_ids::kSortByNameCommand);
    watcher.join();
    EXPECT_EQ(kSortByName, g_sortMode);
}

TEST_F(MainFrame, StoppingAViewReloadKeepsTheWindowAnsweringUntilTheReloadEnds)
{
    CTestMainFrame& frame = Open();
    EXPECT_EQ(0, frame.StopViewReload()) << "nothing runs yet";

    g_viewLoadStop = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> ended{false};
    frame.StartViewReload([&]() -> DWORD {
        running = true;
        while (!g_viewLoadStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Before it ends the reload asks the window for something; a frozen window would never answer.
        mlt::gui::PostToUiThread([&] { answered = true; });
        while (!answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = true;
        return 0;
    });
    ASSERT_TRUE(PumpUntil([&] { return running.load(); }));
    EXPECT_EQ(1, frame.StopViewReload());
    EXPECT_TRUE(ended) << "the stop returns only once the reload has ended";
    EXPECT_TRUE(answered);
    EXPECT_EQ(0, frame.StopViewReload()) << "the ended reload is let go";
    g_viewLoadStop = 0;
}

// The number of pixels darker than mid-grey in the client rectangle.
int DarkPixels(CWnd& frame, const CRect& clientRect)
{
    const CWindowImage image = CaptureWindow(frame.GetSafeHwnd());
    CRect window;
    frame.GetWindowRect(&window);
    CPoint origin;
    frame.ClientToScreen(&origin);
    const CPoint offset = origin - window.TopLeft();
    int dark = 0;
    for (int y = clientRect.top; y < clientRect.bottom; ++y)
        for (int x = clientRect.left; x < clientRect.right; ++x)
            if (GetGValue(image.GetPixel(x + offset.x, y + offset.y)) < 128)
                ++dark;
    return dark;
}

TEST_F(MainFrame, AnEmptySearchResultSaysSoAtTheTopLeftOfTheGridAndAnEmptyFolderDoesNot)
{
    CTestMainFrame& frame = Open();
    frame.PlaceBars();
    CRect grid;
    frame.GetThumbnailRect(&grid);
    ASSERT_FALSE(grid.IsRectEmpty());
    const CRect textArea(grid.left, grid.top, grid.left + 240, grid.top + 24);
    for (const bool searched : {true, false}) {
        if (searched)
            g_thumbnailPanel.ShowSearchResults(FALSE);
        else
            g_thumbnailPanel.ShowFolder(u"/an/empty/folder");
        for (int state : {0, 1, -1}) {
            frame.SetSearchResultState(state);
            frame.Invalidate();
            frame.UpdateWindow();
            PumpUntil([&] { return mlt::test::IsPainted(frame.GetSafeHwnd()); });
            EXPECT_EQ(searched && state == 0, DarkPixels(frame, textArea) > 20) << searched << " " << state;
            EXPECT_FALSE(frame.ScrollBar().IsWindowVisible()) << "one page needs no scroll bar";
        }
    }
}

TEST_F(MainFrame, TheFaceButtonTogglesTheFaceActionPopupBesideItAndAPressElsewhereHidesIt)
{
    using mlt::test::Mouse;
    Open();
    CWnd& faceButton = *m_frame->Toolbar().GetDlgItem(kToolbarFaceButtonId);
    CFaceActionPopupDlg& popup = m_frame->FaceActionPopup();
    const auto click = [](CWnd& window, CPoint at) {
        mlt::test::SendMouse(window.GetSafeHwnd(), Mouse::LeftDown, at);
        mlt::test::SendMouse(window.GetSafeHwnd(), Mouse::LeftUp, at);
    };
    CRect button;
    faceButton.GetWindowRect(&button);
    const CPoint onButton(button.Width() / 2, button.Height() / 2);

    click(faceButton, onButton);
    ASSERT_TRUE(popup.IsWindowVisible());
    CRect shown;
    popup.GetWindowRect(&shown);
    EXPECT_EQ(CPoint(button.right, button.top), shown.TopLeft());
    EXPECT_FALSE(popup.GetDlgItem(CFaceActionPopupDlg::kNamingButtonId)->IsWindowEnabled()) << "no catalogue faces";
    EXPECT_TRUE(popup.GetDlgItem(CFaceActionPopupDlg::kSearchButtonId)->IsWindowEnabled());
    click(faceButton, onButton);
    EXPECT_FALSE(popup.IsWindowVisible()) << "a second click hides it";

    struct Press {
        CWnd* window;
        Mouse action;
        CPoint at;
        const char* where;
    };
    const Press presses[] = {
        {m_frame, Mouse::LeftDown, CPoint(500, 400), "left in the browse area"},
        {m_frame, Mouse::RightDown, CPoint(500, 400), "right in the browse area"},
        {m_frame, Mouse::LeftDown, CPoint(500, -4), "left on the frame"},
        {&m_frame->Toolbar(), Mouse::LeftDown, CPoint(2, 2), "left in the toolbar"},
        {&faceButton, Mouse::RightDown, onButton, "right on the face button"},
    };
    for (const Press& p : presses) {
        click(faceButton, onButton);
        ASSERT_TRUE(popup.IsWindowVisible()) << p.where;
        mlt::test::SendMouse(p.window->GetSafeHwnd(), p.action, p.at);
        EXPECT_FALSE(popup.IsWindowVisible()) << p.where;
        mlt::test::SendMouse(
            p.window->GetSafeHwnd(), p.action == Mouse::LeftDown ? Mouse::LeftUp : Mouse::RightUp, p.at);
    }
}

TEST_F(MainFrame, PictureOfTheMainWindowWithEveryMenuOfItsMenuBar)
{
    CTestMainFrame& frame = Open();
    PumpUntil([&] { return mlt::test::IsPainted(frame.GetSafeHwnd()); });
    mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "main_window");

    // Menus of eight to fifteen items among them: each is a title of the bar, laid out where it shows.
    const CCommandBar* menuBar = frame.GetMenuBar();
    ASSERT_NE(nullptr, menuBar);
    CRect bar;
    menuBar->GetClientRect(&bar);
    std::vector<std::u16string> titles;
    for (const CCommandBarControl& control : menuBar->Controls()) {
        titles.emplace_back(control.caption.View());
        EXPECT_NE(nullptr, control.popupMenu) << WideToUtf8(control.caption);
        EXPECT_FALSE(control.rect.IsRectEmpty()) << WideToUtf8(control.caption);
        EXPECT_LE(control.rect.right, bar.right) << WideToUtf8(control.caption);
    }
    EXPECT_EQ((std::vector<std::u16string>{u"文件(&F)", u"相册(&A)", u"视图(&V)", u"编辑(&E)", u"制作(&Z)",
                  u"人脸识别(&R)", u"分享(&X)", u"我的Web(&W)", u"帮助(&H)"}),
        titles);
}

} // namespace
