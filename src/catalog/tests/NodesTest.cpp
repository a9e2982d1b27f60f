/*
 * Checks how the picture catalogue creates, finds and removes folder, date and tag nodes, and how
 * it tells a deleted folder from one whose volume is away. The catalogue tests call it through the
 * fixture and compare the database rows, the global caches and the calls recorded by the fixture's
 * windows object. Where a test needs the database and the caches to differ, it writes rows with
 * plain SQL or empties the caches. The volume tests work on mount lists made up in the test, so no
 * real volume has to be mounted for them.
 */
#include "CatalogFixture.h"
#include "FileSystem.h"
#include "VolumeMounts.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NodesTest : public CatalogFixture {};

TEST_F(NodesTest, AFolderIsStoredOnceWithOneTrailingSeparator)
{
    // The apostrophe would end an SQL string literal if the path were pasted into the statement,
    // and would show up doubled if it were escaped and then also bound.
    const CString folder = PathJoin(Folder(), u"it's here");
    ASSERT_TRUE(CreateFolder(folder));
    const int id = Catalog().RegisterDiskFolder(folder);
    EXPECT_GT(id, 0);
    EXPECT_EQ(id, Catalog().RegisterDiskFolder(folder + u"/"));
    EXPECT_EQ(id, Catalog().RegisterDiskFolder(folder + u"//"));
    const std::string stored = WideToUtf8(folder + u"/");
    // Rows joins the columns of a row with "|": the name with its separator, an empty F_PICLIST
    // (hence the two bars), the date and kind 0, a disk folder.
    EXPECT_EQ(std::vector<std::string>{stored + "||" + WideToUtf8(CPictureCatalog::GetFileDate(folder)) + "|0"},
        Rows("select F_NAME, F_PICLIST, F_CREATE_TIME, F_KIND from FOLDER_INFO"))
        << "the apostrophe stored single; the folder's own date";
    // Ten characters are a date alone, such as 2001-02-03, with no time of day.
    EXPECT_EQ(10u, Text("select F_CREATE_TIME from FOLDER_INFO").size());
    // The global caches are read directly, so the read lock is held. Where a test still needs the
    // catalogue afterwards, the lock sits in a block of its own and is released first.
    CCacheReadLock lock;
    EXPECT_EQ(id, g_folderIdByPath.at(folder + u"/"));
    EXPECT_EQ(folder + u"/", g_folderInfoCache.at(id)->path);
}

// The root is stored as "/", like any folder with its one separator: looked up by its path it is found, its
// pictures are found by theirs, the folders under it are its children, and its favourite is called "/".
TEST_F(NodesTest, TheRootFolderIsFoundWithItsPicturesAndTheFoldersUnderIt)
{
    const int root = Catalog().RegisterDiskFolder(u"/");
    ASSERT_GT(root, 0);
    EXPECT_EQ(root, Catalog().RegisterDiskFolder(u"//"));
    EXPECT_EQ(std::vector<std::string>{"/"}, Rows("select F_NAME from FOLDER_INFO"));
    // This folder is never made on disk; registering it is enough to give it a row and an id.
    const int below = Catalog().RegisterDiskFolder(PathJoin(Folder(), u"below"));
    // The row is inserted behind the catalogue's back. It holds the bare file name and the
    // folder's id, so finding "/top.jpg" means splitting it into "/" and "top.jpg".
    Catalog().Execute(u"insert into PICTURE_INFO (PIC_FILENAME, PIC_DIR_ID) values ('top.jpg', ?)", {root});
    const int picture = static_cast<int>(Catalog().LastInsertRowId());

    EXPECT_EQ(root, Catalog().GetFolderIdByPath(u"/"));
    EXPECT_EQ(picture, Catalog().GetPictureIdByPath(u"/top.jpg"));
    std::vector<int> under;
    Catalog().GetFolderIdsUnderPath(u"/", under);
    // Sorting makes the comparison independent of the order in which the ids are returned; the
    // root was registered first, so its id is the smaller one.
    std::sort(under.begin(), under.end());
    EXPECT_EQ((std::vector<int>{root, below}), under);
    ASSERT_GT(Catalog().AddScRecord(u"/"), 0);
    EXPECT_EQ(std::vector<std::string>{"/"}, Rows("select SC_TITLE from SC_INFO"));
}

TEST_F(NodesTest, AFolderInTheCatalogueButNotCachedIsCachedWhenFound)
{
    // Plain SQL leaves the caches untouched, which gives a folder that only the database knows.
    Catalog().Execute(
        u"insert into FOLDER_INFO (F_NAME, F_PICLIST, F_CREATE_TIME) values ('/gone/', '', '2001-02-03')");
    // The path without a separator has to match the stored '/gone/'. The id is 1 because this is
    // the first row in the table, and the count below shows that no second row was added.
    EXPECT_EQ(1, Catalog().RegisterDiskFolder(u"/gone"));
    EXPECT_EQ(1, Int("select count(*) from FOLDER_INFO"));
    CCacheReadLock lock;
    // The cached date can only have come from the row: the folder is not on disk, so asking the
    // file system gives an empty string.
    EXPECT_EQ(CString(u"2001-02-03"), g_folderInfoCache.at(1)->createTime);
    EXPECT_EQ(CString(), CPictureCatalog::GetFileDate(u"/gone")) << "a missing folder has no date";
}

TEST_F(NodesTest, DateNodes)
{
    const int id = Catalog().GetOrCreateDateNode(u"2007-10-01");
    EXPECT_GT(id, 0);
    // Kind 2 marks a date node; the closing bar is followed by the empty picture list.
    EXPECT_EQ((std::vector<std::string>{"2|2007-10-01|"}), Rows("select F_KIND, F_NAME, F_PICLIST from FOLDER_INFO"));
    EXPECT_EQ(std::vector<std::string>{"AddDate(2007-10-01)"}, windows.Calls());

    windows.Clear();
    EXPECT_EQ(id, Catalog().GetOrCreateDateNode(u"2007-10-01"));
    EXPECT_TRUE(windows.Calls().empty()) << "a cached date: no query, no tree update";

    // In the catalogue but not cached: found, left uncached, and the tree still hears of it.
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (2, '2008-01-01', '')");
    // The id has to be read before anything else is inserted, since it belongs to the latest
    // insert.
    const int stored = static_cast<int>(Catalog().LastInsertRowId());
    EXPECT_EQ(stored, Catalog().GetOrCreateDateNode(u"2008-01-01"));
    EXPECT_EQ(std::vector<std::string>{"AddDate(2008-01-01)"}, windows.Calls());
    {
        CCacheReadLock lock;
        EXPECT_FALSE(g_dateIdByName.contains(u"2008-01-01"));
    }

    // Without a main window the node must still be created; only the notice to the tree is
    // dropped.
    SetCatalogMainWindow(nullptr);
    windows.Clear();
    EXPECT_GT(Catalog().GetOrCreateDateNode(u"2009-01-01"), 0);
    EXPECT_TRUE(windows.Calls().empty()) << "no main window, no call";
    ExpectCacheInvariants();
}

TEST_F(NodesTest, TagNodes)
{
    // A tag's text is stored whole in one row of kind 4, while the tree and the caches work with
    // its separate words, here "beach" and "sunset".
    const int id = Catalog().GetOrCreateTagNode(u"beach sunset");
    EXPECT_GT(id, 0);
    EXPECT_EQ((std::vector<std::string>{"4|beach sunset|"}), Rows("select F_KIND, F_NAME, F_PICLIST from FOLDER_INFO"));
    EXPECT_EQ((std::vector<std::string>{"AddTag(beach)", "AddTag(sunset)"}), windows.Calls());
    {
        CCacheReadLock lock;
        // The cache holds one entry per word under the same id, so this tag has two.
        EXPECT_EQ(2u, g_tagWordsById.count(id));
        EXPECT_EQ(id, g_tagIdByWord.find(u"sunset")->second);
        EXPECT_EQ(2u, g_tagIndexLetters.count(0)) << "B and S, both letters";
        EXPECT_EQ(2u, g_tagWordsByLetter.size());
    }

    windows.Clear();
    // "beach" alone is a different text from "beach sunset" and gets its own row, although the
    // word is known. The word then leads to two ids, and the tree, which shows words, has nothing
    // to add.
    const int second = Catalog().GetOrCreateTagNode(u"beach");
    EXPECT_NE(id, second);
    EXPECT_TRUE(windows.Calls().empty()) << "the word is in the tree already";
    {
        CCacheReadLock lock;
        EXPECT_EQ(2u, g_tagIdByWord.count(u"beach"));
        EXPECT_EQ(id, g_tagIdByWord.find(u"beach")->second) << "the first id stays first";
    }

    // An existing tag row: its id, and nothing else changes even when its words are not cached.
    EmptyCatalogCaches();
    // The spaces around the text are ignored when the stored tag is looked up; otherwise this
    // would create another row with a new id.
    EXPECT_EQ(id, Catalog().GetOrCreateTagNode(u"  beach sunset "));
    EXPECT_TRUE(windows.Calls().empty());
    CCacheReadLock lock;
    EXPECT_TRUE(g_tagWordsById.empty());
}

// Loading the date and tag panes also drops the nodes no picture uses; a catalogue that refuses that write still
// shows its dates and tags.
TEST_F(NodesTest, TheDateAndTagPanesFillFromACatalogueThatCannotBeWritten)
{
    ImportPictures(Catalog(), {u"/p/a.jpg"});
    ASSERT_EQ(1, Catalog().SetPicturesTag({1}, u"beach"));
    // This date and the tag below belong to no picture, so loading the panes has something to
    // delete and really does attempt a write.
    Catalog().GetOrCreateDateNode(u"1999-01-01");
    Catalog().GetOrCreateTagNode(u"unused");
    // With the caches empty, whatever is found in them at the end must have been loaded from the
    // read-only database.
    EmptyCatalogCaches();
    if (!MountReadOnly(Folder()))
        GTEST_SKIP() << "mounting is not allowed here";
    const CMountGuard mount(Folder());
    {
        // A separate catalogue object is constructed after the mount, and the block destroys it
        // before the guard goes.
        CPictureCatalog catalog;
        catalog.LoadDateNodes();
        catalog.LoadTagNodes();
    }
    CCacheReadLock lock;
    EXPECT_TRUE(g_dateIdByName.contains(u"2007-10-01"));
    EXPECT_TRUE(g_tagIdByWord.contains(u"beach"));
}

TEST_F(NodesTest, LoadFolderNodesRemovesVanishedFoldersWithTheirPicturesAndFavourites)
{
    const CString kept = PathJoin(Folder(), u"kept");
    const CString gone = PathJoin(Folder(), u"gone");
    ASSERT_TRUE(CreateFolder(kept));
    ASSERT_TRUE(CreateFolderTree(gone + u"/sub"));
    EXPECT_GT(Catalog().ImportPictureFiles(ScannedPicture(kept + u"/a.jpg", u"2007-10-01"), FALSE, FALSE), 0);
    const int goneId = Catalog().RegisterDiskFolder(gone);
    // The dates are chosen so that one survives: a.jpg and c.jpg share 2007-10-01, while b.jpg
    // alone has 2007-10-02. Once the folder is gone, the first date still has a.jpg and the second
    // has nothing.
    EXPECT_GT(Catalog().ImportPictureFiles(ScannedPicture(gone + u"/b.jpg", u"2007-10-02"), FALSE, FALSE), 0);
    EXPECT_GT(Catalog().ImportPictureFiles(ScannedPicture(gone + u"/sub/c.jpg", u"2007-10-01"), FALSE, FALSE), 0);
    Catalog().Execute(u"insert into SC_INFO (DIR_ID, SC_TITLE) values (?, 'fav')", {goneId});

    // A load with everything still on disk comes first, to show that loading by itself removes
    // nothing: kept, gone and gone/sub make the three rows. The kind is part of the query because
    // the imports also added date rows.
    Catalog().LoadFolderNodes();
    EXPECT_EQ(3, Int("select count(*) from FOLDER_INFO where F_KIND = 0")) << "nothing vanished yet";

    std::filesystem::remove_all(ToFsPath(gone));
    windows.Clear();
    Catalog().LoadFolderNodes();
    EXPECT_EQ(
        (std::vector<std::string>{WideToUtf8(kept + u"/")}), Rows("select F_NAME from FOLDER_INFO where F_KIND = 0"))
        << "the sub-folder went from disk with its parent";
    EXPECT_EQ(std::vector<std::string>{"a.jpg"}, Rows("select PIC_FILENAME from PICTURE_INFO"));
    EXPECT_EQ(std::vector<std::string>{"2007-10-01"}, Rows("select F_NAME from FOLDER_INFO where F_KIND = 2"))
        << "a date left without pictures goes";
    EXPECT_EQ(0, Int("select count(*) from SC_INFO"));
    EXPECT_EQ(1, Int("select count(*) from WEB_PICTURE_INFO"));
    EXPECT_EQ(0, Int("select count(*) from CALLBACK_INFO where LENGTH > 0")) << "no thumbnails were stored";
    ExpectCacheInvariants();
    CCacheReadLock lock;
    EXPECT_EQ(1u, g_pictureRecords.size());
    EXPECT_EQ(1u, g_folderRecords.size());
    EXPECT_FALSE(g_dateIdByName.contains(u"2007-10-02"));
}

TEST_F(NodesTest, FoldersTheFileSystemCannotShowAreKept)
{
    // A folder behind a symbolic link that loops (the system answers with an error, as a stale network mount
    // would), one under a folder without access, one gone from a folder that can be listed, and one that went
    // with its parents.
    const CString base = PathJoin(Folder(), u"disk");
    ASSERT_TRUE(CreateFolderTree(base + u"/locked/inner"));
    ASSERT_TRUE(CreateFolderTree(base + u"/gone"));
    ASSERT_TRUE(CreateFolderTree(base + u"/deep/er/est"));
    // A relative link target is resolved from the link's own folder, so this link points to itself
    // and any path through it fails with an error other than "not found".
    ASSERT_EQ(0, ::symlink("loop", WideToUtf8(base + u"/loop").c_str()));
    const std::vector<CString> kept = {base + u"/loop/inner/", base + u"/locked/inner/"};
    const std::vector<CString> vanished = {base + u"/gone/", base + u"/deep/er/est/"};
    // The kept folders are imported first, so they get the lower ids, and the query ordered by
    // F_ID further down returns them in this order.
    for (const CString& folder : {kept[0], kept[1], vanished[0], vanished[1]}) {
        ASSERT_GT(Catalog().ImportPictureFiles(ScannedPicture(folder + u"a.jpg"), FALSE, FALSE), 0);
        Catalog().Execute(u"insert into SC_INFO (DIR_ID, SC_TITLE) values ((select F_ID from FOLDER_INFO where "
                          u"F_NAME = ?), 'fav')",
            {folder});
    }
    std::filesystem::remove_all(ToFsPath(base + u"/gone"));
    std::filesystem::remove_all(ToFsPath(base + u"/deep"));
    ::chmod(WideToUtf8(base + u"/locked").c_str(), 0);

    // Mode 0 does not stop the root user, so the load has to run with permissions enforced for the
    // locked folder to be unreadable. The mode is restored right after, so that the folder can be
    // entered and deleted again.
    mlt::test::RunWithPermissionsEnforced([] { CPictureCatalog().LoadFolderNodes(); });
    ::chmod(WideToUtf8(base + u"/locked").c_str(), 0700);
    EXPECT_EQ((std::vector<std::string>{WideToUtf8(kept[0]), WideToUtf8(kept[1])}),
        Rows("select F_NAME from FOLDER_INFO where F_KIND = 0 order by F_ID"));
    EXPECT_EQ(2, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(2, Int("select count(*) from SC_INFO"));
    ExpectCacheInvariants();
}

TEST_F(NodesTest, BrowseEntriesAreKeptOncePerPath)
{
    PictureRecord entry;
    entry.fileName = u"/media/usb";
    entry.height = 1;
    EXPECT_EQ(1, CPictureCatalog::AddBrowseFolderEntry(entry));
    // Adding the same path again returns the same value but leaves one entry. The picture entries
    // are a list of their own, so the same path can be in both.
    EXPECT_EQ(1, CPictureCatalog::AddBrowseFolderEntry(entry));
    EXPECT_EQ(1, CPictureCatalog::AddBrowsePictureEntry(entry));
    {
        CCacheReadLock lock;
        EXPECT_EQ(1u, g_browseFolderEntries.size());
        EXPECT_EQ(1, g_browseFolderEntries.front().height);
        EXPECT_EQ(1u, g_browsePictureEntries.size());
    }
    // A path in another case must do no harm; after the exact path is removed, both the list and
    // its index by path have to be empty.
    CPictureCatalog::RemoveBrowseFolderEntry(u"/media/USB");
    CPictureCatalog::RemoveBrowseFolderEntry(u"/media/usb");
    CCacheReadLock lock;
    EXPECT_TRUE(g_browseFolderEntries.empty());
    EXPECT_TRUE(g_browseFolderEntryByPath.empty());
}

TEST(VolumeMounts, AMissingPathOnAVolumeThatIsNotMountedIsKept)
{
    const std::vector<CString> mounted = {u"/", u"/run", u"/media/ann/STICK", u"/data"};
    // These are volumes known whether mounted or not: "/backup" is known but absent from the
    // mounted list, so paths under it are kept. "none" is not a path and must match nothing.
    const std::vector<CString> known = {u"/", u"/data", u"/backup", u"none"};
    // A removable volume is judged by its own folder: CARD counts as away although "/run" is
    // mounted, while STICK is mounted and "/media" alone names no volume. Names match only at a
    // separator, so "/backupfiles/x" is not under "/backup".
    const std::pair<const char16_t*, bool> cases[] = {
        {u"/media/ann/CAMERA/DCIM/", true},
        {u"/run/media/ann/CARD/photos", true},
        {u"/mnt/old/photos", true},
        {u"/backup/2007/", true},
        {u"/media/ann/STICK/photos", false},
        {u"/data/photos", false},
        {u"/home/ann/photos", false},
        {u"/media", false},
        {u"/backupfiles/x", false},
    };
    for (const auto& [path, unmounted] : cases)
        EXPECT_EQ(unmounted, IsOnUnmountedVolume(path, mounted, known)) << WideToUtf8(path);
}

// Volumes that neither the system's table nor the removable-media folders know: a file system mounted in the
// home folder, and a share of the desktop's gateway to network shares.
TEST_F(NodesTest, AVolumeOnceSeenKeepsItsPathsWhileItIsAway)
{
    const MountEntry root{u"/", u"/dev/sda1", u"ext4"};
    const CString remote = PathJoin(Folder(), u"home/ann/remote");
    // The gateway is one mount, and each share is merely a folder inside it. A share can therefore
    // go away while the gateway stays in the mount list.
    const CString gateway = PathJoin(Folder(), u"run/user/1000/gvfs");
    const CString share = PathJoin(gateway, u"smb-share:server=nas,share=photos");
    for (const CString& folder : {PathJoin(remote, u"trip"), PathJoin(share, u"2007")})
        ASSERT_TRUE(CreateFolderTree(folder));
    {
        // The first list is what is mounted now, the second the system's table, which names only
        // the root. What this object sees must outlast it, because the next block starts with a
        // new one.
        const CMountedVolumes mounted(
            {root, {remote, u"ann@host:", u"fuse.sshfs"}, {gateway, u"gvfsd-fuse", u"fuse.gvfsd-fuse"}}, {root});
        EXPECT_FALSE(mounted.HasVanished(PathJoin(remote, u"trip")));
        EXPECT_FALSE(mounted.HasVanished(PathJoin(share, u"2007")));
    }
    // Unmounted: the mount point is an empty folder, and the gateway no longer shows the share.
    std::filesystem::remove_all(ToFsPath(PathJoin(remote, u"trip")));
    std::filesystem::remove_all(ToFsPath(share));
    {
        // The remote folder is missing from the mount list, and the share from inside the gateway,
        // so each must be recognised from having been seen before.
        const CMountedVolumes away({root, {gateway, u"gvfsd-fuse", u"fuse.gvfsd-fuse"}}, {root});
        EXPECT_FALSE(away.HasVanished(PathJoin(remote, u"trip")));
        EXPECT_FALSE(away.HasVanished(PathJoin(share, u"2007")));
        EXPECT_TRUE(away.HasVanished(PathJoin(Folder(), u"home/ann/gone"))) << "the root volume is always there";
    }
    // Mounted again without the folders, which are then gone for good.
    ASSERT_TRUE(CreateFolder(share));
    // Both volumes are present again, the share because its folder was recreated, so the missing
    // "trip" and "2007" can no longer be explained by an absent volume.
    const CMountedVolumes back(
        {root, {remote, u"ann@host:", u"fuse.sshfs"}, {gateway, u"gvfsd-fuse", u"fuse.gvfsd-fuse"}}, {root});
    EXPECT_TRUE(back.HasVanished(PathJoin(remote, u"trip")));
    EXPECT_TRUE(back.HasVanished(PathJoin(share, u"2007")));
}

// The remembered volumes are what keeps an away volume's paths: a file of them that a fault made too large to be
// one of ours is not read into memory, nor replaced by one that holds only the volume seen next.
TEST_F(NodesTest, AVolumesFileGrownByAFaultToGigabytesIsNeitherReadNorReplaced)
{
    const CString file = PathJoin(Folder(), u"MltVolumes.dat");
    // A valid line, a kind and a path parted by a tab, comes first, so it is the size that rules
    // the file out and not its beginning.
    mlt::test::WriteFileBytes(file, "mount\t/home/ann/remote\n");
    constexpr std::int64_t kHuge = std::int64_t{1} << 40;
    // Extending the file this way gives it a length of 2^40 bytes, one tebibyte, without writing
    // the data; file systems with sparse files use hardly any space for it.
    ASSERT_EQ(0, ::truncate(WideToUtf8(file).c_str(), kHuge));
    const MountEntry root{u"/", u"/dev/sda1", u"ext4"};
    const CString remote = PathJoin(Folder(), u"home/ann/remote");
    ASSERT_TRUE(CreateFolderTree(PathJoin(remote, u"trip")));
    // This volume is not in the file, so seeing it is a reason to save; the unchanged size below
    // shows that the file was left alone.
    const CMountedVolumes mounted({root, {remote, u"ann@host:", u"fuse.sshfs"}}, {root});
    EXPECT_FALSE(mounted.HasVanished(PathJoin(remote, u"trip")));
    EXPECT_EQ(kHuge, GetFileSize(file));
}

} // namespace
