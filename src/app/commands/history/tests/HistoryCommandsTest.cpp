// The folder history and the path box over a stand-in for the main window: which commands and messages they
// take, how the back, forward and up buttons are greyed, and that the path box lists a place once.

#include "HistoryCommands.h"

#include "Button.h"
#include "FileSystem.h"
#include "FlatStyleComboBox.h"
#include "FolderTreePane.h"
#include "ProgramCommandIds.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class CFakeHistoryHost : public IHistoryCommandsHost {
public:
    CWnd& FrameWindow() override { return window; }
    CFolderTreePane& FolderPane() override { return folderPane; }
    CSearchComboBox& PathBox() override { return pathBox; }
    RECT* GetThumbnailRect(RECT* out) const override
    {
        *out = RECT{};
        return out;
    }
    void ShowDiskPage() override { ++diskPagesShown; }
    void ScrollGridToSelection() override {}
    int UpdateInfoBar() override { return 1; }

    CWnd window;
    CFolderTreePane folderPane;
    CSearchComboBox pathBox;
    int diskPagesShown = 0;
};

class HistoryCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        for (const UINT command :
            {command_ids::kHistoryBackCommand, command_ids::kHistoryForwardCommand, command_ids::kFolderUpCommand})
            ASSERT_TRUE(m_buttons[ButtonIndex(command)].Create(
                u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &m_host.window, command));
        ASSERT_TRUE(m_host.pathBox.Create(
            WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(30, 0, 300, 200), &m_host.window, kPathComboId));
    }

    static int ButtonIndex(UINT command) { return static_cast<int>(command - command_ids::kHistoryBackCommand); }
    bool IsEnabled(UINT command) { return m_buttons[ButtonIndex(command)].IsWindowEnabled(); }
    CString Folder(const char16_t* name) const { return m_folders.File(name) + u"/"; }

    // The end of a reload of the folder, as the frame reports it.
    void Reloaded(const CString& folder) { m_history.FinishFolderReload(folder); }
    void Type(const CString& text)
    {
        m_host.pathBox.SetWindowText(text);
        LRESULT result = -1;
        ASSERT_TRUE(m_history.OnTargetMessage(WM_COMBO_ENTER, 0, 0, &result));
    }
    int Listed() { return m_host.pathBox.GetCount(); }

    CFakeHistoryHost m_host;
    CHistoryCommands m_history{m_host};
    CButton m_buttons[3];
    mlt::test::CTempFolder m_folders;
};

} // namespace

TEST_F(HistoryCommands, TakeTheButtonsCommandsTheirMessagesAndThePathBoxNotices)
{
    for (const UINT command :
        {command_ids::kHistoryBackCommand, command_ids::kFolderUpCommand, command_ids::kHistoryForwardCommand})
        EXPECT_TRUE(m_history.OnCmdMsg(command, CN_COMMAND)) << command;
    EXPECT_TRUE(m_history.OnCmdMsg(kPathComboId, CBN_SELCHANGE));
    for (const UINT message : {UINT(WM_HISTORY_BACK), UINT(WM_FOLDER_UP), UINT(WM_HISTORY_FORWARD), WM_COMBO_ENTER}) {
        LRESULT result = -1;
        EXPECT_TRUE(m_history.OnTargetMessage(message, 0, 0, &result)) << message;
        EXPECT_EQ(0, result) << message;
    }
    EXPECT_FALSE(m_history.OnCmdMsg(command_ids::kSelectAllCommand, CN_COMMAND));
}

TEST_F(HistoryCommands, GreyBackAndForwardWithoutHistoryAndUpAtTheComputerOrOutsideTheDiskPage)
{
    struct Case {
        BOOL atRoot;
        BOOL enable;
        bool up;
    };
    for (const Case c : {Case{FALSE, TRUE, true}, Case{TRUE, TRUE, false}, Case{FALSE, FALSE, false}}) {
        EXPECT_EQ(1, m_history.UpdateHistoryButtons(c.atRoot, c.enable));
        EXPECT_EQ(c.up, IsEnabled(command_ids::kFolderUpCommand)) << c.atRoot << c.enable;
        EXPECT_FALSE(IsEnabled(command_ids::kHistoryBackCommand)) << c.atRoot << c.enable;
        EXPECT_FALSE(IsEnabled(command_ids::kHistoryForwardCommand)) << c.atRoot << c.enable;
    }
    // Back and forward with nothing to walk change nothing.
    EXPECT_TRUE(m_history.OnCmdMsg(command_ids::kHistoryBackCommand, CN_COMMAND));
    EXPECT_TRUE(m_history.OnCmdMsg(command_ids::kHistoryForwardCommand, CN_COMMAND));
    EXPECT_FALSE(IsEnabled(command_ids::kHistoryBackCommand));
}

TEST_F(HistoryCommands, ThePathBoxListsEachPlaceOnceWithOrWithoutItsTrailingSeparator)
{
    for (const char16_t* name : {u"alpha", u"beta"})
        std::filesystem::create_directories(ToFsPath(m_folders.File(name)));
    Reloaded(Folder(u"alpha"));
    Reloaded(Folder(u"alpha"));
    Reloaded(PathWithoutTrailingSeparator(Folder(u"alpha")));
    EXPECT_EQ(1, Listed());
    Reloaded(Folder(u"beta"));
    EXPECT_EQ(2, Listed());
    CString shown;
    m_host.pathBox.GetWindowText(shown);
    EXPECT_EQ(Folder(u"beta"), shown);
    // The shown folder renamed: the box names it by its new name in its place.
    m_history.FollowRenamedFolder(Folder(u"beta"), Folder(u"gamma"));
    m_host.pathBox.GetWindowText(shown);
    EXPECT_EQ(Folder(u"gamma"), shown);
    EXPECT_EQ(2, Listed());
    // A place that does not exist joins nothing and shows nothing.
    Reloaded(Folder(u"gone"));
    Type(Folder(u"gone"));
    EXPECT_EQ(2, Listed());
    EXPECT_EQ(0, m_host.diskPagesShown);
    // A typed place already listed is shown on the disk page, and not listed again.
    Type(PathWithoutTrailingSeparator(Folder(u"alpha")));
    EXPECT_EQ(2, Listed());
    EXPECT_EQ(1, m_host.diskPagesShown);
}
