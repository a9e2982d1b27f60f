// The drag of the selected cells over a stand-in for the main window: when a press becomes a drag, where a drop
// on the web panel's pages sends the selection, and what a release or an abandoned press leaves behind.

#include "DragCommands.h"

#include "AppState.h"
#include "FolderTreePane.h"
#include "LeftPage.h"
#include "MainFrameView.h"
#include "SelectionKind.h"
#include "NodeTreePanes.h"
#include "PaneTabCtrl.h"
#include "PictureInfoBar.h"
#include "WebUploads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The web panel, whose pages lie wherever the test says.
class CFakeWebUploads : public IWebUploads {
public:
    // The queue calls and the album chooser do nothing, since these tests watch the upload at the
    // host's UploadDroppedSelection.
    int QueueUploads(std::vector<UploadJob>) override { return 0; }
    int QueueUploadsToAlbum(std::vector<UploadJob>, const CString&) override { return 0; }
    CString GetHoverAlbumId() override { return {}; }
    CString ChooseAlbum(const CString&) override { return {}; }
    // The point is ignored, so a release at any place meets the page the test has set.
    DropTarget DropTargetAt(CPoint) override { return page; }

    DropTarget page = kNoWebPage;
};

// Records what the drag asks for, so that a test can compare moves, uploads and repaints
// afterwards. It also owns the panes, which the drag holds by reference.
class CFakeDragHost : public IDragCommandsHost {
public:
    int GetViewMode() const override { return viewMode; }
    RECT* GetThumbnailRect(RECT* out) const override
    {
        *out = CRect(0, 0, 400, 300);
        return out;
    }
    int GetSelectionKind() const override { return kOnePicture; }
    // Counts the requests whether or not changed is set, so gridRepaints is not a number of real
    // repaints.
    BOOL InvalidateThumbnailsIf(BOOL changed) override
    {
        ++gridRepaints;
        return changed;
    }
    int UpdateInfoBar() override { return 0; }
    int LeftPage() const override { return kDiskPage; }
    CString ViewKey() override { return {}; }
    const std::vector<CString>& RemovableDrives() const override { return removableDrives; }
    std::vector<CString> removableDrives;
    IWebUploads& WebUploads() override { return webUploads; }
    CString FavouriteFolderOf(HTREEITEM) override { return {}; }
    void AddFavouriteFolder(const CString& path) override { favourites.push_back(path); }
    void StartMovePictures(const CString& target, int) override { moves.push_back(target); }
    // Keeps the flag of the call: false is an upload without an album, true one into the album
    // under the pointer.
    void UploadDroppedSelection(bool intoAlbumUnderPointer) override { uploads.push_back(intoAlbumUnderPointer); }
    void EndDrop() override { ++dropsEnded; }

    int viewMode = kThumbnailView;
    CPictureInfoBar infoBar;
    CFolderTreePane folderPane;
    CAlbumTreePane albumPane;
    CPaneTabCtrl leftTab;
    CFakeWebUploads webUploads;
    std::vector<CString> favourites;
    std::vector<CString> moves;
    std::vector<bool> uploads;
    int dropsEnded = 0;
    int gridRepaints = 0;
};

// The drag flag is a global that outlives a test, so it is cleared both before and after. A failed
// window creation in SetUp keeps the test body from running.
class DragCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_thumbDragActive = 0;
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override { g_thumbDragActive = 0; }

    CFakeDragHost m_host;
    CWnd m_window;
    // Declared last because it is built from references to the host and the window; it is also
    // destroyed before them.
    CDragCommands m_drag{m_host, m_window, {m_host.infoBar, m_host.folderPane, m_host.albumPane, m_host.leftTab}};
};

} // namespace

// The two axes are measured apart: from (100,100), a move to (116,116) is 16 on both and starts
// nothing, though the straight distance is over 22, while 17 on one axis alone is enough.
TEST_F(DragCommands, APressBecomesADragOncePastTheThresholdInTheGridAlone)
{
    constexpr CPoint kPress{100, 100};
    struct MoveCase {
        CPoint to;
        int view;
        bool drags;
    };
    const MoveCase cases[] = {
        {{116, 116}, kThumbnailView, false},
        {{84, 84}, kThumbnailView, false},
        {{117, 100}, kThumbnailView, true},
        {{100, 83}, kThumbnailView, true},
        {{200, 200}, kSinglePictureView, false},
        {{200, 200}, kEditorView, false},
    };
    for (const MoveCase& c : cases) {
        // The presses are not released between cases, so a drag begun by one case would otherwise
        // still show in the next.
        g_thumbDragActive = 0;
        m_host.viewMode = c.view;
        m_drag.Press(kPress);
        m_drag.BeginPastThreshold(c.to);
        EXPECT_EQ(c.drags ? 1 : 0, g_thumbDragActive) << c.to.x << "," << c.to.y << " view " << c.view;
    }

    g_thumbDragActive = 0;
    m_host.viewMode = kThumbnailView;
    // Ends the press left by the last case; the flag was cleared first, so this release is no
    // drop.
    m_drag.Release(kPress);
    m_drag.BeginPastThreshold({300, 300});
    EXPECT_EQ(0, g_thumbDragActive) << "no drag without a press";
}

TEST_F(DragCommands, ADropOnTheWebPanelsPagesUploadsTheSelectionAndEndsTheDrag)
{
    struct PageCase {
        IWebUploads::DropTarget page;
        bool intoAlbumUnderPointer;
    };
    const PageCase cases[] = {{IWebUploads::kWebSpacePage, false}, {IWebUploads::kWebAlbumPage, true}};
    for (const PageCase& c : cases) {
        m_host.uploads.clear();
        m_host.webUploads.page = c.page;
        m_drag.Press({10, 10});
        // The flag is set by hand, which makes the release a drop without a move past the
        // threshold.
        g_thumbDragActive = 1;
        m_drag.Release({50, 50});
        // Comparing the whole list checks the number of uploads as well as the flag: one drop, one
        // upload.
        EXPECT_EQ(std::vector<bool>{c.intoAlbumUnderPointer}, m_host.uploads) << c.page;
        EXPECT_FALSE(m_drag.IsPressed());
        EXPECT_EQ(0, g_thumbDragActive);
    }
    EXPECT_TRUE(m_host.moves.empty());
    EXPECT_GT(m_host.dropsEnded, 0) << "the web panel's marks go";
}

TEST_F(DragCommands, AReleaseBeforeTheThresholdOrAnAbandonedDragDropsNothing)
{
    m_drag.Press({10, 10});
    m_drag.Release({12, 12});
    EXPECT_FALSE(m_drag.IsPressed());
    EXPECT_EQ(0, m_host.dropsEnded) << "a click is no drag";

    // A page that takes uploads lies under the pointer, so a drop made by mistake would show in
    // the uploads.
    m_host.webUploads.page = IWebUploads::kWebSpacePage;
    m_drag.Press({10, 10});
    g_thumbDragActive = 1;
    m_drag.Abandon();
    EXPECT_FALSE(m_drag.IsPressed());
    EXPECT_EQ(0, g_thumbDragActive);
    // The click above left the count at 0, so this one comes from Abandon alone.
    EXPECT_EQ(1, m_host.dropsEnded) << "the marks of the drag go";
    EXPECT_EQ(1, m_host.gridRepaints);
    EXPECT_TRUE(m_host.uploads.empty());
}
