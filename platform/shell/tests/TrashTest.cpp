// The trash: every name goes, the longest too, and restores under its own; on another file system only a trash
// that is the user's alone takes the file, never one that another user planted or can read.

#include "FileSystem.h"
#include "PercentEncoding.h"
#include "ShellFileOperation.h"
#include "TestSupport.h"
#include "TrashedOriginal.h"
#include "Unicode.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using mlt::test::CTempFolder;
using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        names.insert(entry->path().filename().string());
    return names;
}

TEST(Trash, TakesTheLongestNamesAndTheRecordKeepsTheWholePath)
{
    CTempFolder dir;
    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", WideToUtf8(dir.File(u"data")).c_str(), 1);
    // The two longest share their first 237 bytes: their stored names are cut and must still differ. The third
    // is cut inside a character, which goes whole.
    const std::string common(237, 'a');
    const std::vector<std::string> names
        = {common + "-first-picture.jpg", common + "-other-picture.jpg", std::string(235, 'b') + "照片照片照.jpg"};
    const CString pictures = dir.File(u"pictures");
    for (const std::string& name : names) {
        const CString path = PathJoin(pictures, Utf8ToCString(name));
        WriteFileBytes(path, name);
        ASSERT_EQ(0, SendToTrash(path)) << name.size() << " bytes";
        EXPECT_FALSE(PathExists(path));
    }
    const CString trash = dir.File(u"data/Trash");
    std::set<std::string> trashed;
    for (const std::string& stored : NamesIn(WideToUtf8(PathJoin(trash, u"files")))) {
        EXPECT_EQ(stored, WideToUtf8(Utf8ToCString(stored))) << "no character cut in two";
        const CString storedName = Utf8ToCString(stored);
        const std::string original = ReadFileBytes(PathJoin(PathJoin(trash, u"files"), storedName));
        const std::string record = ReadFileBytes(PathJoin(PathJoin(trash, u"info"), storedName + u".trashinfo"));
        const std::string path = WideToUtf8(PathJoin(pictures, Utf8ToCString(original)));
        EXPECT_NE(std::string::npos, record.find("\nPath=" + PercentEncodePath(path) + '\n')) << record;
        trashed.insert(original);
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), trashed);
}

// Pictures of one name from different folders keep a file and a record each, beside what an earlier delete left
// half there: a file without its record, a record without its file.
TEST(Trash, PicturesOfOneNameKeepAnEntryEachAndLeaveWhatWasThere)
{
    CTempFolder dir;
    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", WideToUtf8(dir.File(u"data")).c_str(), 1);
    const std::string trash = WideToUtf8(dir.File(u"data/Trash"));
    WriteFileBytes(Utf8ToCString(trash + "/files/photo.jpg"), "left without a record");
    WriteFileBytes(Utf8ToCString(trash + "/info/photo.jpg.2.trashinfo"), "left without a file");
    std::set<std::string> paths;
    for (const char16_t* folder : {u"first", u"second"}) {
        const CString path = PathJoin(dir.File(folder), u"photo.jpg");
        WriteFileBytes(path, WideToUtf8(path));
        ASSERT_EQ(0, SendToTrash(path));
        paths.insert(WideToUtf8(path));
    }
    EXPECT_EQ("left without a record", ReadFileBytes(Utf8ToCString(trash + "/files/photo.jpg")));
    EXPECT_EQ("left without a file", ReadFileBytes(Utf8ToCString(trash + "/info/photo.jpg.2.trashinfo")));
    std::set<std::string> restorable;
    for (const std::string& stored : NamesIn(trash + "/info")) {
        const std::string name = stored.substr(0, stored.size() - std::string(".trashinfo").size());
        if (!PathExists(Utf8ToCString(trash + "/files/" + name)))
            continue;
        const std::string original = ReadFileBytes(Utf8ToCString(trash + "/files/" + name));
        const std::string record = ReadFileBytes(Utf8ToCString(trash + "/info/" + stored));
        if (record.find("\nPath=" + PercentEncodePath(original) + '\n') != std::string::npos)
            restorable.insert(original);
    }
    EXPECT_EQ(paths, restorable);
}

// A file that another program puts under the picture's name in the trash while the picture is on its way there
// (after its record is made, before it moves in) stays as it was: the picture takes another name, or stays where
// it was, and is found exactly once.
TEST(Trash, AFileThatTakesThePicturesTrashNameMeanwhileIsNotReplaced)
{
    CTempFolder dir;
    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", WideToUtf8(dir.File(u"data")).c_str(), 1);
    const std::string trash = WideToUtf8(dir.File(u"data/Trash"));
    const CString picture = dir.File(u"pictures/photo.jpg");
    WriteFileBytes(picture, "the picture");
    const CString takenName = Utf8ToCString(trash + "/files/photo.jpg");
    bool taken = false;
    const mlt::test::TracedRun run = mlt::test::StopBeforeEachSystemCall([&] { SendToTrash(picture); },
        [&] {
            if (!taken && PathExists(Utf8ToCString(trash + "/info/photo.jpg.trashinfo")) && !PathExists(takenName)) {
                WriteFileBytes(takenName, "trashed by another program");
                taken = true;
            }
        });
    if (run == mlt::test::TracedRun::Untraceable)
        GTEST_SKIP() << "this machine does not let a test follow its child's system calls";
    ASSERT_EQ(mlt::test::TracedRun::Ended, run);
    ASSERT_TRUE(taken) << "the picture's record was never seen before the picture moved in";

    EXPECT_EQ("trashed by another program", ReadFileBytes(takenName));
    int found = PathExists(picture) && ReadFileBytes(picture) == "the picture" ? 1 : 0;
    for (const std::string& stored : NamesIn(trash + "/files")) {
        const std::string bytes = ReadFileBytes(Utf8ToCString(trash + "/files/" + stored));
        const CString record = Utf8ToCString(trash + "/info/" + stored + ".trashinfo");
        if (bytes == "the picture" && PathExists(record)
            && ReadFileBytes(record).find("\nPath=" + PercentEncodePath(WideToUtf8(picture)) + '\n')
                != std::string::npos)
            ++found;
    }
    EXPECT_EQ(1, found) << "the picture, in its place or restorable from the trash";
}

constexpr unsigned kUser = 4321;
constexpr unsigned kOtherUser = 4322;

// A file to be replaced enters the trash while it keeps its name: the trash keeps it once its name holds its
// successor or nothing, restorable to where it was, and gives it up while the file is still where it was or put
// back there. A file of another user in the user's folder, which the system will not let the user give a second
// name, enters the trash as a copy.
TEST(TrashedOriginal, StaysInTheTrashOnlyOnceItsNameIsReplacedOrRemoved)
{
    enum class Step { None, Replace, Remove, ReplaceThenPutBack };
    const struct {
        const char* what;
        Step step;
        const char* underName; // nullptr: nothing
        bool kept;
    } cases[] = {
        {"left under its name", Step::None, "original", false},
        {"replaced by its successor", Step::Replace, "successor", true},
        {"its name removed", Step::Remove, nullptr, true},
        {"put back over its successor", Step::ReplaceThenPutBack, "original", false},
    };
    for (const auto& c : cases) {
        for (const unsigned owner : {kUser, kOtherUser}) {
            SCOPED_TRACE(std::string(c.what) + (owner == kUser ? ", the user's own file" : ", another user's file"));
            CTempFolder dir;
            ASSERT_EQ(0, ::chmod(WideToUtf8(dir.Path()).c_str(), 0755));
            const CString pictures = dir.File(u"pictures");
            const CString data = dir.File(u"data");
            ASSERT_TRUE(CreateFolder(pictures) && CreateFolder(data));
            ASSERT_EQ(0, ::chown(WideToUtf8(pictures).c_str(), kUser, kUser));
            ASSERT_EQ(0, ::chown(WideToUtf8(data).c_str(), kUser, kUser));
            const CString picture = PathJoin(pictures, u"photo.jpg");
            const CString successor = PathJoin(pictures, u".photo.jpg.new");
            WriteFileBytes(picture, "original");
            WriteFileBytes(successor, "successor");
            ASSERT_EQ(0, ::chown(WideToUtf8(picture).c_str(), owner, owner));
            ASSERT_EQ(0, ::chown(WideToUtf8(successor).c_str(), kUser, kUser));

            const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
            ::setenv("XDG_DATA_HOME", WideToUtf8(data).c_str(), 1);
            const int result = mlt::test::RunAsUser(kUser, [&] {
                CTrashedOriginal original(picture);
                const bool done = original.Error() == 0
                    && ((c.step != Step::Replace && c.step != Step::ReplaceThenPutBack)
                        || original.ReplaceBy(successor) == 0)
                    && (c.step != Step::Remove || original.RemoveName() == 0)
                    && (c.step != Step::ReplaceThenPutBack || original.PutBack() == 0);
                return done ? 0 : 1;
            });
            ASSERT_EQ(0, result);

            if (c.underName != nullptr) {
                EXPECT_EQ(c.underName, ReadFileBytes(picture));
            } else {
                EXPECT_FALSE(PathExists(picture));
            }
            const std::string trash = WideToUtf8(data) + "/Trash";
            if (!c.kept) {
                EXPECT_TRUE(NamesIn(trash + "/files").empty());
                EXPECT_TRUE(NamesIn(trash + "/info").empty());
                continue;
            }
            EXPECT_EQ("original", ReadFileBytes(Utf8ToCString(trash + "/files/photo.jpg")));
            const std::string record = ReadFileBytes(Utf8ToCString(trash + "/info/photo.jpg.trashinfo"));
            EXPECT_NE(std::string::npos, record.find("\nPath=" + PercentEncodePath(WideToUtf8(picture)) + '\n'))
                << record;
        }
    }
}

// Once its successor has its name, a power cut leaves the replaced file in the trash with the record that tells the
// desktop where it came from: without the record the desktop's trash cannot put it back.
TEST(TrashedOriginal, IsInTheTrashWithItsRecordAfterAPowerCutOnceItsNameIsReplaced)
{
    CTempFolder dir;
    const CString home = dir.File(u"disk");
    ASSERT_TRUE(CreateFolder(home));
    mlt::test::CTestMount disk(home);
    if (!disk.OnDiskImage(8 << 20))
        GTEST_SKIP() << "disk images cannot be made or mounted here";
    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", WideToUtf8(PathJoin(home, u"data")).c_str(), 1);
    const CString picture = PathJoin(home, u"pictures/photo.jpg");
    const CString successor = PathJoin(home, u"pictures/.photo.jpg.new");
    WriteFileBytes(picture, "original");
    WriteFileBytes(successor, "successor");
    // Both on the disk before the replacement, as a picture and a successor written whole are.
    ::sync();
    {
        CTrashedOriginal original(picture);
        ASSERT_EQ(0, original.Error());
        ASSERT_EQ(0, original.ReplaceBy(successor));
    }
    mlt::test::CPowerCutView afterPowerCut;
    ASSERT_TRUE(afterPowerCut.Of(disk));

    const CString trash = PathJoin(afterPowerCut.Folder(), u"data/Trash");
    EXPECT_EQ("successor", ReadFileBytes(PathJoin(afterPowerCut.Folder(), u"pictures/photo.jpg")));
    EXPECT_EQ("original", ReadFileBytes(PathJoin(trash, u"files/photo.jpg")));
    EXPECT_NE(std::string::npos,
        ReadFileBytes(PathJoin(trash, u"info/photo.jpg.trashinfo"))
            .find("\nPath=" + PercentEncodePath(WideToUtf8(picture)) + '\n'))
        << "the record names where the file came from";
}

// What stands at the top of the other file system before the user trashes a file there.
enum class Planted {
    Nothing,
    OwnTrashLinked, // ".Trash-<uid>" is a link to a folder another user reads
    OwnTrashOfAnotherUser,
    OwnTrashOpenToOthers,
    SharedTrash, // ".Trash", sticky, as the administrator makes it
    SharedTrashNotSticky,
    SharedTrashLinked,
    SharedTrashWithAnotherUsersFolder,
};

enum class Landing { OwnTrash, SharedTrash, Refused };

struct TopTrashCase {
    const char* name;
    Planted planted;
    Landing landing;
};

void PrintTo(const TopTrashCase& c, std::ostream* os)
{
    *os << c.name;
}

class TopTrash : public ::testing::TestWithParam<TopTrashCase> {};

TEST_P(TopTrash, IsUsedOnlyWhenItIsTheUsersAlone)
{
    const TopTrashCase& c = GetParam();
    CTempFolder dir;
    ASSERT_EQ(0, ::chmod(WideToUtf8(dir.Path()).c_str(), 0755));
    const std::string top = WideToUtf8(dir.File(u"shared"));
    const std::string data = WideToUtf8(dir.File(u"data"));
    ASSERT_TRUE(CreateFolder(Utf8ToCString(top)) && CreateFolder(Utf8ToCString(data)));
    ASSERT_EQ(0, ::chown(data.c_str(), kUser, kUser));
    mlt::test::CTestMount mount(Utf8ToCString(top));
    if (!mount.Fresh(1 << 20))
        GTEST_SKIP() << "mounting a second file system is not allowed here";
    ASSERT_EQ(0, ::chmod(top.c_str(), 01777));

    const std::string own = top + "/.Trash-" + std::to_string(kUser);
    const std::string shared = top + "/.Trash";
    const std::string elsewhere = top + "/elsewhere";
    const auto makeFolder = [](const std::string& path, unsigned owner, mode_t mode) {
        ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
        ASSERT_EQ(0, ::chown(path.c_str(), owner, owner));
        ASSERT_EQ(0, ::chmod(path.c_str(), mode));
    };
    switch (c.planted) {
    case Planted::Nothing:
        break;
    case Planted::OwnTrashLinked:
        makeFolder(elsewhere, kOtherUser, 0777);
        ASSERT_EQ(0, ::symlink(elsewhere.c_str(), own.c_str()));
        break;
    case Planted::OwnTrashOfAnotherUser:
        makeFolder(own, kOtherUser, 0777);
        break;
    case Planted::OwnTrashOpenToOthers:
        makeFolder(own, kUser, 0755);
        break;
    case Planted::SharedTrash:
        makeFolder(shared, 0, 01777);
        break;
    case Planted::SharedTrashNotSticky:
        makeFolder(shared, 0, 0777);
        break;
    case Planted::SharedTrashLinked:
        makeFolder(elsewhere, kOtherUser, 01777);
        ASSERT_EQ(0, ::symlink(elsewhere.c_str(), shared.c_str()));
        break;
    case Planted::SharedTrashWithAnotherUsersFolder:
        makeFolder(shared, 0, 01777);
        makeFolder(shared + "/" + std::to_string(kUser), kOtherUser, 0700);
        break;
    }
    const std::string picture = top + "/photo.jpg";
    WriteFileBytes(Utf8ToCString(picture), "picture");
    ASSERT_EQ(0, ::chown(picture.c_str(), kUser, kUser));
    const std::set<std::string> elsewhereBefore = NamesIn(elsewhere);

    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const int result
        = mlt::test::RunAsUser(kUser, [&picture] { return SendToTrash(Utf8ToCString(picture)) == 0 ? 0 : 1; });

    const std::string usedTrash = c.landing == Landing::SharedTrash ? shared + "/" + std::to_string(kUser) : own;
    if (c.landing == Landing::Refused) {
        EXPECT_EQ(1, result) << "refused";
        EXPECT_EQ("picture", ReadFileBytes(Utf8ToCString(picture)));
        EXPECT_EQ(elsewhereBefore, NamesIn(elsewhere)) << "nothing went where the link points";
        EXPECT_TRUE(NamesIn(data + "/Trash/files").empty()) << "nor to the home trash on another file system";
        return;
    }
    ASSERT_EQ(0, result);
    EXPECT_FALSE(PathExists(Utf8ToCString(picture)));
    EXPECT_EQ("picture", ReadFileBytes(Utf8ToCString(usedTrash + "/files/photo.jpg")));
    const std::string record = ReadFileBytes(Utf8ToCString(usedTrash + "/info/photo.jpg.trashinfo"));
    EXPECT_NE(std::string::npos, record.find("\nPath=photo.jpg\n")) << "relative to the top: " << record;
    struct stat folder {};
    ASSERT_EQ(0, ::lstat(usedTrash.c_str(), &folder));
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(kUser, folder.st_uid);
    EXPECT_EQ(0700u, folder.st_mode & 0777);
}

INSTANTIATE_TEST_SUITE_P(Cases, TopTrash,
    ::testing::Values(TopTrashCase{"NothingThereMakesTheUsersOwn", Planted::Nothing, Landing::OwnTrash},
        TopTrashCase{"AnOwnTrashThatIsALinkIsRefused", Planted::OwnTrashLinked, Landing::Refused},
        TopTrashCase{"AnOwnTrashOfAnotherUserIsRefused", Planted::OwnTrashOfAnotherUser, Landing::Refused},
        TopTrashCase{"AnOwnTrashOpenToOthersIsRefused", Planted::OwnTrashOpenToOthers, Landing::Refused},
        TopTrashCase{"AStickySharedTrashTakesAFolderOfTheUsers", Planted::SharedTrash, Landing::SharedTrash},
        TopTrashCase{"ASharedTrashWithoutTheStickyBitIsPassedOver", Planted::SharedTrashNotSticky, Landing::OwnTrash},
        TopTrashCase{"ASharedTrashThatIsALinkIsPassedOver", Planted::SharedTrashLinked, Landing::OwnTrash},
        TopTrashCase{"AnotherUsersFolderInTheSharedTrashIsPassedOver", Planted::SharedTrashWithAnotherUsersFolder,
            Landing::OwnTrash}),
    [](const ::testing::TestParamInfo<TopTrashCase>& info) { return std::string(info.param.name); });

// A second file system, with the user's home trash on the first.
class TrashOnOtherFileSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateFolder(Utf8ToCString(m_top)));
        if (!m_mount.Fresh(1 << 20))
            GTEST_SKIP() << "mounting a second file system is not allowed here";
        ::setenv("XDG_DATA_HOME", WideToUtf8(m_dir.File(u"data")).c_str(), 1);
    }

    CTempFolder m_dir;
    const std::string m_top = WideToUtf8(m_dir.File(u"shared"));
    const std::string m_ownTrash = m_top + "/.Trash-" + std::to_string(::getuid());

private:
    mlt::test::CTestMount m_mount{Utf8ToCString(m_top)};
    const mlt::test::CEnvironmentKeeper m_environment{"XDG_DATA_HOME"};
};

TEST_F(TrashOnOtherFileSystem, ARefusalSaysThatTheFileSystemHasNoPrivateTrash)
{
    ASSERT_EQ(0, ::symlink("/tmp", m_ownTrash.c_str()));
    WriteFileBytes(Utf8ToCString(m_top + "/photo.jpg"), "picture");
    EXPECT_EQ(kNoPrivateTrash, SendToTrash(Utf8ToCString(m_top + "/photo.jpg")));
    EXPECT_EQ(ENOENT, SendToTrash(Utf8ToCString(m_top + "/gone.jpg")));
}

// A folder reached through a link to another file system: the picture goes to the trash at that file system's top,
// where the desktop looks, with its path from there; not to a trash made inside the user's folder.
TEST_F(TrashOnOtherFileSystem, APictureReachedThroughALinkGoesToTheTopOfItsFileSystem)
{
    ASSERT_TRUE(CreateFolderTree(Utf8ToCString(m_top + "/album/trip")));
    const std::string link = WideToUtf8(m_dir.File(u"album"));
    ASSERT_EQ(0, ::symlink((m_top + "/album").c_str(), link.c_str()));
    for (const std::string& inAlbum : {std::string("trip/photo.jpg"), std::string("cover.jpg")}) {
        WriteFileBytes(Utf8ToCString(m_top + "/album/" + inAlbum), inAlbum);
        ASSERT_EQ(0, SendToTrash(Utf8ToCString(link + "/" + inAlbum))) << inAlbum;
        const std::string name = inAlbum.substr(inAlbum.find_last_of('/') + 1);
        EXPECT_EQ(inAlbum, ReadFileBytes(Utf8ToCString(m_ownTrash + "/files/" + name)));
        const std::string record = ReadFileBytes(Utf8ToCString(m_ownTrash + "/info/" + name + ".trashinfo"));
        EXPECT_NE(std::string::npos, record.find("\nPath=album/" + inAlbum + "\n")) << record;
    }
    EXPECT_FALSE(PathExists(Utf8ToCString(m_top + "/album/trip/.Trash-" + std::to_string(::getuid()))));
}

} // namespace
