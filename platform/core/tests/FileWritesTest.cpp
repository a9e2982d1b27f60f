// The platform's writes of the user's files under real faults: a full disk, a read-only mount, a second file
// system, a kill in the middle. Whatever happens, a file's name holds the old file or the whole new one, never
// half of one; a failure says why; what a kill leaves behind goes at the next write there.

#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using mlt::test::CTempFolder;
using mlt::test::CTestMount;
using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

// chown takes plain numbers, so no account needs to exist for these.
constexpr unsigned kOtherUser = 4321;
constexpr unsigned kOtherGroup = 4322;

// lstat does not follow links, so a copied link can be told from a copied file. If it fails, the
// test is marked as failed and the zeroed struct is returned, so the caller's comparisons still
// run.
struct stat StatOf(const CString& path)
{
    struct stat st {};
    EXPECT_EQ(0, ::lstat(WideToUtf8(path).c_str(), &st)) << WideToUtf8(path);
    return st;
}

// The names in the folder, hidden ones too, but not the filler of a full file system.
std::set<std::string> NamesIn(const CString& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(folder))) {
        if (entry.path().filename() != WideToUtf8(CTestMount::kFillerName))
            names.insert(entry.path().filename().string());
    }
    return names;
}

// The same size gives the same bytes, so tests can rebuild the expected content instead of keeping
// it. The pattern repeats every 251 bytes: a block at offset 4096 starts at place 80 of the
// pattern, and a block in the wrong place shows.
std::string PatternedBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7919 % 251);
    return bytes;
}

// The access time is set 100 seconds before the modification time, so a copy that mixes up the two
// is noticed. A link would get the times itself, not its target. A failed ASSERT here returns from
// this helper, and the calling test goes on.
void SetTimes(const CString& path, std::time_t modified)
{
    const timespec times[2] = {{modified - 100, 0}, {modified, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, WideToUtf8(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// The umask belongs to the whole process. Setting it returns the old mask, which the destructor
// puts back, also when an ASSERT leaves the test early. A copy would put it back a second time,
// hence the deleted copying.
class CUmask {
public:
    explicit CUmask(mode_t mask) : m_saved(::umask(mask)) {}
    CUmask(const CUmask&) = delete;
    CUmask& operator=(const CUmask&) = delete;
    ~CUmask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

// --- Rewrites through the temporary file.

struct RewriteCase {
    const char* name;
    std::string fileName;
    // -1: no file there before the rewrite.
    int mode;
    unsigned owner;
    unsigned group;
    // The rewrite runs as this user (0: the superuser).
    unsigned writer;
    int modeAfter;
    unsigned ownerAfter;
    unsigned groupAfter;
};

// googletest finds this through the argument's namespace and prints the case name in place of the
// struct's raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Rewrites : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrites, KeepTheModeOwnerAndGroupOfTheFileTheyReplace)
{
    const RewriteCase& c = GetParam();
    const CUmask umask(022);
    CTempFolder dir;
    // Open to everyone, because a rewrite that runs as another user has to make and rename files
    // in this folder.
    ASSERT_EQ(0, ::chmod(WideToUtf8(dir.Path()).c_str(), 0777));
    const CString path = PathJoin(dir.Path(), Utf8ToCString(c.fileName));
    if (c.mode >= 0) {
        WriteFileBytes(path, "old");
        ASSERT_EQ(0, ::chown(WideToUtf8(path).c_str(), c.owner, c.group));
        ASSERT_EQ(0, ::chmod(WideToUtf8(path).c_str(), static_cast<mode_t>(c.mode)));
    }
    // Gives 0 for success, so the direct call and the one through RunAsUser can be checked in the
    // same way.
    const auto rewrite = [&path] { return WriteWholeFileAtomically(path, "new") ? 0 : 1; };
    ASSERT_EQ(0, c.writer == 0 ? rewrite() : mlt::test::RunAsUser(c.writer, rewrite));

    EXPECT_EQ("new", ReadFileBytes(path));
    const struct stat after = StatOf(path);
    EXPECT_EQ(static_cast<unsigned>(c.modeAfter), after.st_mode & 07777);
    EXPECT_EQ(c.ownerAfter, after.st_uid);
    EXPECT_EQ(c.groupAfter, after.st_gid);
    // NamesIn lists hidden names too, so a temporary that starts with a dot would show here.
    EXPECT_EQ(std::set<std::string>{c.fileName}, NamesIn(dir.Path())) << "no temporary is left";
}

// In the third case the writer owns the file but is not in group 4322. An ordinary user cannot
// give a file to a group they do not belong to, so it ends with group 4321 and the rewrite still
// succeeds. The new file gets 0666 less the umask 022, which is 0644. A name of 255 bytes is the
// longest that common Linux file systems take, so a temporary named by adding to it would be
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, Rewrites,
    ::testing::Values(RewriteCase{"APrivatePhotoStaysPrivate", "photo.jpg", 0600, 0, 0, 0, 0600, 0, 0},
        RewriteCase{"AnotherUsersPhotoStaysTheirs", "photo.jpg", 0640, kOtherUser, kOtherGroup, 0, 0640, kOtherUser,
            kOtherGroup},
        RewriteCase{"AGroupTheWriterIsNotInIsNotKeptButTheRewriteIsDone", "photo.jpg", 0664, kOtherUser, kOtherGroup,
            kOtherUser, 0664, kOtherUser, kOtherUser},
        RewriteCase{"ANewFileGetsWhatTheUmaskLeaves", "new.ini", -1, 0, 0, 0, 0644, 0, 0},
        RewriteCase{"TheLongestNameTakesATemporaryThatFits", std::string(255, 'n'), 0600, 0, 0, 0, 0600, 0, 0}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

// An access list letting one more user read the file, in the kernel's form: a version, then tag, rights and id of
// each entry in the order of their tags.
std::string AccessListLettingRead(std::uint32_t user)
{
    std::string list;
    // Appends the lowest bytes of the value, the least significant first: add(2, 4) gives 02 00 00
    // 00.
    const auto add = [&list](std::uint32_t value, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i)
            list += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    add(2, 4);
    // An entry takes 2 + 2 + 4 bytes, so the five of them after the four-byte version make 44. The
    // entry for the additional user carries an id; the other four hold kNoId in its place.
    for (const auto& [tag, rights, id] : {std::tuple{0x01u, 6u, kNoId}, std::tuple{0x02u, 4u, user},
             std::tuple{0x04u, 4u, kNoId}, std::tuple{0x10u, 4u, kNoId}, std::tuple{0x20u, 0u, kNoId}}) {
        add(tag, 2);
        add(rights, 2);
        add(id, 4);
    }
    return list;
}

// A failure gives an empty text, the same as an attribute that is not there. A value longer than
// the 256 bytes of the buffer counts as a failure too, so tests have to store shorter ones.
std::string AttributeOf(const CString& path, const char* name)
{
    std::string value(256, '\0');
    const ssize_t size = ::getxattr(WideToUtf8(path).c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<size_t>(size));
    return value;
}

// What other programs keep beside a picture's bytes (a comment, tags, who else may read it) is the file's as much
// as its mode is.
TEST(RewrittenFiles, KeepTheExtendedAttributesOfTheFileTheyReplace)
{
    CTempFolder dir;
    const CString path = dir.File(u"photo.jpg");
    const CString conversion = dir.File(u"photo.png");
    const std::string comment = "harbour at dawn";
    const std::string accessList = AccessListLettingRead(kOtherUser);
    WriteFileBytes(path, "old");
    ASSERT_EQ(0, ::chmod(WideToUtf8(path).c_str(), 0640));
    const std::string native = WideToUtf8(path);
    // The second call runs only when the first succeeded, so errno belongs to the call that
    // failed.
    if (::setxattr(native.c_str(), "user.xdg.comment", comment.data(), comment.size(), 0) != 0
        || ::setxattr(native.c_str(), "system.posix_acl_access", accessList.data(), accessList.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no extended attributes here: " << std::strerror(errno);
    // The list is read back and serves as the reference, so the comparison holds in whatever form
    // the file system returns it.
    const std::string keptList = AttributeOf(path, "system.posix_acl_access");

    // The cases run in this order on the same photo.jpg: the second takes its attributes from the
    // file that the first has just rewritten, so a loss in the first would show in both.
    const struct {
        const char* how;
        std::function<bool()> rewrite;
        CString result;
    } cases[] = {
        {"rewritten through a temporary", [&path] { return WriteWholeFileAtomically(path, "new"); }, path},
        {"converted beside it",
            [&path, &conversion] {
                WriteFileBytes(conversion, "new");
                // Returns 0 for success. Beyond mode and owner, the checks below expect it to
                // carry the extended attributes and the access list over.
                return TakeModeAndOwnerOf(conversion, path) == 0;
            },
            conversion},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.rewrite()) << c.how;
        EXPECT_EQ("new", ReadFileBytes(c.result)) << c.how;
        EXPECT_EQ(comment, AttributeOf(c.result, "user.xdg.comment")) << c.how;
        EXPECT_EQ(keptList, AttributeOf(c.result, "system.posix_acl_access")) << c.how;
        EXPECT_EQ(0640u, StatOf(c.result).st_mode & 07777) << c.how;
    }
}

enum class DiskTrouble { Full, ReadOnly, WriteProtectedFile };

struct FailedRewriteCase {
    const char* name;
    DiskTrouble trouble;
    int error;
};

void PrintTo(const FailedRewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedRewrites : public ::testing::TestWithParam<FailedRewriteCase> {};

TEST_P(FailedRewrites, LeaveTheOriginalWholeNoTemporaryAndSayWhy)
{
    const FailedRewriteCase& c = GetParam();
    CTempFolder dir;
    const CString folder = dir.File(u"pictures");
    ASSERT_TRUE(CreateFolder(folder));
    CTestMount mount(folder);
    const CString path = PathJoin(folder, u"photo.jpg");
    // The order differs by case. A fresh file system starts empty, so the picture is written after
    // mounting it and before filling it up. On the read-only mount nothing can be made any more,
    // so there the picture comes first.
    if (c.trouble == DiskTrouble::Full) {
        if (!mount.Fresh(64 * 1024))
            GTEST_SKIP() << "mounting a small file system is not allowed here";
        WriteFileBytes(path, "old");
        ASSERT_TRUE(mount.Fill());
    } else if (c.trouble == DiskTrouble::ReadOnly) {
        WriteFileBytes(path, "old");
        if (!mount.ReadOnly())
            GTEST_SKIP() << "mounting the folder read-only is not allowed here";
    } else {
        // The user took every write permission away: the file is not to change, though its folder may.
        WriteFileBytes(path, "old");
        // The kernel lets the superuser write a file of mode 0444, yet EACCES is expected from
        // them as well, so the rewrite cannot go by a successful open alone.
        ASSERT_EQ(0, ::chmod(WideToUtf8(path).c_str(), 0444));
    }

    // Cleared so that an older value cannot pass for the reason, and saved in error before the
    // checks, whose own calls may change it.
    errno = 0;
    CReplacingFile file(path);
    const std::string bytes = PatternedBytes(256 * 1024);
    // Commit is not tried after a failed Write, so errno is not overwritten by a second attempt.
    // The failure may come from either step.
    const bool written = file.Write(bytes.data(), bytes.size()) && file.Commit();
    const int error = errno;
    EXPECT_FALSE(written);
    EXPECT_EQ(c.error, error) << std::strerror(error);
    EXPECT_EQ("old", ReadFileBytes(path));
    // file is still in scope here, so its temporary has to be gone once the rewrite has failed,
    // not just when the object is destroyed.
    EXPECT_EQ(std::set<std::string>{"photo.jpg"}, NamesIn(folder));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRewrites,
    ::testing::Values(FailedRewriteCase{"FullDisk", DiskTrouble::Full, ENOSPC},
        FailedRewriteCase{"ReadOnlyDisk", DiskTrouble::ReadOnly, EROFS},
        FailedRewriteCase{"WriteProtectedFile", DiskTrouble::WriteProtectedFile, EACCES}),
    [](const ::testing::TestParamInfo<FailedRewriteCase>& info) { return std::string(info.param.name); });

// In a folder shared by several users, a picture another user keeps to themselves for writing is not the writer's to
// change: renamed over, it would become the writer's, and its owner could no longer write it.
TEST(RewritesByAnotherUser, LeaveAFileTheyMayNotWriteAsItWasAndWhoseItWas)
{
    // Neither the owner nor the group of the picture, so the last digit of 0644 applies: reading
    // is allowed, writing is not. The folder's 0777 would allow a rename, which leaves the file's
    // own mode as the one thing in the way.
    constexpr unsigned kWriter = 4323;
    CTempFolder dir;
    ASSERT_EQ(0, ::chmod(WideToUtf8(dir.Path()).c_str(), 0777));
    const CString path = dir.File(u"photo.jpg");
    WriteFileBytes(path, "old");
    ASSERT_EQ(0, ::chown(WideToUtf8(path).c_str(), kOtherUser, kOtherGroup));
    ASSERT_EQ(0, ::chmod(WideToUtf8(path).c_str(), 0644));

    const int result = mlt::test::RunAsUser(kWriter, [&path] {
        errno = 0;
        CReplacingFile file(path);
        // Hands errno back as the result. A failure that left errno at 0 would look like success
        // here and then miss the EACCES expected below.
        return file.Write("new", 3) && file.Commit() ? 0 : errno;
    });

    EXPECT_EQ(EACCES, result) << std::strerror(result);
    EXPECT_EQ("old", ReadFileBytes(path));
    EXPECT_EQ(kOtherUser, StatOf(path).st_uid);
    EXPECT_EQ(std::set<std::string>{"photo.jpg"}, NamesIn(dir.Path())) << "no temporary is left";
}

TEST(KilledRewrites, LeaveTheOriginalWholeAndTheirTemporaryGoesAtTheNextWriteThere)
{
    CTempFolder dir;
    const CString path = dir.File(u"photo.jpg");
    WriteFileBytes(path, "old");
    const bool killed = mlt::test::KillChildAtFirstEntryIn(dir.Path(), [&path] {
        CReplacingFile file(path);
        const std::string bytes = PatternedBytes(1 << 20);
        // Ends only when a write fails and is followed by no Commit, so the child cannot put a
        // finished file under the name before it is killed.
        while (file.Write(bytes.data(), bytes.size())) {}
    });
    ASSERT_TRUE(killed);
    EXPECT_EQ("old", ReadFileBytes(path));

    // A killed process runs no destructors, so its temporary can go only through a later write.
    // This one has to succeed beside the leftover and clear it away.
    ASSERT_TRUE(WriteWholeFileAtomically(path, "new"));
    EXPECT_EQ("new", ReadFileBytes(path));
    EXPECT_EQ(std::set<std::string>{"photo.jpg"}, NamesIn(dir.Path()));
}

// --- Copies.

TEST(Copies, KeepTheSourcesModeAndTimesForFilesAndWholeFolders)
{
    CTempFolder dir;
    const CString tree = dir.File(u"trip");
    WriteFileBytes(PathJoin(tree, u"a.jpg"), "a");
    WriteFileBytes(PathJoin(tree, u"day 2/b.jpg"), PatternedBytes(3 << 20));
    WriteFileBytes(PathJoin(tree, u".hidden"), "h");
    ASSERT_EQ(0, ::symlink("a.jpg", WideToUtf8(PathJoin(tree, u"link.jpg")).c_str()));
    ASSERT_EQ(0, ::chmod(WideToUtf8(PathJoin(tree, u"a.jpg")).c_str(), 0600));
    ASSERT_EQ(0, ::chmod(WideToUtf8(PathJoin(tree, u"day 2")).c_str(), 0750));
    constexpr std::time_t kTaken = 1'000'000'000;
    SetTimes(PathJoin(tree, u"a.jpg"), kTaken);
    SetTimes(PathJoin(tree, u"day 2/b.jpg"), kTaken + 1);
    // The folder's time comes last, because making entries in a folder sets its modification time
    // to now. The three times are a second apart, so one put on the wrong entry shows.
    SetTimes(PathJoin(tree, u"day 2"), kTaken + 2);

    ASSERT_EQ(0, CopyFileToNew(PathJoin(tree, u"a.jpg"), dir.File(u"a copy.jpg")));
    EXPECT_EQ(kTaken, StatOf(dir.File(u"a copy.jpg")).st_mtime);
    EXPECT_EQ(0600u, StatOf(dir.File(u"a copy.jpg")).st_mode & 07777);

    ASSERT_EQ(0, CopyFolderToNew(tree, dir.File(u"trip copy")));
    const CString copy = dir.File(u"trip copy");
    EXPECT_EQ((std::set<std::string>{".hidden", "a.jpg", "day 2", "link.jpg"}), NamesIn(copy));
    EXPECT_EQ(PatternedBytes(3 << 20), ReadFileBytes(PathJoin(copy, u"day 2/b.jpg")));
    EXPECT_EQ(kTaken + 1, StatOf(PathJoin(copy, u"day 2/b.jpg")).st_mtime);
    // Holds only if the copy sets a folder's time after filling it, for the same reason as above.
    EXPECT_EQ(kTaken + 2, StatOf(PathJoin(copy, u"day 2")).st_mtime);
    EXPECT_EQ(0750u, StatOf(PathJoin(copy, u"day 2")).st_mode & 07777);
    EXPECT_EQ(0600u, StatOf(PathJoin(copy, u"a.jpg")).st_mode & 07777);
    EXPECT_TRUE(S_ISLNK(StatOf(PathJoin(copy, u"link.jpg")).st_mode)) << "a link is copied as a link";

    // The target's name is taken by the copy just made, so a second copy is refused rather than
    // merged into it.
    EXPECT_EQ(EEXIST, CopyFolderToNew(tree, copy));
    // The target lies inside the source, where the copy would come upon its own output as
    // something more to copy.
    EXPECT_EQ(EINVAL, CopyFolderToNew(tree, PathJoin(tree, u"day 2/trip"))) << "never into itself";
    EXPECT_EQ(ENOENT, CopyFolderToNew(dir.File(u"gone"), dir.File(u"new")));
    EXPECT_FALSE(PathExists(dir.File(u"new")));
}

TEST(Copies, ThatRunOutOfSpaceLeaveNothingOfThemselves)
{
    CTempFolder dir;
    const CString tree = dir.File(u"trip");
    // Three files of 40 KiB make 120 KiB, more than the 96 KiB of the target. The space runs out
    // partway through the tree, and what has already been copied has to be removed again.
    for (const char16_t* name : {u"1.jpg", u"2.jpg", u"3.jpg"})
        WriteFileBytes(PathJoin(tree, name), PatternedBytes(40 * 1024));
    const CString target = dir.File(u"card");
    ASSERT_TRUE(CreateFolder(target));
    CTestMount mount(target);
    if (!mount.Fresh(96 * 1024))
        GTEST_SKIP() << "mounting a small file system is not allowed here";
    EXPECT_EQ(ENOSPC, CopyFolderToNew(tree, PathJoin(target, u"trip")));
    EXPECT_TRUE(NamesIn(target).empty());
}

// A copy over a file stands in for it: the target holds the old file or the whole copy, never half of one.
TEST(CopiesOver, ReplaceTheTargetWholeOrLeaveIt)
{
    CTempFolder dir;
    const CString target = dir.File(u"card");
    ASSERT_TRUE(CreateFolder(target));
    CTestMount mount(target);
    if (!mount.Fresh(96 * 1024))
        GTEST_SKIP() << "mounting a small file system is not allowed here";
    const CString small = dir.File(u"small.db");
    const CString large = dir.File(u"large.db");
    // The sizes are chosen for the 96 KiB target: the large file would fit alone, but 80 KiB
    // beside the 20 KiB backup make 100. The copy fails because the old file stays until the new
    // one is whole.
    WriteFileBytes(small, PatternedBytes(20 * 1024));
    WriteFileBytes(large, PatternedBytes(80 * 1024));
    ASSERT_EQ(0, ::chmod(WideToUtf8(small).c_str(), 0640));
    const CString backup = PathJoin(target, u"MltTb.db.bak");
    WriteFileBytes(backup, "older backup");

    ASSERT_EQ(0, CopyFileOver(small, backup));
    EXPECT_EQ(PatternedBytes(20 * 1024), ReadFileBytes(backup));
    EXPECT_EQ(0640u, StatOf(backup).st_mode & 07777);
    EXPECT_TRUE(SyncFolder(target));

    EXPECT_EQ(ENOSPC, CopyFileOver(large, backup)) << "the old copy and the new one do not fit together";
    EXPECT_EQ(PatternedBytes(20 * 1024), ReadFileBytes(backup));
    // A missing source must be noticed without touching the backup, whose name and content are to
    // stay.
    EXPECT_EQ(ENOENT, CopyFileOver(dir.File(u"gone.db"), backup));
    EXPECT_EQ(std::set<std::string>{"MltTb.db.bak"}, NamesIn(target)) << "nothing of a failed copy is left";
}

// --- Moves to another file system.

enum class MoveTrouble { None, FullTarget, ReadOnlySource, TakenName };

struct CrossMoveCase {
    const char* name;
    bool folder;
    MoveTrouble trouble;
    int error;
};

void PrintTo(const CrossMoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrossDeviceMoves : public ::testing::TestWithParam<CrossMoveCase> {};

TEST_P(CrossDeviceMoves, MoveWholeOrNotAtAll)
{
    const CrossMoveCase& c = GetParam();
    CTempFolder dir;
    const CString sourceFolder = dir.File(u"pictures");
    const CString targetFolder = dir.File(u"card");
    const CString source = PathJoin(sourceFolder, c.folder ? u"trip" : u"photo.jpg");
    const CString target = PathJoin(targetFolder, c.folder ? u"trip" : u"photo.jpg");
    const std::string bytes = PatternedBytes(200 * 1024);
    constexpr std::time_t kTaken = 1'000'000'000;
    if (c.folder) {
        WriteFileBytes(PathJoin(source, u"a.jpg"), bytes);
        WriteFileBytes(PathJoin(source, u"day 2/b.jpg"), "b");
        SetTimes(PathJoin(source, u"a.jpg"), kTaken);
    } else {
        WriteFileBytes(source, bytes);
        ASSERT_EQ(0, ::chmod(WideToUtf8(source).c_str(), 0600));
        SetTimes(source, kTaken);
    }
    // What other programs keep beside the bytes goes along, on the folder as on its pictures.
    const std::string comment = "harbour at dawn";
    // The paths that carry the comment: the folder and its first picture, or the single file. It
    // is used on the source before the move and on whichever side holds the picture afterwards.
    const auto commented = [&c](const CString& path) {
        return c.folder ? std::vector{path, PathJoin(path, u"a.jpg")} : std::vector{path};
    };
    // A file system without user attributes is no failure here: the flag turns false and the
    // attribute check at the end is left out, while the rest still runs.
    bool attributes = true;
    for (const CString& path : commented(source))
        attributes = attributes
            && ::setxattr(WideToUtf8(path).c_str(), "user.xdg.comment", comment.data(), comment.size(), 0) == 0;
    ASSERT_TRUE(CreateFolder(targetFolder));
    CTestMount targetMount(targetFolder);
    CTestMount sourceMount(sourceFolder);
    // Mounting puts the target on a file system of its own, where a rename from the source fails
    // and the move has to copy and then delete. The source was filled above, before its mount
    // turns read-only, and that mount is tried just in the case that asks for it.
    const bool mounted = c.trouble == MoveTrouble::FullTarget ? targetMount.Full() : targetMount.Fresh(8 << 20);
    if (!mounted || (c.trouble == MoveTrouble::ReadOnlySource && !sourceMount.ReadOnly()))
        GTEST_SKIP() << "mounting file systems is not allowed here";
    // Written after the mount, which would otherwise hide it.
    if (c.trouble == MoveTrouble::TakenName)
        WriteFileBytes(target, "another picture");

    // Cleared before the move and saved right after it, since the checks make system calls too.
    // errno means something only after a failure, so a successful move counts as 0 below.
    errno = 0;
    const bool moved = MoveFile(source, target);
    const int error = errno;

    EXPECT_EQ(c.error == 0, moved);
    EXPECT_EQ(c.error, moved ? 0 : error) << std::strerror(error);
    // The side that must hold the picture now. The same checks of bytes, time and mode serve both
    // outcomes, so a refused move has to leave the source as complete as a finished one leaves the
    // target.
    const CString whole = moved ? target : source;
    EXPECT_EQ(bytes, ReadFileBytes(c.folder ? PathJoin(whole, u"a.jpg") : whole));
    EXPECT_EQ(kTaken, StatOf(c.folder ? PathJoin(whole, u"a.jpg") : whole).st_mtime);
    if (c.folder) {
        EXPECT_EQ("b", ReadFileBytes(PathJoin(whole, u"day 2/b.jpg")));
    } else {
        EXPECT_EQ(0600u, StatOf(whole).st_mode & 07777);
    }
    if (attributes) {
        for (const CString& path : commented(whole))
            EXPECT_EQ(comment, AttributeOf(path, "user.xdg.comment")) << WideToUtf8(path);
    }
    EXPECT_EQ(!moved, PathExists(source)) << "the original goes only once the copy is in place";
    std::set<std::string> expectedInTarget;
    // A taken name keeps its one entry, the other picture. On the full disk nothing is expected,
    // as NamesIn leaves the filler out.
    if (moved || c.trouble == MoveTrouble::TakenName)
        expectedInTarget.insert(WideToUtf8(PathFileName(target)));
    EXPECT_EQ(expectedInTarget, NamesIn(targetFolder)) << "nothing half or hidden is left";
    if (c.trouble == MoveTrouble::TakenName) {
        EXPECT_EQ("another picture", ReadFileBytes(target));
    }
}

// From a read-only disk the bytes could be copied but the original not removed. EROFS and an empty
// target are expected then, not a picture in both places.
INSTANTIATE_TEST_SUITE_P(Cases, CrossDeviceMoves,
    ::testing::Values(CrossMoveCase{"AFile", false, MoveTrouble::None, 0},
        CrossMoveCase{"AFolderTree", true, MoveTrouble::None, 0},
        CrossMoveCase{"AFileOntoAFullDisk", false, MoveTrouble::FullTarget, ENOSPC},
        CrossMoveCase{"AFolderOntoAFullDisk", true, MoveTrouble::FullTarget, ENOSPC},
        CrossMoveCase{"AFileFromAReadOnlyDisk", false, MoveTrouble::ReadOnlySource, EROFS},
        CrossMoveCase{"AFolderFromAReadOnlyDisk", true, MoveTrouble::ReadOnlySource, EROFS},
        CrossMoveCase{"AFileOntoATakenName", false, MoveTrouble::TakenName, EEXIST}),
    [](const ::testing::TestParamInfo<CrossMoveCase>& info) { return std::string(info.param.name); });

class KilledCrossDeviceMoves : public ::testing::TestWithParam<bool> {};

TEST_P(KilledCrossDeviceMoves, LeaveNoHalfPictureUnderTheNameAndTheRetryMovesIt)
{
    const bool folder = GetParam();
    CTempFolder dir;
    const CString targetFolder = dir.File(u"card");
    const CString source = dir.File(folder ? u"pictures/trip" : u"pictures/photo.jpg");
    // The target keeps the source's last component, trip or photo.jpg, so both kinds go through
    // the same steps.
    const CString target = PathJoin(targetFolder, PathFileName(source));
    // Large enough that the copy is still running when the kill comes.
    const std::string bytes = PatternedBytes(32 << 20);
    const CString sourceFile = folder ? PathJoin(source, u"a.jpg") : source;
    WriteFileBytes(sourceFile, bytes);
    ASSERT_TRUE(CreateFolder(targetFolder));
    CTestMount mount(targetFolder);
    // 128 MiB hold the leftover of the killed attempt and a second whole copy of 32 MiB together,
    // so the retry cannot fail for lack of space.
    if (!mount.Fresh(128 << 20))
        GTEST_SKIP() << "mounting a second file system is not allowed here";

    const bool killed
        = mlt::test::KillChildAtFirstEntryIn(targetFolder, [&source, &target] { MoveFile(source, target); });
    ASSERT_TRUE(killed);
    EXPECT_FALSE(PathExists(target)) << "no half picture under the picture's name";
    EXPECT_EQ(bytes, ReadFileBytes(sourceFile));

    // The same source and target as before: what the killed attempt left must neither block the
    // move nor be taken for a finished copy.
    ASSERT_TRUE(MoveFile(source, target)) << std::strerror(errno);
    EXPECT_EQ(bytes, ReadFileBytes(folder ? PathJoin(target, u"a.jpg") : target));
    EXPECT_FALSE(PathExists(source));
    EXPECT_EQ(std::set<std::string>{WideToUtf8(PathFileName(target))}, NamesIn(targetFolder))
        << "the killed move's temporary went";
}

INSTANTIATE_TEST_SUITE_P(FileAndFolder, KilledCrossDeviceMoves, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "AFolder" : "AFile"); });

} // namespace
