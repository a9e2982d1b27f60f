#include "FolderMonitor.h"
#include "CatalogFixture.h"
#include "CatalogPaths.h"
#include "DownloadedPictures.h"
#include "FailureInjection.h"
#include "FileSystem.h"
#include "FolderChangeRules.h"
#include "FolderMove.h"
#include "FolderWatchRoots.h"
#include "ShownListWindow.h"
#include "StatusSettings.h"
#include "Sync.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

// Calls whose argument starts with `argumentPrefix`: the folders above a watched folder are watched too, so
// folders other tests make beside ours in the temporary folder are told to the window as well.
int CountOfCalls(const std::vector<std::string>& calls, const std::string& call, const std::string& argumentPrefix = {})
{
    const std::string start = call + "(" + argumentPrefix;
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&start](const std::string& line) { return line.starts_with(start); }));
}

// What the monitor told the main window, as "call(argument)" lines, and what the thumbnail panel shows.
class CRecordingMonitorWindow : public CShownListWindow {
public:
    void RefreshPictureWebState(int pictureId) override { Record("WebState", std::to_string(pictureId)); }
    void OnFolderAdded(const CString& path) override { Record("FolderAdded", path); }
    void OnFolderRemoved(const CString& path) override { Record("FolderRemoved", path); }
    void OnFolderRenamed(const CString& oldPath, const CString& newPath) override
    {
        Record("FolderRenamed", oldPath + u">" + newPath);
    }
    void OnFileAdded(const CString& path) override { Record("FileAdded", path); }
    void OnFileRemoved(const CString& path) override { Record("FileRemoved", path); }
    void OnFileRenamed(const CString& oldPath, const CString& newPath) override
    {
        Record("FileRenamed", oldPath + u">" + newPath);
    }
    void ShowNotice(const CString& text) override { Record("Notice", text); }

    void Show(const CString& folder) { SetShownList(0, PathWithTrailingSeparator(folder), {}); }
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    int CountOf(const std::string& call, const std::string& argumentPrefix = {})
    {
        return CountOfCalls(Calls(), call, argumentPrefix);
    }

private:
    void Record(const char* call, const CString& argument) { Record(call, WideToUtf8(argument)); }
    void Record(const char* call, const std::string& argument)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::string(call) + "(" + argument + ")");
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

constexpr DWORD kQuietTime = 100;

class FolderMonitorTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        m_disk = PathJoin(Folder(), u"disk");
        ASSERT_TRUE(CreateFolder(m_disk));
        SetFolderMonitorWindow(&monitorWindow);
    }
    void TearDown() override
    {
        if (m_monitor) {
            EXPECT_TRUE(m_monitor->StopMonitoring());
        }
        m_monitor.reset();
        SetFolderMonitorWindow(nullptr);
        CatalogFixture::TearDown();
    }

    CFolderMonitor& Start(FolderMonitorOptions options = {})
    {
        options.quietTime = kQuietTime;
        options.stopWait = mlt::test::kWaitPatience;
        if (!options.readMounts)
            options.readMounts = [] { return std::vector<MountEntry>(); };
        m_monitor = std::make_unique<CFolderMonitor>(std::move(options));
        m_monitor->StartMonitoring();
        m_monitor->WaitForRequests();
        return *m_monitor;
    }

    // Started with the folder, made first, as a root whose whole tree the monitor follows.
    CFolderMonitor& StartWithScanRoot(const CString& root)
    {
        CFolderMonitor& monitor = Start();
        EXPECT_TRUE(CreateFolder(root));
        monitor.WatchFolder(root);
        monitor.WaitForRequests();
        return monitor;
    }

    CString Disk(const char16_t* relative) const { return PathJoin(m_disk, relative); }
    std::string DiskPrefix() const { return WideToUtf8(PathWithTrailingSeparator(m_disk)); }
    // A catalogued folder with catalogued pictures.
    void Catalogue(const char16_t* folder, std::initializer_list<const char16_t*> names)
    {
        ASSERT_TRUE(CreateFolderTree(Disk(folder)));
        ASSERT_GE(Catalog().RegisterDiskFolder(PathWithTrailingSeparator(Disk(folder))), 1);
        for (const char16_t* name : names) {
            const CString path = PathJoin(Disk(folder), name);
            WritePicture(path, 8, 8);
            ASSERT_GT(Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE), 0);
        }
    }
    // Catalogued pictures below the disk folder, relative to it.
    std::vector<std::string> Pictures()
    {
        std::vector<std::string> pictures;
        const std::string prefix = WideToUtf8(PathWithTrailingSeparator(m_disk));
        for (const std::string& path : Rows("select f_name || pic_filename from picture_info, folder_info where "
                                            "pic_dir_id = f_id order by 1"))
            pictures.push_back(path.starts_with(prefix) ? path.substr(prefix.size()) : path);
        return pictures;
    }
    std::vector<std::string> Folders()
    {
        std::vector<std::string> folders;
        const std::string prefix = WideToUtf8(PathWithTrailingSeparator(m_disk));
        for (const std::string& path : Rows("select f_name from folder_info where f_kind = 0 order by 1"))
            folders.push_back(path.starts_with(prefix) ? path.substr(prefix.size()) : path);
        return folders;
    }
    // Waits until the condition holds, or the patience is up.
    template <typename Condition>
    bool Eventually(Condition condition)
    {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < DWORD{mlt::test::kWaitPatience}; Sleep(20))
            if (condition())
                return true;
        return condition();
    }
    // Lets every change that may come be handled, for a check that nothing happened.
    void Settle()
    {
        Sleep(kQuietTime * 3);
        m_monitor->WaitForRequests();
    }

    CRecordingMonitorWindow monitorWindow;
    CString m_disk;
    const CScopedPictureExtensions m_extensions{{u".jpg", u".png"}};
    std::unique_ptr<CFolderMonitor> m_monitor;
};

struct RuleCase {
    const char* name;
    // Made on disk while the monitor watches "a" (catalogued: a/p.jpg, a/note.txt) with "a" shown.
    std::function<void(const CString& a)> change;
    std::vector<std::string> pictures;
    // A main-window call that must have been made, or none.
    const char* call;
};

class FolderMonitorRules : public FolderMonitorTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(FolderMonitorRules, CatalogueFollowsTheChange)
{
    Catalogue(u"a", {u"p.jpg"});
    mlt::test::WriteFileBytes(PathJoin(Disk(u"a"), u"note.txt"), "x");
    ASSERT_TRUE(CreateFolder(Disk(u"other")));
    monitorWindow.Show(Disk(u"a"));
    Start();
    GetParam().change(Disk(u"a"));
    const std::vector<std::string>& expected = GetParam().pictures;
    EXPECT_TRUE(Eventually([&] { return Pictures() == expected; })) << testing::PrintToString(Pictures());
    Settle();
    EXPECT_EQ(expected, Pictures());
    if (GetParam().call) {
        EXPECT_EQ(1, monitorWindow.CountOf(GetParam().call) + CountOfCalls(windows.Calls(), GetParam().call))
            << testing::PrintToString(monitorWindow.Calls()) << testing::PrintToString(windows.Calls());
    }
    ExpectCacheInvariants();
}

const RuleCase kRuleCases[] = {
    {"CopyIntoShownFolder", [](const CString& a) { WritePicture(PathJoin(a, u"new.jpg"), 8, 8); },
        {"a/new.jpg", "a/p.jpg"}, "WebState"},
    {"CopyIntoFolderNotShown",
        [](const CString& a) { WritePicture(PathJoin(ParentFolderOf(a), u"other/new.jpg"), 8, 8); }, {"a/p.jpg"},
        nullptr},
    {"DeletePicture", [](const CString& a) { DeleteFile(PathJoin(a, u"p.jpg")); }, {}, "RefreshPicture"},
    {"DeleteOtherFile", [](const CString& a) { DeleteFile(PathJoin(a, u"note.txt")); }, {"a/p.jpg"}, nullptr},
    {"RenamePicture", [](const CString& a) { MoveFile(PathJoin(a, u"p.jpg"), PathJoin(a, u"q.jpg")); }, {"a/q.jpg"},
        "RefreshPath"},
    {"RenamePictureToOtherKind", [](const CString& a) { MoveFile(PathJoin(a, u"p.jpg"), PathJoin(a, u"p.txt")); }, {},
        "RefreshPicture"},
    {"RenameOtherFileToPicture",
        [](const CString& a) {
            WritePicture(PathJoin(a, u"note.txt"), 8, 8);
            MoveFile(PathJoin(a, u"note.txt"), PathJoin(a, u"note.jpg"));
        },
        {"a/note.jpg", "a/p.jpg"}, "WebState"},
    // The folders on the way to a catalogued one are watched: a picture moved there is known to be there.
    {"PictureMovedIntoAFolderAbove",
        [](const CString& a) { MoveFile(PathJoin(a, u"p.jpg"), PathJoin(ParentFolderOf(a), u"p.jpg")); }, {"p.jpg"},
        "RefreshPicture"},
    // Where nothing is watched, the picture is only known to have left.
    {"PictureMovedIntoAFolderNotWatched",
        [](const CString& a) { MoveFile(PathJoin(a, u"p.jpg"), PathJoin(ParentFolderOf(a), u"other/p.jpg")); }, {},
        "RefreshPicture"},
    // Neither a named pipe nor a device is a picture, whatever its name.
    {"PipeWithAPicturesName", [](const CString& a) { ::mkfifo(WideToUtf8(PathJoin(a, u"pipe.jpg")).c_str(), 0600); },
        {"a/p.jpg"}, nullptr},
    {"DeviceWithAPicturesName",
        [](const CString& a) { ::symlink("/dev/null", WideToUtf8(PathJoin(a, u"device.jpg")).c_str()); }, {"a/p.jpg"},
        nullptr},
};

INSTANTIATE_TEST_SUITE_P(Each, FolderMonitorRules, ::testing::ValuesIn(kRuleCases),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(FolderMonitorTest, FolderRenameCarriesTheFoldersBelowAndDeletionRemovesThem)
{
    Catalogue(u"top", {u"a.jpg"});
    Catalogue(u"top/sub", {u"b.jpg"});
    Start();
    ASSERT_TRUE(MoveFile(Disk(u"top"), Disk(u"renamed")));
    EXPECT_TRUE(Eventually([&] {
        return Folders() == std::vector<std::string>{"renamed/", "renamed/sub/"};
    })) << testing::PrintToString(Folders());
    EXPECT_EQ((std::vector<std::string>{"renamed/a.jpg", "renamed/sub/b.jpg"}), Pictures());

    // The watches went along: a change in the renamed folder is seen under its new name.
    ASSERT_TRUE(DeleteFile(Disk(u"renamed/sub/b.jpg")));
    EXPECT_TRUE(Eventually([&] { return Pictures() == std::vector<std::string>{"renamed/a.jpg"}; }));

    std::filesystem::remove_all(ToFsPath(Disk(u"renamed")));
    EXPECT_TRUE(Eventually([&] { return Folders().empty() && Pictures().empty(); }));
    // The sub-folder's removal and the renamed folder's.
    EXPECT_EQ(2, monitorWindow.CountOf("FolderRemoved", DiskPrefix())) << testing::PrintToString(monitorWindow.Calls());
    ExpectCacheInvariants();
}

TEST_F(FolderMonitorTest, APictureMovedByAnotherProgramKeepsItsIdAlbumsAndFacesShownOrNot)
{
    Catalogue(u"a", {u"p.jpg"});
    Catalogue(u"b", {});
    const int picture = Int("select PIC_ID from PICTURE_INFO");
    AlbumRecord album{0, u"trip", {}, {}, {}, 0};
    ASSERT_EQ(CPictureCatalog::kNodeAdded, Catalog().CreateAlbum(album));
    ASSERT_EQ(1, Catalog().AddPicturesToAlbum({{picture, 0, DropItem::kPicture, {}}}, u"trip", -1));
    Catalog().Execute(
        u"insert into PIC_PER_RELATION (PIC_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH) values (?, 0, 10)", {picture});
    Catalog().Execute(u"insert into TRAIN_INFO (ID, V_ID, V_FUP) values (?, 'v-7', 1)",
        {static_cast<int>(Catalog().LastInsertRowId())});
    const std::vector<std::string> faces = Rows("select * from PIC_PER_RELATION");
    monitorWindow.Show(Disk(u"elsewhere"));
    Start();

    ASSERT_TRUE(MoveFile(Disk(u"a/p.jpg"), Disk(u"b/q.jpg")));
    EXPECT_TRUE(Eventually([&] { return Pictures() == std::vector<std::string>{"b/q.jpg"}; }))
        << testing::PrintToString(Pictures());
    EXPECT_EQ(picture, Int("select PIC_ID from PICTURE_INFO"));
    EXPECT_EQ(std::to_string(picture) + "|", Text("select F_PICLIST from FOLDER_INFO where F_NAME = 'trip'"));
    EXPECT_EQ(1, Int("select count(*) from PIC_ABL_RELATION where PIC_ID = ?", {picture}));
    EXPECT_EQ(faces, Rows("select * from PIC_PER_RELATION"));
    EXPECT_EQ("0", Text("select V_ACT from TRAIN_INFO")) << "nothing to delete at the web service";
    EXPECT_EQ(std::to_string(picture) + "|", Text("select F_PICLIST from FOLDER_INFO where F_NAME like '%/b/'"));
    EXPECT_EQ("", Text("select F_PICLIST from FOLDER_INFO where F_NAME like '%/a/'"));
    ExpectCacheInvariants();
}

// Saved the safe way by another program: written whole under another name, then renamed over the picture. Where
// the folder is shown, the temporary is catalogued as a picture of its own before the rename.
class FolderMonitorSaveOver : public FolderMonitorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FolderMonitorSaveOver, APictureSavedOverThroughATemporaryFileKeepsItsIdAndAlbum)
{
    const bool shown = GetParam();
    Catalogue(u"a", {u"p.jpg"});
    const int picture = Int("select PIC_ID from PICTURE_INFO");
    AlbumRecord album{0, u"trip", {}, {}, {}, 0};
    ASSERT_EQ(CPictureCatalog::kNodeAdded, Catalog().CreateAlbum(album));
    ASSERT_EQ(1, Catalog().AddPicturesToAlbum({{picture, 0, DropItem::kPicture, {}}}, u"trip", -1));
    monitorWindow.Show(Disk(shown ? u"a" : u"elsewhere"));
    Start();

    WritePicture(Disk(u"a/p-saving.jpg"), 16, 16);
    if (shown) {
        ASSERT_TRUE(Eventually([&] { return Pictures().size() == 2; })) << testing::PrintToString(Pictures());
    }
    ASSERT_EQ(0, std::rename(WideToUtf8(Disk(u"a/p-saving.jpg")).c_str(), WideToUtf8(Disk(u"a/p.jpg")).c_str()));
    EXPECT_TRUE(Eventually([&] {
        return Int("select count(*) from PICTURE_INFO where PIC_ID = ? and PIC_NWIDTH = 16", {picture}) == 1;
    })) << "the new content's thumbnail on the picture's row";
    Settle();
    EXPECT_EQ(std::vector<std::string>{"a/p.jpg"}, Pictures());
    EXPECT_EQ(picture, Int("select PIC_ID from PICTURE_INFO"));
    EXPECT_EQ(1, Int("select count(*) from PIC_ABL_RELATION where PIC_ID = ?", {picture}));
    EXPECT_EQ(std::to_string(picture) + "|", Text("select F_PICLIST from FOLDER_INFO where F_NAME = 'trip'"));
    ExpectCacheInvariants();
}

INSTANTIATE_TEST_SUITE_P(FolderShownOrNot, FolderMonitorSaveOver, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Shown" : "NotShown"; });

struct RenamedOntoCase {
    const char* name;
    // Gives the renamed picture's row (?) something of the user's; none for a bare row.
    const char16_t* give;
    bool renamedTakesThePlace;
};

class FolderRenameOntoAPicture : public FolderMonitorTest, public ::testing::WithParamInterface<RenamedOntoCase> {};

// One catalogued picture renamed onto another: a bare row is a temporary's, whose content the picture takes;
// a row with anything of the user's is a picture of its own, which takes the other's place.
TEST_P(FolderRenameOntoAPicture, TheRowWithTheUsersDataStays)
{
    Catalogue(u"a", {u"p.jpg", u"q.jpg"});
    const int target = Int("select PIC_ID from PICTURE_INFO where PIC_FILENAME = 'p.jpg'");
    const int renamed = Int("select PIC_ID from PICTURE_INFO where PIC_FILENAME = 'q.jpg'");
    if (GetParam().give)
        Catalog().Execute(GetParam().give, {renamed});
    ASSERT_EQ(0, std::rename(WideToUtf8(Disk(u"a/q.jpg")).c_str(), WideToUtf8(Disk(u"a/p.jpg")).c_str()));

    CFolderChangeRules(Catalog()).ApplyFileRename(Disk(u"a/q.jpg"), Disk(u"a/p.jpg"));
    EXPECT_EQ(std::vector<std::string>{"a/p.jpg"}, Pictures());
    EXPECT_EQ(GetParam().renamedTakesThePlace ? renamed : target, Int("select PIC_ID from PICTURE_INFO"));
}

const RenamedOntoCase kRenamedOntoCases[] = {
    {"Bare", nullptr, false},
    {"InAnAlbum", u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (?, 99)", true},
    {"Tagged", u"update PICTURE_INFO set PIC_TAG_ID = 5 where PIC_ID = ?", true},
    {"Described", u"update PICTURE_INFO set PIC_DES = 'by the sea' where PIC_ID = ?", true},
    {"Placed", u"update PICTURE_INFO set PIC_PLACE = 'Oslo' where PIC_ID = ?", true},
    {"WithAFace", u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (?, 0)", true},
    {"Uploaded", u"update PICTURE_INFO set BAK1 = '1' where PIC_ID = ?", true},
    {"KnownOnTheWeb", u"update WEB_PICTURE_INFO set PIC_GID = 7 where PIC_ID = ?", true},
};

INSTANTIATE_TEST_SUITE_P(Each, FolderRenameOntoAPicture, ::testing::ValuesIn(kRenamedOntoCases),
    [](const ::testing::TestParamInfo<RenamedOntoCase>& info) { return std::string(info.param.name); });

TEST_F(FolderMonitorTest, AFolderMovedWhereNothingIsWatchedTakesItsPicturesAlong)
{
    // "top" is catalogued with a sub-folder; "outer" only holds a catalogued folder. Nothing watches "away".
    Catalogue(u"top", {u"a.jpg"});
    Catalogue(u"top/sub", {u"b.jpg"});
    Catalogue(u"outer/inner", {u"c.jpg"});
    ASSERT_TRUE(CreateFolder(Disk(u"away")));
    const std::vector<std::string> ids = Rows("select PIC_ID, PIC_FILENAME from PICTURE_INFO order by 1");
    Start();

    ASSERT_TRUE(MoveFile(Disk(u"top"), Disk(u"away/top")));
    ASSERT_TRUE(MoveFile(Disk(u"outer"), Disk(u"away/outer")));
    const std::vector<std::string> moved = {"away/outer/inner/c.jpg", "away/top/a.jpg", "away/top/sub/b.jpg"};
    EXPECT_TRUE(Eventually([&] { return Pictures() == moved; })) << testing::PrintToString(Pictures());
    EXPECT_EQ(ids, Rows("select PIC_ID, PIC_FILENAME from PICTURE_INFO order by 1"));
    EXPECT_EQ((std::vector<std::string>{"away/outer/inner/", "away/top/", "away/top/sub/"}), Folders());

    // The watches went along: a deletion at the new place is seen there.
    ASSERT_TRUE(DeleteFile(Disk(u"away/top/sub/b.jpg")));
    EXPECT_TRUE(Eventually([&] { return Pictures().size() == 2; })) << testing::PrintToString(Pictures());
    ExpectCacheInvariants();
}

TEST_F(FolderMonitorTest, NewFolderBelowAScanRootHasItsEarlyFilesImported)
{
    monitorWindow.Show(Disk(u"root/new"));
    StartWithScanRoot(Disk(u"root"));

    // Made elsewhere and moved in whole: the files were there before any watch could be.
    ASSERT_TRUE(CreateFolderTree(Disk(u"outside/new/deeper")));
    WritePicture(Disk(u"outside/new/x.jpg"), 8, 8);
    WritePicture(Disk(u"outside/new/y.jpg"), 8, 8);
    ASSERT_TRUE(MoveFile(Disk(u"outside/new"), Disk(u"root/new")));
    EXPECT_TRUE(Eventually([&] {
        return Pictures() == std::vector<std::string>{"root/new/x.jpg", "root/new/y.jpg"};
    })) << testing::PrintToString(Pictures());
    // The moved-in folder and the one inside it.
    EXPECT_EQ(2, monitorWindow.CountOf("FolderAdded", DiskPrefix())) << testing::PrintToString(monitorWindow.Calls());

    // The new folder is watched now.
    WritePicture(Disk(u"root/new/z.jpg"), 8, 8);
    EXPECT_TRUE(Eventually([&] { return Pictures().size() == 3; }));
}

TEST_F(FolderMonitorTest, LostEventsAreMadeUpByARescan)
{
    Catalogue(u"a", {u"gone1.jpg", u"gone2.jpg", u"kept.jpg"});
    monitorWindow.Show(Disk(u"a"));
    FolderMonitorOptions options;
    options.queueLimit = 2;
    Start(std::move(options));
    for (const char16_t* name : {u"n1.jpg", u"n2.jpg", u"n3.jpg", u"n4.jpg"})
        WritePicture(PathJoin(Disk(u"a"), name), 8, 8);
    ASSERT_TRUE(DeleteFile(Disk(u"a/gone1.jpg")));
    ASSERT_TRUE(DeleteFile(Disk(u"a/gone2.jpg")));
    const std::vector<std::string> expected = {"a/kept.jpg", "a/n1.jpg", "a/n2.jpg", "a/n3.jpg", "a/n4.jpg"};
    EXPECT_TRUE(Eventually([&] { return Pictures() == expected; })) << testing::PrintToString(Pictures());
    ExpectCacheInvariants();
}

TEST_F(FolderMonitorTest, RemovableMediaComeAndGoWithTheMountTable)
{
    const CString media = Disk(u"media");
    ASSERT_TRUE(CreateFolder(media));
    auto mounts = std::make_shared<std::vector<MountEntry>>();
    auto mountsLock = std::make_shared<std::mutex>();
    FolderMonitorOptions options;
    options.readMounts = [mounts, mountsLock] {
        std::lock_guard lock(*mountsLock);
        return *mounts;
    };
    options.isRemovable = [](const CString& device) { return device == u"/dev/sdz1"; };
    CFolderMonitor& monitor = Start(std::move(options));

    {
        std::lock_guard lock(*mountsLock);
        mounts->push_back({media, u"/dev/sdz1", u"vfat"});
    }
    monitor.CheckMounts();
    monitor.WaitForRequests();
    WritePicture(PathJoin(media, u"a.jpg"), 8, 8);
    EXPECT_TRUE(Eventually([&] { return monitorWindow.CountOf("FileAdded") == 1; }));
    EXPECT_TRUE(Pictures().empty()) << "removable media only tell the main window";
    ASSERT_EQ(0, ::mkfifo(WideToUtf8(PathJoin(media, u"pipe.jpg")).c_str(), 0600));
    Settle();
    EXPECT_EQ(1, monitorWindow.CountOf("FileAdded")) << "a named pipe is no picture";

    {
        std::lock_guard lock(*mountsLock);
        mounts->clear();
    }
    monitor.CheckMounts();
    monitor.WaitForRequests();
    WritePicture(PathJoin(media, u"b.jpg"), 8, 8);
    Settle();
    EXPECT_EQ(1, monitorWindow.CountOf("FileAdded"));
}

struct DriveRuleCase {
    const char* name;
    // Made on a removable drive, which holds the picture a.jpg, before the monitor watches it.
    std::function<void(const CString& drive)> before;
    // Done there while the monitor watches it.
    std::function<void(const CString& drive)> change;
    // The main window's file calls, names relative to the drive, each once whatever the number of events.
    std::set<std::string> calls;
};

class FolderMonitorDriveRules : public FolderMonitorTest, public ::testing::WithParamInterface<DriveRuleCase> {};

TEST_P(FolderMonitorDriveRules, TheMainWindowHearsOfPicturesOnly)
{
    const CString drive = Disk(u"media");
    ASSERT_TRUE(CreateFolder(drive));
    WritePicture(PathJoin(drive, u"a.jpg"), 8, 8);
    GetParam().before(drive);
    if (IsSkipped())
        return;
    FolderMonitorOptions options;
    options.readMounts = [drive] { return std::vector<MountEntry>{{drive, u"/dev/sdz1", u"vfat"}}; };
    options.isRemovable = [](const CString& device) { return device == u"/dev/sdz1"; };
    Start(std::move(options));
    GetParam().change(drive);
    Settle();
    const std::string prefix = WideToUtf8(PathWithTrailingSeparator(drive));
    std::set<std::string> calls;
    for (std::string call : monitorWindow.Calls()) {
        if (!call.starts_with("File") || call.find(prefix) == std::string::npos)
            continue;
        for (std::size_t at = call.find(prefix); at != std::string::npos; at = call.find(prefix))
            call.erase(at, prefix.size());
        calls.insert(call);
    }
    EXPECT_EQ(GetParam().calls, calls);
}

// Writes a byte to the file at the path, a named pipe or a device: open at both ends, a pipe waits for no reader.
void WriteAByte(const CString& path)
{
    const int file = ::open(WideToUtf8(path).c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(file, 0) << std::strerror(errno);
    EXPECT_EQ(1, ::write(file, "x", 1));
    ::close(file);
}

// A changed picture is shown anew; neither a named pipe nor a device is a picture, whatever its name, so one written
// to is not shown.
const DriveRuleCase kDriveRuleCases[] = {
    {"PictureWritten", [](const CString&) {},
        [](const CString& drive) { WritePicture(PathJoin(drive, u"a.jpg"), 16, 16); },
        {"FileAdded(a.jpg)", "FileRemoved(a.jpg)"}},
    {"PipeWithAPicturesNameWritten",
        [](const CString& drive) { ASSERT_EQ(0, ::mkfifo(WideToUtf8(PathJoin(drive, u"pipe.jpg")).c_str(), 0600)); },
        [](const CString& drive) { WriteAByte(PathJoin(drive, u"pipe.jpg")); }, {"FileRemoved(pipe.jpg)"}},
    {"DeviceWithAPicturesNameWritten",
        [](const CString& drive) {
            // The null device's numbers.
            if (::mknod(WideToUtf8(PathJoin(drive, u"device.jpg")).c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)
                GTEST_SKIP() << "making a device takes the superuser: " << std::strerror(errno);
        },
        [](const CString& drive) { WriteAByte(PathJoin(drive, u"device.jpg")); }, {"FileRemoved(device.jpg)"}},
};

INSTANTIATE_TEST_SUITE_P(Each, FolderMonitorDriveRules, ::testing::ValuesIn(kDriveRuleCases),
    [](const ::testing::TestParamInfo<DriveRuleCase>& info) { return std::string(info.param.name); });

TEST_F(FolderMonitorTest, FoldersBeyondTheWatchLimitAreRescannedAfterOneNotice)
{
    Catalogue(u"a", {});
    Catalogue(u"b", {});
    monitorWindow.Show(Disk(u"b"));
    FolderMonitorOptions options;
    // The folders above the disk folder take the watches.
    options.watchLimit = FoldersAbove(Disk(u"a")).size() + 1;
    options.rescanInterval = 200;
    Start(std::move(options));
    WritePicture(Disk(u"b/late.jpg"), 8, 8);
    EXPECT_TRUE(Eventually([&] { return Pictures() == std::vector<std::string>{"b/late.jpg"}; }));
    ASSERT_TRUE(DeleteFile(Disk(u"b/late.jpg")));
    EXPECT_TRUE(Eventually([&] { return Pictures().empty(); }));
    EXPECT_EQ(1, monitorWindow.CountOf("Notice"));
}

TEST_F(FolderMonitorTest, OnlyThePathsOfTheProgramsOwnOperationAreHeldOff)
{
    Catalogue(u"a", {u"own.jpg", u"gone.jpg", u"old.jpg"});
    Catalogue(u"a/sub", {u"below.jpg"});
    const int renamed = Catalog().GetPictureIdByPath(Disk(u"a/old.jpg"));
    Start();
    {
        const CFolderMonitorSuspension suspension({Disk(u"a/own.jpg"), Disk(u"a/sub/")});
        // The operation's own changes, which it records itself ...
        ASSERT_TRUE(DeleteFile(Disk(u"a/own.jpg")));
        ASSERT_TRUE(DeleteFile(Disk(u"a/sub/below.jpg")));
        // ... and another program's, in the same folder meanwhile.
        ASSERT_TRUE(DeleteFile(Disk(u"a/gone.jpg")));
        ASSERT_TRUE(MoveFile(Disk(u"a/old.jpg"), Disk(u"a/new.jpg")));
    }
    const std::vector<std::string> expected = {"a/new.jpg", "a/own.jpg", "a/sub/below.jpg"};
    EXPECT_TRUE(Eventually([&] { return Pictures() == expected; })) << testing::PrintToString(Pictures());
    Settle();
    EXPECT_EQ(expected, Pictures());
    EXPECT_EQ(renamed, Catalog().GetPictureIdByPath(Disk(u"a/new.jpg")));
}

// The monitor's thread sleeps until its queue has events. An operation that holds it off or lets it go reads
// what is queued for it; were the thread not woken then, another program's change made during the operation
// would wait for whatever change came next.
TEST(FolderMonitorStateTest, EventsReadWhenHoldingOffOrResumingWakeTheMonitorsThread)
{
    const mlt::test::CTempFolder folder;
    CFolderMonitorState state({}, {});
    ASSERT_GE(state.Watch().AddWatch(folder.Path(), kEntryCreated).watch, 0);
    const auto own = std::make_shared<const COwnChangePaths>(std::vector<CString>{});
    for (const bool suspending : {true, false}) {
        mlt::test::WriteFileBytes(folder.File(suspending ? u"a" : u"b"), "x");
        if (suspending)
            state.Suspend(own);
        else
            state.Resume(own);
        const FolderWaitResult woke = state.Watch().Wait(0);
        EXPECT_TRUE(woke.eventsQueued || woke.woken) << (suspending ? "Suspend" : "Resume");
        EXPECT_EQ(1u, state.TakeEvents().size()) << "the event read is kept for the thread";
    }
}

TEST_F(FolderMonitorTest, TheProgramsHiddenTemporariesInADeclaredFolderAreHeldOffAnotherProgramsAreNot)
{
    monitorWindow.Show(Disk(u"root"));
    StartWithScanRoot(Disk(u"root"));
    // A folder copied under a hidden name, as a copy or a move onto another file system makes it, and another
    // program's of the same shape.
    const CString foreign = Disk(u"root/.trip.1-0.copying");
    const auto addedBelowRoot = [&] {
        const std::string start = "FolderAdded(" + WideToUtf8(Disk(u"root/"));
        std::vector<std::string> calls = monitorWindow.Calls();
        std::erase_if(calls, [&start](const std::string& call) { return !call.starts_with(start); });
        return calls;
    };
    {
        CFolderMonitorSuspension suspension({});
        suspension.AddTemporariesIn(Disk(u"root"));
        for (const CString& folder : {HiddenTemporaryPath(Disk(u"root"), u"trip"), foreign}) {
            ASSERT_TRUE(CreateFolder(folder));
            WritePicture(PathJoin(folder, u"a.jpg"), 8, 8);
        }
        EXPECT_TRUE(Eventually([&] { return !addedBelowRoot().empty(); }));
    }
    Settle();
    EXPECT_EQ(std::vector<std::string>{"FolderAdded(" + WideToUtf8(foreign) + ")"}, addedBelowRoot());
}

// A download into a shown folder whose catalogue step is slow to come: the monitor, which reads the new file's
// name meanwhile, leaves it to the download, and the picture gets one row.
TEST_F(FolderMonitorTest, ADownloadSlowToCatalogueItsPictureLeavesItToNoOneElse)
{
    Catalogue(u"down", {});
    monitorWindow.Show(Disk(u"down"));
    Start();
    WritePicture(Disk(u"source.jpg"), 20, 10);
    DownloadImport picture;
    picture.record.extension = u"jpg";
    picture.record.title = u"sea";
    const std::string bytes = mlt::test::ReadFileBytes(Disk(u"source.jpg"));
    picture.bytes.assign(bytes.begin(), bytes.end());

    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool fileThereWhenHeld = false;
    bool released = false;
    int result = -1;
    std::thread download([&] {
        CFailingCatalog catalog;
        catalog.HoldFirstTransaction([&] {
            std::unique_lock guard(lock);
            held = true;
            fileThereWhenHeld = PathExists(Disk(u"down/sea.jpg"));
            changed.notify_all();
            changed.wait(guard, [&] { return released; });
        });
        int pictureId = 0;
        result = catalog.ImportDownloadedPicture(Disk(u"down"), picture, pictureId);
    });
    const auto release = [&] {
        const std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    };
    bool heldInTime = false;
    {
        std::unique_lock guard(lock);
        heldInTime = changed.wait_for(guard, std::chrono::milliseconds(mlt::test::kWaitPatience), [&] { return held; });
    }
    if (!heldInTime) {
        release();
        download.join();
        FAIL() << "the download never came to its rows";
    }
    EXPECT_TRUE(fileThereWhenHeld) << "held between the file and its rows";
    // Another program's picture, written after the download's: once the monitor has catalogued it, it has read
    // and handled the download's file too.
    const auto catalogued = [this](const std::string& name) {
        return [this, name] {
            const std::vector<std::string> pictures = Pictures();
            return std::find(pictures.begin(), pictures.end(), name) != pictures.end();
        };
    };
    WritePicture(Disk(u"down/zz-later.jpg"), 8, 8);
    EXPECT_TRUE(Eventually(catalogued("down/zz-later.jpg")));
    release();
    download.join();
    EXPECT_EQ(0, result);
    WritePicture(Disk(u"down/zz-last.jpg"), 8, 8);
    EXPECT_TRUE(Eventually(catalogued("down/zz-last.jpg")));
    EXPECT_EQ((std::vector<std::string>{"down/sea.jpg", "down/zz-last.jpg", "down/zz-later.jpg"}), Pictures());
}

// The program's own move, during which another writer renames a picture of the same folder.
class CMoverRenamingMidway : public IFileMover {
public:
    CMoverRenamingMidway(CString from, CString to) : m_from(std::move(from)), m_to(std::move(to)) {}
    bool Move(const CString& from, const CString& to) override
    {
        bool renamed = false;
        std::thread([&] { renamed = ::rename(WideToUtf8(m_from).c_str(), WideToUtf8(m_to).c_str()) == 0; }).join();
        return renamed && MoveFile(from, to);
    }

private:
    const CString m_from;
    const CString m_to;
};

TEST_F(FolderMonitorTest, AnotherWritersRenameDuringTheProgramsMoveIsFollowed)
{
    Catalogue(u"a", {u"p.jpg", u"q.jpg"});
    Catalogue(u"b", {});
    const int moved = Catalog().GetPictureIdByPath(Disk(u"a/p.jpg"));
    const int renamed = Catalog().GetPictureIdByPath(Disk(u"a/q.jpg"));
    Start();
    CMoverRenamingMidway mover(Disk(u"a/q.jpg"), Disk(u"a/r.jpg"));
    ASSERT_EQ(CFolderMove::kMoved, CFolderMove(Catalog(), mover).Run({{moved, 0, DropItem::kPicture, {}}}, Disk(u"b")));
    const std::vector<std::string> expected = {"a/r.jpg", "b/p.jpg"};
    EXPECT_TRUE(Eventually([&] { return Pictures() == expected; })) << testing::PrintToString(Pictures());
    EXPECT_EQ(renamed, Catalog().GetPictureIdByPath(Disk(u"a/r.jpg")));
    EXPECT_EQ(moved, Catalog().GetPictureIdByPath(Disk(u"b/p.jpg")));
    ExpectCacheInvariants();
}

// A main window that answers the monitor's question which list it shows only once the program has left main, as a
// thread given up on at exit goes on once what held it lets it go. Made by the test and never destroyed: the thread
// asks it after the program's statics are gone. A picture it is told of ends the child with 0.
class CWindowAnsweringPastMain : public CShownListWindow {
public:
    int GetCurrentKind() override
    {
        m_asked.SetEvent();
        mlt::test::WaitUntilStaticsAreGone();
        return CShownListWindow::GetCurrentKind();
    }
    void RefreshPictureWebState(int) override { mlt::test::EndPastMain(0); }

    bool WaitUntilAsked() { return m_asked.Wait(mlt::test::kWaitPatience) == WAIT_OBJECT_0; }

private:
    CEvent m_asked{true};
};

TEST_F(FolderMonitorTest, AThreadGivenUpOnAtExitStillImportsAPictureOnceMainHasReturned)
{
    Catalogue(u"a", {u"p.jpg"});
    const CString shown = Disk(u"a");
    const int status = mlt::test::RunPastTheEndOfMain([shown] {
        auto* const window = new CWindowAnsweringPastMain;
        window->SetShownList(0, PathWithTrailingSeparator(shown), {});
        SetFolderMonitorWindow(window);
        FolderMonitorOptions options;
        options.quietTime = kQuietTime;
        options.readMounts = [] { return std::vector<MountEntry>(); };
        CFolderMonitor monitor(std::move(options));
        monitor.StartMonitoring();
        monitor.WaitForRequests();
        WritePicture(PathJoin(shown, u"new.jpg"), 8, 8);
        if (!window->WaitUntilAsked())
            mlt::test::EndPastMain(2);
        // The stop gives up on the thread, held, and the program leaves main.
    });
    EXPECT_EQ(0, status) << "the thread used what the program's exit had destroyed (-1: it crashed; 1: a "
                            "sanitizer's report, on the error output)";
}

TEST_F(FolderMonitorTest, StopEndsTheThreadWhileEventsFloodIn)
{
    Catalogue(u"a", {});
    monitorWindow.Show(Disk(u"a"));
    CFolderMonitor& monitor = Start();
    monitor.WatchFolder(Disk(u"a"));
    std::atomic<bool> flooding{true};
    std::thread writer([&] {
        for (int i = 0; flooding; ++i) {
            const CString path = PathJoin(Disk(u"a"), Utf8ToCString("f" + std::to_string(i % 50) + ".jpg"));
            mlt::test::WriteFileBytes(path, "x");
            MoveFile(path, path + u".jpg");
            DeleteFile(path + u".jpg");
        }
    });
    Sleep(200);
    EXPECT_TRUE(monitor.StopMonitoring()) << "the thread did not end within the stop wait";
    flooding = false;
    writer.join();
}

} // namespace
