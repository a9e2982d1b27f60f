// The main window's layout at several sizes, its view modes, the reload of the shown folder, the folder history
// and the path box, over folders in a temporary folder.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "CatalogTransaction.h"
#include "CmdUI.h"
#include "ComboBox.h"
#include "CommandBars.h"
#include "FileSystem.h"
#include "FlatStyleComboBox.h"
#include "GuiTestSupport.h"
#include "MainFrameSetup.h"
#include "Menu.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "SettingsFixture.h"
#include "ShellFolderTree.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "UiFont.h"
#include "Unicode.h"
#include "WindowCapture.h"
#include "WindowSystem.h"
#include "WorkQueues.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using mlt::test::PumpUntil;

// The frame with the state of its layout and history open to the tests.
class CViewsTestFrame : public CMainFrame {
public:
    using CMainFrame::m_bottomBarOffset;
    using CMainFrame::m_pictureEntity;
    using CMainFrame::m_rightPaneRestoreWidth;
    using CMainFrame::m_rightPaneWidth;
    using CMainFrame::m_singlePictureView;
    using CMainFrame::m_thumbScrollBar;
    using CMainFrame::m_toolbarForm;
    using CMainFrame::m_viewKey;
    using CMainFrame::m_viewReloadThread;
    // The editor enters its view itself; its command waits for its windows.
    using CMainFrame::OnEditPicture;

    // Runs at the start of every view switch, on the user-interface thread, before the list loads.
    std::function<void()> onSwitch;
    void ResetSortDirection() override
    {
        CMainFrame::ResetSortDirection();
        if (onSwitch)
            onSwitch();
    }

    // The menu bar's height, as the layout measured it.
    int Top() const { return m_menuBarHeight; }
    const CString& BottomBarTitle() const { return m_bottomBar.GetTitle(); }
    int MenuBarWidth() const
    {
        CRect bar;
        GetMenuBar()->GetClientRect(&bar);
        return bar.Width();
    }
    // The inner edges of the side splitters, client coordinates.
    int LeftEdge() { return ClientX(GetCaptionEdge(0)); }
    int RightEdge() { return ClientX(GetCaptionEdge(1)); }

private:
    int ClientX(int screenX) const
    {
        CPoint point(screenX, 0);
        ScreenToClient(&point);
        return point.x;
    }
};

CRect ClientRectOf(const CWnd& frame, UINT id)
{
    CRect rect;
    const CWnd* child = frame.GetDlgItem(id);
    if (!child)
        return rect;
    child->GetWindowRect(&rect);
    frame.ScreenToClient(&rect);
    return rect;
}

bool IsShown(const CWnd& frame, UINT id)
{
    const CWnd* child = frame.GetDlgItem(id);
    return child && child->IsWindowVisible();
}

bool IsEnabled(const CWnd& frame, UINT id)
{
    const CWnd* child = frame.GetDlgItem(id);
    return child && child->IsWindowEnabled();
}

class MainFrameViews : public SettingsFixture {
public:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        PrepareForMainFrame();
        g_sortDirection = 1;
        g_viewLoaded = 1;
        g_lastFolder.Empty();
    }
    void TearDown() override
    {
        if (m_frame && ::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        g_mainWindow = nullptr;
        SettingsFixture::TearDown();
    }

    CViewsTestFrame& Open(int width = 1000, int height = 700)
    {
        m_frame = new CViewsTestFrame; // the frame deletes itself with its window
        EXPECT_TRUE(m_frame->LoadFrame(125));
        m_frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER);
        m_frame->ShowWindow(SW_SHOW);
        g_mainWindow = m_frame->GetSafeHwnd();
        mlt::test::PumpFor(50);
        return *m_frame;
    }

    // Sizes the client area and lays the window out as the window system would.
    void SizeClient(int width, int height)
    {
        CRect window;
        CRect client;
        m_frame->GetWindowRect(&window);
        m_frame->GetClientRect(&client);
        m_frame->SetWindowPos(nullptr, 0, 0, width + window.Width() - client.Width(),
            height + window.Height() - client.Height(), SWP_NOZORDER | SWP_NOMOVE);
        m_frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }

    void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }

    CViewsTestFrame* m_frame = nullptr;
};

// --- Layout.

TEST_F(MainFrameViews, ChildrenFollowTheSplittersAtEverySize)
{
    CViewsTestFrame& frame = Open();
    struct Case {
        int width;
        int height;
    };
    for (const Case size : {Case{1000, 700}, Case{1400, 900}, Case{820, 520}, Case{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SizeClient(size.width, size.height);
        const int top = frame.Top();
        const int left = frame.LeftEdge();
        const int right = frame.RightEdge();
        EXPECT_EQ(207, left);
        EXPECT_EQ(size.width - 207, right);

        CRect grid;
        frame.GetThumbnailRect(&grid);
        EXPECT_EQ(CRect(left, top + 118, right, size.height - 101), grid);
        CRect strip;
        frame.GetStripRect(&strip);
        EXPECT_EQ(CRect(left + 187, size.height - 153, right - 220, size.height - 107), strip);

        EXPECT_EQ(CRect(left, top + 88, left + 56, top + 118), ClientRectOf(frame, 32826));
        EXPECT_EQ(CRect(left + 56, top + 88, left + 83, top + 118), ClientRectOf(frame, 32828));
        EXPECT_EQ(CRect(left + 83, top + 88, left + 114, top + 118), ClientRectOf(frame, 32827));
        EXPECT_EQ(CRect(right - 75, top + 88, right, top + 118), ClientRectOf(frame, 124));
        const CRect pathBox = ClientRectOf(frame, 729);
        EXPECT_EQ(left + 114, pathBox.left);
        EXPECT_EQ(right - 115, pathBox.right);
        EXPECT_EQ(top + 94, pathBox.top);
        CRect pathBoxInside;
        frame.GetDlgItem(729)->GetClientRect(&pathBoxInside);
        EXPECT_EQ(pathBox.Width(), pathBoxInside.Width()) << "no scroll arrows beside the path box";
        EXPECT_EQ(CRect(left, top + 58, left + 140, top + 88), ClientRectOf(frame, 107));
        EXPECT_EQ(CRect(right - 31, top + 58, right, top + 88), ClientRectOf(frame, 1332));
    }
}

TEST_F(MainFrameViews, StoredPanePlacesSurviveResizes)
{
    CViewsTestFrame& frame = Open();
    struct Case {
        const char* what;
        int rightPaneWidth;
        int bottomBarOffset;
        int width;
        int height;
        int expectedRightPane;
        int expectedBottomOffset;
    };
    const Case cases[] = {
        {"collapsed right pane stays collapsed", 0, 101, 1200, 800, 0, 101},
        {"wide right pane keeps its width", 350, 101, 1300, 800, 350, 101},
        {"collapsed information bar stays collapsed", 200, 21, 1100, 760, 200, 21},
        {"a window too narrow for both panes puts the splitters back", 600, 101, 900, 700, 200, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.m_rightPaneWidth = c.rightPaneWidth;
        frame.m_bottomBarOffset = c.bottomBarOffset;
        SizeClient(c.width, c.height);
        EXPECT_EQ(c.width - c.expectedRightPane - 7, frame.RightEdge());
        CRect grid;
        frame.GetThumbnailRect(&grid);
        EXPECT_EQ(c.height - c.expectedBottomOffset, grid.bottom);
        // A layout request reads the places back and keeps them.
        frame.SendMessage(WM_SIZE, 0, 0);
        EXPECT_EQ(c.expectedRightPane, frame.m_rightPaneWidth);
        EXPECT_EQ(c.expectedBottomOffset, frame.m_bottomBarOffset);
        frame.m_rightPaneWidth = 200;
        frame.m_bottomBarOffset = 101;
        SizeClient(1000, 700);
    }
}

TEST_F(MainFrameViews, WindowKeepsItsMinimumSize)
{
    CViewsTestFrame& frame = Open();
    MINMAXINFO info{};
    frame.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(800, info.ptMinTrackSize.x);
    EXPECT_EQ(500, info.ptMinTrackSize.y);
}

// --- View modes.

TEST_F(MainFrameViews, EachViewShowsItsOwnControls)
{
    CViewsTestFrame& frame = Open();
    SizeClient(1000, 700);
    // 0 stands for the editor entering its view; 1068 leaves it for the view it was entered from. The frame as
    // opened shows the grid.
    constexpr UINT kEditorEnters = 0;
    constexpr UINT kAsOpened = 0xFFFF;
    struct Case {
        UINT command;
        int view;
        UINT shownViewButton;
        bool historyRow;
        bool pictureButtons;
        int viewTopBelowToolbar;
    };
    const Case cases[] = {
        {kAsOpened, kThumbnailView, 107, true, false, 118},
        {107, kSinglePictureView, 110, false, true, 88},
        {kEditorEnters, kEditorView, 1068, false, true, 88},
        {1068, kSinglePictureView, 110, false, true, 88},
        {110, kThumbnailView, 107, true, false, 118},
        {kEditorEnters, kEditorView, 1068, false, true, 88},
        {1068, kThumbnailView, 107, true, false, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.command == kEditorEnters)
            frame.OnEditPicture();
        else if (c.command != kAsOpened)
            Command(c.command);
        EXPECT_EQ(c.view, frame.GetViewMode());
        for (const UINT viewButton : {110U, 107U, 1068U})
            EXPECT_EQ(viewButton == c.shownViewButton, IsShown(frame, viewButton)) << viewButton;
        for (const UINT id : {32826U, 32827U, 32828U, 729U, 124U})
            EXPECT_EQ(c.historyRow, IsShown(frame, id)) << id;
        for (const UINT id : {112U, 113U, 220U, 221U, 300U})
            EXPECT_EQ(c.pictureButtons, IsShown(frame, id)) << id;
        CRect view;
        frame.GetViewRect(&view);
        EXPECT_EQ(frame.Top() + c.viewTopBelowToolbar, view.top);
        const bool editor = c.view == kEditorView;
        // The editor takes the right pane's room and folds the information bar.
        EXPECT_EQ(editor ? 1000 - 7 : 1000 - 207, frame.RightEdge());
        EXPECT_EQ(editor ? 700 - 21 - 52 : 700 - 101 - 52, view.bottom);
        EXPECT_EQ(1000, frame.MenuBarWidth()) << "the menu bar keeps the window's width";
        mlt::test::SaveScreenshot(frame.GetSafeHwnd(), ("main_window_view_" + std::to_string(c.view)).c_str());
    }
}

TEST_F(MainFrameViews, ACommandWhoseWindowIsNotBuiltStaysDisabled)
{
    CViewsTestFrame& frame = Open();
    // The editor's command from the menu, the accelerators or the toolbar form leads nowhere yet.
    for (const UINT command : {108U, 40259U})
        EXPECT_FALSE(IsCommandEnabled(frame, command)) << command;
    Command(108);
    EXPECT_EQ(kThumbnailView, frame.GetViewMode());

    // Buttons follow the handlers when the program is idle: the toolbar form's editor button, which nothing
    // carries out yet, is disabled; the frame's open-folder button and the single-picture button are not.
    for (CWnd* window : {static_cast<CWnd*>(&frame), static_cast<CWnd*>(&frame.m_toolbarForm)})
        window->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(IsEnabled(frame.m_toolbarForm, 108));
    EXPECT_TRUE(IsEnabled(frame, 300));
    EXPECT_TRUE(IsEnabled(frame, 107));

    // The menu greys what nothing carries out and keeps what does, the commands that do nothing on purpose
    // among them.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(125));
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, file);
    constexpr UINT kUnhandledCommand = 59999;
    file->AppendMenu(MF_STRING, kUnhandledCommand, u"carried out by nothing");
    file->AppendMenu(MF_STRING, 1085, u"nothing on purpose");
    file->AppendMenu(MF_STRING, command_ids::kSortByNameCommand, u"by name");
    UpdateMenuCommands(frame, *file, frame.m_bAutoMenuEnable);
    EXPECT_EQ(MF_GRAYED, file->GetMenuState(kUnhandledCommand, MF_BYCOMMAND) & MF_GRAYED);
    for (const UINT handled : {1085U, static_cast<UINT>(command_ids::kSortByNameCommand)})
        EXPECT_EQ(0U, file->GetMenuState(handled, MF_BYCOMMAND) & MF_GRAYED) << handled;
}

TEST_F(MainFrameViews, APictureThatCannotBeDecodedShowsNoNavigator)
{
    CViewsTestFrame& frame = Open();
    Command(107);
    CxImage large(1600, 1200, 24, kImageTypeBmp);
    const CString largePath = File(u"large.jpg");
    ASSERT_TRUE(large.Save(WideToUtf8(largePath).c_str(), kImageTypeJpg));
    const CString brokenPath = File(u"broken.jpg");
    std::ofstream(WideToUtf8(brokenPath), std::ios::binary) << "\xFF\xD8\xFF\xE0 not a picture";
    g_zoomSliderPos = 30;
    const auto paint = [&frame](const CString& path) {
        frame.m_pictureEntity.LoadPicture({path, 1, TRUE, FALSE});
        frame.Invalidate();
        frame.UpdateWindow();
        return frame.m_singlePictureView.IsNavigatorShown();
    };
    EXPECT_TRUE(paint(largePath)) << "a zoomed picture larger than the view";
    EXPECT_FALSE(paint(brokenPath));
    g_zoomSliderPos = 10;
}

TEST_F(MainFrameViews, EditingKeysReachAFocusedPathBoxBeforeTheFramesAccelerators)
{
    constexpr int kToolkitControl = 0x04000000;
    constexpr int kToolkitDelete = 0x01000007;
    CViewsTestFrame& frame = Open();
    auto* pathBox = dynamic_cast<CComboBox*>(frame.GetDlgItem(729));
    ASSERT_NE(nullptr, pathBox);
    ASSERT_TRUE(mlt::test::ActivateWindow(frame.GetSafeHwnd()));
    pathBox->SetFocus();
    pathBox->SetWindowText(u"/tmp/pictures");
    pathBox->SetEditSel(13, 13);
    // Ctrl+A and Delete are also the frame's select-all and delete-from-disk accelerators.
    mlt::test::SendToolkitKey(pathBox->GetSafeHwnd(), 'A', kToolkitControl);
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0, 13)), pathBox->GetEditSel()) << "the box's text is selected";
    mlt::test::SendToolkitKey(pathBox->GetSafeHwnd(), kToolkitDelete);
    CString text;
    pathBox->GetWindowText(text);
    EXPECT_EQ(CString(), text);
}

TEST_F(MainFrameViews, WheelZoomStaysWithinTheSlider)
{
    CViewsTestFrame& frame = Open();
    Command(107);
    for (int notch = 0; notch < 25; ++notch)
        frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(30, g_zoomSliderPos);
    for (int notch = 0; notch < 25; ++notch)
        frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(10, g_zoomSliderPos);
}

} // namespace

namespace {

// --- The path box and the folder history, over folders of a temporary folder.

class MainFramePlaces : public MainFrameViews {
public:
    void SetUp() override
    {
        MainFrameViews::SetUp();
        for (const char16_t* name : {u"alpha", u"alpha/inner", u"beta", u"gamma"})
            std::filesystem::create_directories(ToFsPath(Place(name)));
        std::ofstream(ToFsPath(Place(u"beta/picture.jpg"))) << "not really";
    }

    // The place's path with the trailing separator the tree reports.
    CString Place(const char16_t* name) const { return m_places.Path() + u"/" + name; }
    CString Shown(const char16_t* name) const { return Place(name) + u"/"; }

    // Types the text into the path box and confirms it with Enter, as the box reports it.
    void TypePath(const CString& text)
    {
        CWnd* box = m_frame->GetDlgItem(729);
        ASSERT_NE(nullptr, box);
        box->SetWindowText(text);
        m_frame->SendMessage(WM_COMBO_ENTER, 0, 0);
    }

    bool Shows(const CString& path)
    {
        return PumpUntil([&] { return m_frame->m_viewKey == path && g_viewLoaded == 1; });
    }
    void ReloadsSettle()
    {
        PumpUntil([&] { return g_viewLoaded == 1; });
        mlt::test::PumpFor(100);
    }

    mlt::test::CTempFolder m_places;
};

TEST_F(MainFramePlaces, PathBoxTakesFoldersAndFilesAndLeavesMissingPathsAlone)
{
    CViewsTestFrame& frame = Open();
    struct Case {
        const char* what;
        CString typed;
        CString expectedShown;
    };
    const Case cases[] = {
        {"a folder", Place(u"alpha"), Shown(u"alpha")},
        {"a folder with a trailing separator", Shown(u"gamma"), Shown(u"gamma")},
        {"a missing folder leaves the view", Place(u"missing"), Shown(u"gamma")},
        {"a file shows its folder", Place(u"beta/picture.jpg"), Shown(u"beta")},
        {"letter case counts on this file system", Place(u"ALPHA"), Shown(u"beta")},
        {"the computer", CString(kComputerPathText), CString(kComputerPathText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypePath(c.typed);
        EXPECT_TRUE(Shows(c.expectedShown)) << WideToUtf8(frame.m_viewKey);
        ReloadsSettle();
    }
}

} // namespace

namespace {

// The thumbnail loader, which the grid's paint starts, ends with the window: it stores thumbnails through the
// catalogue's blob files, which the program's exit closes. A job marked as changed is one the loader takes and
// drops without touching the catalogue.
TEST_F(MainFramePlaces, TheThumbnailLoaderEndsWithTheWindow)
{
    Open();
    TypePath(Place(u"alpha"));
    ASSERT_TRUE(Shows(Shown(u"alpha")));
    const ThumbnailRecord droppedJob{0, CString(), CString(), 1};
    g_thumbnailJobQueue.Append(droppedJob);
    ASSERT_TRUE(PumpUntil([] { return g_thumbnailJobQueue.GetCount() == 0; })) << "the grid's paint starts the loader";

    m_frame->DestroyWindow();
    m_frame = nullptr;
    g_thumbnailJobQueue.Append(droppedJob);
    // The loader looks at the queue every few milliseconds while it runs.
    mlt::test::PumpFor(200);
    EXPECT_EQ(1, g_thumbnailJobQueue.GetCount());
    g_thumbnailJobQueue.RemoveAll();
}

// The path box lists a folder once, however it was typed: with its trailing separator, without, or both.
TEST_F(MainFramePlaces, PathBoxListsEachFolderOnce)
{
    CViewsTestFrame& frame = Open();
    for (const char16_t* name : {u"alpha", u"beta"}) {
        for (const CString& typed : {Place(name), Shown(name), Place(name)}) {
            TypePath(typed);
            ASSERT_TRUE(Shows(Shown(name))) << WideToUtf8(typed);
            ReloadsSettle();
        }
    }
    auto* box = dynamic_cast<CComboBox*>(frame.GetDlgItem(729));
    ASSERT_NE(nullptr, box);
    std::vector<CString> listed;
    for (int item = 0; item < box->GetCount(); ++item) {
        CString text;
        box->GetLBText(item, text);
        listed.push_back(PathWithoutTrailingSeparator(text));
    }
    EXPECT_EQ(1, std::count(listed.begin(), listed.end(), Place(u"alpha")));
    EXPECT_EQ(1, std::count(listed.begin(), listed.end(), Place(u"beta")));
}

TEST_F(MainFramePlaces, HistoryWalksBackForwardAndUp)
{
    CViewsTestFrame& frame = Open();
    // Each step: what the user does, the folder shown after it, and whether back, forward and up are enabled.
    struct Step {
        const char* what;
        std::function<void(MainFramePlaces&)> act;
        const char16_t* shown;
        bool back;
        bool forward;
        bool up;
    };
    const auto type
        = [](const char16_t* name) { return [name](MainFramePlaces& test) { test.TypePath(test.Place(name)); }; };
    const auto command = [](UINT id) { return [id](MainFramePlaces& test) { test.Command(id); }; };
    const Step steps[] = {
        {"alpha", type(u"alpha"), u"alpha", false, false, true},
        {"beta", type(u"beta"), u"beta", true, false, true},
        {"gamma", type(u"gamma"), u"gamma", true, false, true},
        {"back", command(32826), u"beta", true, true, true},
        {"back again", command(32826), u"alpha", false, true, true},
        {"back with nothing behind", command(32826), u"alpha", false, true, true},
        {"forward", command(32828), u"beta", true, true, true},
        {"up ends the way forward", command(32827), u"", true, false, true},
        {"back", command(32826), u"beta", true, true, true},
        {"a new place ends the way forward", type(u"alpha/inner"), u"alpha/inner", true, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*this);
        const CString expected = *step.shown ? Shown(step.shown) : m_places.Path() + u"/";
        EXPECT_TRUE(Shows(expected)) << WideToUtf8(frame.m_viewKey);
        ReloadsSettle();
        EXPECT_EQ(step.back, IsEnabled(frame, 32826));
        EXPECT_EQ(step.forward, IsEnabled(frame, 32828));
        EXPECT_EQ(step.up, IsEnabled(frame, 32827));
    }
}

TEST_F(MainFramePlaces, ANewFolderEndsTheRunningReloadFirst)
{
    CViewsTestFrame& frame = Open();
    // Folders chosen faster than they load: each choice stops the reload before it and starts one of its own.
    for (int round = 0; round < 3; ++round) {
        for (const char16_t* name : {u"alpha", u"beta", u"gamma", u"alpha/inner"}) {
            TypePath(Place(name));
            mlt::test::PumpFor(2);
        }
    }
    EXPECT_TRUE(Shows(Shown(u"alpha/inner")));
    ReloadsSettle();
    ASSERT_TRUE(frame.m_viewReloadThread);
    EXPECT_FALSE(frame.m_viewReloadThread->IsRunning());
    EXPECT_EQ(1, g_viewLoaded.load());
}

} // namespace

namespace {

// --- A folder that is new to the catalogue, imported in small batches.

class MainFrameImports : public MainFramePlaces {
public:
    static constexpr int kPictures = 300;
    static constexpr size_t kFirstBatch = 20;

    void SetUp() override
    {
        MainFramePlaces::SetUp();
        CreateMainCatalog();
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
        m_savedExtensions = std::exchange(g_pictureExtensions, {u".jpg"});
        g_pictureScanner.SetImportBatchSizes(kFirstBatch, 40);
        // One small JPEG, copied: the thumbnail loader reads each.
        std::filesystem::create_directories(ToFsPath(Place(u"many")));
        CxImage picture(16, 12, 24, kImageTypeBmp);
        const CString first = Place(u"many/p0000.jpg");
        ASSERT_TRUE(picture.Save(WideToUtf8(first).c_str(), kImageTypeJpg));
        for (int i = 1; i < kPictures; ++i) {
            CString name;
            name.Format(u"many/p%04d.jpg", i);
            std::filesystem::copy_file(ToFsPath(first), ToFsPath(Place(name.GetString())));
        }
    }
    void TearDown() override
    {
        m_lock.reset();
        m_lockingCatalog.reset();
        MainFramePlaces::TearDown();
        g_pictureScanner.SetImportBatchSizes(CPictureScanner::kFirstImportBatch, CPictureScanner::kImportBatch);
        g_pictureExtensions = std::move(m_savedExtensions);
        DestroyMainCatalog();
        EmptyCatalogCaches();
        g_scannedPictureQueue.RemoveAll();
        g_thumbnailJobQueue.RemoveAll();
    }

    // Once the folder's first batch is catalogued and its list begins to load, the catalogue stays locked as by
    // another writer, so that the next batch waits.
    void LockTheCatalogueWhenShowing(const CString& folder)
    {
        m_frame->onSwitch = [this, folder, taken = false]() mutable {
            if (taken || m_frame->m_viewKey != folder)
                return;
            taken = true;
            m_lockingCatalog.emplace();
            m_lock.emplace(*m_lockingCatalog);
        };
    }
    void Unlock() { m_lock.reset(); }

    // The catalogued pictures of the folder, in the order of their files.
    std::vector<int> CataloguedPictures(const CString& folder)
    {
        std::vector<int> ids;
        const int folderId = g_mainCatalog->GetFolderIdByPath(folder);
        for (CSQLite3Cursor rows = g_mainCatalog->Query(
                 "select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? order by PIC_FILENAME", {folderId});
             !rows.AtEnd(); rows.Step())
            ids.push_back(rows.FieldInt(0));
        return ids;
    }

    // Types the folder's path with the catalogue locked after its first batch, until that batch shows.
    bool TypeUntilFirstBatchShows(const char16_t* folder)
    {
        LockTheCatalogueWhenShowing(Shown(folder));
        TypePath(Place(folder));
        return Shows(Shown(folder))
            && PumpUntil([] { return g_thumbnailPanel.GetViewCellCount() == static_cast<int>(kFirstBatch); });
    }

    bool ReloadEnds()
    {
        return PumpUntil([this] { return !m_frame->m_viewReloadThread->IsRunning() && g_viewLoaded == 1; });
    }

private:
    std::vector<CString> m_savedExtensions;
    std::optional<CPictureCatalog> m_lockingCatalog;
    std::optional<CCatalogTransaction> m_lock;
};

TEST_F(MainFrameImports, AnotherFolderReplacesTheShownPictureAndTitleEvenWhenItIsEmpty)
{
    CViewsTestFrame& frame = Open();
    TypePath(Place(u"many"));
    ASSERT_TRUE(Shows(Shown(u"many")));
    ReloadsSettle();
    Command(107);
    ASSERT_TRUE(frame.m_pictureEntity.IsValid());
    EXPECT_NE(-1, frame.BottomBarTitle().Find(u"p0000.jpg"));

    TypePath(Place(u"gamma"));
    ASSERT_TRUE(Shows(Shown(u"gamma")));
    ReloadsSettle();
    EXPECT_FALSE(frame.m_pictureEntity.IsValid()) << "the empty folder shows no picture of the one before";
    EXPECT_EQ(CString(), frame.BottomBarTitle());
}

TEST_F(MainFrameImports, ANewFolderShowsItsFirstBatchWhileTheRestIsCatalogued)
{
    CViewsTestFrame& frame = Open();
    const CString many = Shown(u"many");
    ASSERT_TRUE(TypeUntilFirstBatchShows(u"many"));
    EXPECT_TRUE(frame.m_viewReloadThread->IsRunning()) << "the import goes on";
    EXPECT_EQ(CataloguedPictures(many), g_thumbnailPanel.GetViewPictureIds());
    g_thumbnailPanel.SelectIndex(4);
    mlt::test::PumpFor(300);
    mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "main_window_first_batch");

    Unlock();
    ASSERT_TRUE(ReloadEnds());
    const std::vector<int> all = CataloguedPictures(many);
    EXPECT_EQ(kPictures, static_cast<int>(all.size()));
    EXPECT_EQ(all, g_thumbnailPanel.GetViewPictureIds()) << "every picture once, in the folder's order";
    EXPECT_EQ(4, g_thumbnailPanel.GetSelectedIndex());
    EXPECT_EQ(1, g_thumbnailPanel.GetMosaicCellCount()) << "the list grew without a reset";
    frame.UpdateWindow();
    EXPECT_TRUE(PumpUntil([&] {
        int minimum = 0;
        int maximum = 0;
        frame.m_thumbScrollBar.GetScrollRange(&minimum, &maximum);
        return maximum == g_thumbnailPanel.GetContentHeight();
    })) << "the scroll bar follows the grown list";
}

TEST_F(MainFrameImports, AnotherFolderChosenDuringTheImportStopsItBetweenBatches)
{
    Open();
    const CString many = Shown(u"many");
    ASSERT_TRUE(TypeUntilFirstBatchShows(u"many"));

    // The catalogue is free again only once the stop has been raised, while the new choice waits for the old
    // reload to end.
    mlt::gui::PostToUiThread([this] { Unlock(); });
    TypePath(Place(u"beta"));
    ASSERT_TRUE(Shows(Shown(u"beta")));
    ASSERT_TRUE(ReloadEnds());
    EXPECT_EQ(static_cast<int>(kFirstBatch), static_cast<int>(CataloguedPictures(many).size()))
        << "the first batch whole, and nothing after the stop";
    EXPECT_EQ(0, g_scannedPictureQueue.GetCount());
    EXPECT_EQ(CataloguedPictures(Shown(u"beta")), g_thumbnailPanel.GetViewPictureIds())
        << "the new folder's pictures alone";
    EXPECT_EQ(1u, g_thumbnailPanel.GetViewPictureIds().size());

    // Nothing is lost: the folder shown again catalogues the rest.
    TypePath(Place(u"many"));
    ASSERT_TRUE(Shows(many));
    ASSERT_TRUE(ReloadEnds());
    const std::vector<int> all = CataloguedPictures(many);
    EXPECT_EQ(kPictures, static_cast<int>(all.size()));
    EXPECT_EQ(all, g_thumbnailPanel.GetViewPictureIds());
}

} // namespace
