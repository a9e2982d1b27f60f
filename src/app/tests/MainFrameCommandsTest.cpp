// The main window's short commands: the selection's kinds, menu mnemonics, which commands are offered while
// their windows wait to be built, the picture's zoom, folding the side panes, the service's pages and help
// files, and the folder commands of the context menus.

#include "CommandsFrameFixture.h"

#include "CmdUI.h"
#include "FaceNameBoxDlg.h"
#include "FaceSearchProgressDlg.h"
#include "FileDialog.h"
#include "FolderTreePane.h"
#include "MainFrameGeometry.h"
#include "MainWindowLinks.h"
#include "Menu.h"
#include "PictureScanProgressDlg.h"
#include "ProgramCommandIds.h"
#include "ProgramFolder.h"
#include "RecordingOpener.h"
#include "SearchRun.h"
#include "StringTable.h"
#include "WindowSystem.h"

#include <future>
#include <map>

namespace {

// Adds nothing to the fixture; a test that needs the catalogue's links installs and removes them
// on its own.
class MainFrameCommands : public CommandsFrameFixture {};

// Whether a menu item of the command is greyed when the frame updates a pop-up holding it.
bool IsGreyedInMenu(CMainFrame& frame, UINT command)
{
    // A pop-up of its own holds just this item, so the answer does not depend on where the real
    // menus place the command. UpdateMenuCommands sets the item's state through the frame, and
    // that state is then read back.
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, command, u"item");
    UpdateMenuCommands(frame, popup, TRUE);
    return (popup.GetMenuState(command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

TEST_F(MainFrameCommands, TheSelectionsKindFollowsWhatItHolds)
{
    CCommandsTestFrame& frame = Open();
    constexpr int kFolder = CThumbnailCell::kFolderKind;
    const struct {
        const char* what;
        // Maps an item's id to its kind. Both 0 and 1 count as pictures here, and kFolderKind
        // makes an entry a folder.
        std::map<int, int> selected;
        int kind;
    } cases[] = {
        {"nothing", {}, kNothingSelected},
        {"one picture", {{4, 0}}, kOnePicture},
        {"several pictures", {{4, 0}, {9, 0}}, kSeveralPictures},
        {"several pictures of an album", {{4, 1}, {9, 1}}, kSeveralPictures},
        {"a folder before pictures", {{0x1000000, kFolder}, {4, 0}}, kPicturesAndFolders},
        {"pictures before a folder", {{4, 0}, {0x1000000, kFolder}}, kPicturesAndFolders},
        {"one folder", {{0x1000000, kFolder}}, kOneFolder},
        {"several folders", {{0x1000000, kFolder}, {0x1000001, kFolder}}, kSeveralFolders},
    };
    for (const auto& c : cases) {
        g_selectedItems = c.selected;
        EXPECT_EQ(c.kind, frame.GetSelectionKind()) << c.what;
    }
}

// Two entries differ only in case, and the first wins for either letter typed: r and R both give
// 1085, and 41884 is not reached. A character without an entry starts no command.
TEST_F(MainFrameCommands, AMenuCharacterChoosesTheFirstMnemonicOfEitherCase)
{
    CCommandsTestFrame& frame = Open();
    // Commands that do nothing on purpose.
    frame.m_popupMnemonics = {{'R', 1085}, {'r', 41884}, {'1', 32786}};
    const struct {
        UINT typed;
        UINT command; // 0: none
    } cases[] = {{'r', 1085}, {'R', 1085}, {'1', 32786}, {'x', 0}, {'!', 0}};
    for (const auto& c : cases) {
        frame.commands.clear();
        // The high word of the answer tells the menu what to do: MNC_CLOSE closes it, and 0 leaves
        // the character unused. The command may still be in the message queue at this point, hence
        // the short pumping before it is looked for.
        const LRESULT answer = frame.SendMessage(WM_MENUCHAR, c.typed, 0);
        mlt::test::PumpFor(20);
        EXPECT_EQ(c.command ? MAKELONG(0, MNC_CLOSE) : 0, answer) << c.typed;
        EXPECT_EQ(c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}, frame.commands) << c.typed;
    }
}

// The two lists hold for a window just opened, with nothing selected and nobody signed in; a
// command whose condition changes has to move from one to the other.
TEST_F(MainFrameCommands, CommandsWhoseWindowsWaitToBeBuiltStayGreyed)
{
    CCommandsTestFrame& frame = Open();
    for (const UINT offered : {40093U, 40094U, 42246U, 1019U, 41850U, 41837U, 41885U, 41886U, 118U, 41906U, 41875U,
             42242U, 42342U, 42340U, 42344U, 42267U, 41902U, 42413U, 40079U, 42239U, 32776U, 40099U, 42402U, 42409U})
        EXPECT_FALSE(IsGreyedInMenu(frame, offered)) << offered;
    // Logout, the editor's tools, the batch rename (nothing is selected),
    // turning and the upload commands (signed out).
    for (const UINT waiting : {40260U, 32783U, 32782U, 32779U, 41852U, 32781U, 41853U, 40088U, 40085U, 42268U, 42422U,
             42421U, 42419U, 42420U, 41863U, 41866U, 41862U, 41865U, 32780U, 41898U, 42418U, 41901U, 41900U})
        EXPECT_TRUE(IsGreyedInMenu(frame, waiting)) << waiting;
}

TEST_F(MainFrameCommands, SignOutIsOfferedOnlyWhileSignedIn)
{
    CCommandsTestFrame& frame = Open();
    EXPECT_TRUE(IsGreyedInMenu(frame, 40260));
    ILoginPanelHost& signIn = frame.m_leftPanel;
    signIn.SetSignedIn(true);
    EXPECT_FALSE(IsGreyedInMenu(frame, 40260));
    signIn.SetSignedIn(false);
    EXPECT_TRUE(IsGreyedInMenu(frame, 40260));
}

// Signing in unlocks the right splitter, and signing out has to undo both that freedom and the
// width chosen meanwhile. In a client area 1000 wide the splitter stands at 580 after the widening
// and returns to 793.
TEST_F(MainFrameCommands, SigningOutPutsTheWebPaneBackToItsWidthAndHoldsItThere)
{
    CCommandsTestFrame& frame = Open();
    CRect client;
    frame.GetClientRect(&client);
    ILoginPanelHost& signIn = frame.m_leftPanel;
    signIn.SetSignedIn(true);
    EXPECT_FALSE(frame.m_rightSplitter.IsLocked());
    // The signed-in user widened the web pane.
    frame.m_rightSplitter.SetWindowPos(nullptr, client.Width() - 420, PlaceInParent(frame, frame.m_rightSplitter).top,
        0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frame.SendMessage(WM_SIZE, 0, 0);
    ASSERT_EQ(client.Width() - 420, PlaceInParent(frame, frame.m_bottomBar).right);

    signIn.SetSignedIn(false);
    // No size message is sent by the test this time, so the new places come from the sign-out
    // itself.
    EXPECT_EQ(client.Width() - 207, PlaceInParent(frame, frame.m_rightSplitter).left);
    EXPECT_EQ(client.Width() - 207, PlaceInParent(frame, frame.m_bottomBar).right) << "the window laid itself out";
    EXPECT_TRUE(frame.m_rightSplitter.IsLocked());
}

// The catalogue asks from the face search's thread whether a face it stored is to be drawn at once.
TEST_F(MainFrameCommands, TheHandDrawnFaceModeTogglesAndItsMenuItemAndTheCatalogueSeeIt)
{
    CCommandsTestFrame& frame = Open();
    // The catalogue reaches the main window through these links; they are taken back at the end,
    // before the frame goes.
    MainWindowLinks().Install(&frame);
    const auto checked = [&] {
        CMenu popup;
        popup.CreatePopupMenu();
        popup.AppendMenu(MF_STRING, 32784, u"item");
        UpdateMenuCommands(frame, popup, TRUE);
        return (popup.GetMenuState(32784, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    const auto catalogueSees = [] {
        // std::launch::async forces a second thread, and get blocks this one until it answers. The
        // mode must therefore be readable without the window's message loop, or the two threads
        // would wait for each other.
        return std::async(std::launch::async, [] { return GetCatalogMainWindow()->IsShowingFaceBoxes(); }).get();
    };
    // The mode is global and may already be on, so the test compares with the value it finds.
    const bool before = g_showFaceBoxes != 0;
    EXPECT_EQ(before, checked());
    EXPECT_EQ(before, catalogueSees());
    Command(32784);
    EXPECT_EQ(!before, g_showFaceBoxes != 0);
    EXPECT_EQ(!before, checked());
    EXPECT_EQ(!before, catalogueSees());
    // The second toggle also puts the global mode back for the tests that follow.
    Command(32784);
    EXPECT_EQ(before, g_showFaceBoxes != 0);
    EXPECT_EQ(before, catalogueSees());
    MainWindowLinks().Install(nullptr);
}

// WM_KILLFOCUS names in wParam the window that gets the keyboard, and the outcome hangs on it: a
// field within the box keeps the box open, while another window or none hides it.
TEST_F(MainFrameCommands, TheFaceNameBoxGoesWhenTheKeyboardLeavesForAnotherWindowOrTheWindowShowsAgain)
{
    CCommandsTestFrame& frame = Open();
    CWnd& box = frame.m_faceNameBox;
    const auto shownBox = [&] {
        box.ShowWindow(SW_SHOW);
        return box.IsWindowVisible();
    };
    ASSERT_TRUE(shownBox());
    frame.SendMessage(
        WM_KILLFOCUS, reinterpret_cast<WPARAM>(box.GetDlgItem(CFaceNameBoxDlg::kNameEditId)->GetSafeHwnd()));
    EXPECT_TRUE(box.IsWindowVisible()) << "the box's own field took the keyboard";
    frame.SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(frame.m_leftTab.GetSafeHwnd()));
    EXPECT_FALSE(box.IsWindowVisible()) << "another window took the keyboard";
    ASSERT_TRUE(shownBox());
    frame.SendMessage(WM_KILLFOCUS, 0);
    EXPECT_FALSE(box.IsWindowVisible()) << "another program took the keyboard";

    // A progress window left from a face search that has ended goes when the window shows again.
    ASSERT_TRUE(shownBox());
    // Shown without activation, so that the keyboard stays put and the box is hidden by the
    // WM_SHOWWINDOW below, not by a loss of focus.
    g_faceSearchProgressDlg.ShowWindow(SW_SHOWNOACTIVATE);
    frame.SendMessage(WM_SHOWWINDOW, TRUE, 0);
    EXPECT_FALSE(box.IsWindowVisible());
    // The box must be gone when the message returns, whereas the progress window may take a few
    // more messages.
    EXPECT_TRUE(mlt::test::PumpUntil([] { return !g_faceSearchProgressDlg.IsWindowVisible(); }, kPatience));
}

// The zoom commands need both the single picture view and a loaded picture; each of the two is
// withheld once at the start.
TEST_F(MainFrameCommands, ActualSizeAndFitZoomAPictureViewOnly)
{
    CCommandsTestFrame& frame = Open();
    EXPECT_TRUE(IsGreyedInMenu(frame, 42346)) << "the grid";
    const CString large = File(u"large.jpg");
    const CString small = File(u"small.jpg");
    ASSERT_TRUE(CxImage(1600, 1200, 24, kImageTypeBmp).Save(WideToUtf8(large).c_str(), kImageTypeJpg));
    ASSERT_TRUE(CxImage(80, 60, 24, kImageTypeBmp).Save(WideToUtf8(small).c_str(), kImageTypeJpg));
    frame.m_viewMode = kSinglePictureView;
    EXPECT_TRUE(IsGreyedInMenu(frame, 42376)) << "no picture";

    const struct {
        CString picture;
        // The slider's position at actual size. Fitting gives 10, and the small picture has 10 for
        // both, as it needs no shrinking to fit.
        int actualSize;
    } cases[] = {{large, 20}, {small, 10}};
    for (const auto& c : cases) {
        ASSERT_TRUE(frame.m_pictureEntity.LoadPicture({c.picture, 1, TRUE, FALSE}));
        for (const UINT command : {42346U, 42376U, 220U, 221U})
            EXPECT_FALSE(IsGreyedInMenu(frame, command)) << command;
        // Two commands lead to actual size, 42346 and 220, and two to the fitted size, 221 and
        // 42376. Taking them in turn makes each one leave the state set by the one before: for the
        // large picture 20, 10, 20, 10.
        Command(42346);
        EXPECT_EQ(c.actualSize, g_zoomSliderPos);
        Command(221);
        EXPECT_EQ(10, g_zoomSliderPos);
        Command(220);
        EXPECT_EQ(c.actualSize, g_zoomSliderPos);
        Command(42376);
        EXPECT_EQ(10, g_zoomSliderPos);
    }
}

// Restoring does not bring back the places the user chose. The left splitter is moved to 260,
// folds to 0 and comes back at 200; the right one ends 207 from the right edge and the bottom bar
// 101 above the lower edge.
TEST_F(MainFrameCommands, CollapsingFoldsThePanesAndAgainRestoresThemWhereverTheyWere)
{
    CCommandsTestFrame& frame = Open();
    CRect client;
    frame.GetClientRect(&client);
    const auto places = [&frame] {
        return std::vector<int>{PlaceInParent(frame, frame.m_leftSplitter).left,
            PlaceInParent(frame, frame.m_rightSplitter).left, PlaceInParent(frame, frame.m_bottomBar).top};
    };
    // The user moved the panes' edges first.
    frame.m_leftSplitter.SetWindowPos(
        nullptr, 260, PlaceInParent(frame, frame.m_leftSplitter).top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frame.SendMessage(WM_SIZE, 0, 0);
    Command(42246);
    EXPECT_EQ((std::vector<int>{0, client.Width() - 7, client.Height() - 21}), places());
    mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "main_window_panes_collapsed");
    Command(42246);
    EXPECT_EQ((std::vector<int>{200, client.Width() - 207, client.Height() - 101}), places());
}

// The two page commands take their addresses from an optional file, and each falls back to the
// home page by itself. With two WebSite elements the last replaces the first as a whole: it has no
// LostPWDURL, so that page becomes the home page and not the first element's.
TEST_F(MainFrameCommands, TheServicesPagesComeFromTheDeploymentsFileAndTheHelpFilesFromTheProgramFolder)
{
    CCommandsTestFrame& frame = Open();
    const std::string home = "http://www.mirelto.example/";
    const struct {
        const char* what;
        const char* file; // null: no file
        std::string registerPage;
        std::string lostPasswordPage;
    } cases[] = {
        {"no file", nullptr, home, home},
        {"no WebSite element", "<Mirelto><Other RegisterURL=\"http://a.example/\"/></Mirelto>", home, home},
        {"the last WebSite element wins",
            "<Mirelto><WebSite RegisterURL=\"http://a.example/r\" LostPWDURL=\"http://a.example/l\"/>"
            "<WebSite RegisterURL=\"https://b.example/r\"/></Mirelto>",
            "https://b.example/r", home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(ToFsPath(ProgramFile(u"Mirelto.xml")));
        if (c.file)
            mlt::test::WriteFileBytes(ProgramFile(u"Mirelto.xml"), c.file);
        const mlt::test::CRecordingOpenerScope opener;
        Command(41850);
        Command(41837);
        EXPECT_EQ((std::vector<std::string>{c.registerPage, c.lostPasswordPage}), opener.Opened());
    }

    // One recorder serves all four commands, so the order counts: 1019 gives the home page, 41885
    // the help file and 42239 the softhelp page, while 41886 leaves no entry.
    const mlt::test::CRecordingOpenerScope opener;
    mlt::test::WriteFileBytes(ProgramFile(u"web.chm"), "help");
    Command(1019);
    Command(41885);
    Command(41886); // "recog.chm" is missing: nothing is opened
    Command(42239);
    EXPECT_EQ(
        (std::vector<std::string>{home, WideToUtf8(ProgramFile(u"web.chm")), home + "softhelp"}), opener.Opened());
    (void)frame;
}

// Favourites are counted in the table and in the tree, as a row could be written without the tree
// showing it. Repeating the command must add no second row.
TEST_F(MainFrameCommands, TheShownFolderBecomesAFavouriteAndItsNameItsPicturesTag)
{
    CCommandsTestFrame& frame = Open();
    const CString folder = MakeFolder(u"Holiday", {u"one.jpg", u"two.jpg"});
    ASSERT_TRUE(ShowFolder(folder));
    EXPECT_FALSE(IsGreyedInMenu(frame, 42413)) << "refresh, on the disk page";

    Command(42242);
    EXPECT_EQ(1, g_mainCatalog->QueryInt("select count(*) from SC_INFO"));
    CPaneTreeCtrl& favourites = frame.m_folderPane.GetFavouritesTree();
    EXPECT_EQ(1U, favourites.GetCount() - 1) << "one favourite below the root";
    Command(42242);
    EXPECT_EQ(1, g_mainCatalog->QueryInt("select count(*) from SC_INFO")) << "a folder has one favourite";

    Command(42267);
    std::vector<std::string> tags;
    // Tags are the FOLDER_INFO rows with F_KIND 4, tied to a picture through PIC_TAG_ID. The query
    // gives one row for each tagged picture, and sorting by PIC_ID keeps their order fixed.
    for (CSQLite3Cursor rows = g_mainCatalog->Query(
             "select F_NAME from PICTURE_INFO, FOLDER_INFO where PIC_TAG_ID = F_ID and F_KIND = 4 order by PIC_ID");
         !rows.AtEnd(); rows.Step())
        tags.emplace_back(rows.FieldText(0));
    EXPECT_EQ((std::vector<std::string>{"Holiday", "Holiday"}), tags);

    frame.m_leftPage = 1;
    EXPECT_TRUE(IsGreyedInMenu(frame, 42413)) << "refresh, on another page";
}

TEST_F(MainFrameCommands, SaveAsOfOnePictureWritesACopyUnderTheNameChosenInItsDialog)
{
    CCommandsTestFrame& frame = Open();
    const CString folder = MakeFolder(u"Holiday", {u"one.jpg", u"two.jpg"});
    ASSERT_TRUE(ShowFolder(folder));
    g_thumbnailPanel.ClearSelection();
    EXPECT_TRUE(IsGreyedInMenu(frame, command_ids::kFileMenuSaveAsCommand)) << "nothing selected";
    Command(40120);
    EXPECT_FALSE(IsGreyedInMenu(frame, command_ids::kFileMenuSaveAsCommand)) << "several pictures";
    g_thumbnailPanel.SelectIndex(0);
    const CString source = g_thumbnailPanel.GetCurrentPath();
    ASSERT_EQ(1u, g_selectedItems.size());
    EXPECT_FALSE(IsGreyedInMenu(frame, command_ids::kFileMenuSaveAsCommand)) << "one picture";

    const CString copy = PathJoin(m_pictures.Path(), u"copy.jpg");
    CString title;
    // Queued ahead of the command, which stays in the dialog until it closes. The action waits for
    // the dialog, notes its title, enters the full path of the copy and confirms.
    mlt::gui::PostToUiThread([&] {
        ASSERT_TRUE(mlt::test::PumpUntil([] { return mlt::test::ShownDialog() != nullptr; }));
        CWnd& dialog = *CWnd::FromHandle(mlt::test::ShownDialog());
        dialog.GetWindowText(title);
        dialog.SendMessage(CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(copy.GetString()));
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    LogMessageBoxes();
    Command(command_ids::kFileMenuSaveAsCommand);
    EXPECT_EQ(CString(u"另存为"), title);
    // Equal bytes mean that the picture was copied and not encoded again.
    EXPECT_EQ(mlt::test::ReadFileBytes(source), mlt::test::ReadFileBytes(copy));
    EXPECT_TRUE(LoggedMessages().empty());
}

// One command serves three pages, and the selection picks among them: none gives the shown folder,
// one picture its file, several a summary. The window is the same throughout, so a page shown
// earlier must hide when another takes its place.
TEST_F(MainFrameCommands, PropertiesShowTheShownFolderOnePictureOrTheSelection)
{
    CCommandsTestFrame& frame = Open();
    const CString folder = MakeFolder(u"Holiday", {u"one.jpg", u"two.jpg"});
    ASSERT_TRUE(ShowFolder(folder));
    CPropertiesDlg& properties = frame.GetPropertiesWindow();
    ASSERT_TRUE(properties.GetSafeHwnd()) << "made with the frame";
    EXPECT_FALSE(properties.IsWindowVisible());
    const auto text = [](CWnd& page, int id) {
        CString value;
        page.GetDlgItem(id)->GetWindowText(value);
        return value;
    };

    g_thumbnailPanel.ClearSelection();
    Command(32788);
    EXPECT_TRUE(properties.IsWindowVisible());
    EXPECT_EQ(CPropertiesDlg::kFolderPage, properties.GetPageKind()) << "the shown folder, its separator cut off";
    EXPECT_TRUE(properties.FolderPage().IsWindowVisible());
    EXPECT_EQ(CString(u"Holiday"), text(properties.FolderPage(), CFolderPropertiesPage::kNameId));

    g_thumbnailPanel.SelectIndex(1);
    Command(32788);
    EXPECT_EQ(CPropertiesDlg::kFilePage, properties.GetPageKind());
    EXPECT_TRUE(properties.FilePage().IsWindowVisible());
    EXPECT_FALSE(properties.FolderPage().IsWindowVisible());
    EXPECT_EQ(
        PathFileName(g_thumbnailPanel.GetCurrentPath()), text(properties.FilePage(), CFilePropertiesPage::kNameId));

    Command(40120);
    Command(32788);
    EXPECT_EQ(CPropertiesDlg::kSeveralPictures, properties.GetPageKind());
    EXPECT_TRUE(properties.SelectionPage().IsWindowVisible());
    EXPECT_FALSE(properties.FilePage().IsWindowVisible());
    EXPECT_EQ(CString(u"2 个文件, 0个文件夹"), text(properties.SelectionPage(), CSelectionPropertiesPage::kContentsId));

    // IDOK hides the window without destroying it, so its handle stays valid for the next command.
    properties.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(properties.IsWindowVisible()) << "hidden, kept for the next time";
    EXPECT_TRUE(properties.GetSafeHwnd());
}

TEST_F(MainFrameCommands, TheSearchResultsShowInTheGridFromTheTop)
{
    CCommandsTestFrame& frame = Open();
    const CString folder = MakeFolder(u"results", {u"a.jpg", u"b.jpg", u"c.jpg"});
    ASSERT_TRUE(ShowFolder(folder));
    const std::vector<int> shown = g_thumbnailPanel.GetViewPictureIds();
    ASSERT_EQ(3u, shown.size());
    // A search's start empties the results and clears the stop an earlier search may have left raised.
    BeginNewSearch();
    // Two of the three pictures, in reverse order, show that the grid takes the results as they
    // were appended, neither sorted by id nor mixed with what it showed before.
    g_pendingViewPictureIds.Append(shown[2]);
    g_pendingViewPictureIds.Append(shown[0]);
    frame.ShowSearchResults();
    EXPECT_EQ((std::vector<int>{shown[2], shown[0]}), g_thumbnailPanel.GetViewPictureIds());
    EXPECT_EQ(kSearchResultList, g_thumbnailPanel.GetListKind());
    EXPECT_EQ(CString(), frame.m_viewKey);
    EXPECT_EQ(0, frame.m_thumbScrollBar.GetScrollPos());

    // Run with results still on show, the command has to empty the pending list before it fills
    // the grid, or the two pictures would remain.
    Command(42235);
    EXPECT_TRUE(g_thumbnailPanel.GetViewPictureIds().empty()) << "the pending results emptied first";
}

// A stopped search may end and queue its report just as the user starts the next one.
TEST_F(MainFrameCommands, TheEndOfAnOlderSearchLeavesTheNewSearchRunning)
{
    CCommandsTestFrame& frame = Open();
    CSuperSearchView& form = frame.m_searchPane.GetSearchView();
    constexpr int kStopButton = 1543;
    // The number tells the reports of different searches apart. The older report is posted, not
    // sent, so it is still in the queue when the next search begins and is handled in the pumping
    // below.
    const unsigned older = BeginNewSearch();
    frame.PostMessage(WM_SEARCH_FINISHED, older, 0);
    BeginNewSearch();
    // The form as it shows while the new search runs.
    form.GetDlgItem(kStopButton)->EnableWindow(TRUE);
    mlt::test::PumpFor(20);
    EXPECT_TRUE(form.IsSearching());
    EXPECT_EQ(0, g_searchStop) << "the new search was stopped";

    frame.SendMessage(WM_SEARCH_FINISHED, NewestSearchNumber(), 0);
    EXPECT_FALSE(form.IsSearching()) << "its own end resets the form";
}

TEST_F(MainFrameCommands, WhileThePictureScanWindowShowsAPastedMoveIsRefusedAndMovesNothing)
{
    const CString source = MakeFolder(u"from", {u"a.jpg"});
    const CString target = MakeFolder(u"to", {});
    CCommandsTestFrame& frame = Open();
    LogMessageBoxes();
    // The visible scan window is enough to make the paste refuse; the test starts no scan for it.
    frame.SendMessage(WM_SHOW_SCAN_PROGRESS, 0, 0);
    ASSERT_TRUE(g_pictureScanProgressDlg.IsWindowVisible());
    ASSERT_TRUE(frame.m_clipboardCommands.PutFilesOnClipboard({source + u"/a.jpg"}, FALSE));

    EXPECT_FALSE(frame.m_clipboardCommands.PasteIntoFolder(target));
    // Both ends are looked at, as a move could copy the file and then stop before removing the
    // source.
    EXPECT_TRUE(std::filesystem::exists(ToFsPath(source + u"/a.jpg")));
    EXPECT_FALSE(std::filesystem::exists(ToFsPath(target + u"/a.jpg")));
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(LoadStringResource(41400))}, LoggedMessages());
    // The dialog is global and could otherwise still be visible in a later test, where it would
    // have pasted moves refused.
    g_pictureScanProgressDlg.Hide();
}

} // namespace
