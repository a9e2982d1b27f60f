/*
 * Exercises path splitting, folder listing, file access, atomic replacement, copies, moves and
 * presence checks. The path tests work on text alone; the disk tests lay out files, links, pipes
 * and modes in a temporary folder, call the platform functions and compare their answers with what
 * the disk then holds. Two rules recur: a refused operation leaves its target as it was, and no
 * temporary file stays behind.
 */
#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using mlt::test::CTempFolder;
using mlt::test::WriteFileBytes;

namespace {

TEST(Paths, JoinAndSplit)
{
    EXPECT_EQ(CString(u"/a/b.jpg"), PathJoin(u"/a", u"b.jpg"));
    // Separators on both sides of the joint collapse into one.
    EXPECT_EQ(CString(u"/a/b.jpg"), PathJoin(u"/a/", u"/b.jpg"));
    EXPECT_EQ(CString(u"b.jpg"), PathJoin(u"", u"b.jpg"));
    EXPECT_EQ(CString(u"/b"), PathJoin(u"/", u"b"));
    EXPECT_EQ(CString(u"b.jpg"), PathFileName(u"/a/b.jpg"));
    EXPECT_EQ(CString(u"b.jpg"), PathFileName(u"b.jpg"));
    EXPECT_EQ(CString(u"/a"), PathFolder(u"/a/b.jpg"));
    // The folder of an entry right under the root is the root, while a bare name has an empty
    // folder.
    EXPECT_EQ(CString(u"/"), PathFolder(u"/a"));
    EXPECT_EQ(CString(u""), PathFolder(u"a"));
    // The dot of the folder x.y does not count: the extension is looked for in the last component,
    // which is why the next path has none.
    EXPECT_EQ(CString(u"JPG"), PathExtension(u"/x.y/photo.JPG"));
    EXPECT_EQ(CString(u""), PathExtension(u"/x.y/photo"));
    EXPECT_TRUE(IsHiddenName(u".cache"));
    // The parent entry starts with a dot and still is no hidden name.
    EXPECT_FALSE(IsHiddenName(u".."));
    EXPECT_FALSE(IsHiddenName(u"a.b"));
}

TEST(PathParts, TrailingSeparatorsDecideTheRootAndTheEmptyPathOnce)
{
    // The root keeps its separator in both columns, since without it the empty path would be left.
    // The empty path gets none, since that would turn it into the root.
    const struct {
        const char16_t* path;
        const char16_t* without;
        const char16_t* with;
        bool root;
    } cases[] = {
        {u"", u"", u"", false},
        {u"/", u"/", u"/", true},
        {u"//", u"/", u"/", true},
        {u"/a", u"/a", u"/a/", false},
        {u"/a/", u"/a", u"/a/", false},
        {u"/a//", u"/a", u"/a/", false},
        {u"a", u"a", u"a/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CString(c.without), PathWithoutTrailingSeparator(c.path)) << WideToUtf8(c.path);
        EXPECT_EQ(CString(c.with), PathWithTrailingSeparator(c.path)) << WideToUtf8(c.path);
        EXPECT_EQ(c.root, IsFileSystemRoot(c.path)) << WideToUtf8(c.path);
    }
}

TEST(FileFind, ListsSortedEntriesWithDotsAndHiddenFlags)
{
    CTempFolder dir;
    WriteFileBytes(dir.File(u"b.JPG"), "12345");
    WriteFileBytes(dir.File(u"a.jpg"), "1");
    WriteFileBytes(dir.File(u".hidden.jpg"), "1");
    WriteFileBytes(dir.File(u"图片.png"), "1");
    ASSERT_TRUE(CreateFolder(dir.File(u"Sub")));

    CFileFind find;
    std::vector<CString> names;
    // FindFile says whether there is a first entry; FindNextFile loads that entry and says whether
    // another follows. The names are therefore read after the call, even when more has just become
    // false. The pattern *.* also has to match Sub, which has no dot.
    bool more = find.FindFile(PathJoin(dir.Path(), u"*.*"));
    while (more) {
        more = find.FindNextFile();
        names.push_back(find.GetFileName());
        if (find.GetFileName() == u"b.JPG") {
            EXPECT_EQ(5, find.GetLength());
            EXPECT_EQ(dir.File(u"b.JPG"), find.GetFilePath());
            CTime created;
            EXPECT_TRUE(find.GetCreationTime(created));
            EXPECT_LE(std::abs(created.GetTime() - std::time(nullptr)), 60);
        }
        const bool expectFolder = find.GetFileName() == u"Sub" || find.IsDots();
        EXPECT_EQ(expectFolder, find.IsDirectory()) << WideToUtf8(find.GetFileName());
        EXPECT_EQ(find.GetFileName() == u".hidden.jpg", find.IsHidden());
        EXPECT_EQ(find.GetFileName() == u"." || find.GetFileName() == u"..", find.IsDots());
    }
    // The order ignores case: Sub comes after b.JPG, though a capital S has a lower code than a
    // small b.
    EXPECT_EQ((std::vector<CString>{u".", u"..", u".hidden.jpg", u"a.jpg", u"b.JPG", u"Sub", u"图片.png"}), names);
}

TEST(FileFind, WildcardsMatchWithoutCase)
{
    CTempFolder dir;
    WriteFileBytes(dir.File(u"a.JPG"), "1");
    WriteFileBytes(dir.File(u"b.jpg"), "1");
    WriteFileBytes(dir.File(u"c.png"), "1");
    CFileFind find;
    std::vector<CString> names;
    // The same protocol as above: the body still runs for the last entry, for which FindNextFile
    // returns false.
    for (bool more = find.FindFile(dir.File(u"*.jpg")); more;) {
        more = find.FindNextFile();
        names.push_back(find.GetFileName());
    }
    EXPECT_EQ((std::vector<CString>{u"a.JPG", u"b.jpg"}), names);
    EXPECT_FALSE(find.FindFile(dir.File(u"missing/*")));
}

TEST(File, ReadWriteSeekAndLength)
{
    CTempFolder dir;
    const CString path = dir.File(u"blob.db");
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate));
    ASSERT_TRUE(file.Write("hello world", 11));
    EXPECT_EQ(11, file.GetLength());
    EXPECT_EQ(6, file.Seek(6, CFile::begin));
    char buf[16] = {};
    // From offset 6 of 11 bytes a request for 16 gets the 5 that are left. The zeroed buffer ends
    // the text for the comparison below.
    EXPECT_EQ(5, file.Read(buf, 16));
    EXPECT_STREQ("world", buf);
    EXPECT_EQ(11, file.SeekToEnd());
    ASSERT_TRUE(file.SetLength(5));
    file.Close();

    ASSERT_TRUE(file.Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate));
    EXPECT_EQ(5, file.GetLength()) << "modeNoTruncate keeps the content";
    CFile moved(std::move(file));
    // The moved-from object is looked at on purpose: it must have given up the open file, or two
    // objects would close the same one.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(CFile().Open(dir.File(u"missing/x"), CFile::modeRead));
}

// A named pipe or a device where a file's bytes are looked for is no file: each way of the platform to a file's
// bytes refuses it at once. An open of the pipe would wait for its other end, and hold a worker or the window with
// it for ever; a device would be read as a file of endless or no bytes.
TEST(File, ANamedPipeOrADeviceWhereAFileIsLookedForIsRefusedAtOnce)
{
    CTempFolder dir;
    const CString pipe = dir.File(u"pipe.jpg");
    ASSERT_EQ(0, ::mkfifo(WideToUtf8(pipe).c_str(), 0600));
    const CString device = dir.File(u"device.jpg");
    // A link reaches a device without making a device node, which needs privileges. The kind has
    // to be judged on what the link leads to, since the link itself is no device.
    ASSERT_EQ(0, ::symlink("/dev/null", WideToUtf8(device).c_str()));
    // Empty, as the pipe and the device look: only their kind tells them from it.
    const CString empty = dir.File(u"empty.jpg");
    WriteFileBytes(empty, "");
    const CString copy = dir.File(u"copy.jpg");
    const CString kept = dir.File(u"kept.jpg");
    WriteFileBytes(kept, "kept");

    // Each entry returns true when the call was refused. The two copies also look at the target:
    // copy.jpg must not appear, and kept.jpg must still hold its four bytes.
    const struct {
        const char* what;
        std::function<bool(const CString& path)> refuses;
    } reads[] = {
        {"compared as the first file", [&](const CString& path) { return !HaveSameContent(path, empty); }},
        {"compared as the second file", [&](const CString& path) { return !HaveSameContent(empty, path); }},
        {"copied to a new file",
            [&](const CString& path) { return CopyFileToNew(path, copy) != 0 && !PathExists(copy); }},
        {"copied over a file",
            [&](const CString& path) {
                return CopyFileOver(path, kept) != 0 && mlt::test::ReadFileBytes(kept) == "kept";
            }},
        {"read whole",
            [](const CString& path) {
                std::string bytes;
                return !ReadWholeFile(path, bytes);
            }},
        {"read when small",
            [](const CString& path) {
                std::string bytes;
                return !ReadSmallFile(path, 1024, bytes);
            }},
        {"opened to read", [](const CString& path) { return !CFile().Open(path, CFile::modeRead); }},
        {"opened to write",
            [](const CString& path) {
                return !CFile().Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate);
            }},
    };
    for (const CString& path : {pipe, device}) {
        for (const auto& read : reads) {
            SCOPED_TRACE(WideToUtf8(PathFileName(path)) + " " + read.what);
            // Starts as false, so a call that does not come to its end counts as a failure here
            // too.
            bool refused = false;
            EXPECT_TRUE(mlt::test::EndsWithoutWaitingOnPipe(pipe, [&] { refused = read.refuses(path); }))
                << "it waited for the pipe's other end";
            EXPECT_TRUE(refused);
        }
    }
    // stat asks for the kind without opening the pipe, so the check itself cannot wait for the
    // other end.
    struct stat status {};
    ASSERT_EQ(0, ::stat(WideToUtf8(pipe).c_str(), &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe is left as it was";
}

TEST(File, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries)
{
    CTempFolder dir;
    const CString path = dir.File(u"settings.ini");
    ASSERT_TRUE(WriteWholeFileAtomically(path, "first"));
    ASSERT_TRUE(WriteWholeFileAtomically(path, "second"));
    EXPECT_EQ("second", mlt::test::ReadFileBytes(path));
    CFileFind find;
    int files = 0;
    for (bool more = find.FindFile(dir.Path()); more;) {
        more = find.FindNextFile();
        files += find.IsDots() ? 0 : 1;
    }
    EXPECT_EQ(1, files);
    EXPECT_FALSE(WriteWholeFileAtomically(dir.File(u"missing/x.ini"), "x"));
}

TEST(File, ReplacingFileWrittenInPiecesLandsWholeOnlyOnCommit)
{
    CTempFolder dir;
    const CString path = dir.File(u"picture.jpg");
    ASSERT_TRUE(WriteWholeFileAtomically(path, "old"));
    // Pieces that add up past the size at which writing to the disk starts in the background.
    std::string expected;
    const auto writePieces = [&expected](CReplacingFile& file) {
        expected.clear();
        for (int piece = 0; piece < 40; ++piece) {
            // Lengths run from 65536 to 65575 bytes, 2,622,220 in all, and the letter changes from
            // piece to piece, so a piece that is lost, doubled or swapped shows in the comparison.
            const std::string bytes(64 * 1024 + piece, static_cast<char>('a' + piece % 26));
            // A failed ASSERT in a lambda leaves the lambda alone; the test itself goes on.
            ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
            expected += bytes;
        }
    };
    {
        // Goes out of scope without a Commit, so its destructor has to drop what was written.
        CReplacingFile abandoned(path);
        ASSERT_TRUE(abandoned.IsOpen());
        writePieces(abandoned);
    }
    EXPECT_EQ("old", mlt::test::ReadFileBytes(path));
    // directory_iterator leaves out the two dot entries but lists hidden names, so a count of 1
    // means picture.jpg and no temporary.
    EXPECT_EQ(1U,
        static_cast<std::size_t>(std::distance(
            std::filesystem::directory_iterator(ToFsPath(dir.Path())), std::filesystem::directory_iterator())));

    CReplacingFile file(path);
    writePieces(file);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(expected, mlt::test::ReadFileBytes(path));
    // After the commit the object takes no more bytes.
    EXPECT_FALSE(file.Write("x", 1));
    // A constructor returns nothing, so the missing folder shows in the first Write.
    EXPECT_FALSE(CReplacingFile(dir.File(u"missing/x.jpg")).Write("x", 1));
}

TEST(FolderEntries, AnswerAsPathExistsOnTheWholePath)
{
    CTempFolder dir;
    // Carries its separator, because the loop below joins path and name as plain text.
    const CString folder = dir.Path() + u"/";
    WriteFileBytes(dir.File(u"a.jpg"), "1");
    WriteFileBytes(dir.File(u"图片.png"), "1");
    ASSERT_TRUE(CreateFolderTree(dir.File(u"sub")));
    WriteFileBytes(dir.File(u"sub/inner.jpg"), "1");
    ASSERT_EQ(0, ::symlink("a.jpg", WideToUtf8(dir.File(u"link.jpg")).c_str()));
    ASSERT_EQ(0, ::symlink("gone.jpg", WideToUtf8(dir.File(u"dangling.jpg")).c_str()));
    ASSERT_EQ(0, ::symlink(WideToUtf8(dir.Path()).c_str(), WideToUtf8(dir.File(u"linked")).c_str()));
    WriteFileBytes(dir.File(u"removed.jpg"), "1");

    // The folder itself, the same folder through a link, a missing one, a file in a folder's
    // place, and the empty path, with which the joined text is just the name.
    const CString folders[] = {folder, dir.File(u"linked/"), dir.File(u"missing/"), dir.File(u"a.jpg/"), u""};
    // The empty name asks for the folder itself. The absolute name catches a lookup relative to an
    // open folder: the system calls for that ignore the folder when a name starts with a slash,
    // while the joined text would name something else.
    const CString names[] = {u"a.jpg", u"图片.png", u"none.jpg", u"link.jpg", u"dangling.jpg", u"sub", u"sub/inner.jpg",
        u"", dir.File(u"a.jpg"), u"removed.jpg"};
    for (const CString& path : folders) {
        const CFolderEntries entries(path);
        // Changes after the folder was opened count.
        if (path == folder) {
            ASSERT_TRUE(DeleteFile(dir.File(u"removed.jpg")));
        }
        for (const CString& name : names) {
            EXPECT_EQ(PathExists(path + name), entries.Exists(name)) << WideToUtf8(path) << " + " << WideToUtf8(name);
        }
    }
    // Fixed answers beside the comparison, which would also hold if both functions were wrong in
    // the same way.
    EXPECT_TRUE(CFolderEntries(folder).Exists(u"sub/inner.jpg"));
    EXPECT_FALSE(CFolderEntries(folder).Exists(u"removed.jpg"));
}

TEST(File, MoveNeverReplacesAndCopyObeysFailIfExists)
{
    CTempFolder dir;
    WriteFileBytes(dir.File(u"a"), "A");
    WriteFileBytes(dir.File(u"b"), "B");
    EXPECT_FALSE(MoveFile(dir.File(u"a"), dir.File(u"b")));
    EXPECT_FALSE(CopyFile(dir.File(u"a"), dir.File(u"b"), true));
    EXPECT_TRUE(CopyFile(dir.File(u"a"), dir.File(u"b"), false));
    EXPECT_EQ("A", mlt::test::ReadFileBytes(dir.File(u"b")));
    EXPECT_TRUE(MoveFile(dir.File(u"a"), dir.File(u"c")));
    EXPECT_FALSE(PathExists(dir.File(u"a")));
    EXPECT_TRUE(IsRegularFile(dir.File(u"c")));
    EXPECT_TRUE(CreateFolderTree(dir.File(u"x/y/z")));
    EXPECT_TRUE(IsFolder(dir.File(u"x/y/z")));
}

TEST(File, ACopyToANewFileKeepsBytesAndModeAndNeverReplacesOrLeavesHalfAFile)
{
    CTempFolder dir;
    std::string big(3 << 20, '\0');
    // The pattern repeats every 251 bytes, a length that does not divide the usual block sizes, so
    // a block that is lost or written in the wrong place changes the content. It starts 0, 138,
    // 25.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7919 % 251);
    WriteFileBytes(dir.File(u"big"), big);
    ASSERT_EQ(::chmod(WideToUtf8(dir.File(u"big")).c_str(), 0640), 0);
    ASSERT_EQ(0, CopyFileToNew(dir.File(u"big"), dir.File(u"copy")));
    EXPECT_EQ(big, mlt::test::ReadFileBytes(dir.File(u"copy")));
    struct stat copied {};
    ASSERT_EQ(::stat(WideToUtf8(dir.File(u"copy")).c_str(), &copied), 0);
    // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(copied.st_mode & 07777, 0640u);

    WriteFileBytes(dir.File(u"taken"), "T");
    struct Refusal {
        const char16_t* from;
        const char16_t* to;
        int error;
    };
    // An empty source name stands for the folder itself, which is refused with EINVAL. A missing
    // source gives ENOENT, and the check after the loop shows that no target was made for either.
    for (const Refusal r :
        {Refusal{u"big", u"taken", EEXIST}, Refusal{u"gone", u"new", ENOENT}, Refusal{u"", u"new", EINVAL}}) {
        EXPECT_EQ(r.error, CopyFileToNew(r.from[0] ? dir.File(r.from) : dir.Path(), dir.File(r.to)))
            << WideToUtf8(r.from);
    }
    EXPECT_EQ("T", mlt::test::ReadFileBytes(dir.File(u"taken")));
    EXPECT_FALSE(PathExists(dir.File(u"new")));
}

TEST(File, AMoveNeverReplacesAFileThatAnotherProgramMakesMeanwhile)
{
    CTempFolder dir;
    const std::string target = WideToUtf8(dir.File(u"to"));
    // Which side wins depends on timing, so the race is run many times, with a new source file for
    // each round.
    for (int round = 0; round < 500; ++round) {
        WriteFileBytes(dir.File(u"from"), "moved");
        std::atomic<bool> go{false};
        bool made = false;
        std::thread other([&] {
            // Spinning on the flag lets both sides start as nearly together as possible.
            while (!go) {}
            // O_EXCL makes the open fail when the name is already taken, so this side cannot
            // overwrite a file that was moved there first.
            const int file = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            made = file >= 0 && ::write(file, "other", 5) == 5;
            if (file >= 0)
                ::close(file);
        });
        go = true;
        const bool moved = MoveFile(dir.File(u"from"), dir.File(u"to"));
        // made is a plain bool: the join orders the other thread's write before the reads below.
        other.join();
        // One of the two takes the name; what the other program made is never replaced.
        ASSERT_NE(moved, made) << "round " << round;
        EXPECT_EQ(made ? "other" : "moved", mlt::test::ReadFileBytes(dir.File(u"to")));
        // Both names are cleared whoever won, since the source is still there when the move lost.
        DeleteFile(dir.File(u"to"));
        DeleteFile(dir.File(u"from"));
    }
}

TEST(File, OnlyAPlainAbsenceUnderAReadableFolderIsGone)
{
    CTempFolder dir;
    WriteFileBytes(dir.File(u"here/a.jpg"), "");
    WriteFileBytes(dir.File(u"file"), "");
    WriteFileBytes(dir.File(u"locked/a.jpg"), "");
    // A link to itself: resolving it fails without telling whether anything is there.
    ASSERT_EQ(0, ::symlink("loop", WideToUtf8(dir.File(u"loop")).c_str()));
    ::chmod(WideToUtf8(dir.File(u"locked")).c_str(), 0);
    // A missing component, or a file where a folder should be, proves that the path is gone. A
    // locked folder or a loop hides the answer, so locked/a.jpg is Unknown although it exists.
    const struct {
        const char16_t* path;
        PathPresence presence;
    } cases[] = {
        {u"here/a.jpg", PathPresence::Present},
        {u"here/b.jpg", PathPresence::Gone},
        {u"gone/deeper/b.jpg", PathPresence::Gone},
        {u"file/b.jpg", PathPresence::Gone},
        {u"locked/a.jpg", PathPresence::Unknown},
        {u"locked/b.jpg", PathPresence::Unknown},
        {u"loop/b.jpg", PathPresence::Unknown},
    };
    // The superuser passes over mode bits, and the locked folder would then be as readable as the
    // others.
    mlt::test::RunWithPermissionsEnforced([&] {
        for (const auto& c : cases)
            EXPECT_EQ(c.presence, ProbePath(dir.File(c.path))) << WideToUtf8(c.path);
    });
    // A relative path gets no verdict, though no such file was made.
    EXPECT_EQ(PathPresence::Unknown, ProbePath(u"relative/b.jpg"));
    ::chmod(WideToUtf8(dir.File(u"locked")).c_str(), 0700);
    EXPECT_FALSE(IsOnNetworkFileSystem(dir.Path()));
}

TEST(Folders, ExecutableAndUserFolders)
{
    EXPECT_TRUE(IsFolder(GetExecutableFolder()));
    // Eight characters take in the separator, so a longer folder name with the same ending does
    // not pass.
    EXPECT_TRUE(GetUserDataFolder().Right(8) == u"/mirelto");
}

} // namespace
