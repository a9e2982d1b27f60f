// The start-up upgrade of a catalogue of the old layout: conversion row by row, and every failure path, forced
// by a stand-in for the file operations, leaving the user's catalogue whole somewhere.

#include "CatalogBackups.h"
#include "CatalogFixture.h"
#include "CatalogUpgrade.h"
#include "FileSystem.h"
#include "OldCatalogueLayout.h"
#include "UiThread.h"

#include <csignal>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The rows of the old catalogue as far as the conversion reads them, with a face row that must outlive it.
constexpr const char* kOldLayoutRows[] = {
    "insert into FOLDER_INFO values (5, 0, '/pics/trip', NULL, '10|11|14|', '2007-10-01', 'Lake', 'd')",
    "insert into FOLDER_INFO values (6, 1, NULL, 'Best', '14|10|', '2007-10-02', 'P', 'album note')",
    "insert into FOLDER_INFO values (9, 1, NULL, 'Empty', '', NULL, NULL, NULL)",
    "insert into PERSON_INFO values (7, 'Ann', '10|', 'sister', 42)",
    "insert into PIC_PER_RELATION values (1, 10, 7, 1, 2, 3, 4, 100, 50, 150, 20)",
    "insert into PICTURE_INFO values (10, '/pics/trip/a.jpg', 'sea sky', '2007-10-01', 'Lake', 0, 100, 'one', "
    "640, 480, 1, '2007-10-1 8:5:3')",
    "insert into PICTURE_INFO values (11, '/pics/trip/it''s.jpg', '  ', '', NULL, 100, 90, NULL, 320, 240, 0, NULL)",
    "insert into PICTURE_INFO values (12, '/elsewhere/lost.jpg', 'x', '2007-10-01', '', 0, 0, '', 0, 0, 0, '')",
    "insert into PICTURE_INFO values (13, '/pics/trip/', 'x', '', '', 0, 0, '', 0, 0, 0, '')",
    "insert into PICTURE_INFO values (14, '/pics/trip/b.png', 'sea sky', '2007-10-01', NULL, 190, 10, NULL, 1, 1, "
    "2, NULL)",
};

// Columns follow the select in the first test. Picture 10 points to folder 8, date 9 and tag 10,
// the ids in the node list below. Picture 11 had a blank tag and an empty date, and both become 0.
// Pictures 12 and 13 are dropped: the first lies in a folder without a folder row, the path of the
// second ends in a slash and so has no file name.
const std::vector<std::string> kConvertedPictures = {
    "10|a.jpg|8|9|10|Lake|0|100|one|640|480|1|2007-10-1 8:5:3",
    "11|it's.jpg|8|0|0|NULL|100|90|NULL|320|240|0|NULL",
    "14|b.png|8|9|10|NULL|190|10|NULL|1|1|2|NULL",
};
// The person keeps its id; the folder, the nodes and the albums are numbered after it.
const std::vector<std::string> kConvertedNodes = {
    "7|3|Ann|10||42|NULL|NULL|sister",
    "8|0|/pics/trip/|10|11|14||NULL|2007-10-01|Lake|d",
    "9|2|2007-10-01|NULL|NULL|NULL|NULL|NULL",
    "10|4|sea sky|NULL|NULL|NULL|NULL|NULL",
    "11|1|Best|14|10||NULL|2007-10-02|P|album note",
    "12|1|Empty||NULL|NULL|NULL|NULL",
};

// The file system, failing the operations whose numbers are listed (Copy, Delete and SyncFolder are counted,
// from 1); with shortCopies a copy writes all but the last byte.
class CFailingFiles : public IUpgradeFileOperations {
public:
    // Numbers count from the last SetUp, which replaces the whole object; {6} fails the sixth
    // logged operation, whichever kind it is.
    std::set<int> failing;
    bool shortCopies = false;
    std::vector<std::string> log;

    // Exists, Length and OpensForReading are not logged, so how often the upgrade asks them does
    // not shift the numbers in failing.
    bool Exists(const CString& path) override { return PathExists(path); }
    bool Copy(const CString& from, const CString& to) override
    {
        if (Fails("copy " + NameOf(from)))
            return false;
        if (!shortCopies)
            return CopyFileOver(from, to) == 0;
        std::string bytes;
        // The short copy still reports success, so its size is the one sign that something went
        // wrong.
        return ReadWholeFile(from, bytes) && WriteWholeFileAtomically(to, bytes.substr(0, bytes.size() - 1));
    }
    // A delete chosen to fail never reaches the file system, so the file stays where it was.
    bool Delete(const CString& path) override { return !Fails("delete " + NameOf(path)) && DeleteFile(path); }
    // The folder synced is always the program's: the operation alone names it.
    bool SyncFolder(const CString& folder) override { return !Fails("sync") && ::SyncFolder(folder); }
    // A missing file or a folder gives -1, which cannot be mistaken for the length of an empty
    // file.
    std::int64_t Length(const CString& path) override { return IsRegularFile(path) ? GetRegularFileSize(path) : -1; }
    bool OpensForReading(const CString& path) override { return IsRegularFile(path); }

private:
    static std::string NameOf(const CString& path) { return WideToUtf8(PathFileName(path)); }
    // Logs before it looks, so the log's size is the number of the current operation, counted from
    // 1, and a failed operation appears in the log like one that succeeded.
    bool Fails(const std::string& operation)
    {
        log.push_back(operation);
        return failing.contains(static_cast<int>(log.size()));
    }
};

// Another program's connection to the catalogue, in a process of its own, holding a transaction that it began
// with the statement until the object goes. In SQLite's rollback journal "BEGIN EXCLUSIVE" keeps every other
// connection out, "BEGIN IMMEDIATE" only the other writers.
class COtherProcessTransaction {
public:
    // Two pipes join the processes. The child sends one byte through "ready" once it has tried to
    // begin, and then waits on "release", through which nothing is ever written: its closing is
    // the signal. If a pipe cannot be made, the members keep their defaults and Taken() is false.
    COtherProcessTransaction(const std::string& path, const char* begin)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        // After the fork each process closes the pipe ends it does not use. Were the child to keep
        // its copy of the release pipe's write end, its own read would never see the end of the
        // pipe and it would wait for ever.
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            // '1' is sent only if both the open and the begin statement succeeded, so a lock that
            // was refused is reported and not assumed.
            const char taken = sqlite3_open(path.c_str(), &db) == SQLITE_OK
                    && sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK
                ? '1'
                : '0';
            char ignored = 0;
            // The read blocks while the parent holds its end open and returns 0 once that closes,
            // also when the parent dies, so the child cannot outlive the test. It then leaves by
            // _exit with the transaction still open, running none of the test program's exit
            // handlers.
            if (::write(ready[1], &taken, 1) == 1)
                while (::read(release[0], &ignored, 1) > 0) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char taken = 0;
        // Blocks until the child has reported, so when the constructor returns the transaction is
        // either held or known to have failed.
        m_taken = m_child > 0 && ::read(ready[0], &taken, 1) == 1 && taken == '1';
        ::close(ready[0]);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    COtherProcessTransaction(const COtherProcessTransaction&) = delete;
    COtherProcessTransaction& operator=(const COtherProcessTransaction&) = delete;
    // The other program ends without committing.
    ~COtherProcessTransaction()
    {
        // Closing must come before the wait: the child ends only when this end of the pipe is
        // gone, so the other order would hang.
        if (m_release >= 0)
            ::close(m_release);
        // Once the child has been waited for, its locks on the catalogue are gone as well.
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    bool Taken() const { return m_taken; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_taken = false;
};

// Counts the steps the conversion makes, running the job on the calling thread.
class CCountingProgress : public IUpgradeProgress {
public:
    // Stays -1 until a job runs, which lets a test tell "no conversion was started" from a
    // conversion with zero steps.
    int total = -1;
    int steps = 0;
    // Hands the job a callback that only counts, and passes the job's own result back to the
    // upgrade unchanged.
    int RunJob(int totalSteps, const Job& job) override
    {
        total = totalSteps;
        return job([this] { ++steps; });
    }
};

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each case of a table gets a folder of its own.
        m_folder.emplace();
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder->Path()).c_str(), 1);
        // Must follow the change of the environment variable and precede the first ProgramFile
        // call of the case, or files would be looked for in the previous folder.
        RecomputeProgramFolder();
        ResetCatalogState();
        progress = CCountingProgress();
        files = CFailingFiles();
        SetUpgradeProgress(&progress);
        SetUpgradeFileOperations(&files);
    }
    void TearDown() override
    {
        DestroyMainCatalog();
        SetUpgradeFileOperations(nullptr);
        SetUpgradeProgress(nullptr);
        ResetCatalogState();
        ::unsetenv("MIRELTO_DATA_DIR");
    }

    static std::string File(const char16_t* name) { return WideToUtf8(ProgramFile(name)); }
    static std::string Contents(const char16_t* name)
    {
        std::string bytes;
        ReadWholeFile(ProgramFile(name), bytes);
        return bytes;
    }

    // An old catalogue with the given version row (none for version 0), extra statements, and blob files.
    void WriteOldCatalogue(
        std::optional<int> version, const std::vector<std::string>& extra = {}, bool withBlobs = true)
    {
        {
            // The inner block closes this connection before the upgrade opens the file.
            CSQLite3Connection db;
            db.Open(File(u"MltTb.db"));
            for (const char* statement : kOldLayoutTables)
                db.Execute(Utf8ToCString(statement));
            for (const char* statement : kOldLayoutRows)
                db.Execute(Utf8ToCString(statement));
            // Version 0 means that there is no version table at all, not a row holding 0.
            if (version) {
                db.Execute(u"create table DB_VERSION (VER integer primary key default 2)");
                db.Execute(u"insert into DB_VERSION values (?)", {*version});
            }
            // Runs last, so a statement here can undo part of what was just written, as
            // kBreakConversion does when it drops the person table.
            for (const std::string& statement : extra)
                db.Execute(Utf8ToCString(statement));
        }
        // Each blob file ends with its own name, so contents put back under the wrong name would
        // not compare equal.
        if (withBlobs)
            for (const char16_t* name : {u"MltThumbs.db", u"MltFacThumbs.db", u"MltCharThumbs.db"})
                WriteWholeFileAtomically(ProgramFile(name), std::string(200, 'b') + WideToUtf8(name));
    }

    // A current catalogue as one copied from elsewhere lies: in SQLite's rollback journal.
    void WriteCurrentCatalogue()
    {
        // With no file in the folder the upgrade creates an empty current catalogue, which then
        // serves as the sample.
        ASSERT_EQ(kUpgradeDone, Upgrade());
        // SQLite leaves WAL only when no other connection has the database open, so the main
        // catalogue has to be closed before the journal mode is changed.
        DestroyMainCatalog();
        CSQLite3Connection db;
        db.Open(File(u"MltTb.db"));
        db.Execute(u"PRAGMA journal_mode = DELETE");
    }

    // A case of a table in a folder of its own, holding what write makes; the catalogue file's bytes then.
    std::string StartCase(const std::function<void()>& write)
    {
        // The test framework has already run SetUp once, so that round is torn down before a new
        // one starts. The bytes returned are those after write and before the upgrade, for
        // comparing later.
        TearDown();
        SetUp();
        write();
        return Contents(u"MltTb.db");
    }

    // Opens the main catalogue and leaves it open for the queries that follow. A test that
    // upgrades twice destroys it in between, as a restart of the program would.
    int Upgrade()
    {
        CreateMainCatalog();
        return g_mainCatalog->CheckAndUpgrade();
    }

    // Joins the fields of a row with "|" and writes NULL for a null, so that it differs from an
    // empty text. A picture list brings its own bars: '14|10|' followed by a null reads
    // "14|10||NULL".
    std::vector<std::string> Rows(const std::string& sql)
    {
        std::vector<std::string> rows;
        for (CSQLite3Cursor row = g_mainCatalog->Query(sql); !row.AtEnd(); row.Step()) {
            std::string line;
            for (int i = 0; i < row.FieldCount(); ++i)
                line += (i ? "|" : "") + std::string(row.FieldText(i) ? row.FieldText(i) : "NULL");
            rows.push_back(line);
        }
        return rows;
    }

    static bool Exists(const char16_t* name) { return PathExists(ProgramFile(name)); }
    static int BackupCount()
    {
        int count = 0;
        for (const char16_t* name :
            {u"MltTb.db.bak", u"MltThumbs.db.bak", u"MltFacThumbs.db.bak", u"MltCharThumbs.db.bak"})
            count += Exists(name) ? 1 : 0;
        return count;
    }
    // Whether the file is the old catalogue, as a fresh connection reads it. (Its bytes may differ from the old
    // file's: the conversion's connection chose its journal.)
    static bool HoldsOldLayout(const char16_t* name)
    {
        CSQLite3Connection db;
        db.Open(File(name));
        // PIC_PATH exists in the old layout and not in the converted one, and 5 is the number of
        // pictures in kOldLayoutRows. A half-converted or freshly created catalogue fails one of
        // the two checks.
        return db.QueryInt("select count(*) from pragma_table_info('PICTURE_INFO') where name = 'PIC_PATH'") == 1
            && db.QueryInt("select count(*) from PICTURE_INFO") == 5;
    }

    CFailingFiles files;
    CCountingProgress progress;

private:
    // Optional so that SetUp can replace it: emplace destroys the old folder object before it
    // makes the new one.
    std::optional<mlt::test::CTempFolder> m_folder;
};

TEST_F(UpgradeTest, VersionZeroAndOneConvertRowByRowAndEndMarkedCurrent)
{
    for (const std::optional<int> version : {std::optional<int>(), std::optional<int>(1)}) {
        SCOPED_TRACE(version ? "version 1" : "version 0");
        TearDown();
        SetUp();
        WriteOldCatalogue(version);
        ASSERT_EQ(kUpgradeDone, Upgrade());

        EXPECT_EQ(kConvertedPictures,
            Rows("select PIC_ID, PIC_FILENAME, PIC_DIR_ID, PIC_DATE_ID, PIC_TAG_ID, PIC_PLACE, PIC_OFFSET, "
                 "PIC_LENGTH, PIC_DES, PIC_NWIDTH, PIC_NHIGTH, PIC_SEAR_FAC, PIC_MODY_TIME from PICTURE_INFO "
                 "order by PIC_ID"));
        EXPECT_EQ(kConvertedNodes,
            Rows("select F_ID, F_KIND, F_NAME, F_PICLIST, F_GID, F_CREATE_TIME, F_PLACE, F_DES from FOLDER_INFO "
                 "order by F_ID"));
        // Ordered by the relation's own id, the rows show that the album's order survives: its
        // list was '14|10|', so picture 14 comes before 10.
        EXPECT_EQ((std::vector<std::string>{"11|14", "11|10"}),
            Rows("select ABL_ID, PIC_ID from PIC_ABL_RELATION order by ID"));
        // The face row still names person 7, which is why the person has to keep its id while the
        // other nodes are numbered anew.
        EXPECT_EQ((std::vector<std::string>{"1|10|7|100|50|150|20"}),
            Rows("select ID, PIC_ID, PER_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH, PIC_CHARA_OFFSET, PIC_CHARA_LENGTH "
                 "from PIC_PER_RELATION"));
        EXPECT_EQ((std::vector<std::string>{"2"}), Rows("select VER from DB_VERSION"));
        // People now live in FOLDER_INFO as nodes of kind 3, such as "7|3|Ann" above.
        EXPECT_FALSE(g_mainCatalog->TableExists("PERSON_INFO"));
        EXPECT_FALSE(g_mainCatalog->TableExists("KEYWORD_INFO"));
        EXPECT_EQ(0, BackupCount());
        EXPECT_EQ(5 + 2 + 9, progress.total);
        EXPECT_EQ(progress.total, progress.steps) << "one step per unit of work";
        EXPECT_EQ(1, g_mainCatalog->WriteThumbnailBlob("x", 1) >= 0 ? 1 : 0) << "blob files open after it";

        // The next start finds a current catalogue and converts nothing.
        DestroyMainCatalog();
        progress.total = -1;
        EXPECT_EQ(kUpgradeDone, Upgrade());
        EXPECT_EQ(-1, progress.total);
        EXPECT_EQ(kConvertedPictures.size(), Rows("select PIC_ID from PICTURE_INFO").size());
    }
}

TEST_F(UpgradeTest, NewAndCurrentCataloguesOnlyGetTheirSchema)
{
    EXPECT_EQ(kUpgradeDone, Upgrade()) << "a new installation";
    EXPECT_EQ((std::vector<std::string>{"2"}), Rows("select VER from DB_VERSION"));
    // The row marks this catalogue: if the second start replaced the file by a new one, the row
    // would be gone.
    g_mainCatalog->Execute(u"insert into PICTURE_INFO (PIC_FILENAME) values ('kept.jpg')");
    DestroyMainCatalog();
    EXPECT_EQ(kUpgradeDone, Upgrade()) << "a current catalogue";
    EXPECT_EQ((std::vector<std::string>{"kept.jpg"}), Rows("select PIC_FILENAME from PICTURE_INFO"));
    EXPECT_EQ(-1, progress.total) << "no popup";
    EXPECT_TRUE(files.log.empty()) << "no backup";
}

TEST_F(UpgradeTest, AMissingThumbnailFileNeitherStopsTheUpgradeNorGetsABackup)
{
    WriteOldCatalogue(1, {}, false);
    EXPECT_EQ(kUpgradeDone, Upgrade());
    // The blob files that do not exist leave no copy in the log. The last entry shows that a
    // successful conversion removes the backup it made.
    EXPECT_EQ((std::vector<std::string>{"copy MltTb.db", "sync", "delete MltTb.db.bak"}), files.log);
}

TEST_F(UpgradeTest, OnlyAFileTakenForACatalogueIsWrittenToAndItEndsInWal)
{
    const auto writeCurrentCatalogue = [this] { WriteCurrentCatalogue(); };
    const auto writeDatabase = [](const std::vector<std::string>& statements) {
        // The statements are captured by value: the list passed in is a temporary, gone by the
        // time StartCase runs the returned function.
        return [statements] {
            CSQLite3Connection db;
            db.Open(File(u"MltTb.db"));
            for (const std::string& statement : statements)
                db.Execute(Utf8ToCString(statement));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> write;
        int result;
    };
    const Case cases[] = {
        {"no file yet", [] {}, kUpgradeDone},
        {"an old layout", [this] { WriteOldCatalogue(1); }, kUpgradeDone},
        {"a current catalogue", writeCurrentCatalogue, kUpgradeDone},
        {"a file that is no database",
            [] { WriteWholeFileAtomically(ProgramFile(u"MltTb.db"), std::string(4096, 'z')); },
            kUpgradeVersionUnreadable},
        {"a truncated catalogue",
            [&writeCurrentCatalogue] {
                writeCurrentCatalogue();
                // The first half keeps the database header at the start of the file, so the header
                // alone does not give the damage away.
                const std::string bytes = Contents(u"MltTb.db");
                WriteWholeFileAtomically(ProgramFile(u"MltTb.db"), bytes.substr(0, bytes.size() / 2));
            },
            kUpgradeVersionUnreadable},
        {"a picture table of no known layout", writeDatabase({"create table PICTURE_INFO (X integer)"}),
            kUpgradeVersionUnreadable},
        {"another program's database", writeDatabase({"create table NOTES (ID integer, TEXT varchar(20))"}),
            kUpgradeVersionUnreadable},
        {"an old layout claiming a newer version",
            writeDatabase({"create table PICTURE_INFO (PIC_ID integer primary key, PIC_PATH text)",
                "create table DB_VERSION (VER integer)", "insert into DB_VERSION values (3)"}),
            kUpgradeVersionUnreadable},
        {"an old layout whose version table cannot be read",
            writeDatabase({"create table PICTURE_INFO (PIC_ID integer primary key, PIC_PATH text)",
                "create table DB_VERSION (X)"}),
            kUpgradeVersionUnreadable},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Taken before the upgrade, since for the refused files the point is that not one byte
        // changes.
        const std::string before = StartCase(test.write);
        EXPECT_EQ(test.result, Upgrade());
        // Accepted files are judged by their connection settings alone; the checks after this
        // block are for files that were refused.
        if (test.result == kUpgradeDone) {
            EXPECT_EQ(std::vector<std::string>{"wal"}, Rows("PRAGMA journal_mode"));
            EXPECT_EQ(std::vector<std::string>{"1"}, Rows("PRAGMA synchronous")) << "NORMAL";
            continue;
        }
        DestroyMainCatalog();
        // Compared inside EXPECT_TRUE, so a failure does not print two whole binary files.
        EXPECT_TRUE(before == Contents(u"MltTb.db")) << "the file keeps every byte";
        // The refusal comes before any backup is attempted, not after one that was cleaned up.
        EXPECT_TRUE(files.log.empty());
        EXPECT_EQ(0, BackupCount());
    }
}

TEST_F(UpgradeTest, ABackupThatFailsOrComesOutShortStopsTheUpgradeBeforeAnyChange)
{
    struct Case {
        const char* name;
        std::set<int> failing;
        bool shortCopies;
    };
    // The catalogue is copied first and the three blob files after it, so operation 4 is the last
    // copy. In the third case each copy reports success but lacks its last byte, so the upgrade
    // has to compare lengths to notice.
    for (const Case& test : {Case{"the catalogue's copy fails", {1}, false},
             Case{"the last blob file's copy fails", {4}, false}, Case{"copies come out short", {}, true}}) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        // This catalogue would convert without error, so the backup is the one reason left for the
        // upgrade to stop.
        WriteOldCatalogue(1);
        const std::string oldCatalogue = Contents(u"MltTb.db");
        files.failing = test.failing;
        files.shortCopies = test.shortCopies;
        EXPECT_EQ(kUpgradeBackupFailed, Upgrade());
        DestroyMainCatalog();
        EXPECT_TRUE(oldCatalogue == Contents(u"MltTb.db")) << "the file keeps every byte";
        // A failed first copy does not cut the round short: all four are tried. There is no fifth
        // entry, so neither the sync nor a delete was reached.
        EXPECT_EQ(4u, files.log.size()) << "every file was copied, nothing deleted";
        EXPECT_EQ(0, progress.steps) << "nothing converted";
    }
}

TEST_F(UpgradeTest, ACatalogueThatAnotherProgramHoldsIsReportedInUseAndKeptAsItWas)
{
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* otherBegins;
    };
    // The first two cases keep the upgrade from reading the file at all. In the third it can read
    // the version and sees an old layout, but cannot write, and must still report the file as busy
    // without leaving backups behind.
    const Case cases[] = {
        {"a current catalogue kept from every reader", [this] { WriteCurrentCatalogue(); }, "BEGIN EXCLUSIVE"},
        {"an old catalogue kept from every reader", [this] { WriteOldCatalogue(1); }, "BEGIN EXCLUSIVE"},
        {"an old catalogue that another program writes", [this] { WriteOldCatalogue(1); }, "BEGIN IMMEDIATE"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string before = StartCase(test.write);
        int result = 0;
        {
            // Lives exactly as long as the inner block, so the lock is held during the whole
            // upgrade and released before the file is compared.
            const COtherProcessTransaction other(File(u"MltTb.db"), test.otherBegins);
            // Without the lock the upgrade would simply succeed and the case would say nothing
            // about a busy file.
            ASSERT_TRUE(other.Taken());
            // The start-up's catalogue check runs there, and waits for a busy file as briefly as it does.
            RegisterUiThread();
            result = Upgrade();
            // Undone within the case, so the registration does not carry over into the next one.
            UnregisterUiThread();
        }
        EXPECT_EQ(kUpgradeCatalogueBusy, result) << "neither damaged nor converted";
        DestroyMainCatalog();
        EXPECT_TRUE(before == Contents(u"MltTb.db")) << "the file keeps every byte";
        EXPECT_EQ(0, BackupCount());
        EXPECT_EQ(0, progress.steps) << "nothing converted";
    }
}

// A broken old catalogue: its person table is missing, so the conversion fails half-way.
const std::vector<std::string> kBreakConversion = {"drop table PERSON_INFO"};

TEST_F(UpgradeTest, AFailedConversionStartsEmptyAndKeepsTheOldDataInTheBackups)
{
    // The broken catalogue still passes for an old layout of version 1, so the upgrade makes its
    // backups and begins converting before it fails.
    WriteOldCatalogue(1, kBreakConversion);
    const std::string oldCatalogue = Contents(u"MltTb.db");
    const std::string oldThumbs = Contents(u"MltThumbs.db");
    EXPECT_EQ(kUpgradeConversionFailed, Upgrade());
    // The catalogue in use is a new, empty one of the current version; the five old pictures are
    // now found in the backup alone.
    EXPECT_EQ(0, g_mainCatalog->QueryInt("select count(*) from PICTURE_INFO"));
    EXPECT_EQ((std::vector<std::string>{"2"}), Rows("select VER from DB_VERSION"));
    // Unlike after a successful conversion, all four backups stay, because they hold the only copy
    // of the user's data.
    EXPECT_EQ(4, BackupCount());
    EXPECT_TRUE(oldCatalogue == Contents(u"MltTb.db.bak")) << "a copy of the file as it was";
    EXPECT_EQ(oldThumbs, Contents(u"MltThumbs.db.bak"));
    EXPECT_EQ(0, GetFileSize(ProgramFile(u"MltThumbs.db"))) << "the blob files start empty";
}

TEST_F(UpgradeTest, ACatalogueThatCannotBeDeletedAfterAFailedConversionIsPutBack)
{
    // Operations 1-4 copy the backups, 5 syncs them, 6-9 delete the catalogue files, then come the copies back,
    // their sync and the deletes of the backups.
    struct Case {
        const char* name;
        std::set<int> failing;
        int backupsLeft;
    };
    // Operation 6 deletes the catalogue, 8 a blob file, and 10 is the first copy back, again the
    // catalogue. With {6, 10} the catalogue was never removed and its copy back fails, so its
    // backup alone is kept while the other three files return and lose theirs.
    for (const Case& test : {Case{"the catalogue file stays", {6}, 0}, Case{"a blob file stays", {8}, 0},
             Case{"and its copy back fails too", {6, 10}, 1}}) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        WriteOldCatalogue(1, kBreakConversion);
        const std::string oldCatalogue = Contents(u"MltTb.db");
        const std::string oldFaces = Contents(u"MltFacThumbs.db");
        files.failing = test.failing;
        EXPECT_EQ(kUpgradeRestored, Upgrade());
        DestroyMainCatalog();
        EXPECT_EQ(test.backupsLeft, BackupCount());
        // The face thumbnails are deleted by operation 7 in all three cases, so finding them equal
        // proves that they came back from their backup.
        EXPECT_EQ(oldFaces, Contents(u"MltFacThumbs.db"));
        EXPECT_TRUE(HoldsOldLayout(u"MltTb.db"));
        if (test.backupsLeft > 0) {
            EXPECT_TRUE(oldCatalogue == Contents(u"MltTb.db.bak")) << "the only whole copy stays";
        }
    }
}

TEST_F(UpgradeTest, NoFileIsDeletedBeforeTheCopiesThatStandInForItAreOnTheDisk)
{
    const std::vector<std::string> backups
        = {"copy MltTb.db", "copy MltFacThumbs.db", "copy MltCharThumbs.db", "copy MltThumbs.db", "sync"};
    const std::vector<std::string> deletes
        = {"delete MltTb.db", "delete MltFacThumbs.db", "delete MltCharThumbs.db", "delete MltThumbs.db"};
    // These are operations 10 to 13, and their sync is number 14; the deletes of the backups would
    // follow as 15 to 18.
    const std::vector<std::string> copiesBack = {
        "copy MltTb.db.bak", "copy MltFacThumbs.db.bak", "copy MltCharThumbs.db.bak", "copy MltThumbs.db.bak", "sync"};
    const std::vector<std::string> backupDeletes = {
        "delete MltTb.db.bak", "delete MltFacThumbs.db.bak", "delete MltCharThumbs.db.bak", "delete MltThumbs.db.bak"};
    // Joins the stages in the order given, so each case below spells out the full log it expects
    // and an extra or misplaced operation fails it.
    const auto concat = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const std::vector<std::string>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        std::set<int> failing;
        int result;
        std::vector<std::string> log;
        int backupsLeft;
    };
    // The cases stop at different stages. A failed sync of the backups (5) ends the upgrade before
    // the first delete. A failed sync of the returned files (14) leaves all four backups, since
    // the copies back may not have reached the disk. Only when that sync succeeds are the backups
    // deleted.
    const Case cases[] = {
        {"a failed conversion", {}, kUpgradeConversionFailed, concat({backups, deletes}), 4},
        {"the backups cannot be synced", {5}, kUpgradeBackupFailed, backups, 4},
        {"a catalogue file stays and the others come back", {6}, kUpgradeRestored,
            concat({backups, deletes, copiesBack, backupDeletes}), 0},
        {"the files that came back cannot be synced", {6, 14}, kUpgradeRestored, concat({backups, deletes, copiesBack}),
            4},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        WriteOldCatalogue(1, kBreakConversion);
        const std::string oldCatalogue = Contents(u"MltTb.db");
        files.failing = test.failing;
        EXPECT_EQ(test.result, Upgrade());
        DestroyMainCatalog();
        EXPECT_EQ(test.log, files.log);
        EXPECT_EQ(test.backupsLeft, BackupCount());
        // After a failed conversion the file under this name is the new empty catalogue, so the
        // old layout is expected only in the other cases.
        if (test.result != kUpgradeConversionFailed) {
            EXPECT_TRUE(HoldsOldLayout(u"MltTb.db"));
        }
        if (test.backupsLeft > 0) {
            EXPECT_TRUE(oldCatalogue == Contents(u"MltTb.db.bak")) << "a whole copy of the file as it was";
        }
    }
}

TEST_F(UpgradeTest, AKillDuringTheCopyBackLeavesTheBackupWholeAndNoHalfCatalogue)
{
    WriteOldCatalogue(1);
    const std::string oldCatalogue = Contents(u"MltTb.db");
    SetUpgradeFileOperations(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        CCatalogBackups backups(GetUpgradeFileOperations());
        // Runs before the limits are set. The backup of the catalogue is as long as the catalogue
        // itself and would otherwise hit the same limit.
        const bool backedUpAndDeleted = backups.MakeAll() && backups.DeleteCatalogueFiles();
        // The kernel kills a process that writes a file past this limit: half way into the catalogue file, the
        // first to come back.
        const rlimit noCore{0, 0};
        // For a catalogue of N bytes, the soft and hard limits are both N / 2, so the copy back
        // cannot finish.
        const rlimit halfTheCatalogue{oldCatalogue.size() / 2, oldCatalogue.size() / 2};
        if (backedUpAndDeleted && ::setrlimit(RLIMIT_CORE, &noCore) == 0
            && ::setrlimit(RLIMIT_FSIZE, &halfTheCatalogue) == 0)
            backups.RestoreAll();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // If a step in the child fails, or the copy back returns, the child leaves through _exit(0)
    // and this check fails. The checks below therefore run only after a real kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed while it copied back";

    // The name must be free, and not hold the first half of the file, because the next start would
    // otherwise take the fragment for the catalogue.
    EXPECT_FALSE(Exists(u"MltTb.db")) << "no half catalogue under the catalogue's name";
    EXPECT_TRUE(oldCatalogue == Contents(u"MltTb.db.bak")) << "the backup is whole";
    // The next start finds no catalogue and begins an empty one beside the backup, which it leaves alone.
    EXPECT_EQ(kUpgradeDone, Upgrade());
    // Closes the new catalogue before the backup is read once more.
    DestroyMainCatalog();
    EXPECT_TRUE(oldCatalogue == Contents(u"MltTb.db.bak")) << "the backup is still whole";
}

} // namespace
