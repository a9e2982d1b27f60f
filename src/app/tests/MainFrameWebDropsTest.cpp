// Web pictures dragged out of the left panel onto the main window: the folder tree's folder under the pointer
// takes them (marked while the drag goes on) unless it lies on removable media, the thumbnail area takes them
// into the folder it shows, and a drop there while no disk folder shows tells the user to choose one first.

#include "CommandsFrameFixture.h"

#include "OutBarSpaceDlg.h"
#include "PaneTabCtrl.h"
#include "WebThumbGrid.h"

#include <string>

namespace {

class MainFrameWebDrops : public CommandsFrameFixture {
protected:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        Open();
        LogMessageBoxes();
    }
    void TearDown() override
    {
        COutBarSpaceDlg::SetDownloadQueue(nullptr);
        CommandsFrameFixture::TearDown();
    }

    // The screen centre of the folder's item in the folder tree, once the tree shows it.
    CPoint FolderItemCentre(const CString& folder)
    {
        CShellFolderTree& tree = m_frame->m_folderPane.GetShellTree();
        tree.SelectPath(folder);
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return tree.GetItemPath() == folder + u"/"; }, kPatience));
        return TreeItemScreenCentre(tree, tree.GetSelectedItem());
    }
    IWebDropTargets& DropSites() { return m_frame->m_webCommands.DropSites(); }
    bool FolderTreeMarksAnItem() { return m_frame->m_folderPane.GetShellTree().GetDropHilightItem() != nullptr; }
    void SetRemovableDrives(std::vector<CString> drives)
    {
        m_frame->m_driveArrivals.SetDriveReader([drives] { return drives; });
        m_frame->m_driveArrivals.CheckDrives();
    }
};

TEST_F(MainFrameWebDrops, TheFolderTreeTakesDropsOffRemovableMedia)
{
    const CString trip = MakeFolder(u"trip", {});
    const CPoint over = FolderItemCentre(trip);

    const WebDropTarget tracked = DropSites().TrackDrop(over);
    EXPECT_EQ(WebDropTarget::Kind::Folder, tracked.kind);
    EXPECT_EQ(WideToUtf8(trip), WideToUtf8(tracked.path));
    EXPECT_TRUE(FolderTreeMarksAnItem());
    const WebDropTarget dropped = DropSites().Drop(over);
    EXPECT_EQ(WideToUtf8(trip), WideToUtf8(dropped.path));
    EXPECT_FALSE(FolderTreeMarksAnItem()) << "the release takes the mark away";

    // The same folder on a mounted stick, or the stick itself: refused and not marked.
    for (const CString& drive : {m_pictures.Path(), trip}) {
        SetRemovableDrives({drive});
        EXPECT_FALSE(DropSites().TrackDrop(over).TakesPictures());
        EXPECT_FALSE(FolderTreeMarksAnItem());
        EXPECT_FALSE(DropSites().Drop(over).TakesPictures());
    }
    // A drive whose name merely starts the same is another drive.
    SetRemovableDrives({m_pictures.Path() + u"/tr"});
    EXPECT_TRUE(DropSites().TrackDrop(over).TakesPictures());
    DropSites().EndDrop();
    EXPECT_FALSE(FolderTreeMarksAnItem());
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(MainFrameWebDrops, TheThumbnailAreaTakesDropsIntoTheShownFolderOnly)
{
    const CString trip = MakeFolder(u"trip", {u"a.jpg"});
    ASSERT_TRUE(ShowFolder(trip));
    CRect grid;
    m_frame->GetThumbnailRect(&grid);
    CPoint over = grid.CenterPoint();
    m_frame->ClientToScreen(&over);

    const WebDropTarget target = DropSites().Drop(over);
    EXPECT_EQ(WebDropTarget::Kind::Folder, target.kind);
    EXPECT_EQ(WideToUtf8(trip), WideToUtf8(target.path));
    EXPECT_TRUE(LoggedMessages().empty());

    // The folder went away while it showed: nothing is taken, and the user hears why.
    std::filesystem::remove_all(ToFsPath(trip));
    EXPECT_FALSE(DropSites().Drop(over).TakesPictures());
    EXPECT_EQ(std::vector<std::string>{"请先选择一个目录，再拖动！"}, LoggedMessages());
}

TEST_F(MainFrameWebDrops, AWebPictureDraggedOntoAFolderIsDownloadedThere)
{
    std::vector<DownloadJob> queued;
    COutBarSpaceDlg::SetDownloadQueue(
        [&queued](std::vector<DownloadJob> jobs) { queued.insert(queued.end(), jobs.begin(), jobs.end()); });
    const CString trip = MakeFolder(u"trip", {});
    const CPoint over = FolderItemCentre(trip);

    COutBarSpaceDlg& space = *m_frame->m_leftPanel.GetSpacePage();
    WebPictureInfo picture;
    picture.webId = u"w1";
    picture.title = u"harbour";
    space.AddDownloadedPictures({picture});
    space.SetLoginState(1);
    space.SendMessage(WM_SIZE);
    mlt::test::PumpFor(50);
    const CPoint cell = space.Grid().GetCellRect(0).CenterPoint();
    CPoint release = over;
    space.ScreenToClient(&release);
    const auto drag = [&space, cell, release] {
        space.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.x, cell.y));
        space.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(release.x, release.y));
    };
    const auto drop = [&space, release] { space.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y)); };
    drag();
    EXPECT_TRUE(FolderTreeMarksAnItem());
    drop();
    EXPECT_FALSE(FolderTreeMarksAnItem());

    ASSERT_EQ(1u, queued.size());
    EXPECT_EQ(CString(u"w1"), queued[0].webId);
    EXPECT_EQ(CString(u"harbour"), queued[0].title);
    EXPECT_EQ(WideToUtf8(trip), WideToUtf8(queued[0].targetFolder));

    // Onto removable media nothing goes.
    queued.clear();
    SetRemovableDrives({m_pictures.Path()});
    drag();
    drop();
    EXPECT_TRUE(queued.empty());
}

} // namespace
