// The turn commands over a stand-in for the main window: what each command and message turns in each view, and
// when the commands are offered.

#include "TurnCommands.h"

#include "BrowseState.h"
#include "CmdUI.h"
#include "MainFrameView.h"
#include "ProgramCommandIds.h"
#include "TurnMessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Lets a test set the view and the edit tool's state, and records the calls that come back. It
// starts in the editor with no tool running.
class CFakeTurnHost : public ITurnCommandsHost {
public:
    int GetViewMode() const override { return viewMode; }
    BOOL IsEditToolActive() override { return editToolActive; }
    BOOL TurnEditorPreview(CPictureEditor::Turn turn) override
    {
        previewTurns.push_back(turn);
        // The message test expects this answer to come back through TurnPictures.
        return TRUE;
    }
    void ShowTurnedPicture(const CString&, int) override { ++picturesShown; }
    void ShowTurnedSelection() override { ++selectionsShown; }

    int viewMode = kEditorView;
    BOOL editToolActive = FALSE;
    std::vector<CPictureEditor::Turn> previewTurns;
    int picturesShown = 0;
    int selectionsShown = 0;
};

struct TurnCase {
    UINT command;
    UINT message;
    CPictureEditor::Turn turn;
};

// Each row ties a command to the message that must have the same effect, and to the preview turn
// both must give.
constexpr TurnCase kTurns[] = {
    {command_ids::kRotateLeftCommand, WM_ROTATE_LEFT, CPictureEditor::Turn::Left},
    {command_ids::kRotateRightCommand, WM_ROTATE_RIGHT, CPictureEditor::Turn::Right},
    {command_ids::kFlipVerticalCommand, WM_FLIP_VERTICAL, CPictureEditor::Turn::Flip},
    {command_ids::kFlipHorizontalCommand, WM_FLIP_HORIZONTAL, CPictureEditor::Turn::Mirror},
};

} // namespace

TEST(TurnCommands, InTheEditorEachCommandAndMessageTurnsThePreviewAndNoFile)
{
    CFakeTurnHost host;
    CTurnCommands turns(host);
    for (const TurnCase& c : kTurns) {
        // Emptied for each row, so that the list holds the turns of this row alone.
        host.previewTurns.clear();
        EXPECT_TRUE(turns.OnCmdMsg(c.command, CN_COMMAND)) << c.command;
        LRESULT result = 0;
        EXPECT_TRUE(turns.OnTargetMessage(c.message, 0, 0, &result)) << c.message;
        EXPECT_EQ(TRUE, result) << c.message;
        // One entry from the command and one from the message: the first row must give Left, Left.
        EXPECT_EQ((std::vector{c.turn, c.turn}), host.previewTurns) << c.command;
    }
    EXPECT_EQ(0, host.picturesShown);
    EXPECT_EQ(0, host.selectionsShown);
}

TEST(TurnCommands, TheGridWithNothingSelectedTurnsNothingAndTheSearchViewTakesNoTurn)
{
    CFakeTurnHost host;
    CTurnCommands turns(host);
    // The selection is a global, so it is emptied here rather than taken as found.
    g_selectedItems.clear();
    for (const int view : {kThumbnailView, kSearchPaneView}) {
        host.viewMode = view;
        // Neither of the expected answers, so a handler that left the result unset would fail the
        // comparison below.
        LRESULT result = -1;
        ASSERT_TRUE(turns.OnTargetMessage(WM_ROTATE_LEFT, 0, 0, &result));
        // The grid takes the turn even with nothing to do and answers 1; the search view falls to
        // the default case and answers 0.
        EXPECT_EQ(view == kThumbnailView ? 1 : 0, result) << view;
    }
    EXPECT_TRUE(host.previewTurns.empty());
    EXPECT_EQ(0, host.selectionsShown);
}

TEST(TurnCommands, AreGreyedWhileAnEditToolRunsOrNothingIsSelected)
{
    CFakeTurnHost host;
    CTurnCommands turns(host);
    g_selectedItems.clear();
    for (const TurnCase& c : kTurns)
        EXPECT_FALSE(IsCommandEnabled(turns, c.command)) << "nothing selected: " << c.command;

    g_selectedItems[0] = 1;
    host.editToolActive = TRUE;
    for (const TurnCase& c : kTurns)
        EXPECT_FALSE(IsCommandEnabled(turns, c.command)) << "an edit tool runs: " << c.command;
    // Leaves the global selection empty for the tests that run afterwards.
    g_selectedItems.clear();
}
