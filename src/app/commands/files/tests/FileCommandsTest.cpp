// The file command families over a stand-in for the main window: which family takes which command, when the
// commands are offered, and what they ask of the window.

#include "ClipboardCommands.h"
#include "ExportCommands.h"
#include "FolderCommands.h"
#include "ShareCommands.h"

#include "BrowseState.h"
#include "Clipboard.h"
#include "CmdUI.h"
#include "FolderTreePane.h"
#include "GuiTestSupport.h"
#include "LeftPage.h"
#include "MainFrameView.h"
#include "ProgramCommandIds.h"
#include "SelectionKind.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers the command families from plain public fields that a test sets beforehand and reads
// afterwards. The view key and node id are really stored, reloads are counted, and the remaining
// requests do nothing or return a fixed value, so no main window is needed.
class CFakeFileHost : public IFileCommandsHost {
public:
    int GetViewMode() const override { return kThumbnailView; }
    int LeftPage() const override { return leftPage; }
    CFolderTreePane& FolderPane() override { return folderPane; }
    CTreeCtrl* LeftPageTree() override { return nullptr; }
    CString ViewKey() override { return viewKey; }
    void SetViewKey(const CString& key) override { viewKey = key; }
    int ViewNodeId() const override { return viewNodeId; }
    void SetViewNodeId(int nodeId) override { viewNodeId = nodeId; }
    int GetSelectionKind() const override { return kNothingSelected; }
    BOOL QueryEndEditOfSelection() override { return TRUE; }
    // Hands the flag back unchanged and redraws nothing.
    BOOL InvalidateThumbnailsIf(BOOL changed) override { return changed; }
    void ScrollGridTo(int) override {}
    int UpdateInfoBar() override { return 0; }
    void StartViewReload() override { ++reloads; }
    void FolderCatalogued() override {}
    void FolderRemoved(const CString&) override {}

    int leftPage = kDiskPage;
    CString viewKey;
    // Starts at -1, which stands for no album or person chosen; a test that expects a reset to -1
    // must first set another value.
    int viewNodeId = -1;
    int reloads = 0;
    CFolderTreePane folderPane;
};

// A plain window that owns the clipboard and parents the dialogs.
class CHostWindow : public CWnd {
public:
    // Created without WS_VISIBLE, so it never appears on the screen, yet it has the real handle
    // that OpenClipboard is given.
    CHostWindow() { CreateEx(0, nullptr, u"host", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0); }
    ~CHostWindow() override { DestroyWindow(); }
};

// Sets up the four command families over one fake host and one window, anew for each test, so
// stored keys and reload counts start fresh. Selection and last folder are globals outside the
// fixture, and a test that changes them must see that they are put back.
class FileCommands : public ::testing::Test {
protected:
    // The selection is global and outlives the fixture; entries left in it would enable commands
    // in the next test.
    void TearDown() override { g_selectedItems.clear(); }

    // Host and window stand before the families, which are built from references to them. Members
    // are destroyed in reverse order, so the families go while both still exist.
    CFakeFileHost m_host;
    CHostWindow m_window;
    CClipboardCommands m_clipboard{m_host, m_window};
    CFolderCommands m_folders{m_host, m_window};
    CExportCommands m_export{m_host, m_window};
    CShareCommands m_share;
};

// The name serves only the failure messages; ownership is compared by the target's pointer.
struct FamilyCommands {
    const char* family;
    std::vector<UINT> commands;
};

} // namespace

// Offers each of the 36 listed commands to all four families, 144 checks in all. The cut command,
// for example, must be taken by the clipboard family and refused by the other three.
TEST_F(FileCommands, EachFamilyTakesItsOwnCommandsAndNoneOfTheOthers)
{
    using namespace command_ids;
    const std::vector<std::pair<CCmdTarget*, FamilyCommands>> families{
        {&m_clipboard,
            {"clipboard",
                {kCutCommand, kCutPicturesCommand, kCopyCommand, kCopyPicturesCommand, kPasteCommand,
                    kPasteIntoNodeCommand, kPasteIntoFolderCommand, kCutFolderCommand, kCopyFolderCommand}}},
        {&m_folders,
            {"folders",
                {kNewFolderCommand, kRenameFolderCommand, kLocateOnDiskCommand, kLocateOnDiskButtonCommand,
                    kLocateFolderOnDiskCommand, kRemoveFromAlbumCommand, kAddFolderToFavouritesCommand,
                    kAddFolderCellToFavouritesCommand, kBrowseFolderCellCommand, kFindFacesInFolderCommand,
                    kAddFolderNameToTagsCommand, kRefreshViewCommand, kDeleteFromDiskCommand, kDeleteFolderCommand,
                    kPropertiesCommand}}},
        {&m_export,
            {"export",
                {kCopyToFolderCommand, kMoveToFolderCommand, kBatchConvertCommand, kCopyNodeToFolderCommand,
                    kDeviceImportCommand, kWebcamCaptureCommand}}},
        {&m_share,
            {"share",
                {kSendByEmailCommand, kMakeScreenSaverCommand, kWallpaperCentreCommand, kWallpaperTileCommand,
                    kWallpaperStretchCommand, kWallpaperDefaultCommand}}},
    };
    for (const auto& [owner, owned] : families) {
        for (const UINT command : owned.commands) {
            for (const auto& [family, unused] : families) {
                // With a handler record passed in, OnCmdMsg only reports whether a handler exists
                // and does not call it. Without the record this loop would really delete, paste
                // and open dialogs.
                AFX_CMDHANDLERINFO found{nullptr};
                EXPECT_EQ(family == owner, family->OnCmdMsg(command, CN_COMMAND, nullptr, &found))
                    << owned.family << " command " << command;
            }
        }
    }
    AFX_CMDHANDLERINFO found{nullptr};
    EXPECT_FALSE(m_folders.OnCmdMsg(kRenameCommand, CN_COMMAND, nullptr, &found))
        << "the in-place rename a new folder asks for is the window's own";
}

TEST_F(FileCommands, AreOfferedForWhatIsSelectedAndTheLeftPageShown)
{
    using namespace command_ids;
    struct Case {
        const char* what;
        UINT command;
        int selected;
        int page;
        bool enabled;
    };
    // Without a current picture in the grid, cut, copy and the shares have nothing to take.
    const Case cases[] = {
        {"delete, nothing selected", kDeleteFromDiskCommand, 0, kDiskPage, false},
        {"delete, one selected", kDeleteFromDiskCommand, 1, kDiskPage, true},
        {"locate, one selected", kLocateOnDiskCommand, 1, kDiskPage, true},
        {"locate, two selected", kLocateOnDiskCommand, 2, kDiskPage, false},
        {"refresh on the disk page", kRefreshViewCommand, 0, kDiskPage, true},
        {"refresh on the album page", kRefreshViewCommand, 0, kAlbumPage, false},
        {"cut without a current picture", kCutCommand, 1, kDiskPage, false},
        {"copy without a current picture", kCopyCommand, 1, kDiskPage, false},
        {"mail without a current picture", kSendByEmailCommand, 1, kDiskPage, false},
        {"screen saver without a current picture", kMakeScreenSaverCommand, 1, kDiskPage, false},
    };
    for (const Case& c : cases) {
        // Starts each row from an empty selection, then adds the ids 1 up to the row's count.
        // Without the clearing, the refresh rows, which want nothing selected, would inherit ids 1
        // and 2 from the locate row before them.
        g_selectedItems.clear();
        for (int id = 1; id <= c.selected; ++id)
            g_selectedItems[id] = 1;
        m_host.leftPage = c.page;
        CCmdTarget* const targets[] = {&m_clipboard, &m_folders, &m_export, &m_share};
        bool handled = false;
        for (CCmdTarget* target : targets) {
            AFX_CMDHANDLERINFO found{nullptr};
            if (!target->OnCmdMsg(c.command, CN_UPDATE_COMMAND_UI, nullptr, &found))
                continue;
            // Remembers that some family had an update handler for the command. Otherwise a row
            // whose command nobody handles would skip every target and pass without a check.
            handled = true;
            EXPECT_EQ(c.enabled, static_cast<bool>(IsCommandEnabled(*target, c.command))) << c.what;
        }
        EXPECT_TRUE(handled) << c.what;
    }
}

TEST_F(FileCommands, RefreshReloadsTheLastFolderShownAsTheViewsFolder)
{
    g_lastFolder = u"/pictures/trip/";
    // Key and node id begin with values other than the expected ones, so a refresh that left
    // either alone would fail.
    m_host.viewKey = u"/elsewhere/";
    m_host.viewNodeId = 7;
    // No handler record is passed here, so the command really runs.
    EXPECT_TRUE(m_folders.OnCmdMsg(command_ids::kRefreshViewCommand, CN_COMMAND));
    EXPECT_EQ(CString(u"/pictures/trip/"), m_host.viewKey);
    EXPECT_EQ(-1, m_host.viewNodeId) << "no album or person stays chosen";
    EXPECT_EQ(1, m_host.reloads);
    // TearDown clears only the selection, so this global is emptied here. The checks above are
    // EXPECTs, which let the test go on to this line even when they fail.
    g_lastFolder.Empty();
}

TEST_F(FileCommands, FilesPutOnTheClipboardAreOfferedForPasting)
{
    // The clipboard may hold files from earlier use, so it is emptied first to make the disabled
    // state certain. It is closed again because only one window can have it open at a time.
    ASSERT_TRUE(OpenClipboard(m_window.GetSafeHwnd()));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsCommandEnabled(m_clipboard, command_ids::kPasteCommand)) << "an empty clipboard";

    mlt::test::CTempFolder folder;
    // The temporary folder's own path serves as the one entry put on the clipboard.
    ASSERT_TRUE(m_clipboard.PutFilesOnClipboard({folder.Path()}, TRUE));
    EXPECT_TRUE(IsCommandEnabled(m_clipboard, command_ids::kPasteCommand));
}

// The command must count as handled and still change nothing: the key keeps its marked value and
// no reload is asked for. The host's node id is left at -1, so no album is shown.
TEST_F(FileCommands, PastingOnTheAlbumPageWithoutAnAlbumShownTouchesNothing)
{
    m_host.leftPage = kAlbumPage;
    m_host.viewKey = u"/kept/";
    EXPECT_TRUE(m_clipboard.OnCmdMsg(command_ids::kPasteCommand, CN_COMMAND));
    EXPECT_EQ(CString(u"/kept/"), m_host.viewKey);
    EXPECT_EQ(0, m_host.reloads);
}
