/*
 * Runs copies, moves, renames and deletions through SHFileOperationW on real files in a temporary
 * folder and then checks what the files hold. Run packs the paths into lists, fills the request
 * and returns the result code, while the request stays in the fixture so that a test can also read
 * whether items were left out. The trash is placed inside the same folder through XDG_DATA_HOME,
 * which lets the deletion test look into it. Throughout, an existing file has to survive an
 * operation that would land on its name.
 */
#include "ShellFileOperation.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using mlt::test::CTempFolder;
using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

class ShellFileOperationTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_DATA_HOME", WideToUtf8(dir.File(u"data")).c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    int Run(UINT function, const std::vector<CString>& from, const std::vector<CString>& to, WORD flags)
    {
        // The request keeps only pointers into these two lists, which end with this method. After
        // Run, a test may read the result fields of the operation, but not pFrom or pTo.
        const std::u16string fromList = MakePathList(from);
        const std::u16string toList = MakePathList(to);
        // Starts from zero each time, so an abort flag from an earlier run in the same test cannot
        // be taken for this one's.
        operation = SHFILEOPSTRUCTW{};
        operation.wFunc = function;
        operation.pFrom = fromList.c_str();
        operation.pTo = to.empty() ? nullptr : toList.c_str();
        operation.fFlags = flags;
        return SHFileOperationW(&operation);
    }

    CString F(const char16_t* name) const { return dir.File(name); }

    CTempFolder dir;
    SHFILEOPSTRUCTW operation;
};

TEST(PathLists, RoundTrip)
{
    const std::vector<CString> paths = {u"/a/b.jpg", u"/图/c"};
    const std::u16string list = MakePathList(paths);
    // Each path ends with a null and one more null ends the list: "/a/b.jpg", null, "/图/c", null,
    // null.
    EXPECT_EQ(u'\0', list[list.size() - 1]);
    EXPECT_EQ(u'\0', list[list.size() - 2]);
    EXPECT_EQ(paths, SplitPathList(list.c_str()));
    EXPECT_TRUE(SplitPathList(nullptr).empty());
}

TEST_F(ShellFileOperationTest, CopyRenamesOnCollision)
{
    WriteFileBytes(F(u"src/a.jpg"), "new");
    WriteFileBytes(F(u"dst/a.jpg"), "old");
    ASSERT_EQ(0, Run(FO_COPY, {F(u"src/a.jpg")}, {F(u"dst")}, FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION));
    // The first copy finds a.jpg taken and becomes "a (2).jpg"; this one finds both taken and
    // becomes "a (3).jpg".
    ASSERT_EQ(0, Run(FO_COPY, {F(u"src/a.jpg")}, {F(u"dst")}, FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION));
    EXPECT_EQ("old", ReadFileBytes(F(u"dst/a.jpg")));
    EXPECT_EQ("new", ReadFileBytes(F(u"dst/a (2).jpg")));
    EXPECT_EQ("new", ReadFileBytes(F(u"dst/a (3).jpg")));
    EXPECT_EQ("new", ReadFileBytes(F(u"src/a.jpg")));
}

TEST_F(ShellFileOperationTest, NothingIsEverReplaced)
{
    WriteFileBytes(F(u"src/a.jpg"), "new");
    WriteFileBytes(F(u"dst/a.jpg"), "old");
    for (const UINT function : {FO_MOVE, FO_COPY}) {
        EXPECT_EQ(0, Run(function, {F(u"src/a.jpg")}, {F(u"dst")}, FOF_ALLOWUNDO));
        // A name clash without the renaming flag still returns 0, so only this flag tells the
        // caller that an item was passed over.
        EXPECT_TRUE(operation.fAnyOperationsAborted) << "the item is left as it was";
        EXPECT_EQ("new", ReadFileBytes(F(u"src/a.jpg")));
        EXPECT_EQ("old", ReadFileBytes(F(u"dst/a.jpg")));
    }
}

TEST_F(ShellFileOperationTest, FoldersMoveWholeAndNeverIntoThemselves)
{
    WriteFileBytes(F(u"album/x.jpg"), "x");
    WriteFileBytes(F(u"album/sub/y.jpg"), "y");
    ASSERT_TRUE(CreateFolder(F(u"target")));
    // The destination exists, so what makes this fail is that it lies inside the folder being
    // moved.
    EXPECT_NE(0, Run(FO_MOVE, {F(u"album")}, {F(u"album/sub")}, 0));
    EXPECT_TRUE(IsRegularFile(F(u"album/sub/y.jpg")));
    // An existing folder as the destination takes the source inside it under its own name, giving
    // target/album.
    ASSERT_EQ(0, Run(FO_MOVE, {F(u"album")}, {F(u"target")}, 0));
    EXPECT_EQ("y", ReadFileBytes(F(u"target/album/sub/y.jpg")));
    EXPECT_FALSE(PathExists(F(u"album")));
    // Here the destination does not exist, so it becomes the copy itself and x.jpg lies directly
    // in it, not in copy/album.
    ASSERT_EQ(0, Run(FO_COPY, {F(u"target/album")}, {F(u"copy")}, 0)) << "one source onto a new name";
    EXPECT_EQ("x", ReadFileBytes(F(u"copy/x.jpg")));
}

TEST_F(ShellFileOperationTest, AFailedItemDoesNotStopTheOthers)
{
    WriteFileBytes(F(u"b.jpg"), "b");
    ASSERT_TRUE(CreateFolder(F(u"dst")));
    // The missing file comes first, so b.jpg arrives only if the work goes on after a failure; the
    // result still reports it.
    EXPECT_NE(0, Run(FO_COPY, {F(u"missing.jpg"), F(u"b.jpg")}, {F(u"dst")}, 0));
    EXPECT_EQ("b", ReadFileBytes(F(u"dst/b.jpg")));
    // An empty source list, and below it a number that is none of the known functions, have to be
    // reported as errors.
    EXPECT_NE(0, Run(FO_COPY, {}, {F(u"dst")}, 0));
    EXPECT_NE(0, Run(42, {F(u"b.jpg")}, {F(u"dst")}, 0));
}

TEST_F(ShellFileOperationTest, RenameNeverReplaces)
{
    WriteFileBytes(F(u"a.jpg"), "a");
    WriteFileBytes(F(u"b.jpg"), "b");
    EXPECT_NE(0, Run(FO_RENAME, {F(u"a.jpg")}, {F(u"b.jpg")}, FOF_ALLOWUNDO));
    EXPECT_EQ("b", ReadFileBytes(F(u"b.jpg")));
    EXPECT_EQ(0, Run(FO_RENAME, {F(u"a.jpg")}, {F(u"c.jpg")}, FOF_ALLOWUNDO));
    EXPECT_EQ("a", ReadFileBytes(F(u"c.jpg")));

    // A link whose target is gone (a picture on a drive not plugged in) still holds its name.
    const std::string link = WideToUtf8(F(u"d.jpg"));
    ASSERT_EQ(0, ::symlink("/media/absent/d.jpg", link.c_str()));
    EXPECT_NE(0, Run(FO_RENAME, {F(u"c.jpg")}, {F(u"d.jpg")}, FOF_ALLOWUNDO));
    EXPECT_EQ("a", ReadFileBytes(F(u"c.jpg")));
    struct stat entry {};
    // lstat looks at the link itself; a call that follows links would find nothing at its absent
    // target.
    ASSERT_EQ(0, ::lstat(link.c_str(), &entry));
    EXPECT_TRUE(S_ISLNK(entry.st_mode)) << "the link was replaced";
}

TEST_F(ShellFileOperationTest, DeleteWithUndoGoesToTheTrash)
{
    WriteFileBytes(F(u"pics/a b.jpg"), "a");
    WriteFileBytes(F(u"pics2/a b.jpg"), "a2");
    ASSERT_EQ(0, Run(FO_DELETE, {F(u"pics/a b.jpg"), F(u"pics2/a b.jpg")}, {}, FOF_ALLOWUNDO));
    EXPECT_FALSE(PathExists(F(u"pics/a b.jpg")));
    EXPECT_EQ("a", ReadFileBytes(F(u"data/Trash/files/a b.jpg")));
    // Both files have the same name, so the second one is stored with a number added.
    EXPECT_EQ("a2", ReadFileBytes(F(u"data/Trash/files/a b.jpg.2")));
    const std::string info = ReadFileBytes(F(u"data/Trash/info/a b.jpg.trashinfo"));
    // Position 0 means that the record begins with this text, the blank in the path written as
    // %20. The date itself changes with each run and is not compared.
    EXPECT_EQ(0u, info.find("[Trash Info]\nPath=" + WideToUtf8(F(u"pics/a%20b.jpg")) + "\nDeletionDate="));

    WriteFileBytes(F(u"pics/gone/c.jpg"), "c");
    // Without the undo flag the folder is deleted along with its contents and leaves nothing in
    // the trash.
    ASSERT_EQ(0, Run(FO_DELETE, {F(u"pics/gone")}, {}, 0));
    EXPECT_FALSE(PathExists(F(u"pics/gone")));
    EXPECT_FALSE(PathExists(F(u"data/Trash/files/gone")));
}

} // namespace
