// The copy and delete workers: after a cancel or a failure every picture is whole in its place, on disk and in
// the catalogue, and no half file carries a picture's name.

#include "CatalogFixture.h"
#include "FileSystem.h"
#include "PictureFileTransfer.h"
#include "PictureScanner.h"
#include "ShellFileOperation.h"
#include "TestSupport.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <set>

namespace {

class FileTransferTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        ::setenv("XDG_DATA_HOME", WideToUtf8(PathJoin(Folder(), u"data")).c_str(), 1);
        m_source = PathJoin(Folder(), u"A");
        m_target = PathJoin(Folder(), u"B");
        ASSERT_TRUE(CreateFolder(m_target));
        for (const char16_t* name : {u"1.jpg", u"2.jpg", u"3.jpg"}) {
            const CString path = PathJoin(m_source, name);
            WritePicture(path, 64, 48);
            m_sources.push_back(path);
            m_pictures.push_back(Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE));
        }
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(WideToUtf8(m_target).c_str(), MNT_DETACH);
        ::unsetenv("XDG_DATA_HOME");
        CatalogFixture::TearDown();
    }

    // A target folder on a file system of `bytes`; false where mounting is not allowed.
    bool MountSmallTarget(size_t bytes)
    {
        m_mounted = MountSmallFileSystem(m_target, bytes);
        return m_mounted;
    }

    std::set<std::string> NamesIn(const CString& folder) { return FileNamesIn(folder); }
    std::set<std::string> RowsIn(const CString& folder)
    {
        std::set<std::string> names;
        for (const std::string& name : Rows("select p.PIC_FILENAME from PICTURE_INFO p join FOLDER_INFO f on f.F_ID = "
                                            "p.PIC_DIR_ID where f.F_NAME = ?",
                 {WideToUtf8(folder) + "/"}))
            names.insert(name);
        return names;
    }
    // Each source picture is whole where its row says, and the target holds exactly its catalogued pictures.
    void ExpectDiskAndCatalogueAgree()
    {
        for (size_t i = 0; i < m_pictures.size(); ++i) {
            EXPECT_EQ(Catalog().GetPicturePath(m_pictures[i]), m_sources[i]);
            EXPECT_EQ(GetFileSize(m_sources[i]), m_sourceSize);
        }
        EXPECT_EQ(NamesIn(m_target), RowsIn(m_target)) << "no half or hidden file is left in the target";
        for (const std::string& name : NamesIn(m_target))
            EXPECT_EQ(GetFileSize(PathJoin(m_target, Utf8ToCString(name))), m_sourceSize) << name;
        ExpectCacheInvariants();
    }

    CPictureFileTransfer Transfer() { return CPictureFileTransfer(Catalog(), g_pictureScanner); }

    const CScopedPictureExtensions m_extensions{{u".jpg"}};
    CString m_source;
    CString m_target;
    std::vector<CString> m_sources;
    std::vector<int> m_pictures;
    std::int64_t m_sourceSize = 0;
    bool m_mounted = false;
};

TEST_F(FileTransferTest, ACopyLandsWholeUnderAFreeNameAndIsCatalogued)
{
    m_sourceSize = GetFileSize(m_sources[0]);
    ASSERT_TRUE(CopyFile(m_sources[0], PathJoin(m_target, u"1.jpg"), true));
    const FileTransferResult result = Transfer().CopyFiles(m_sources, m_target);
    EXPECT_EQ(result.done, 3);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(NamesIn(m_target), (std::set<std::string>{"1.jpg", "1 (2).jpg", "2.jpg", "3.jpg"}));
    ExpectDiskAndCatalogueAgree();
}

enum class CopyStop { Cancel, VanishedSource, NoPermission, FullDisk };

struct CopyStopCase {
    CopyStop stop;
    const char* name;
    int copied;
    int failed;
    bool cancelled;
};

class CopyStopTest : public FileTransferTest, public ::testing::WithParamInterface<CopyStopCase> {
protected:
    // False where the case cannot be made on this machine.
    bool Prepare(CopyStop stop)
    {
        switch (stop) {
        case CopyStop::Cancel:
            windows.cancelAfterSteps = 1;
            return true;
        case CopyStop::VanishedSource:
            // The vanished picture is the catalogue's to drop; the others are still checked.
            DeleteFile(m_sources[1]);
            m_sources.erase(m_sources.begin() + 1);
            m_pictures.erase(m_pictures.begin() + 1);
            return true;
        case CopyStop::NoPermission:
            return ::chmod(WideToUtf8(m_target).c_str(), 0500) == 0;
        case CopyStop::FullDisk: {
            // Room for one and a half copies, in whole pages: the second fills the disk.
            const size_t pages = (static_cast<size_t>(m_sourceSize) + 4095) / 4096;
            return MountSmallTarget((pages + pages / 2) * 4096);
        }
        }
        return false;
    }
};

TEST_P(CopyStopTest, KeepsWhatItFinishedAndLeavesNoHalfFile)
{
    const CopyStopCase& c = GetParam();
    m_sourceSize = GetFileSize(m_sources[0]);
    const std::vector<CString> sources = m_sources; // still naming a source that vanishes
    if (!Prepare(c.stop))
        GTEST_SKIP() << "this machine cannot make the case";
    std::optional<FileTransferResult> result;
    mlt::test::RunWithPermissionsEnforced([&] { result = Transfer().CopyFiles(sources, m_target); });
    ::chmod(WideToUtf8(m_target).c_str(), 0700);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->done, c.copied);
    EXPECT_EQ(result->failed, c.failed);
    EXPECT_EQ(result->cancelled, c.cancelled);
    EXPECT_EQ(NamesIn(m_target).size(), static_cast<size_t>(c.copied));
    ExpectDiskAndCatalogueAgree();
}

INSTANTIATE_TEST_SUITE_P(Stops, CopyStopTest,
    ::testing::Values(CopyStopCase{CopyStop::Cancel, "Cancel", 1, 0, true},
        CopyStopCase{CopyStop::VanishedSource, "VanishedSource", 2, 1, false},
        CopyStopCase{CopyStop::NoPermission, "NoPermission", 0, 1, false},
        CopyStopCase{CopyStop::FullDisk, "FullDisk", 1, 1, false}),
    [](const ::testing::TestParamInfo<CopyStopCase>& info) { return std::string(info.param.name); });

// The id of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(FileTransferTest, ACopyIntoAFolderRemovesTheHiddenCopiesOfAKilledCopyAndNothingElse)
{
    m_sourceSize = GetFileSize(m_sources[0]);
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    const struct {
        std::string name;
        bool removed;
    } files[] = {
        {".1.jpg." + ended + "-0.copying", true},
        {".a b.jpeg." + ended + "-17.copying", true},
        {".1.jpg." + running + "-0.copying", false}, // a copy still running in another process
        {".1.jpg." + std::to_string(::getpid()) + "-9.copying", false}, // this process's own
        {".1.jpg." + ended + "-x.copying", false},
        {".1.jpg." + ended + ".copying", false},
        {"1.jpg." + ended + "-0.copying", false}, // not hidden
        {".notes.copying", false},
        {".1.jpg." + ended + "-0.copying.txt", false},
    };
    for (const auto& file : files)
        mlt::test::WriteFileBytes(PathJoin(m_target, Utf8ToCString(file.name)), "half");
    const CString otherUsers = PathJoin(m_target, Utf8ToCString(".2.jpg." + ended + "-1.copying"));
    mlt::test::WriteFileBytes(otherUsers, "half");
    const bool otherOwner = ::chown(WideToUtf8(otherUsers).c_str(), 65534, 65534) == 0 && ::geteuid() != 65534;

    EXPECT_EQ(Transfer().CopyFiles({m_sources[0]}, m_target).done, 1);
    for (const auto& file : files)
        EXPECT_EQ(!file.removed, PathExists(PathJoin(m_target, Utf8ToCString(file.name)))) << file.name;
    if (otherOwner) {
        EXPECT_TRUE(PathExists(otherUsers)) << "another user's file";
    }
    EXPECT_TRUE(PathExists(PathJoin(m_target, u"1.jpg")));
}

TEST_F(FileTransferTest, ADeleteSendsFilesToTheTrashAndOnlyThenDropsTheirRows)
{
    std::vector<MissingItem> items;
    for (size_t i = 0; i < m_pictures.size(); ++i)
        items.push_back({m_pictures[i], true, m_sources[i]});
    ASSERT_TRUE(DeleteFile(m_sources[2])); // vanished before the delete: its row is left to the catalogue's rules
    const FileTransferResult result = Transfer().DeleteItems(items);
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(result.failed, 1);
    const CString trash = PathJoin(Folder(), u"data/Trash/files");
    EXPECT_EQ(NamesIn(trash), (std::set<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_TRUE(Catalog().GetPicturePath(m_pictures[0]).IsEmpty());
    EXPECT_TRUE(Catalog().GetPicturePath(m_pictures[1]).IsEmpty());
    ExpectCacheInvariants();
}

// A catalogued picture, "photos/p.jpg", on a disk of its own, with the catalogue on another: what a power cut right
// after a transfer leaves of that disk (PowerCut) must agree with the rows, whose commit outlasts it. A picture back
// under a name its rows left would be taken by the next scan for a new one, without its albums, tags and faces.
class PictureOnItsDiskTest : public FileTransferTest {
protected:
    void SetUp() override
    {
        FileTransferTest::SetUp();
        ASSERT_TRUE(CreateFolder(m_disk));
        if (!m_mount.OnDiskImage(8 << 20))
            GTEST_SKIP() << "disk images cannot be made or mounted here";
        WritePicture(m_picture, 64, 48);
        m_pictureId = Catalog().ImportPictureFiles(ScannedPicture(m_picture), FALSE, FALSE);
        ASSERT_GT(m_pictureId, 0);
        // On its disk before the transfer, as a picture the user has kept for a while is.
        ::sync();
    }

    // The disk as a power cut at this moment would leave it, mounted at the view's folder.
    void PowerCut() { ASSERT_TRUE(m_afterPowerCut.Of(m_mount)); }
    CString AfterPowerCut(const CString& path) const { return PathJoin(m_afterPowerCut.Folder(), path); }

    const CString m_disk = PathJoin(Folder(), u"disk");
    const CString m_picture = PathJoin(m_disk, u"photos/p.jpg");
    int m_pictureId = 0;

private:
    mlt::test::CTestMount m_mount{m_disk};
    mlt::test::CPowerCutView m_afterPowerCut;
};

// The desktop puts a trashed picture back from its record: a picture in the trash without one is lost to the user.
TEST_F(PictureOnItsDiskTest, ADeletedPictureWhoseRowWentIsInTheTrashOnItsDiskWithItsRecord)
{
    const FileTransferResult result = Transfer().DeleteItems({{m_pictureId, true, m_picture}});
    PowerCut();

    ASSERT_EQ(result.done, 1);
    EXPECT_TRUE(Catalog().GetPicturePath(m_pictureId).IsEmpty());
    EXPECT_TRUE(NamesIn(AfterPowerCut(u"photos")).empty()) << "the picture left its folder";
    const CString trash = u".Trash-" + Utf8ToCString(std::to_string(::getuid()));
    EXPECT_EQ(NamesIn(AfterPowerCut(trash + u"/files")), (std::set<std::string>{"p.jpg"}));
    const CString record = trash + u"/info/p.jpg.trashinfo";
    EXPECT_EQ(mlt::test::ReadFileBytes(AfterPowerCut(record)), mlt::test::ReadFileBytes(PathJoin(m_disk, record)))
        << "the record the desktop restores the picture from";
}

TEST_F(PictureOnItsDiskTest, AMovedPictureWhoseRowFollowedIsInItsNewFolderOnItsDisk)
{
    const CString target = PathJoin(m_disk, u"trip");
    ASSERT_TRUE(CreateFolder(target));
    const FileTransferResult result = Transfer().MoveItems({{m_pictureId, 0, DropItem::kPicture, {}}}, target);
    PowerCut();

    ASSERT_EQ(result.done, 1);
    EXPECT_EQ(Catalog().GetPicturePath(m_pictureId), PathJoin(target, u"p.jpg"));
    EXPECT_TRUE(NamesIn(AfterPowerCut(u"photos")).empty()) << "the picture left its folder";
    EXPECT_EQ(NamesIn(AfterPowerCut(u"trip")), (std::set<std::string>{"p.jpg"}));
}

// A folder sent to the trash takes the rows of every picture in its tree with it, its sub-folders' too.
TEST_F(FileTransferTest, ADeletedFolderTakesTheRowsOfItsWholeTree)
{
    const CString inner = PathJoin(m_source, u"day/4.jpg");
    WritePicture(inner, 64, 48);
    const int innerPicture = Catalog().ImportPictureFiles(ScannedPicture(inner), FALSE, FALSE);
    ASSERT_GT(innerPicture, 0);
    const FileTransferResult result = Transfer().DeleteItems({{0, false, PathWithTrailingSeparator(m_source)}});
    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(
        NamesIn(PathJoin(Folder(), u"data/Trash/files/A")), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "day"}));
    for (const int picture : m_pictures)
        EXPECT_TRUE(Catalog().GetPicturePath(picture).IsEmpty()) << picture;
    EXPECT_TRUE(Catalog().GetPicturePath(innerPicture).IsEmpty()) << "the sub-folder's picture";
    ExpectCacheInvariants();
}

TEST_F(FileTransferTest, ADeleteThatTheFolderRefusesKeepsFileAndRow)
{
    const std::vector<MissingItem> items{{m_pictures[0], true, m_sources[0]}};
    ASSERT_EQ(::chmod(WideToUtf8(m_source).c_str(), 0500), 0);
    std::optional<FileTransferResult> result;
    mlt::test::RunWithPermissionsEnforced([&] { result = Transfer().DeleteItems(items); });
    ::chmod(WideToUtf8(m_source).c_str(), 0700);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->done, 0);
    EXPECT_EQ(result->failed, 1);
    EXPECT_EQ(result->firstError, EACCES) << "the file system's own reason";
    EXPECT_EQ(result->firstFailedPath, m_sources[0]);
    EXPECT_TRUE(PathExists(m_sources[0]));
    EXPECT_EQ(Catalog().GetPicturePath(m_pictures[0]), m_sources[0]);
}

// A trash that takes no change (a read-only disk mounted on it) is no reason to remove the pictures for good: they
// stay with their rows, and the delete says why.
TEST_F(FileTransferTest, ADeleteIntoATrashThatTakesNoChangeKeepsFilesAndRows)
{
    const CString trash = PathJoin(Folder(), u"data/Trash");
    ASSERT_TRUE(CreateFolderTree(PathJoin(trash, u"files")) && CreateFolderTree(PathJoin(trash, u"info")));
    mlt::test::CTestMount mount(trash);
    if (!mount.ReadOnly())
        GTEST_SKIP() << "mounting is not allowed here";
    std::vector<MissingItem> items;
    for (size_t i = 0; i < m_pictures.size(); ++i)
        items.push_back({m_pictures[i], true, m_sources[i]});
    const FileTransferResult result = Transfer().DeleteItems(items);
    EXPECT_EQ(result.done, 0);
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(result.firstError, EROFS);
    EXPECT_EQ(result.firstFailedPath, m_sources[0]);
    m_sourceSize = GetFileSize(m_sources[0]);
    ExpectDiskAndCatalogueAgree();
}

// Whole folders copied and moved by the workers, onto another file system too: a copy's pictures are catalogued
// as the copy's own, down its whole tree; a moved folder's pictures keep their ids, albums and tags; a failure
// leaves every file and row where it was, and says why, naming the folder.
enum class FolderTrouble { None, FullTarget, ReadOnlySource, IntoItself, IntoADiskMountedInIt };

struct FolderTransferCase {
    const char* name;
    bool move;
    FolderTrouble trouble;
    int error;
};

void PrintTo(const FolderTransferCase& c, std::ostream* os)
{
    *os << c.name;
}

class FolderTransferTest : public FileTransferTest, public ::testing::WithParamInterface<FolderTransferCase> {
protected:
    void SetUp() override
    {
        FileTransferTest::SetUp();
        const CString inner = PathJoin(m_source, u"day 2/4.jpg");
        WritePicture(inner, 64, 48);
        m_sources.push_back(inner);
        m_pictures.push_back(Catalog().ImportPictureFiles(ScannedPicture(inner), FALSE, FALSE));
        AlbumRecord album{0, u"trip", {}, {}, {}, 0};
        ASSERT_EQ(CPictureCatalog::kNodeAdded, Catalog().CreateAlbum(album));
        ASSERT_EQ(1, Catalog().AddPicturesToAlbum({{m_pictures[0], 0, DropItem::kPicture, {}}}, u"trip", -1));
        ASSERT_EQ(1, Catalog().SetPicturesTag({m_pictures[3]}, u"sea"));
    }

    // What the catalogue holds of the tree's pictures besides their place: ids, albums, tags.
    std::vector<std::string> Belongings()
    {
        return Rows("select p.PIC_ID || ':' || p.PIC_TAG_ID || ':' || ifnull(group_concat(r.ABL_ID), '') from "
                    "PICTURE_INFO p left join PIC_ABL_RELATION r on r.PIC_ID = p.PIC_ID where p.PIC_ID <= ? "
                    "group by p.PIC_ID order by 1",
            {m_pictures.back()});
    }

    // The folder the tree goes into: one of its own, a disk mounted in it, or one beside it.
    CString TargetFor(FolderTrouble trouble) const
    {
        switch (trouble) {
        case FolderTrouble::IntoItself:
            return PathJoin(m_source, u"day 2");
        case FolderTrouble::IntoADiskMountedInIt:
            return PathJoin(m_source, u"card");
        default:
            return m_target;
        }
    }

    std::set<std::string> NamesWithoutFiller(const CString& folder)
    {
        std::set<std::string> names = NamesIn(folder);
        names.erase(WideToUtf8(mlt::test::CTestMount::kFillerName));
        return names;
    }
};

TEST_P(FolderTransferTest, TakesTheWholeTreeWithItsCatalogueOrNothing)
{
    const FolderTransferCase& c = GetParam();
    const CString target = TargetFor(c.trouble);
    ASSERT_TRUE(CreateFolderTree(target));
    mlt::test::CTestMount targetMount(target);
    mlt::test::CTestMount sourceMount(m_source);
    const bool mounted = c.trouble == FolderTrouble::IntoItself
        || (c.trouble == FolderTrouble::FullTarget ? targetMount.Full() : targetMount.Fresh(8 << 20));
    if (!mounted || (c.trouble == FolderTrouble::ReadOnlySource && !sourceMount.ReadOnly()))
        GTEST_SKIP() << "mounting file systems is not allowed here";
    const std::set<std::string> targetBefore = NamesWithoutFiller(target);
    const std::vector<std::string> belongings = Belongings();

    const FileTransferResult result
        = c.move ? Transfer().MoveItems({{0, 0, 0, m_source}}, target) : Transfer().CopyFiles({m_source}, target);

    EXPECT_EQ(result.firstError, c.error) << std::strerror(result.firstError);
    EXPECT_EQ(result.done, c.error == 0 ? 1 : 0);
    EXPECT_EQ(result.firstFailedPath, c.error == 0 ? CString() : m_source);
    EXPECT_EQ(Belongings(), belongings) << "ids, albums and tags stay";
    const bool moved = c.move && c.error == 0;
    const CString copy = PathJoin(m_target, u"A");
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const CString relative = m_sources[i].Mid(m_source.GetLength());
        EXPECT_EQ(Catalog().GetPicturePath(m_pictures[i]), moved ? copy + relative : m_sources[i]);
        EXPECT_TRUE(IsRegularFile(Catalog().GetPicturePath(m_pictures[i])));
    }
    EXPECT_EQ(!moved, IsFolder(m_source));
    if (c.error != 0) {
        EXPECT_EQ(targetBefore, NamesWithoutFiller(target)) << "nothing half or hidden is left";
    } else {
        EXPECT_EQ((std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "day 2"}), NamesIn(copy));
        EXPECT_EQ((std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}), RowsIn(copy));
        EXPECT_EQ(std::set<std::string>{"4.jpg"}, RowsIn(PathJoin(copy, u"day 2")));
    }
    ExpectCacheInvariants();
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderTransferTest,
    ::testing::Values(FolderTransferCase{"CopyOntoAnotherFileSystem", false, FolderTrouble::None, 0},
        FolderTransferCase{"MoveOntoAnotherFileSystem", true, FolderTrouble::None, 0},
        FolderTransferCase{"CopyOntoAFullDisk", false, FolderTrouble::FullTarget, ENOSPC},
        FolderTransferCase{"MoveOntoAFullDisk", true, FolderTrouble::FullTarget, ENOSPC},
        FolderTransferCase{"MoveFromAReadOnlyDisk", true, FolderTrouble::ReadOnlySource, EROFS},
        FolderTransferCase{"CopyIntoItself", false, FolderTrouble::IntoItself, EINVAL},
        FolderTransferCase{"MoveIntoItself", true, FolderTrouble::IntoItself, EINVAL},
        FolderTransferCase{"CopyIntoADiskMountedInIt", false, FolderTrouble::IntoADiskMountedInIt, EINVAL},
        FolderTransferCase{"MoveIntoADiskMountedInIt", true, FolderTrouble::IntoADiskMountedInIt, EINVAL}),
    [](const ::testing::TestParamInfo<FolderTransferCase>& info) { return std::string(info.param.name); });

// A camera's card: two folders that both hold an "IMG_1.jpg" of their own, and a second picture; each file
// differs from the others.
class DeviceImportTest : public FileTransferTest {
protected:
    void SetUp() override
    {
        FileTransferTest::SetUp();
        const struct {
            const char16_t* path;
            int width;
        } files[]
            = {{u"card/DCIM/100/IMG_1.jpg", 64}, {u"card/DCIM/101/IMG_1.jpg", 80}, {u"card/DCIM/100/IMG_2.jpg", 72}};
        for (const auto& file : files) {
            m_card.push_back(PathJoin(Folder(), file.path));
            WritePicture(m_card.back(), file.width, 48);
        }
        m_otherPicture = PathJoin(Folder(), u"other.jpg");
        WritePicture(m_otherPicture, 96, 48);
    }

    // The file each name of the target holds: the index of the card's file, or kOther.
    std::map<std::string, int> TargetHolds() { return FolderHolds(m_target); }
    std::map<std::string, int> FolderHolds(const CString& folder)
    {
        std::map<std::string, int> holds;
        for (const std::string& name : NamesIn(folder)) {
            const CString path = PathJoin(folder, Utf8ToCString(name));
            int held = kUnknown;
            for (size_t i = 0; i < m_card.size(); ++i) {
                if (HaveSameContent(path, m_card[i]))
                    held = static_cast<int>(i);
            }
            if (HaveSameContent(path, m_otherPicture))
                held = kOther;
            holds[name] = held;
        }
        return holds;
    }

    // The card as it was, and the target's pictures all catalogued, with no hidden copy left.
    void ExpectCardKeptAndTargetCatalogued()
    {
        for (const CString& file : m_card)
            EXPECT_TRUE(IsRegularFile(file)) << WideToUtf8(file);
        EXPECT_EQ(NamesIn(m_target), RowsIn(m_target));
        ExpectCacheInvariants();
    }

    static constexpr int kOther = -1;
    static constexpr int kUnknown = -2;
    std::vector<CString> m_card;
    CString m_otherPicture;
};

TEST_F(DeviceImportTest, AFileTheTargetHoldsIsPassedOverAndADifferentOneOfItsNameIsRenamed)
{
    const struct {
        const char* what;
        std::map<std::string, int> before; // as TargetHolds gives it
        std::map<std::string, int> after;
        int done;
        int skipped;
    } cases[] = {
        {"an empty target: the second IMG_1 renamed", {}, {{"IMG_1.jpg", 0}, {"IMG_1 (2).jpg", 1}, {"IMG_2.jpg", 2}}, 3,
            0},
        {"the card imported before: nothing copied", {{"IMG_1.jpg", 0}, {"IMG_1 (2).jpg", 1}, {"IMG_2.jpg", 2}},
            {{"IMG_1.jpg", 0}, {"IMG_1 (2).jpg", 1}, {"IMG_2.jpg", 2}}, 0, 3},
        {"another picture of the name: both IMG_1 renamed", {{"IMG_1.jpg", kOther}},
            {{"IMG_1.jpg", kOther}, {"IMG_1 (2).jpg", 0}, {"IMG_1 (3).jpg", 1}, {"IMG_2.jpg", 2}}, 3, 0},
        {"a copy under a later number is found", {{"IMG_1 (7).jpg", 1}, {"IMG_2.jpg", 2}},
            {{"IMG_1.jpg", 0}, {"IMG_1 (7).jpg", 1}, {"IMG_2.jpg", 2}}, 1, 2},
        {"the same name with other bytes is no copy", {{"IMG_2.jpg", 0}},
            {{"IMG_1.jpg", 0}, {"IMG_1 (2).jpg", 1}, {"IMG_2.jpg", 0}, {"IMG_2 (2).jpg", 2}}, 3, 0},
    };
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_target = PathJoin(Folder(), Utf8ToCString("target-" + std::to_string(++caseNumber)));
        ASSERT_TRUE(CreateFolder(m_target));
        for (const auto& [name, held] : c.before) {
            const CString& file = held == kOther ? m_otherPicture : m_card[held];
            ASSERT_TRUE(CopyFile(file, PathJoin(m_target, Utf8ToCString(name)), true));
        }
        const FileTransferResult result = Transfer().ImportFiles(m_card, m_target);
        EXPECT_EQ(result.done, c.done);
        EXPECT_EQ(result.skipped, c.skipped);
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(TargetHolds(), c.after);
        ExpectCardKeptAndTargetCatalogued();
    }
}

// A named pipe with a picture's name is no picture, on the card or in the target: the import compares and copies
// the pictures around it, and never waits for the pipe's other end, which no one may ever open.
TEST_F(DeviceImportTest, ANamedPipeWithAPicturesNameNeitherHoldsTheImportNorIsImported)
{
    const struct {
        const char* what;
        const char16_t* pipe;
        std::map<std::string, int> after; // as TargetHolds gives it
        int failed;
    } cases[] = {
        {"in the target under a card picture's name", u"target-1/IMG_1.jpg",
            {{"IMG_1.jpg", kUnknown}, {"IMG_1 (2).jpg", 0}, {"IMG_1 (3).jpg", 1}, {"IMG_2.jpg", 2}}, 0},
        {"on the card among its pictures", u"card/DCIM/100/IMG_0.jpg",
            {{"IMG_1.jpg", 0}, {"IMG_1 (2).jpg", 1}, {"IMG_2.jpg", 2}}, 1},
    };
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_target = PathJoin(Folder(), Utf8ToCString("target-" + std::to_string(++caseNumber)));
        ASSERT_TRUE(CreateFolder(m_target));
        const CString pipe = PathJoin(Folder(), c.pipe);
        ASSERT_EQ(0, ::mkfifo(WideToUtf8(pipe).c_str(), 0600));
        std::vector<CString> card = m_card;
        if (PathFolder(pipe) != m_target)
            card.insert(card.begin(), pipe);

        FileTransferResult result;
        const bool ended
            = mlt::test::EndsWithoutWaitingOnPipe(pipe, [&] { result = Transfer().ImportFiles(card, m_target); });
        EXPECT_TRUE(ended) << "the import waited for the pipe's other end";
        if (!ended)
            continue; // what it then did is the work of a pipe opened at both ends
        EXPECT_EQ(result.done, 3);
        EXPECT_EQ(result.skipped, 0);
        EXPECT_EQ(result.failed, c.failed);
        EXPECT_EQ(result.firstFailedPath, c.failed > 0 ? pipe : CString());
        EXPECT_EQ(TargetHolds(), c.after);
        struct stat status {};
        ASSERT_EQ(0, ::stat(WideToUtf8(pipe).c_str(), &status));
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe is left as it was";
        std::set<std::string> pictures = NamesIn(m_target);
        pictures.erase(WideToUtf8(PathFileName(pipe)));
        EXPECT_EQ(pictures, RowsIn(m_target)) << "the pictures are catalogued, the pipe is not";
        ::unlink(WideToUtf8(pipe).c_str());
        ExpectCardKeptAndTargetCatalogued();
    }
}

// A target that is gone (removed since it was chosen, or a documents folder never made) is what fails, not the
// card's pictures, which are all there.
TEST_F(DeviceImportTest, ATargetThatIsNoFolderFailsNamingItselfAndCopiesNothing)
{
    const struct {
        const char* what;
        bool fileStandsThere;
        int error;
    } cases[] = {{"no folder at all", false, ENOENT}, {"a file where the folder was", true, ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CString target = PathJoin(Folder(), u"gone");
        if (c.fileStandsThere)
            mlt::test::WriteFileBytes(target, "not a folder");
        const FileTransferResult result = Transfer().ImportFiles(m_card, target);
        EXPECT_EQ(result.done, 0);
        EXPECT_EQ(result.failed, static_cast<int>(m_card.size()));
        EXPECT_EQ(result.firstError, c.error);
        EXPECT_EQ(result.firstFailedPath, target);
        EXPECT_EQ(c.fileStandsThere, IsRegularFile(target));
        ExpectCardKeptAndTargetCatalogued();
    }
}

TEST_F(DeviceImportTest, AFileThatCannotBeReadEndsTheImportAndLeavesNoPartialFile)
{
    // The first picture is there already, the second cannot be read: the third waits for the next import.
    ASSERT_TRUE(CopyFile(m_card[0], PathJoin(m_target, u"IMG_1.jpg"), true));
    ASSERT_EQ(::chmod(WideToUtf8(m_card[1]).c_str(), 0), 0);
    std::optional<FileTransferResult> result;
    mlt::test::RunWithPermissionsEnforced([&] { result = Transfer().ImportFiles(m_card, m_target); });
    ::chmod(WideToUtf8(m_card[1]).c_str(), 0600);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->skipped, 1);
    EXPECT_EQ(result->done, 0);
    EXPECT_EQ(result->failed, 1);
    EXPECT_EQ(result->firstError, EACCES);
    EXPECT_EQ(TargetHolds(), (std::map<std::string, int>{{"IMG_1.jpg", 0}}));
    ExpectCardKeptAndTargetCatalogued();
}

// A card is wiped once its pictures are in: a picture counted as imported is whole under its name on the disk, as
// a power cut right after the import would leave it, not only in the system's memory.
TEST_F(DeviceImportTest, APictureCountedAsImportedIsWholeOnTheDisk)
{
    mlt::test::CTestMount disk(m_target);
    if (!disk.OnDiskImage(8 << 20))
        GTEST_SKIP() << "disk images cannot be made or mounted here";

    const FileTransferResult result = Transfer().ImportFiles(m_card, m_target);
    mlt::test::CPowerCutView afterPowerCut;
    ASSERT_TRUE(afterPowerCut.Of(disk));

    EXPECT_EQ(result.done, 3);
    EXPECT_EQ(FolderHolds(afterPowerCut.Folder()),
        (std::map<std::string, int>{{"IMG_1.jpg", 0}, {"IMG_1 (2).jpg", 1}, {"IMG_2.jpg", 2}}));
    ExpectCardKeptAndTargetCatalogued();
}

// A disk that runs full part-way keeps the whole copies made before, counted and catalogued; the picture that did
// not fit leaves nothing behind, is not counted, and is the failure named with its cause.
TEST_F(DeviceImportTest, ADiskThatRunsFullKeepsTheWholeCopiesAndNamesThePictureThatDidNotFit)
{
    mlt::test::CTestMount disk(m_target);
    // Room for the first picture alone, in whole pages.
    const auto firstSize = static_cast<std::size_t>(GetFileSize(m_card[0]));
    if (!disk.Fresh((firstSize + 4095) / 4096 * 4096))
        GTEST_SKIP() << "mounting file systems is not allowed here";

    const FileTransferResult result = Transfer().ImportFiles(m_card, m_target);

    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.firstError, ENOSPC) << std::strerror(result.firstError);
    EXPECT_EQ(result.firstFailedPath, m_card[1]);
    EXPECT_EQ(TargetHolds(), (std::map<std::string, int>{{"IMG_1.jpg", 0}})) << "no half or hidden file is left";
    ExpectCardKeptAndTargetCatalogued();
}

} // namespace
