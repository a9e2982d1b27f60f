// The main window's folder and scan commands and its drives: a new folder under a free name, the current file's
// folder opened in the file manager, the scan window gone when a rescan ends, and an arriving removable drive
// offering its pictures for import.

#include "CatalogPaths.h"
#include "CommandsFrameFixture.h"
#include "ProgramCommandIds.h"

#include "BrowseState.h"
#include "CatalogText.h"
#include "CatalogWindows.h"
#include "Clipboard.h"
#include "DeviceImport.h"
#include "DriveArrivals.h"
#include "FileManagerItems.h"
#include "FileSystem.h"
#include "FolderMonitor.h"
#include "PictureExport.h"
#include "PictureScanProgressDlg.h"
#include "PictureScanner.h"
#include "RecordingOpener.h"
#include "StringTable.h"
#include "WindowSystem.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <thread>

#include <unistd.h>

namespace {

class CDrivesTestFrame : public CCommandsTestFrame {
public:
    using CMainFrame::m_driveArrivals;
    using CMainFrame::m_exportCommands;
    using CMainFrame::m_scanCommands;
    using CMainFrame::m_viewNodeId;
};

class MainFrameFolderCommands : public CommandsFrameFixture {
protected:
    CDrivesTestFrame& Frame() { return static_cast<CDrivesTestFrame&>(*m_frame); }
};

TEST_F(MainFrameFolderCommands, ANewFolderTakesTheFirstFreeNameAndShowsAsACell)
{
    const CString folder = MakeFolder(u"Holiday", {u"one.jpg"});
    const CString name = LoadStringResource(41409);
    ASSERT_TRUE(CreateFolder(PathJoin(folder, name)));
    ASSERT_TRUE(CreateFolder(PathJoin(folder, name + u" (2)")));
    Open();
    ASSERT_TRUE(ShowFolder(folder));

    Command(command_ids::kNewFolderCommand);
    const CString made = PathJoin(folder, name + u" (3)");
    EXPECT_TRUE(IsFolder(made));
    EXPECT_EQ(made, PathWithoutTrailingSeparator(g_thumbnailPanel.GetCurrentPath())) << "the new cell is current";
}

TEST_F(MainFrameFolderCommands, RemovingFromTheAlbumTakesTheSelectionOutOfItAndNothingElse)
{
    const CString folder = MakeFolder(u"trip", {u"a.jpg", u"b.jpg", u"c.jpg"});
    CDrivesTestFrame& frame = static_cast<CDrivesTestFrame&>(Open());
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedNames(folder).size() == 3; }, kPatience));
    const std::vector<std::pair<int, std::string>> pictures = CataloguedNames(folder);
    AlbumRecord album{0, u"Holiday", {}, {}, {}, 0};
    ASSERT_EQ(1, g_mainCatalog->CreateAlbum(album));
    CString list;
    for (const auto& picture : pictures) {
        list += PicListItem(picture.first);
        g_mainCatalog->Execute(
            u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (?, ?)", {picture.first, album.albumId});
    }
    g_mainCatalog->Execute(u"update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {list, album.albumId});
    g_mainCatalog->LoadAlbums();
    g_mainCatalog->LoadAlbumView(album.albumId);

    // The album shown as its page shows it, with the first and the last picture selected.
    frame.m_leftPage = kAlbumPage;
    frame.m_viewNodeId = album.albumId;
    g_sortDirection = 0; // a list loads while the sort direction is 0, as the reload's thread has it
    g_thumbnailPanel.LoadAlbum(album.albumId, 0);
    g_sortDirection = 1;
    const std::vector<int> shown = g_thumbnailPanel.GetViewPictureIds();
    ASSERT_EQ(3u, shown.size());
    g_thumbnailPanel.SelectAll();
    g_selectedItems.erase(shown[1]);
    ASSERT_EQ(2u, g_selectedItems.size());

    Command(command_ids::kRemoveFromAlbumCommand);

    EXPECT_EQ(std::vector<int>{shown[1]}, g_thumbnailPanel.GetViewPictureIds()) << "the removed pictures' cells went";
    std::vector<int> related;
    for (CSQLite3Cursor rows
         = g_mainCatalog->Query("select PIC_ID from PIC_ABL_RELATION where ABL_ID = ?", {album.albumId});
         !rows.AtEnd(); rows.Step())
        related.push_back(rows.FieldInt(0));
    EXPECT_EQ(std::vector<int>{shown[1]}, related);
    // The pictures themselves stay, on disk and in their folder.
    EXPECT_EQ(pictures, CataloguedNames(folder));
    for (const auto& picture : pictures)
        EXPECT_TRUE(PathExists(folder + u"/" + Utf8ToCString(picture.second))) << picture.second;

    // A catalogue that refuses the write keeps the last picture in the album and its cell, and says so each time.
    g_thumbnailPanel.SelectAll();
    g_catalogueNotWritableTold = true;
    g_mainCatalog->Execute(u"PRAGMA query_only = ON");
    LogMessageBoxes();
    Command(command_ids::kRemoveFromAlbumCommand);
    g_mainCatalog->Execute(u"PRAGMA query_only = OFF");
    g_catalogueNotWritableTold = false;
    EXPECT_EQ(std::vector<int>{shown[1]}, g_thumbnailPanel.GetViewPictureIds());
    EXPECT_EQ(1, g_mainCatalog->TableInt(u"select count(*) from PIC_ABL_RELATION where ABL_ID = ?", {album.albumId}));
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(LoadStringResource(30140))}, LoggedMessages());
}

// The folder tree's delete asks first, naming the folder and the pictures in it and the folders below it; only OK
// sends the folder to the trash.
TEST_F(MainFrameFolderCommands, DeletingAFolderAsksFirstAndOnlyOkSendsItToTheTrash)
{
    const CString folder = MakeFolder(u"trip", {u"a.jpg", u"b.jpg"});
    MakeFolder(u"trip/day", {u"c.jpg"});
    mlt::test::WriteFileBytes(PathJoin(folder, u"notes.txt"), "not a picture");
    const CString data = PathJoin(m_pictures.Path(), u"data");
    ::setenv("XDG_DATA_HOME", WideToUtf8(data).c_str(), 1);
    CCommandsTestFrame& frame = Open();
    frame.m_folderPane.GetShellTree().SelectPath(folder);
    ASSERT_TRUE(mlt::test::PumpUntil(
        [&] { return PathWithoutTrailingSeparator(frame.m_folderPane.GetSelectedFolderPath()) == folder; }, kPatience));

    LogMessageBoxes();
    Command(command_ids::kDeleteFolderCommand);
    EXPECT_EQ(std::vector<std::string>{"确定要将文件夹“" + WideToUtf8(folder) + "”移到回收站吗？\n其中有 3 张图片。"},
        LoggedMessages());
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    {
        const mlt::test::CDialogAnswer cancel = mlt::test::ClickOnce(IDCANCEL);
        Command(command_ids::kDeleteFolderCommand);
        EXPECT_NE(nullptr, cancel.Dialog());
    }
    EXPECT_TRUE(PathExists(PathJoin(folder, u"day/c.jpg"))) << "Cancel keeps the folder";
    {
        const mlt::test::CDialogAnswer ok = mlt::test::ClickOnce(IDOK);
        Command(command_ids::kDeleteFolderCommand);
        EXPECT_NE(nullptr, ok.Dialog());
    }
    EXPECT_FALSE(PathExists(folder));
    EXPECT_TRUE(PathExists(PathJoin(data, u"Trash/files/trip/day/c.jpg")));
    ::unsetenv("XDG_DATA_HOME");
}

// A folder the tree's delete took, on a disk of its own with the catalogue on another: what a power cut right after
// its rows went leaves of that disk must agree with them, whose commit outlasts it. Back under its name, the folder's
// pictures would be taken by the next scan for new ones, without their albums, tags and faces; and the desktop puts
// the folder back from the trash only with its record.
TEST_F(MainFrameFolderCommands, AFolderWhoseRowsWentIsInTheTrashOnItsDiskWithItsRecordAfterAPowerCut)
{
    const CString disk = MakeFolder(u"disk", {});
    mlt::test::CTestMount mount(disk);
    if (!mount.OnDiskImage(8 << 20))
        GTEST_SKIP() << "disk images cannot be made or mounted here";
    const CString folder = MakeFolder(u"disk/trip", {u"a.jpg", u"b.jpg"});
    // On its disk before the delete, as a folder the user has kept for a while is.
    ::sync();
    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", WideToUtf8(PathJoin(m_pictures.Path(), u"data")).c_str(), 1);
    // The monitor removes the rows of a folder another program takes away, as it does in the running program.
    CFolderMonitor monitor;
    monitor.StartMonitoring();
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedNames(folder).size() == 2; }, kPatience));
    monitor.WatchCataloguedFolders();
    monitor.WaitForRequests();
    CShellFolderTree& tree = frame.m_folderPane.GetShellTree();
    tree.SelectPath(folder);
    ASSERT_TRUE(mlt::test::PumpUntil(
        [&] { return PathWithoutTrailingSeparator(frame.m_folderPane.GetSelectedFolderPath()) == folder; }, kPatience));
    const HTREEITEM diskItem = tree.GetParentItem(tree.GetSelectedItem());

    {
        const mlt::test::CDialogAnswer ok = mlt::test::ClickOnce(IDOK);
        Command(command_ids::kDeleteFolderCommand);
        ASSERT_NE(nullptr, ok.Dialog());
    }
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedNames(folder).empty(); }, kPatience));
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !tree.FindChildItem(diskItem, u"trip"); }, kPatience))
        << "the tree lets the folder go";
    mlt::test::CPowerCutView afterPowerCut;
    ASSERT_TRUE(afterPowerCut.Of(mount));
    monitor.StopMonitoring();

    EXPECT_FALSE(PathExists(PathJoin(afterPowerCut.Folder(), u"trip"))) << "the folder left its place";
    const CString trash = u".Trash-" + Utf8ToCString(std::to_string(::getuid()));
    EXPECT_TRUE(PathExists(PathJoin(afterPowerCut.Folder(), trash + u"/files/trip/a.jpg")));
    const CString record = trash + u"/info/trip.trashinfo";
    EXPECT_EQ(mlt::test::ReadFileBytes(PathJoin(disk, record)),
        mlt::test::ReadFileBytes(PathJoin(afterPowerCut.Folder(), record)));
}

// With the tree's root selected, neither the folder delete nor the folder copy takes it: nothing is asked and
// nothing goes on the clipboard.
TEST_F(MainFrameFolderCommands, TheRootFolderIsNeitherDeletedNorCopied)
{
    CCommandsTestFrame& frame = Open();
    frame.m_folderPane.GetShellTree().SelectPath(u"/");
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return frame.m_folderPane.GetSelectedFolderPath() == u"/"; }, kPatience));
    ASSERT_TRUE(OpenClipboard(frame.GetSafeHwnd()));
    EmptyClipboard();
    CloseClipboard();

    LogMessageBoxes();
    Command(command_ids::kDeleteFolderCommand);
    Command(command_ids::kCopyFolderCommand);
    EXPECT_EQ(std::vector<std::string>{}, LoggedMessages());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
}

// A file manager that notes what it is asked to show and takes the request or not, as told.
class CRecordingFileManager final : public IFileManager {
public:
    CRecordingFileManager() { SetFileManager(this); }
    CRecordingFileManager(const CRecordingFileManager&) = delete;
    CRecordingFileManager& operator=(const CRecordingFileManager&) = delete;
    ~CRecordingFileManager() override { SetFileManager(nullptr); }

    bool ShowItems(const std::vector<CString>& paths, DWORD) override
    {
        for (const CString& path : paths)
            shown.push_back(WideToUtf8(path));
        return answers;
    }

    // Written by the locator's worker, read once it has served every request.
    std::vector<std::string> shown;
    bool answers = true;
};

TEST_F(MainFrameFolderCommands, LocatingOnDiskShowsTheFileALinkNamesSelectedOrOpensItsFolder)
{
    const CString pictures = MakeFolder(u"Pictures", {u"one.jpg"});
    const CString links = MakeFolder(u"Links", {});
    const CString picture = PathJoin(pictures, u"one.jpg");
    std::filesystem::create_symlink(ToFsPath(picture), ToFsPath(PathJoin(links, u"link.jpg")));
    CCommandsTestFrame& frame = Open();
    const std::map<int, int> onePicture{{1, 0}};
    const struct {
        const char* what;
        CString current;
        std::map<int, int> selected;
        bool fileManagerAnswers;
        std::vector<std::string> shown;
        std::vector<std::string> opened;
    } cases[] = {
        {"a picture", picture, onePicture, true, {WideToUtf8(picture)}, {}},
        {"a link, followed", PathJoin(links, u"link.jpg"), onePicture, true, {WideToUtf8(picture)}, {}},
        {"no file manager", picture, onePicture, false, {WideToUtf8(picture)}, {WideToUtf8(pictures)}},
        {"a file that is gone", PathJoin(pictures, u"gone.jpg"), onePicture, true, {}, {}},
        {"nothing selected", picture, {}, true, {}, {}},
        {"two pictures selected", picture, {{1, 0}, {2, 0}}, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const mlt::test::CRecordingOpenerScope opener;
        CRecordingFileManager fileManager;
        fileManager.answers = c.fileManagerAnswers;
        g_thumbnailPanel.SetCurrentCellPath(c.current);
        g_selectedItems = c.selected;
        Command(40089);
        ASSERT_TRUE(frame.m_folderCommands.FileLocator().WaitUntilServed(kPatience));
        EXPECT_EQ(c.shown, fileManager.shown);
        EXPECT_EQ(c.opened, opener.Opened());
    }
    g_selectedItems.clear();
}

TEST_F(MainFrameFolderCommands, TheFolderMenusLocateShowsTheTreesFolderSelected)
{
    const CString folder = MakeFolder(u"trip", {u"a.jpg"});
    CCommandsTestFrame& frame = Open();
    frame.m_folderPane.GetShellTree().SelectPath(folder);
    ASSERT_TRUE(mlt::test::PumpUntil(
        [&] { return PathWithoutTrailingSeparator(frame.m_folderPane.GetSelectedFolderPath()) == folder; }, kPatience));
    CRecordingFileManager fileManager;
    Command(command_ids::kLocateFolderOnDiskCommand);
    ASSERT_TRUE(frame.m_folderCommands.FileLocator().WaitUntilServed(kPatience));
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(folder)}, fileManager.shown);

    // A folder gone from the disk is shown nowhere.
    fileManager.shown.clear();
    std::filesystem::remove_all(ToFsPath(folder));
    Command(command_ids::kLocateFolderOnDiskCommand);
    ASSERT_TRUE(frame.m_folderCommands.FileLocator().WaitUntilServed(kPatience));
    EXPECT_TRUE(fileManager.shown.empty());
}

TEST_F(MainFrameFolderCommands, TheScanWindowGoesWhenARescanEnds)
{
    m_frame = new CDrivesTestFrame; // the frame deletes itself with its window
    ASSERT_TRUE(m_frame->LoadFrame(125));
    g_mainWindow = m_frame->GetSafeHwnd();
    CDrivesTestFrame& frame = Frame();

    frame.SendMessage(WM_SHOW_SCAN_PROGRESS, 0, 0);
    ASSERT_TRUE(g_pictureScanProgressDlg.IsWindowVisible());
    Command(41836);
    ASSERT_TRUE(mlt::test::PumpUntil(
        [&] { return !frame.m_scanCommands.IsScanRunning() && !g_pictureScanProgressDlg.IsWindowVisible(); },
        kPatience));
    EXPECT_FALSE(frame.m_scanCommands.IsFavouriteRescanRunning());
    EXPECT_FALSE(g_pictureScanProgressDlg.IsShown());
}

// The import dialog of a drive, recording what it was given.
class CRecordingImportDialog : public IDeviceImportDialog {
public:
    struct Shown {
        CString root;
        std::size_t pictureCount = 0;
        bool operator==(const Shown&) const = default;
    };
    explicit CRecordingImportDialog(std::vector<Shown>& log) : m_log(log) {}

    void SetFoundPictures(const CString& root, std::vector<CString> pictures) override
    {
        m_shown = Shown{root, pictures.size()};
    }
    INT_PTR DoModal() override
    {
        m_log.push_back(m_shown);
        return IDCANCEL;
    }

private:
    std::vector<Shown>& m_log;
    Shown m_shown;
};

TEST_F(MainFrameFolderCommands, TheScanWindowShowsAtTheMainWindowsCornerWhileAFolderScanRuns)
{
    const CString folder = MakeFolder(u"new", {u"a.jpg", u"b.jpg", u"c.jpg"});
    CDrivesTestFrame& frame = static_cast<CDrivesTestFrame&>(Open());
    // The scan holds its thread once the folder is catalogued, so that the window is seen while the scan runs.
    std::atomic<bool> scanned = false;
    std::atomic<bool> looked = false;
    ASSERT_TRUE(frame.m_scanCommands.StartPictureScan([&] {
        g_pictureScanner.ScanFolderNow(folder, 0);
        scanned = true;
        while (!looked)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return scanned && g_pictureScanProgressDlg.IsWindowVisible(); }, kPatience));
    CRect client;
    CRect window;
    const auto inTheCorner = [&] {
        frame.GetClientRect(&client);
        frame.ClientToScreen(&client);
        g_pictureScanProgressDlg.GetWindowRect(&window);
        return client.BottomRight() == window.BottomRight();
    };
    EXPECT_TRUE(mlt::test::PumpUntil(inTheCorner, kPatience))
        << "in the main window's bottom right corner: " << window.right << "," << window.bottom << " for "
        << client.right << "," << client.bottom;
    mlt::test::SaveScreenshot({frame.GetSafeHwnd(), g_pictureScanProgressDlg.GetSafeHwnd()}, "main_window_scanning");
    looked = true;
    EXPECT_TRUE(mlt::test::PumpUntil(
        [&] { return !frame.m_scanCommands.IsScanRunning() && !g_pictureScanProgressDlg.IsWindowVisible(); },
        kPatience));
}

// The main window over removable drives that the test mounts, with an import dialog that records what it shows.
class MainFrameDrives : public MainFrameFolderCommands {
protected:
    void TearDown() override
    {
        SetDeviceImportDialogMaker({});
        MainFrameFolderCommands::TearDown();
    }

    bool OpenWithDrives()
    {
        m_frame = new CDrivesTestFrame;
        if (!m_frame->LoadFrame(125))
            return false;
        Frame().m_driveArrivals.SetDriveReader([this] { return m_mounted; });
        Frame().m_driveArrivals.CheckDrives();
        SetDeviceImportDialogMaker([this] { return std::make_unique<CRecordingImportDialog>(m_shown); });
        return true;
    }

    std::vector<CString> m_mounted;
    std::vector<CRecordingImportDialog::Shown> m_shown;
};

TEST_F(MainFrameDrives, AMountedRemovableDriveOffersTheFirstDriveWithPicturesForImport)
{
    const CString stick = MakeFolder(u"stick", {});
    MakeFolder(u"card/DCIM/100", {u"a.jpg", u"b.jpg"});
    const CString card = m_pictures.File(u"card");
    const CString camera = MakeFolder(u"camera", {u"c.jpg"});
    ASSERT_TRUE(OpenWithDrives());
    CDrivesTestFrame& frame = Frame();

    using Shown = CRecordingImportDialog::Shown;
    const struct {
        const char* what;
        std::vector<CString> mounted;
        std::vector<Shown> shown;
    } cases[] = {
        {"a stick without pictures", {stick}, {}},
        {"a card with pictures: every drive looked at in order", {stick, card}, {{card, 2}}},
        {"a drive gone: no arrival", {card}, {}},
        {"an arrival offers the first drive with pictures, once", {card, camera}, {{card, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_shown.clear();
        m_mounted = c.mounted;
        frame.m_driveArrivals.CheckDrives();
        ASSERT_TRUE(mlt::test::PumpUntil([&] { return !frame.m_exportCommands.DrivePictureSearch().IsRunning(); }, kPatience));
        PumpWaitingMessages();
        EXPECT_EQ(c.shown, m_shown);
    }
}

TEST_F(MainFrameDrives, TheDrivesAreWalkedWhileTheWindowAnswersAndTheWalkEndsWhenStopped)
{
    ASSERT_TRUE(OpenWithDrives());
    CDrivesTestFrame& frame = Frame();
    // A drive that takes as long to walk as the test wants: until the walk is stopped (or, should the window
    // walk it itself, for long enough to show).
    std::atomic<bool> walking = false;
    frame.m_exportCommands.DrivePictureSearch().SetPictureWalk([&walking](const CString& root, const std::atomic<bool>& stop) {
        walking = true;
        const auto patience = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
        while (!stop && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::vector<CString>{PathJoin(root, u"a.jpg")};
    });

    m_mounted = {u"/media/slow"};
    frame.m_driveArrivals.CheckDrives();
    // The window answered the arrival while the drive is still being walked.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return walking.load(); }, kPatience));
    EXPECT_TRUE(frame.m_exportCommands.DrivePictureSearch().IsRunning());

    frame.m_exportCommands.DrivePictureSearch().Stop();
    EXPECT_FALSE(frame.m_exportCommands.DrivePictureSearch().IsRunning());
    PumpWaitingMessages();
    EXPECT_TRUE(m_shown.empty()) << "a stopped search offers nothing";
}

// Pictures written into a folder that refuses every write: the user is told which folder, which picture and why,
// and nothing is left in the folder.
TEST_F(MainFrameFolderCommands, WritingIntoAReadOnlyFolderNamesThatFolderThePictureAndTheCause)
{
    const CString picture = MakeFolder(u"from", {u"a.jpg"}) + u"/a.jpg";
    const CString target = MakeFolder(u"to", {});
    Open();
    LogMessageBoxes();
    mlt::test::CTestMount mount(target);
    if (!mount.ReadOnly())
        GTEST_SKIP() << "no right to mount the folder read-only";
    ExportSettings halved;
    halved.path = target;
    halved.percent = 50;
    ExportSettings asItIs;
    asItIs.path = target;
    const std::string notExported
        = "以下图片没有写入“" + WideToUtf8(target) + "”：\n" + WideToUtf8(picture) + "\n磁盘是只读的，无法写入。";
    const std::string notCopied
        = "无法复制到“" + WideToUtf8(target) + "”：\n" + WideToUtf8(picture) + "\n原因：磁盘是只读的，无法写入。";
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string told;
    };
    const Case cases[] = {
        {"an export that halves the size", [&] { Frame().m_exportCommands.StartExport(halved, {picture}); }, notExported},
        {"an export as it is", [&] { Frame().m_exportCommands.StartExport(asItIs, {picture}); }, notExported},
        {"a copy of the files", [&] { Frame().m_exportCommands.CopyFilesIntoFolder({picture}, target); }, notCopied},
        {"an import from a device", [&] { Frame().m_exportCommands.StartImportPictures(target, {picture}); }, notCopied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetMessages();
        c.write();
        EXPECT_EQ(std::vector<std::string>{c.told}, LoggedMessages());
        EXPECT_TRUE(std::filesystem::is_empty(ToFsPath(target)));
    }
}

} // namespace

namespace {

using mlt::test::CTestMount;

// The main window's paste of files when the disk or the names stand in the way: whatever fails, every picture is
// whole in one place, on disk and in the catalogue, and the user hears of a failure.
enum class PasteTrouble { None, VanishedSource, NameClash, NoPermission, FullDisk };

struct PasteCase {
    const char* name;
    bool copy;
    PasteTrouble trouble;
    std::vector<std::string> sourceAfter;
    std::vector<std::string> targetAfter;
    bool told;
};

class MainFramePasteFailures : public CommandsFrameFixture, public ::testing::WithParamInterface<PasteCase> {};

std::vector<std::string> NamesOf(const std::vector<std::pair<int, std::string>>& rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.second);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FilesIn(const CString& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(folder))) {
        if (entry.path().filename() != WideToUtf8(CTestMount::kFillerName))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(MainFramePasteFailures, LeaveEveryPictureWholeInOnePlaceWithItsRow)
{
    const PasteCase& c = GetParam();
    const CString source = MakeFolder(u"from", {u"a.jpg", u"b.jpg"});
    const CString target = MakeFolder(
        u"to", c.trouble == PasteTrouble::NameClash ? std::vector{u"a.jpg"} : std::vector<const char16_t*>{});
    CTestMount mount(target);
    if (c.trouble == PasteTrouble::FullDisk && !mount.Full())
        GTEST_SKIP() << "no right to mount a small file system";
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(target));
    ASSERT_TRUE(ShowFolder(source));
    LogMessageBoxes();
    ASSERT_TRUE(frame.m_clipboardCommands.PutFilesOnClipboard({source + u"/a.jpg", source + u"/b.jpg"}, c.copy));
    if (c.trouble == PasteTrouble::VanishedSource)
        std::filesystem::remove(ToFsPath(source + u"/b.jpg"));
    // The superuser writes into any folder whatever its permissions: a read-only mount refuses even it.
    const bool superuser = ::geteuid() == 0;
    if (c.trouble == PasteTrouble::NoPermission && superuser) {
        ASSERT_TRUE(mount.ReadOnly());
    }
    if (c.trouble == PasteTrouble::NoPermission && !superuser)
        std::filesystem::permissions(
            ToFsPath(target), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    frame.m_clipboardCommands.PasteIntoFolder(target);
    if (!superuser)
        std::filesystem::permissions(ToFsPath(target), std::filesystem::perms::owner_all);
    ASSERT_TRUE(ReloadEnds());

    EXPECT_EQ(c.sourceAfter, FilesIn(source));
    EXPECT_EQ(c.targetAfter, FilesIn(target));
    // A source that vanished is the catalogue's to drop when the folder monitor reports it.
    const std::vector<std::string> sourceRows = NamesOf(CataloguedNames(source));
    for (const std::string& name : c.sourceAfter)
        EXPECT_EQ(1, std::count(sourceRows.begin(), sourceRows.end(), name)) << name;
    EXPECT_EQ(c.targetAfter, NamesOf(CataloguedNames(target)));
    EXPECT_EQ(c.told, !LoggedMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MainFramePasteFailures,
    ::testing::Values(
        PasteCase{"CopyWithAVanishedSource", true, PasteTrouble::VanishedSource, {"a.jpg"}, {"a.jpg"}, true},
        PasteCase{"CopyOntoATakenName", true, PasteTrouble::NameClash, {"a.jpg", "b.jpg"},
            {"a (2).jpg", "a.jpg", "b.jpg"}, false},
        PasteCase{"CopyIntoAFolderWithoutPermission", true, PasteTrouble::NoPermission, {"a.jpg", "b.jpg"}, {}, true},
        PasteCase{"CopyOntoAFullDisk", true, PasteTrouble::FullDisk, {"a.jpg", "b.jpg"}, {}, true},
        PasteCase{"MoveOntoATakenName", false, PasteTrouble::NameClash, {"a.jpg", "b.jpg"}, {"a.jpg"}, true},
        PasteCase{"MoveIntoAFolderWithoutPermission", false, PasteTrouble::NoPermission, {"a.jpg", "b.jpg"}, {}, true},
        PasteCase{"MoveOntoAFullDisk", false, PasteTrouble::FullDisk, {"a.jpg", "b.jpg"}, {}, true}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// Folders through the clipboard onto another file system: a copied folder arrives whole and catalogued, a cut one
// with its pictures' ids; what cannot be done is told in the program's words, naming the folder, and every
// picture stays whole in one place with its row.
struct FolderPasteCase {
    const char* name;
    bool copy;
    bool fullTarget;
};

void PrintTo(const FolderPasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainFrameFolderPastes : public CommandsFrameFixture, public ::testing::WithParamInterface<FolderPasteCase> {};

TEST_P(MainFrameFolderPastes, TakeTheWholeTreeOrSayWhyNot)
{
    const FolderPasteCase& c = GetParam();
    const CString trip = MakeFolder(u"from/trip", {u"a.jpg", u"b.jpg"});
    MakeFolder(u"from/trip/day 2", {u"c.jpg"});
    const CString target = MakeFolder(u"card", {});
    CTestMount mount(target);
    if (!(c.fullTarget ? mount.Full() : mount.Fresh(4 << 20)))
        GTEST_SKIP() << "mounting a second file system is not allowed here";
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(target));
    ASSERT_TRUE(ShowFolder(trip));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedNames(trip).size() == 2; }, kPatience));
    const std::vector<std::pair<int, std::string>> tripRows = CataloguedNames(trip);
    LogMessageBoxes();
    ASSERT_TRUE(frame.m_clipboardCommands.PutFilesOnClipboard({trip}, c.copy));

    frame.m_clipboardCommands.PasteIntoFolder(target);
    ASSERT_TRUE(ReloadEnds());

    const CString arrived = PathJoin(target, u"trip");
    const std::vector<std::string> messages = LoggedMessages();
    if (c.fullTarget) {
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].find(WideToUtf8(trip))) << messages[0];
        EXPECT_NE(std::string::npos, messages[0].find("磁盘空间不足")) << messages[0];
        EXPECT_EQ(std::vector<std::string>{}, FilesIn(target)) << "nothing half or hidden is left";
        EXPECT_EQ(tripRows, CataloguedNames(trip));
        EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg", "day 2"}), FilesIn(trip));
        return;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg", "day 2"}), FilesIn(arrived));
    EXPECT_EQ(std::vector<std::string>{"c.jpg"}, FilesIn(PathJoin(arrived, u"day 2")));
    EXPECT_EQ(c.copy, IsFolder(trip));
    if (c.copy) {
        EXPECT_EQ(tripRows, CataloguedNames(trip));
        EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg"}), NamesOf(CataloguedNames(arrived)));
    } else {
        EXPECT_EQ(tripRows, CataloguedNames(arrived)) << "the moved pictures keep their ids";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MainFrameFolderPastes,
    ::testing::Values(FolderPasteCase{"ACopiedFolder", true, false}, FolderPasteCase{"ACutFolder", false, false},
        FolderPasteCase{"ACopiedFolderOntoAFullDisk", true, true},
        FolderPasteCase{"ACutFolderOntoAFullDisk", false, true}),
    [](const ::testing::TestParamInfo<FolderPasteCase>& info) { return std::string(info.param.name); });

// Delete to the trash and the quarter turn of the grid's selection when a file vanished or its folder refuses
// writes: what could be done is done, the rest stays whole with its row, and the user hears of what was not done.
enum class FileCommand { Delete, Turn };
enum class FileTrouble { Vanished, ReadOnlyFolder };

struct FileCommandCase {
    const char* name;
    FileCommand command;
    FileTrouble trouble;
    std::vector<std::string> filesAfter;
    std::vector<std::string> turnedAfter;
    std::vector<std::string> trashedAfter;
    // A vanished file's row stays until the folder monitor reports the file gone.
    std::vector<std::string> rowsAfter;
    bool told;
};

class MainFrameFileCommandFailures : public CommandsFrameFixture,
                                     public ::testing::WithParamInterface<FileCommandCase> {
protected:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        // The trash of a home of the test's own.
        m_savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", WideToUtf8(m_home.Path()).c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override
    {
        ::setenv("HOME", m_savedHome.c_str(), 1);
        CommandsFrameFixture::TearDown();
    }

    std::vector<std::string> Trashed() const
    {
        const CString files = m_home.Path() + u"/.local/share/Trash/files";
        return IsFolder(files) ? FilesIn(files) : std::vector<std::string>{};
    }

private:
    mlt::test::CTempFolder m_home;
    std::string m_savedHome;
};

bool IsTurned(const CString& path)
{
    CxImage picture;
    return picture.Load(WideToUtf8(path).c_str(), kImageTypeJpg) && picture.GetWidth() == 12
        && picture.GetHeight() == 16;
}

TEST_P(MainFrameFileCommandFailures, DoWhatCanBeDoneAndKeepTheRestWithItsRow)
{
    const FileCommandCase& c = GetParam();
    const CString folder = MakeFolder(u"pictures", {u"a.jpg", u"b.jpg"});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedNames(folder).size() == 2; }, kPatience));
    LogMessageBoxes();
    g_thumbnailPanel.SelectAll();
    CTestMount mount(folder);
    if (c.trouble == FileTrouble::Vanished)
        std::filesystem::remove(ToFsPath(folder + u"/b.jpg"));
    if (c.trouble == FileTrouble::ReadOnlyFolder && !mount.ReadOnly())
        GTEST_SKIP() << "no right to mount the folder read-only";

    // The turn goes as the toolbar's button sends it: the menu item is greyed while the current file is gone.
    if (c.command == FileCommand::Delete)
        Command(command_ids::kDeleteFromDiskCommand);
    else
        frame.SendMessage(WM_ROTATE_RIGHT, 0, 0);

    EXPECT_EQ(c.filesAfter, FilesIn(folder));
    std::vector<std::string> turned;
    for (const std::string& name : c.filesAfter) {
        if (IsTurned(folder + u"/" + Utf8ToCString(name)))
            turned.push_back(name);
    }
    EXPECT_EQ(c.turnedAfter, turned);
    EXPECT_EQ(c.trashedAfter, Trashed());
    EXPECT_EQ(c.rowsAfter, NamesOf(CataloguedNames(folder)));
    EXPECT_EQ(c.told, !LoggedMessages().empty());
}

// A folder of the grid that the trash refused is still there, so its cell stays beside the pictures' cells.
TEST_F(MainFrameFileCommandFailures, AFolderCellTheTrashRefusedStaysShown)
{
    const CString folder = MakeFolder(u"pictures", {u"a.jpg"});
    ASSERT_TRUE(CreateFolder(PathJoin(folder, u"trip")));
    Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedNames(folder).size() == 1; }, kPatience));
    ASSERT_EQ(2, g_thumbnailPanel.GetViewCellCount());
    LogMessageBoxes();
    g_thumbnailPanel.SelectAll();
    CTestMount mount(folder);
    if (!mount.ReadOnly())
        GTEST_SKIP() << "no right to mount the folder read-only";

    Command(command_ids::kDeleteFromDiskCommand);

    EXPECT_TRUE(IsFolder(PathJoin(folder, u"trip")));
    EXPECT_EQ(2, g_thumbnailPanel.GetViewCellCount());
    EXPECT_FALSE(LoggedMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MainFrameFileCommandFailures,
    ::testing::Values(FileCommandCase{"DeleteWithAVanishedFile", FileCommand::Delete, FileTrouble::Vanished, {}, {},
                          {"a.jpg"}, {"b.jpg"}, false},
        FileCommandCase{"DeleteInAReadOnlyFolder", FileCommand::Delete, FileTrouble::ReadOnlyFolder, {"a.jpg", "b.jpg"},
            {}, {}, {"a.jpg", "b.jpg"}, true},
        FileCommandCase{"TurnWithAVanishedFile", FileCommand::Turn, FileTrouble::Vanished, {"a.jpg"}, {"a.jpg"}, {},
            {"a.jpg", "b.jpg"}, true},
        FileCommandCase{"TurnInAReadOnlyFolder", FileCommand::Turn, FileTrouble::ReadOnlyFolder, {"a.jpg", "b.jpg"}, {},
            {}, {"a.jpg", "b.jpg"}, true}),
    [](const ::testing::TestParamInfo<FileCommandCase>& info) { return std::string(info.param.name); });

} // namespace
