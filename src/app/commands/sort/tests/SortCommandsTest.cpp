// The sort commands over a stand-in for the main window: each sets its order and refills the list once on the
// worker, and the menu offers and checks them in the grid alone.

#include "SortCommands.h"

#include "CatalogStopFlags.h"
#include "CmdUI.h"
#include "MainFrameView.h"
#include "ProgramCommandIds.h"
#include "StatusSettings.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class CFakeSortHost : public ISortCommandsHost {
public:
    int GetViewMode() const override { return viewMode; }
    void ReloadByListKind() override
    {
        reloadedMode = g_sortMode;
        ++reloads;
        // The reload ends by letting the next one in, as the window's does.
        g_sortDirection = 1;
    }

    int viewMode = kThumbnailView;
    std::atomic<int> reloads = 0;
    std::atomic<int> reloadedMode = -1;
};

// What an update handler answered.
class CRecordedCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    BOOL enabled = TRUE;
    int checked = -1;
};

struct SortCase {
    UINT command;
    int mode;
};

// The first and last command of each of the two id ranges the commands take, and one between.
constexpr SortCase kSorts[] = {
    {command_ids::kSortByNameCommand, kSortByName},
    {command_ids::kSortByPlaceCommand, kSortByPlace},
    {command_ids::kSortByDescriptionCommand, kSortByDescription},
    {command_ids::kSortCustomCommand, kSortCustom},
    {command_ids::kSortByTypeCommand, kSortByType},
};

} // namespace

TEST(SortCommands, EachCommandSetsItsOrderAndRefillsTheListOnceOnTheWorker)
{
    CFakeSortHost host;
    CSortCommands sorts(host);
    for (const SortCase& c : kSorts) {
        const int reloadsBefore = host.reloads;
        ASSERT_TRUE(sorts.OnCmdMsg(c.command, CN_COMMAND)) << c.command;
        sorts.Stop();
        EXPECT_EQ(c.mode, g_sortMode) << c.command;
        EXPECT_EQ(c.mode, host.reloadedMode) << c.command;
        EXPECT_EQ(reloadsBefore + 1, host.reloads) << c.command;
    }
    g_sortMode = kSortCustom;
}

TEST(SortCommands, AreOfferedInTheGridAloneWithTheOrderInUseChecked)
{
    CFakeSortHost host;
    CSortCommands sorts(host);
    g_sortMode = kSortBySize;
    for (const int view : {kThumbnailView, kSinglePictureView, kEditorView, kSearchPaneView}) {
        host.viewMode = view;
        for (const SortCase& c : kSorts) {
            CRecordedCmdUI ui;
            ui.m_nID = c.command;
            ASSERT_TRUE(ui.DoUpdate(&sorts, FALSE)) << c.command;
            const bool grid = view == kThumbnailView;
            EXPECT_EQ(grid, ui.enabled != FALSE) << view << " " << c.command;
            EXPECT_EQ(grid && c.mode == kSortBySize ? 1 : 0, ui.checked) << view << " " << c.command;
        }
    }
    g_sortMode = kSortCustom;
}
