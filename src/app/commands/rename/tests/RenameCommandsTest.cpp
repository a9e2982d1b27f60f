// The renames over a stand-in for the main window: which commands they take, where a rename of several items
// goes, when the batch rename is offered, and how the in-place edit opens, commits and gives way to a press.

#include "RenameCommands.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CmdUI.h"
#include "FolderTreePane.h"
#include "GuiTestSupport.h"
#include "MessageMap.h"
#include "ProgramCommandIds.h"
#include "UiFont.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The window the renames live in: the commands it is sent are recorded instead of carried out, their update
// requests go to the renames as the main window's do.
class CRenameHostWindow : public CWnd, public IRenameCommandsHost {
public:
    RECT* GetThumbnailRect(RECT* out) const override
    {
        *out = CRect(0, 0, 200, 100);
        return out;
    }
    void ShowCurrentItemTitle() override { ++titlesShown; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override
    {
        if (nCode != CN_COMMAND)
            return renames.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (!pHandlerInfo)
            commands.push_back(nID);
        return TRUE;
    }

    CFolderTreePane folderPane;
    CRenameCommands renames{*this, *this, folderPane};
    std::vector<UINT> commands;
    int titlesShown = 0;

protected:
    // The window's timers reach the renames as the main window hands them on.
    void OnTimer(UINT_PTR id) { renames.OnTimer(id); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRenameHostWindow, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class RenameCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateUiFont();
        g_selectedItems.clear();
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_window.renames.CreateEdit());
    }
    void TearDown() override
    {
        g_selectedItems.clear();
        g_renameEditWindow = nullptr;
    }

    CFlatStyleEdit& Edit() { return m_window.renames.Edit(); }

    CRenameHostWindow m_window;
};

} // namespace

TEST_F(RenameCommands, TakeTheRenameCommandsAndOfferTheBatchRenameOnlyForASelection)
{
    CRenameCommands& renames = m_window.renames;
    AFX_CMDHANDLERINFO handler{};
    EXPECT_TRUE(renames.OnCmdMsg(command_ids::kRenameCommand, CN_COMMAND, nullptr, &handler));
    EXPECT_TRUE(renames.OnCmdMsg(command_ids::kBatchRenameCommand, CN_COMMAND, nullptr, &handler));
    EXPECT_FALSE(renames.OnCmdMsg(command_ids::kRotateLeftCommand, CN_COMMAND, nullptr, &handler));

    EXPECT_FALSE(IsCommandEnabled(renames, command_ids::kBatchRenameCommand));
    g_selectedItems[3] = 1;
    EXPECT_TRUE(IsCommandEnabled(renames, command_ids::kBatchRenameCommand));
}

TEST_F(RenameCommands, ARenameOfSeveralItemsGoesToTheBatchRenameAndOpensNoEdit)
{
    g_selectedItems[3] = 1;
    g_selectedItems[4] = 1;
    m_window.renames.OnRename();
    EXPECT_EQ(std::vector<UINT>{command_ids::kBatchRenameCommand}, m_window.commands);
    EXPECT_FALSE(Edit().IsWindowVisible());
}

TEST_F(RenameCommands, TheEditOpensThroughTheRenameCommandOnceTheDoubleClickTimePassed)
{
    CRenameCommands& renames = m_window.renames;
    EXPECT_FALSE(renames.OnTimer(CRenameCommands::kOpenTimer + 1)) << "another timer of the window";
    EXPECT_TRUE(m_window.commands.empty());

    renames.OpenEditUnlessDoubleClick();
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !m_window.commands.empty(); }));
    EXPECT_EQ(std::vector<UINT>{command_ids::kRenameCommand}, m_window.commands);
}

TEST_F(RenameCommands, ACommitWithTheNameUnchangedRenamesNothingAndClosesTheEdit)
{
    CRenameCommands& renames = m_window.renames;
    Edit().ShowWindow(SW_SHOW);
    // No cell is current: its caption is empty, and so is the name typed.
    Edit().SetWindowText(u"");
    m_window.SendMessage(
        WM_COMMAND, MAKEWPARAM(CRenameCommands::kEditId, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Edit().GetSafeHwnd()));
    EXPECT_FALSE(Edit().IsWindowVisible());
    EXPECT_FALSE(renames.IsRenameEdit(&Edit())) << "the edit is no longer in charge of the name";
    EXPECT_EQ(nullptr, g_renameEditWindow);
    EXPECT_EQ(0, m_window.titlesShown);
}

TEST_F(RenameCommands, APressElsewhereClosesTheOpenEditAndAPressInItDoesNot)
{
    CRenameCommands& renames = m_window.renames;
    struct PressCase {
        UINT message;
        HWND window;
        bool closes;
    };
    const PressCase cases[] = {
        {WM_LBUTTONDOWN, m_window.GetSafeHwnd(), true},
        {WM_RBUTTONDOWN, m_window.GetSafeHwnd(), true},
        {WM_NCLBUTTONDOWN, m_window.GetSafeHwnd(), true},
        {WM_LBUTTONDOWN, Edit().GetSafeHwnd(), false},
        {WM_MOUSEMOVE, m_window.GetSafeHwnd(), false},
        {WM_KEYDOWN, m_window.GetSafeHwnd(), false},
    };
    for (const PressCase& c : cases) {
        Edit().ShowWindow(SW_SHOW);
        MSG msg{};
        msg.hwnd = c.window;
        msg.message = c.message;
        renames.EndOnPressElsewhere(msg);
        EXPECT_EQ(!c.closes, Edit().IsWindowVisible() != FALSE) << c.message;
    }
}
