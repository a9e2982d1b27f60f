// The program started and closed in a child process, offscreen, over the catalogues a user may have: none yet,
// one of its own, one of the old layout, a damaged one; the last folder shown, reopened; and a second start while
// the first copy runs.

#include "ProgramRun.h"

#include "FileSystem.h"
#include "OldCatalogueLayout.h"
#include "ProfileFile.h"
#include "SQLite3Connection.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using mlt::test::CProgramRun;
using mlt::test::CProgramUser;

// The data folder is asked for this name both when a test prepares a catalogue and when it reads
// one back, so preparation and checks reach the same file as the child process.
constexpr char16_t kCatalogue[] = u"MltTb.db";
// Looked up in the string table as format texts with one place for a path. The expected box is
// thus built from the resource and follows its wording.
constexpr UINT kCatalogueDamagedMessage = 30138;
constexpr UINT kDataFolderReadOnlyMessage = 30139;

// The boxes the message log holds after one box of the string's text, naming the path.
std::vector<std::string> LoggedBox(UINT text, const CString& path)
{
    // The path is formatted into the loaded text and converted to UTF-8, the form in which the log
    // is compared. The one-element list also makes a comparison fail when a second box was logged.
    CString message;
    message.Format(LoadStringResource(text), path);
    return {WideToUtf8(message)};
}

// Makes a folder that not even the superuser can write (its mode, and for the superuser its immutable flag);
// undone when the object goes.
class CUnwritableFolder {
public:
    explicit CUnwritableFolder(const CString& path) : m_path(WideToUtf8(path))
    {
        ::chmod(m_path.c_str(), 0555);
        // Mode bits do not stop the superuser, so that case needs the immutable flag as well. The
        // member becomes true only if setting the flag succeeded, and so tells the destructor what
        // there is to undo.
        m_immutable = ::geteuid() == 0 && mlt::test::SetImmutable(m_path, true);
    }
    // A copy would restore the folder when it goes, while the first object still counts on it
    // being closed to writing.
    CUnwritableFolder(const CUnwritableFolder&) = delete;
    CUnwritableFolder& operator=(const CUnwritableFolder&) = delete;
    ~CUnwritableFolder()
    {
        // The flag has to go first: the mode of an immutable folder cannot be changed, so the
        // chmod after it would fail and leave the folder unwritable.
        if (m_immutable)
            mlt::test::SetImmutable(m_path, false);
        ::chmod(m_path.c_str(), 0755);
    }

    // Whether the folder really refuses this process.
    bool Refuses() const { return ::access(m_path.c_str(), W_OK) != 0; }

private:
    std::string m_path;
    bool m_immutable = false;
};

// A catalogue of the old layout with one picture.
const std::vector<const char*> kOldCatalogueRows = {
    "create table DB_VERSION (VER integer primary key default 2)",
    "insert into DB_VERSION values (1)",
    "insert into FOLDER_INFO values (5, 0, '/pics/trip', NULL, '10|', '2007-10-01', 'Lake', 'd')",
    "insert into PICTURE_INFO values (10, '/pics/trip/a.jpg', 'sea', '2007-10-01', 'Lake', 0, 100, 'one', "
    "640, 480, 1, '2007-10-1 8:5:3')",
};

// Each test gets a temporary folder with a program user inside it. The helpers prepare the
// catalogue before a run and read the catalogue and the usage marks after it; the program itself
// works in a child process, so the files and the message log are what the tests judge it by.
class ProgramStartup : public ::testing::Test {
protected:
    // Declared before the user, who is built from its path; members go in reverse order, so the
    // folder also outlives the user.
    mlt::test::CTempFolder m_root;
    CProgramUser m_user{m_root.Path()};

    std::string CatalogueFile() const { return WideToUtf8(m_user.DataFile(kCatalogue)); }

    // Runs the statements on the catalogue in order and adds to what is there, which lets one
    // catalogue be built by several calls. The connection is local, so it is gone before the
    // program starts.
    void MakeCatalogue(const std::vector<const char*>& statements) const
    {
        CSQLite3Connection db;
        db.Open(CatalogueFile());
        for (const char* statement : statements)
            db.Execute(Utf8ToCString(statement));
    }

    // The tables must come first, as the rows are inserted into FOLDER_INFO and PICTURE_INFO. The
    // second list makes DB_VERSION itself and enters version 1, which a converting run has to
    // raise to 2.
    void MakeOldCatalogue() const
    {
        MakeCatalogue({std::begin(kOldLayoutTables), std::end(kOldLayoutTables)});
        MakeCatalogue(kOldCatalogueRows);
    }

    int CatalogueInt(const char* query) const
    {
        CSQLite3Connection db;
        db.Open(CatalogueFile());
        return db.QueryInt(query);
    }

    // The marks of "time.dat" in order ("i" at a start, "o" at an end).
    std::string UsageMarks() const
    {
        // The bytes are walked in pairs and the first of each pair is taken as the character. The
        // first character and those that follow a '/' are kept: "i…/o…/" gives "io". An empty
        // buffer gives no marks, and an odd last byte is passed over.
        std::string bytes;
        ReadWholeFile(m_user.DataFile(u"time.dat"), bytes);
        std::string marks;
        bool entryStart = true;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const char c = bytes[i];
            if (entryStart)
                marks.push_back(c);
            entryStart = c == '/';
        }
        return marks;
    }

    // Starts the program, waits for its window, closes it; the exit code.
    std::optional<int> RunOnce(const std::vector<std::string>& arguments = {}) const
    {
        // The paint is checked with EXPECT, not ASSERT, so a run that never painted is still asked
        // to close and waited for. A result without an exit code differs from 0 and fails the
        // callers' comparison.
        CProgramRun run(m_user, arguments);
        EXPECT_TRUE(run.WaitForFirstPaint()) << "the main window never painted";
        run.RequestClose();
        return run.WaitForExit();
    }
};

TEST_F(ProgramStartup, OverEachCatalogueAUserMayHaveItShowsItsWindowAndEndsCleanlyWhenClosed)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    // The second case makes its catalogue with a whole run of the program, so that run's exit code
    // is checked too.
    const Case cases[] = {
        {"no catalogue yet", [] {}},
        {"the catalogue of an earlier run", [this] { EXPECT_EQ(0, RunOnce()); }},
        {"a catalogue of the old layout", [this] { MakeOldCatalogue(); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Without these deletions a case would start over the catalogue and the marks of the case
        // before.
        DeleteFile(m_user.DataFile(kCatalogue));
        DeleteFile(m_user.DataFile(u"time.dat"));
        each.prepare();
        // Read after the preparation, because a preparing run leaves marks of its own: the second
        // case has "io" here and must end with "ioio", the others go from nothing to "io".
        const std::string marksBefore = UsageMarks();

        EXPECT_EQ(0, RunOnce());

        EXPECT_EQ(std::vector<std::string>{}, m_user.Messages());
        // The count is 1 if the column exists and 0 if not, so the query tells the layouts apart
        // without failing on a catalogue that was not converted.
        EXPECT_EQ(1, CatalogueInt("select count(*) from pragma_table_info('PICTURE_INFO') where name = 'PIC_FILENAME'"))
            << "the catalogue is of the current layout";
        EXPECT_EQ(2, CatalogueInt("select VER from DB_VERSION"));
        EXPECT_FALSE(IsRegularFile(m_user.DataFile(u"MltTb.db.bak"))) << "a converted catalogue keeps no backup";
        EXPECT_EQ(marksBefore + "io", UsageMarks()) << "one start mark and one end mark a run";
        EXPECT_TRUE(IsRegularFile(m_user.DataFile(u"StatusSetting.ini"))) << "the settings are saved at the end";
    }
}

TEST_F(ProgramStartup, ADamagedCatalogueIsReportedAndLeftExactlyAsItWas)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    // The cases fail at different depths: bytes that are no database, a database cut short, and
    // readable databases whose tables or version do not fit. All must end in the same message with
    // the file unchanged.
    const Case cases[] = {
        {"not a database", [this] { mlt::test::WriteFileBytes(m_user.DataFile(kCatalogue), "garbage\x01\x02"); }},
        {"a truncated database",
            [this] {
                MakeOldCatalogue();
                std::string bytes = mlt::test::ReadFileBytes(m_user.DataFile(kCatalogue));
                // SQLite files consist of whole pages of at least 512 bytes, so half the size plus
                // 100 never falls on a page boundary: 16384 bytes become 8292. The start of the
                // file survives, so it still looks like a database.
                bytes.resize(bytes.size() / 2 + 100);
                mlt::test::WriteFileBytes(m_user.DataFile(kCatalogue), bytes);
            }},
        {"a picture table of no known layout", [this] { MakeCatalogue({"create table PICTURE_INFO (X integer)"}); }},
        {"an old layout of a newer version",
            [this] {
                // Version 3 is one above the 2 that a current catalogue holds, and the table has
                // PIC_PATH without PIC_FILENAME.
                MakeCatalogue({"create table PICTURE_INFO (PIC_ID integer primary key, PIC_PATH text)",
                    "create table DB_VERSION (VER integer)", "insert into DB_VERSION values (3)"});
            }},
        {"another program's database by the catalogue's name",
            [this] { MakeCatalogue({"create table NOTES (ID integer primary key, TEXT varchar(20))"}); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        DeleteFile(m_user.DataFile(kCatalogue));
        // The log is emptied as well, since the check below expects exactly one box and would
        // otherwise count those of earlier cases.
        DeleteFile(m_user.MessageLog());
        each.prepare();
        const std::string before = mlt::test::ReadFileBytes(m_user.DataFile(kCatalogue));

        CProgramRun run(m_user);
        EXPECT_FALSE(run.WaitForFirstPaint()) << "no main window over a catalogue it cannot use";
        // No close is requested here: after its message the program has to end by itself, and with
        // exit code 0.
        EXPECT_EQ(0, run.WaitForExit());

        EXPECT_EQ(LoggedBox(kCatalogueDamagedMessage, m_user.DataFile(kCatalogue)), m_user.Messages());
        // Compared inside EXPECT_TRUE so that a difference does not print two binary files into
        // the test output.
        EXPECT_TRUE(before == mlt::test::ReadFileBytes(m_user.DataFile(kCatalogue))) << "the file is as it was";
        EXPECT_FALSE(IsRegularFile(m_user.DataFile(u"MltTb.db.bak"))) << "nothing was converted or backed up";
        EXPECT_FALSE(IsRegularFile(m_user.DataFile(u"StatusSetting.ini")))
            << "no settings written that were never read";
    }
}

TEST_F(ProgramStartup, ADataFolderThatCannotBeWrittenIsNamedAndLeftAlone)
{
    // Declared before the run and so destroyed after it: the folder stays closed to writing for
    // the child's whole life, and is writable again before the fixture clears up.
    const CUnwritableFolder folder(m_user.DataFolder());
    if (!folder.Refuses())
        GTEST_SKIP() << "this file system lets the superuser write any folder";

    CProgramRun run(m_user);
    EXPECT_FALSE(run.WaitForFirstPaint()) << "no main window over a data folder it cannot write";
    EXPECT_EQ(0, run.WaitForExit());
    // The box names the folder, not the catalogue file inside it.
    EXPECT_EQ(LoggedBox(kDataFolderReadOnlyMessage, m_user.DataFolder()), m_user.Messages());
    EXPECT_FALSE(PathExists(m_user.DataFile(kCatalogue)));
}

TEST_F(ProgramStartup, ASecondStartHandsOverToTheRunningCopyAndEnds)
{
    CProgramRun first(m_user);
    // The first copy must have its window before the second starts; otherwise it would be open
    // which of the two is the running copy.
    ASSERT_TRUE(first.WaitForFirstPaint());

    CProgramRun second(m_user, {"/Embedding", "picture.jpg"});
    EXPECT_EQ(0, second.WaitForExit());
    // Asked after the second copy has ended, so no waiting time is needed.
    EXPECT_FALSE(second.WaitForFirstPaint(std::chrono::milliseconds(0))) << "the second copy shows nothing";
    // The result is tested for holding an exit code at all, so even an end with code 0 within the
    // 200 ms fails here.
    EXPECT_FALSE(first.WaitForExit(std::chrono::milliseconds(200))) << "the first copy runs on";

    first.RequestClose();
    EXPECT_EQ(0, first.WaitForExit());
    EXPECT_EQ("io", UsageMarks()) << "only the first copy counts as a run";

    EXPECT_EQ(0, RunOnce()) << "once the first copy has ended, the next start is a first copy";
}

TEST_F(ProgramStartup, TheLastFolderShownIsShownAgainWithItsThumbnails)
{
    constexpr int kPictures = 3;
    const CString folder = m_root.File(u"pictures");
    CreateFolderTree(folder);
    CxImage picture(64, 48, 24, kImageTypeBmp);
    for (int index = 0; index < kPictures; ++index) {
        CString name;
        name.Format(u"/p%d.jpg", index);
        ASSERT_TRUE(picture.Save(WideToUtf8(folder + name).c_str(), kImageTypeJpg));
    }
    // The folder is written into the settings before the start, in the place where the program
    // looks for the last folder shown.
    ASSERT_TRUE(WritePrivateProfileString(u"DiskSetting", u"Folder:", folder, m_user.DataFile(u"StatusSetting.ini")));

    CProgramRun run(m_user);
    EXPECT_TRUE(run.WaitForThumbnails()) << "the folder's pictures never showed";
    run.RequestClose();
    EXPECT_EQ(0, run.WaitForExit());
    // Showing the folder also enters its pictures: the catalogue did not exist before this run and
    // now has one row for each of the three files.
    EXPECT_EQ(kPictures, CatalogueInt("select count(*) from PICTURE_INFO"));
}

TEST_F(ProgramStartup, ASecondCloseWhileShuttingDownIsHarmless)
{
    CProgramRun run(m_user);
    ASSERT_TRUE(run.WaitForFirstPaint());
    run.RequestClose();
    // The pause gives the first request time to start the shutdown, so that the second arrives in
    // the middle of it. The single "o" checked below shows that the end was still recorded once.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.RequestClose();
    EXPECT_EQ(0, run.WaitForExit());
    EXPECT_EQ("io", UsageMarks());
}

} // namespace
