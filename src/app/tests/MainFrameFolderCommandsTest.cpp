// The main window's folder and scan commands and its drives: a new folder under a free name, the current file's
// folder opened in the file manager, the scan window gone when a rescan ends, and an arriving removable drive
// offering its pictures for import.

#include "CommandsFrameFixture.h"

#include "DeviceImport.h"
#include "DriveArrivals.h"
#include "PictureScanProgressDlg.h"
#include "RecordingOpener.h"
#include "StringTable.h"

#include <unistd.h>

namespace {

class CDrivesTestFrame : public CCommandsTestFrame {
public:
    using CMainFrame::m_driveArrivals;
    using CMainFrame::m_favouriteRescanDone;
    using CMainFrame::m_pictureScanThread;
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

    Command(browse_ids::kNewFolderCommand);
    const CString made = PathJoin(folder, name + u" (3)");
    EXPECT_TRUE(IsFolder(made));
    EXPECT_EQ(made, WithoutTrailingSeparators(g_thumbnailPanel.GetCurrentPath())) << "the new cell is current";
}

TEST_F(MainFrameFolderCommands, LocatingOnDiskOpensTheFolderThatHoldsTheFileALinkNamesOrNothing)
{
    const CString pictures = MakeFolder(u"Pictures", {u"one.jpg"});
    const CString links = MakeFolder(u"Links", {});
    std::filesystem::create_symlink(ToFsPath(PathJoin(pictures, u"one.jpg")), ToFsPath(PathJoin(links, u"link.jpg")));
    Open();
    const struct {
        const char* what;
        CString current;
        std::vector<std::string> opened;
    } cases[] = {
        {"a picture", PathJoin(pictures, u"one.jpg"), {WideToUtf8(pictures)}},
        {"a link, followed", PathJoin(links, u"link.jpg"), {WideToUtf8(pictures)}},
        {"a file that is gone", PathJoin(pictures, u"gone.jpg"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const mlt::test::CRecordingOpenerScope opener;
        g_thumbnailPanel.SetCurrentCellPath(c.current);
        Command(40089);
        EXPECT_EQ(c.opened, opener.Opened());
    }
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
        [&] { return !frame.m_pictureScanThread.IsRunning() && !g_pictureScanProgressDlg.IsWindowVisible(); },
        kPatience));
    EXPECT_EQ(1, frame.m_favouriteRescanDone);
    EXPECT_FALSE(g_pictureScanProgressDlg.IsShown());
}

// The import dialog of a drive, recording what it was asked.
class CRecordingImportDialog : public IDeviceImportDialog {
public:
    struct Log {
        std::vector<CString> collected;
        std::vector<CString> shown;
    };
    CRecordingImportDialog(Log& log, std::vector<CString> withPictures)
        : m_log(log),
          m_withPictures(std::move(withPictures))
    {}

    int CollectPictures(const CString& root) override
    {
        m_log.collected.push_back(root);
        m_root = root;
        return std::count(m_withPictures.begin(), m_withPictures.end(), root) ? 3 : 0;
    }
    void SetSourceFolder(const CString& root) override { m_source = root; }
    INT_PTR DoModal() override
    {
        EXPECT_EQ(m_root, m_source);
        m_log.shown.push_back(m_source);
        return IDCANCEL;
    }

private:
    Log& m_log;
    std::vector<CString> m_withPictures;
    CString m_root;
    CString m_source;
};

TEST_F(MainFrameFolderCommands, AMountedRemovableDriveOffersTheFirstDriveWithPicturesForImport)
{
    m_frame = new CDrivesTestFrame;
    ASSERT_TRUE(m_frame->LoadFrame(125));
    CDrivesTestFrame& frame = Frame();
    std::vector<CString> mounted;
    frame.m_driveArrivals.SetDriveReader([&mounted] { return mounted; });
    frame.m_driveArrivals.CheckDrives();
    CRecordingImportDialog::Log log;
    std::vector<CString> withPictures;
    SetDeviceImportDialogMaker([&] { return std::make_unique<CRecordingImportDialog>(log, withPictures); });

    const struct {
        const char* what;
        std::vector<CString> mounted;
        std::vector<CString> withPictures;
        std::vector<CString> collected;
        std::vector<CString> shown;
    } cases[] = {
        {"a stick without pictures", {u"/media/stick"}, {}, {u"/media/stick"}, {}},
        {"a card with pictures: every drive looked at in order", {u"/media/stick", u"/media/card"}, {u"/media/card"},
            {u"/media/stick", u"/media/card"}, {u"/media/card"}},
        {"a drive gone: no arrival", {u"/media/card"}, {u"/media/card"}, {}, {}},
        {"an arrival offers the first drive with pictures, once", {u"/media/card", u"/media/camera"},
            {u"/media/card", u"/media/camera"}, {u"/media/card"}, {u"/media/card"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log = {};
        mounted = c.mounted;
        withPictures = c.withPictures;
        frame.m_driveArrivals.CheckDrives();
        EXPECT_EQ(c.collected, log.collected);
        EXPECT_EQ(c.shown, log.shown);
    }
    SetDeviceImportDialogMaker({});
}

} // namespace

namespace {

// The main window's paste of files when the disk or the names stand in the way: whatever fails, every picture is
// whole in one place, on disk and in the catalogue, and the user hears of a failure.
enum class PasteTrouble { None, VanishedSource, NameClash, NoPermission };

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
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(folder)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(MainFramePasteFailures, LeaveEveryPictureWholeInOnePlaceWithItsRow)
{
    const PasteCase& c = GetParam();
    const CString source = MakeFolder(u"from", {u"a.jpg", u"b.jpg"});
    const CString target = MakeFolder(
        u"to", c.trouble == PasteTrouble::NameClash ? std::vector{u"a.jpg"} : std::vector<const char16_t*>{});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(target));
    ASSERT_TRUE(ShowFolder(source));
    LogMessageBoxes();
    ASSERT_TRUE(frame.PutFilesOnClipboard({source + u"/a.jpg", source + u"/b.jpg"}, c.copy));
    if (c.trouble == PasteTrouble::VanishedSource)
        std::filesystem::remove(ToFsPath(source + u"/b.jpg"));
    if (c.trouble == PasteTrouble::NoPermission && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder"; // the workers' own tests drop the right
    if (c.trouble == PasteTrouble::NoPermission)
        std::filesystem::permissions(
            ToFsPath(target), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    frame.PasteIntoFolder(target);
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
        PasteCase{"MoveOntoATakenName", false, PasteTrouble::NameClash, {"a.jpg", "b.jpg"}, {"a.jpg"}, true},
        PasteCase{"MoveIntoAFolderWithoutPermission", false, PasteTrouble::NoPermission, {"a.jpg", "b.jpg"}, {}, true}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

} // namespace
