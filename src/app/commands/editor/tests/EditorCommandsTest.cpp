// The editor's commands over a stand-in for the main window: the window hands the tool panel's messages to them
// as the main window does, so a command given goes through the panel and its messages into the editor.

#include "EditorCommands.h"

#include "BarDialogClass.h"
#include "BrowseState.h"
#include "CmdUI.h"
#include "GuiTestSupport.h"
#include "MainFrameView.h"
#include "SelectionKind.h"
#include "ProgramCommandIds.h"
#include "TestSupport.h"
#include "UiFont.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The panel is placed 10 to the right of this rectangle, at 610, and is 200 wide. It ends at 810
// and so fits inside the 820 wide window without covering the view.
constexpr CRect kView{0, 0, 600, 500};

// Stands in for the main window and keeps a count of most requests, so a test can tell which one a
// command made and how often. The counts add up until the host is assigned anew, so tests in loops
// compare against the count taken before.
class CFakeEditorHost : public IEditorCommandsHost {
public:
    int GetViewMode() const override { return viewMode; }
    RECT* GetViewRect(RECT* out) const override
    {
        *out = kView;
        return out;
    }
    int GetSelectionKind() const override { return selectionKind; }
    // The view changes as well as the count, because the commands read the view back through
    // GetViewMode; after a tool command they find themselves in the editor view.
    void OnEditPicture() override
    {
        ++editorsOpened;
        viewMode = kEditorView;
    }
    void OnReturnToPreviousView() override
    {
        ++returns;
        viewMode = kThumbnailView;
    }
    // Plays a user who never cancels. The count shows whether the question was put at all.
    BOOL QuerySaveEditedPicture() override
    {
        ++saveQuestions;
        return TRUE;
    }
    void SaveSelectedPictureAs() override { ++pictureSavesAs; }
    void CopySelectionIntoChosenFolder() override { ++folderCopies; }
    void LockZoom(BOOL) override {}
    void ShowSavedPictureDetails() override { ++savedDetailsShown; }

    int viewMode = kThumbnailView;
    int selectionKind = kNothingSelected;
    int editorsOpened = 0;
    int returns = 0;
    int saveQuestions = 0;
    int pictureSavesAs = 0;
    int folderCopies = 0;
    int savedDetailsShown = 0;
};

// The window the panel is a child of: it hands the private messages to the commands before its own map, as the
// main window does.
class CCommandsWindow : public CWnd {
public:
    // Null outside the span between SetUp and TearDown, and OnWndMsg then treats each message as
    // the window's own.
    CCmdTarget* commands = nullptr;
    // The command ids that reached the window as WM_COMMAND, in order of arrival; a command given
    // straight to the command target does not show up here.
    std::vector<UINT> ownCommands;

protected:
    // Claims the command without passing it to the base class, so recording it is all that
    // happens. The control id or menu id is in the low word of wParam.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        ownCommands.push_back(LOWORD(wParam));
        return TRUE;
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // Messages below WM_USER, such as painting and sizing, skip the commands. A private
        // message they have no handler for still falls through to the window's own map.
        if (message >= WM_USER && commands && commands->OnTargetMessage(message, wParam, lParam, result))
            return TRUE;
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class EditorCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateUiFont();
        RegisterBarDialogClass();
        // The window is visible and the panel is shown later in the set-up, because ending a tool
        // by key or double click looks for a panel button that shows and can be pressed.
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 820, 600), nullptr, 0));
        ASSERT_TRUE(m_panel.Create(CEditToolPanel::IDD, &m_window));
        m_panel.MoveWindow(kView.right + 10, 0, 200, 600);
        m_panel.ShowWindow(SW_SHOW);
        // Connected last, once window and panel exist, so no message sent during their creation
        // reaches the commands.
        m_window.commands = &m_commands;
        g_selectedItems.clear();
    }
    void TearDown() override
    {
        // The commands are the last member and so are destroyed before the window object. Dropping
        // the pointer first keeps the messages of the window's destruction away from them.
        m_window.commands = nullptr;
        m_window.DestroyWindow();
        g_selectedItems.clear();
    }

    // A picture on disk, shown as the main window shows the current picture.
    void ShowPicture()
    {
        const CString path = m_folder.File(u"picture.jpg");
        ASSERT_TRUE(CxImage(64, 48, 24, kImageTypeJpg).Save(WideToUtf8(path).c_str(), kImageTypeJpg));
        ASSERT_TRUE(m_picture.LoadPicture({path, 3, TRUE, FALSE}));
        m_panel.ResetToolPage(TRUE);
    }
    // Runs the handler directly, without asking the update handler first, so a greyed command can
    // be given too. TRUE means that a handler took it, not that it did something.
    BOOL Command(UINT id) { return m_commands.OnCmdMsg(id, CN_COMMAND); }
    int Tool() { return m_commands.Editor().GetTool(); }

    // The order of the members matters: the commands hold references to the host, window, picture
    // and panel, so they are built after them and destroyed before them. The folder comes first
    // and outlives them all, as the edit history lies in it.
    mlt::test::CTempFolder m_folder;
    CFakeEditorHost m_host;
    CCommandsWindow m_window;
    CMltImageEntity m_picture{FALSE};
    CEditToolPanel m_panel;
    CEditorCommands m_commands{m_host, m_window, m_picture, m_panel, m_folder.File(u"edit")};
};

} // namespace

TEST_F(EditorCommandsTest, AToolCommandOpensTheEditorWithItsToolAndCancelEndsIt)
{
    struct ToolCase {
        UINT command;
        int tool;
    };
    constexpr ToolCase kTools[] = {
        {command_ids::kBrightnessContrastToolCommand, kEditToolBrightnessContrast},
        {command_ids::kColourBalanceToolCommand, kEditToolColorBalance},
        {command_ids::kCropToolCommand, kEditToolCrop},
        {command_ids::kAngleToolCommand, kEditToolAngle},
    };
    ShowPicture();
    for (const ToolCase& c : kTools) {
        const int opened = m_host.editorsOpened;
        ASSERT_TRUE(Command(c.command)) << c.command;
        EXPECT_EQ(opened + 1, m_host.editorsOpened) << c.command;
        EXPECT_EQ(c.tool, Tool()) << c.command;
        EXPECT_TRUE(IsCommandEnabled(m_commands, command_ids::kCancelToolCommand)) << c.command;

        // The tool is ended through the menu's cancel id, while the checks around it ask about the
        // other cancel id.
        ASSERT_TRUE(Command(command_ids::kCancelToolMenuCommand)) << c.command;
        EXPECT_EQ(kEditToolNone, Tool()) << c.command;
        EXPECT_FALSE(IsCommandEnabled(m_commands, command_ids::kCancelToolCommand)) << c.command;
    }
    EXPECT_EQ(0, m_host.returns) << "a cancelled tool leaves the editor open";

    const int opened = m_host.editorsOpened;
    ASSERT_TRUE(Command(command_ids::kEnterEditorCommand));
    EXPECT_EQ(opened + 1, m_host.editorsOpened);
    EXPECT_EQ(kEditToolNone, Tool()) << "the editor opens without a tool";
}

TEST_F(EditorCommandsTest, ABatchToolStartsOnlyOnAShownPictureAndItsEndReturnsToThePreviousView)
{
    // One selected item is enough to enable the command. The editor then opens, but the tool needs
    // a shown picture and stays off.
    g_selectedItems[3] = 1;
    EXPECT_TRUE(IsCommandEnabled(m_commands, command_ids::kBatchAddTextCommand));
    ASSERT_TRUE(Command(command_ids::kBatchAddTextCommand));
    EXPECT_EQ(1, m_host.editorsOpened);
    EXPECT_EQ(kEditToolNone, Tool()) << "no picture is shown to preview the text on";

    ShowPicture();
    for (const auto& [command, tool] : {std::pair{command_ids::kBatchAddTextCommand, kEditToolBatchAddText},
             std::pair{command_ids::kBatchWatermarkCommand, kEditToolBatchWatermark}}) {
        // Unlike cancelling a single picture's tool, which leaves the count of returns at 0,
        // cancelling here must add exactly one.
        const int returns = m_host.returns;
        ASSERT_TRUE(Command(command));
        EXPECT_EQ(tool, Tool()) << command;
        EXPECT_FALSE(IsCommandEnabled(m_commands, command)) << "greyed while a tool runs: " << command;

        ASSERT_TRUE(Command(command_ids::kCancelToolCommand));
        EXPECT_EQ(kEditToolNone, Tool()) << command;
        EXPECT_EQ(returns + 1, m_host.returns) << "a batch tool's end leaves the editor: " << command;
    }

    g_selectedItems.clear();
    EXPECT_FALSE(IsCommandEnabled(m_commands, command_ids::kBatchWatermarkCommand)) << "nothing selected";
}

TEST_F(EditorCommandsTest, TheFileMenusSaveAsSavesTheEditOrTheSelectionByViewAndSelection)
{
    struct SaveAsCase {
        const char* what;
        int view;
        int kind;
        bool enabled;
        int pictureSaves;
        int folderCopies;
    };
    const SaveAsCase cases[] = {
        {"one picture of the grid", kThumbnailView, kOnePicture, true, 1, 0},
        {"several pictures in the single view", kSinglePictureView, kSeveralPictures, true, 0, 1},
        {"pictures and folders", kThumbnailView, kPicturesAndFolders, false, 0, 0},
        {"nothing", kThumbnailView, kNothingSelected, false, 0, 0},
    };
    for (const SaveAsCase& c : cases) {
        // Assigned in place rather than replaced, because the commands keep a reference to this
        // very object. It also sets the counts back to 0 for each row.
        m_host = {};
        m_host.viewMode = c.view;
        m_host.selectionKind = c.kind;
        EXPECT_EQ(c.enabled, IsCommandEnabled(m_commands, command_ids::kFileMenuSaveAsCommand) != FALSE) << c.what;
        // Also given in the two greyed rows, where the handler must take the command and yet save
        // nothing: both counts stay 0.
        ASSERT_TRUE(Command(command_ids::kFileMenuSaveAsCommand)) << c.what;
        EXPECT_EQ(c.pictureSaves, m_host.pictureSavesAs) << c.what;
        EXPECT_EQ(c.folderCopies, m_host.folderCopies) << c.what;
    }

    // In the editor the edited picture is what is saved, whatever the grid holds.
    m_host = {};
    m_host.viewMode = kEditorView;
    m_host.selectionKind = kOnePicture;
    EXPECT_FALSE(IsCommandEnabled(m_commands, command_ids::kFileMenuSaveAsCommand)) << "no picture is edited";
    ShowPicture();
    EXPECT_TRUE(IsCommandEnabled(m_commands, command_ids::kFileMenuSaveAsCommand));
    EXPECT_TRUE(IsCommandEnabled(m_commands, command_ids::kSaveEditedPictureAsCommand));
}

TEST_F(EditorCommandsTest, SaveAndUndoAllWaitForAnEditInTheEditorView)
{
    ShowPicture();
    m_host.viewMode = kEditorView;
    EXPECT_FALSE(IsCommandEnabled(m_commands, command_ids::kSaveEditedPictureCommand)) << "nothing changed yet";
    // One undo state is enough to count as an edit, so no tool has to be run and applied.
    ASSERT_TRUE(m_commands.Editor().PushUndoState());
    EXPECT_TRUE(IsCommandEnabled(m_commands, command_ids::kSaveEditedPictureCommand));
    EXPECT_TRUE(IsCommandEnabled(m_commands, command_ids::kUndoAllEffectsCommand));

    m_host.viewMode = kSinglePictureView;
    EXPECT_FALSE(IsCommandEnabled(m_commands, command_ids::kSaveEditedPictureCommand)) << "outside the editor";
    m_host.viewMode = kEditorView;
    // The undo state from before is still there, so only the running tool can be what greys the
    // command.
    ASSERT_TRUE(Command(command_ids::kCropToolCommand));
    EXPECT_FALSE(IsCommandEnabled(m_commands, command_ids::kUndoAllEffectsCommand)) << "while a tool runs";
}

TEST_F(EditorCommandsTest, EscapeAndTheDoubleClickEndTheRunningToolElseLeaveTheEditor)
{
    ShowPicture();
    ASSERT_TRUE(Command(command_ids::kBrightnessContrastToolCommand));
    EXPECT_TRUE(m_commands.HandleEditorKey(VK_ESCAPE));
    EXPECT_EQ(kEditToolNone, Tool());
    EXPECT_EQ(0, m_host.returns);

    // The same key now finds no tool and no undo state, so the count of returns goes from 0 to 1.
    EXPECT_TRUE(m_commands.HandleEditorKey(VK_ESCAPE));
    EXPECT_EQ(1, m_host.returns) << "nothing to cancel or undo: back to the previous view";
    // Enter belongs to the editor even with nothing to apply or redo, while Delete is refused and
    // left to the window. Neither leaves the editor again.
    EXPECT_TRUE(m_commands.HandleEditorKey(VK_RETURN));
    EXPECT_FALSE(m_commands.HandleEditorKey(VK_DELETE));
    EXPECT_EQ(1, m_host.returns);
    // With no usable button the double click sends the window the return command, rather than
    // calling the host as Escape does.
    m_commands.PressFirstEditButtonOrLeave();
    EXPECT_EQ(std::vector<UINT>{command_ids::kReturnFromEditorCommand}, m_window.ownCommands);

    // Emptied so that the last check sees only what the second double click sends.
    m_window.ownCommands.clear();
    ASSERT_TRUE(Command(command_ids::kColourBalanceToolCommand));
    m_commands.PressFirstEditButtonOrLeave();
    EXPECT_EQ(kEditToolNone, Tool());
    EXPECT_TRUE(m_window.ownCommands.empty()) << "the double click ended the tool and stays in the editor";
}

TEST_F(EditorCommandsTest, TheEndOfAnEditIsAskedForOnlyInTheEditorAndTheWindowsOtherTimersAreLeftAlone)
{
    // Asked first in the thumbnail view, then in the editor view with an empty selection. Both
    // answers are TRUE, and the user is not asked either time.
    EXPECT_TRUE(m_commands.QueryEndEditOfSelection());
    m_host.viewMode = kEditorView;
    EXPECT_TRUE(m_commands.QueryEndEditOfSelection()) << "the selection holds no edited picture";
    EXPECT_EQ(0, m_host.saveQuestions);

    // The outline's id 1 is taken even though no outline was started; id 2 is left to the window.
    EXPECT_TRUE(m_commands.TakeTimer(CEditorCommands::kOutlineTimer));
    EXPECT_FALSE(m_commands.TakeTimer(CEditorCommands::kOutlineTimer + 1));

    m_commands.EditedPictureSaved(m_folder.File(u"picture.jpg"));
    EXPECT_EQ(1, m_host.savedDetailsShown);
    EXPECT_EQ(kView, m_commands.EditorViewRect());
}
