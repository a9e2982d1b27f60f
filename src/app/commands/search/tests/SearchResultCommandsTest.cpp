// The search results over a stand-in for the main window: the pictures a search announces come into the grid
// once per batch, and a new search's start empties it at once.

#include "SearchResultCommands.h"

#include "CatalogWindows.h"
#include "GuiTestSupport.h"
#include "ScrollBar.h"
#include "SearchPane.h"
#include "WorkQueues.h"

#include <gtest/gtest.h>

namespace {

class CFakeSearchHost : public ISearchResultCommandsHost {
public:
    RECT* GetScrollBarRect(RECT* out) override
    {
        *out = CRect(0, 0, 10, 10);
        return out;
    }
    RECT* GetThumbnailRect(RECT* out) const override
    {
        ++gridRepaints;
        *out = CRect(0, 0, 10, 10);
        return out;
    }

    mutable int gridRepaints = 0;
};

class SearchResultCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pendingViewPictureIds.RemoveAll();
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    }
    void TearDown() override
    {
        g_pendingViewPictureIds.RemoveAll();
        m_window.DestroyWindow();
    }

    LRESULT Send(UINT message, WPARAM wParam = 0)
    {
        LRESULT result = -1;
        EXPECT_TRUE(m_commands.OnTargetMessage(message, wParam, 0, &result)) << message;
        return result;
    }

    CFakeSearchHost m_host;
    CWnd m_window;
    CSearchPane m_pane;
    CScrollBar m_scrollBar;
    CSearchResultCommands m_commands{m_host, m_window, m_pane, m_scrollBar};
};

} // namespace

TEST_F(SearchResultCommands, ManyAnnouncementsBringTheResultsInOnceAfterThem)
{
    g_pendingViewPictureIds.Append(1);
    for (int announcement = 0; announcement < 3; ++announcement)
        EXPECT_EQ(0, Send(WM_CATALOG_PICTURES_CHANGED));
    EXPECT_EQ(0, m_host.gridRepaints) << "the grid waits for the announcements already queued";
    ASSERT_TRUE(mlt::test::PumpUntil([this] { return m_pane.m_resultsPending == 1; }));
    EXPECT_EQ(1, m_host.gridRepaints);

    // Once taken in, the next announcement queues a new update.
    m_pane.m_resultsPending = -1;
    Send(WM_CATALOG_PICTURES_CHANGED);
    ASSERT_TRUE(mlt::test::PumpUntil([this] { return m_pane.m_resultsPending == 1; }));
    EXPECT_EQ(2, m_host.gridRepaints);
}

TEST_F(SearchResultCommands, ANewSearchsStartEmptiesTheGridAtOnce)
{
    Send(WM_CATALOG_PICTURES_CHANGED);
    EXPECT_EQ(1, m_host.gridRepaints);
    EXPECT_EQ(-1, m_pane.m_resultsPending);
}

TEST_F(SearchResultCommands, TheEndOfASearchWaitsForItsPane)
{
    // Without the pane's window the end of any search leaves the results as they are.
    EXPECT_EQ(0, Send(WM_SEARCH_FINISHED, 0));
    EXPECT_EQ(0, m_host.gridRepaints);
    EXPECT_EQ(-1, m_pane.m_resultsPending);
}
