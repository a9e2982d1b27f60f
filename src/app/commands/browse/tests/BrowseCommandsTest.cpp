// The browse commands over a stand-in for the main window: which commands they take and what each asks of the
// window.

#include "BrowseCommands.h"

#include "BottomBar.h"
#include "ProgramCommandIds.h"
#include "SideSplitter.h"
#include "WorkQueues.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The toolbar row as the persons command sees it: the commands it is handed.
class CRecordingToolbar : public CWnd {
public:
    // WM_COMMAND packs the id into the low word of wParam and a notification code into the high
    // word, so only the low word is kept. TRUE reports the command as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> commands;
};

// The splitters and the bottom bar are built from *this, which is why the host also implements the
// two small interfaces. Only the three view requests are recorded, in call order, and no window
// exists until a test creates it.
class CFakeBrowseHost : public IBrowseCommandsHost, public ICaptionEdges, public ISelectedPictureCount {
public:
    CWnd& FrameWindow() override { return window; }
    FrameBars Bars() override { return {leftSplitter, rightSplitter, bottomBar}; }
    CWnd& Toolbar() override { return toolbar; }
    RECT* GetThumbnailRect(RECT* out) const override { return Empty(out); }
    RECT* GetViewRect(RECT* out) const override { return Empty(out); }
    int UpdateInfoBar() override { return 1; }
    void OnShowThumbnails() override { asked.push_back(Asked::Thumbnails); }
    void OnShowSinglePicture() override { asked.push_back(Asked::SinglePicture); }
    void ShowSearchResults() override { asked.push_back(Asked::SearchResults); }
    int GetCaptionEdge(int) override { return 0; }
    int GetSelectedPictureCount() override { return 0; }

    enum class Asked { Thumbnails, SinglePicture, SearchResults };
    std::vector<Asked> asked;
    CWnd window;
    CSideSplitter leftSplitter{*this};
    CSideSplitter rightSplitter{*this};
    CBottomBar bottomBar{*this};
    CRecordingToolbar toolbar;

private:
    // Hands back the pointer it was given, as the commands pass the result straight to
    // InvalidateRect.
    static RECT* Empty(RECT* out)
    {
        *out = RECT{};
        return out;
    }
};

using Asked = CFakeBrowseHost::Asked;

} // namespace

TEST(BrowseCommands, EachViewCommandAsksTheWindowForItsViewAndTheResultsListDropsThePendingPictures)
{
    struct Case {
        UINT command;
        std::vector<Asked> asked;
    };
    const Case cases[] = {
        {command_ids::kLargeViewCommand, {Asked::SinglePicture}},
        {command_ids::kSmallViewCommand, {Asked::Thumbnails}},
        {command_ids::kSearchResultsListCommand, {Asked::SearchResults}},
        {command_ids::kSearchResultsListSecondCommand, {Asked::SearchResults}},
        {command_ids::kSearchResultsListThirdCommand, {Asked::SearchResults}},
    };
    for (const Case& c : cases) {
        // A new host for each case, so that asked holds this command's requests alone.
        CFakeBrowseHost host;
        CBrowseCommands commands(host);
        // One id is queued beforehand: a count of 0 afterwards shows that the command dropped it,
        // and 1 that it left the queue alone.
        g_pendingViewPictureIds.Append(7);
        EXPECT_TRUE(commands.OnCmdMsg(c.command, CN_COMMAND)) << c.command;
        EXPECT_EQ(c.asked, host.asked) << c.command;
        const bool results = c.asked.front() == Asked::SearchResults;
        EXPECT_EQ(results ? 0 : 1, g_pendingViewPictureIds.GetCount()) << c.command;
        // The queue is global and outlives the case. Without this, the small view case would start
        // with the large view's id and count 2 instead of 1.
        g_pendingViewPictureIds.RemoveAll();
    }
}

TEST(BrowseCommands, TheIgnoredCommandsAreTakenAndDoNothingWhileTheZoomIsLeftToTheWindow)
{
    CFakeBrowseHost host;
    CBrowseCommands commands(host);
    // Walks the whole array, so an ignored id without a message map entry fails here.
    for (const UINT command : command_ids::kIgnoredCommands)
        EXPECT_TRUE(commands.OnCmdMsg(command, CN_COMMAND)) << command;
    // Without the bars made, folding the side panes moves nothing.
    EXPECT_TRUE(commands.OnCmdMsg(command_ids::kCollapseSidePanesCommand, CN_COMMAND));
    EXPECT_TRUE(host.asked.empty());
    // The message map has no entry for this id, so OnCmdMsg returns FALSE and the command stays
    // free for another target.
    EXPECT_FALSE(commands.OnCmdMsg(command_ids::kActualSizeCommand, CN_COMMAND));
}

TEST(BrowseCommands, ThePersonsCommandClicksTheToolbarsPersonsButton)
{
    CFakeBrowseHost host;
    // The command arrives by SendMessage, which needs a real window handle; the other tests do
    // without one.
    ASSERT_TRUE(host.toolbar.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 40, 20), nullptr, 0));
    CBrowseCommands commands(host);
    EXPECT_TRUE(commands.OnCmdMsg(command_ids::kShowPersonsCommand, CN_COMMAND));
    EXPECT_EQ(std::vector<UINT>{command_ids::kPersonsButton}, host.toolbar.commands);
    host.toolbar.DestroyWindow();
}
