// The follower of the disk and the catalogue over a stand-in for the main window: when the shown folder's name
// follows a rename, and which reports repaint the grid and refresh the information bar.

#include "DiskChangeFollower.h"

#include "FolderTreePane.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

// Host that records what the follower asks of it, so that a test can count repaints and
// information bar updates and see the path box rename.
class CFakeFollowerHost : public IDiskChangeFollowerHost {
public:
    CFolderTreePane& FolderPane() override { return folderPane; }
    CString ViewKey() override { return viewKey; }
    BOOL InvalidateThumbnailsIf(BOOL changed) override
    {
        // Only calls with changed set count, so a report that reaches the host with FALSE leaves
        // the count at 0.
        if (changed)
            ++repaints;
        return changed;
    }
    int UpdateInfoBar() override
    {
        ++infoBarUpdates;
        return 0;
    }
    void RenameShownFolderInPathBox(const CString& oldFolder, const CString& newFolder) override
    {
        pathBoxRename.emplace(oldFolder, newFolder);
    }

    CFolderTreePane folderPane;
    // Ends in one separator, as the host interface promises for the view key; the comparison in
    // OnFolderRenamed relies on it.
    CString viewKey = u"/pictures/trip/";
    int repaints = 0;
    int infoBarUpdates = 0;
    // Stays empty until the host is called, which tells "not asked" apart from a rename with empty
    // names.
    std::optional<std::pair<CString, CString>> pathBoxRename;
};

} // namespace

TEST(DiskChangeFollower, TheShownFolderRenamedOnDiskIsNamedAnewInThePathBoxAndNoOtherIs)
{
    struct Case {
        const char16_t* oldPath;
        const char16_t* newPath;
        bool shownFolderRenamed;
    };
    // The first three rows name the shown folder with no, one and two trailing separators and must
    // all match. The others are a sibling, a subfolder and the parent: sharing a part of the path
    // is not enough.
    const Case cases[] = {
        {u"/pictures/trip", u"/pictures/holiday", true},
        {u"/pictures/trip/", u"/pictures/holiday/", true},
        {u"/pictures/trip//", u"/pictures/holiday", true},
        {u"/pictures/other", u"/pictures/trip2", false},
        {u"/pictures/trip/inner", u"/pictures/trip/inner2", false},
        {u"/pictures", u"/photos", false},
    };
    for (const Case& c : cases) {
        CFakeFollowerHost host;
        CDiskChangeFollower follower(host);
        follower.OnFolderRenamed(c.oldPath, c.newPath);
        // The repaint is expected in each row, also where the path box stays as it is. The pointer
        // difference prints the row's index when a check fails.
        EXPECT_EQ(1, host.repaints) << &c - cases;
        if (c.shownFolderRenamed) {
            // An assertion that ends the test, since the next lines dereference the optional.
            ASSERT_TRUE(host.pathBoxRename) << &c - cases;
            EXPECT_EQ(CString(u"/pictures/trip/"), host.pathBoxRename->first);
            EXPECT_EQ(CString(u"/pictures/holiday/"), host.pathBoxRename->second);
        } else {
            EXPECT_FALSE(host.pathBoxRename) << &c - cases;
        }
    }
}

TEST(DiskChangeFollower, ReportsThatMayTakeASelectedPictureAwayRefreshTheInformationBar)
{
    // Each report is wrapped in a function because the methods differ in their parameters; the
    // expected counts stand beside it.
    struct Case {
        const char* name;
        std::function<void(CDiskChangeFollower&)> report;
        int repaints;
        bool infoBarUpdated;
    };
    const Case cases[] = {
        {"file removed", [](CDiskChangeFollower& f) { f.OnFileRemoved(u"/pictures/trip/a.jpg"); }, 1, true},
        {"picture uncatalogued", [](CDiskChangeFollower& f) { f.RefreshPictureCell(7); }, 1, true},
        {"file renamed",
            [](CDiskChangeFollower& f) { f.OnFileRenamed(u"/pictures/trip/a.jpg", u"/pictures/trip/b.jpg"); }, 1,
            false},
        {"picture moved", [](CDiskChangeFollower& f) { f.RefreshPicturePath(7); }, 1, false},
        {"picture's web state", [](CDiskChangeFollower& f) { f.RefreshPictureWebState(7); }, 1, false},
        {"folder removed", [](CDiskChangeFollower& f) { f.OnFolderRemoved(u"/pictures/trip/inner"); }, 1, false},
        // The grid shows no folder list, so nothing new shows in it.
        {"file added", [](CDiskChangeFollower& f) { f.OnFileAdded(u"/pictures/trip/c.jpg"); }, 0, false},
        {"folder added", [](CDiskChangeFollower& f) { f.OnFolderAdded(u"/pictures/trip/new"); }, 0, false},
    };
    for (const Case& c : cases) {
        // A new host for each row starts the counts at 0. The thumbnail panel is global and is not
        // renewed with it.
        CFakeFollowerHost host;
        CDiskChangeFollower follower(host);
        c.report(follower);
        EXPECT_EQ(c.repaints, host.repaints) << c.name;
        EXPECT_EQ(c.infoBarUpdated ? 1 : 0, host.infoBarUpdates) << c.name;
        // No row is a folder rename, the one report that may touch the path box.
        EXPECT_FALSE(host.pathBoxRename) << c.name;
    }
}
