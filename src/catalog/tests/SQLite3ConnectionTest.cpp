/*
 * Exercises the SQLite access layer through real database files: error texts, cursors, scalar and
 * table reads, bound values, transactions, kept statements, and connections shared out among
 * threads. The fixture opens a fresh database with one table T before a test body runs, and
 * ErrorText turns a thrown CSQLite3Exception into a string that can be compared. Connections are
 * counted per opening thread, so tests that expect exact counts rely on earlier ones having closed
 * theirs. For that reason the test that leaves a static connection open has to run last. Threaded
 * tests hand results over through atomics, or through plain variables read only once the other
 * thread has finished.
 */
#include "SQLite3Connection.h"
#include "FileSystem.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using mlt::test::CTempFolder;

namespace {

// A connection owned by a static object, built before any connection was opened and closed when the program
// ends, after the function-local statics of the access layer would have gone.
CSQLite3Connection g_connectionClosedAtExit;

// Runs the action and returns the message of the CSQLite3Exception it throws. If nothing is thrown
// the result is "no exception", which matches no expected text, so a missing error fails the
// comparison. Exceptions of other types pass through to the caller.
std::string ErrorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CSQLite3Exception& e) {
        return e.ErrorMessage();
    }
    return "no exception";
}

// Members are destroyed in reverse order, so db goes before dir and the connection object never
// outlives the folder object that holds its file. Keep this order when adding members.
class SQLite3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Open(Path());
        db.Execute(u"create table T (ID integer primary key, NAME text, N integer)");
    }
    std::string Path() const { return WideToUtf8(dir.File(u"test.db")); }

    CTempFolder dir;
    CSQLite3Connection db;
};

TEST(SQLite3Exception, TextNamesTheCode)
{
    EXPECT_STREQ("SQLITE_BUSY[5]: database is locked", CSQLite3Exception(5, "database is locked").ErrorMessage());
    EXPECT_STREQ("CPPSQLITE_ERROR[1000]: x", CSQLite3Exception(1000, "x").ErrorMessage());
    // A null message is accepted and leaves the text empty after the colon.
    EXPECT_STREQ("UNKNOWN_ERROR[77]: ", CSQLite3Exception(77, static_cast<const char*>(nullptr)).ErrorMessage());
    EXPECT_STREQ("SQLITE_DONE", CSQLite3Exception::CodeName(101));
}

TEST(SQLite3Connection, EveryOperationOnAClosedConnectionThrows)
{
    CSQLite3Connection db;
    const std::string expected = "CPPSQLITE_ERROR[1000]: Database not open";
    // RollbackTransaction is left out of this list because it reports failure through its return
    // value instead of throwing, as checked below.
    const std::function<void()> operations[] = {
        [&] { db.Execute(u"select 1"); },
        [&] { db.QueryText(u"select 1"); },
        [&] { db.QueryInt("select 1"); },
        [&] { db.TableText(u"select 1"); },
        [&] { db.TableRowCount(u"select 1"); },
        [&] { db.TableInt(u"select 1"); },
        [&] { db.TableExists("T"); },
        [&] { db.BeginExclusiveTransaction(); },
        [&] { db.CommitTransaction(); },
        [&] { db.Vacuum(); },
        [&] { db.ExecuteKept("select 1"); },
        [&] { db.QueryKept("select 1", {}, [](const CSQLite3Cursor&) {}); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(expected, ErrorText(operation));
    EXPECT_EQ(CSQLite3Exception::kLayerError, db.RollbackTransaction()) << "safe to call from a handler";
    db.Close(); // nothing to close
}

TEST(SQLite3Connection, OpenFailureThrowsAndLeavesNothingRegistered)
{
    CSQLite3Connection db;
    const std::string text = ErrorText([&] { db.Open("/nonexistent-folder/x/y.db"); });
    // rfind with start position 0 returns 0 only when the text begins with the prefix, and npos
    // otherwise. The rest of the message is deliberately not fixed here.
    EXPECT_EQ(0u, text.rfind("SQLITE_CANTOPEN[14]: ", 0)) << text;
    EXPECT_FALSE(db.IsOpen());
    // A failed open must not count as a connection of this thread. The exact 0 also needs no other
    // connection to be open on the test thread at this point.
    EXPECT_EQ(0, CountThreadConnections(GetCurrentThreadId()));
}

TEST_F(SQLite3Test, CursorStepsRowsAndReadsFields)
{
    db.Execute(u"insert into T(NAME, N) values('a', 1), ('图片', NULL), ('c', 3)");
    CSQLite3Cursor cursor = db.QueryText(u"select NAME, N from T order by ID");
    std::vector<CString> names;
    std::vector<int> numbers;
    // The cursor already stands on the first row when QueryText returns, so the loop reads before
    // it steps. Stepping first would lose row 'a'.
    while (!cursor.AtEnd()) {
        names.push_back(cursor.FieldStringByName("NAME"));
        // The second argument is returned for NULL only, so the row with N NULL yields 7 and the
        // list becomes 1, 7, 3.
        numbers.push_back(cursor.FieldInt(1, 7));
        cursor.Step();
    }
    EXPECT_EQ((std::vector<CString>{u"a", u"图片", u"c"}), names);
    EXPECT_EQ((std::vector<int>{1, 7, 3}), numbers);
}

// Whatever a field holds, only NULL reads as the stand-in; numbers read as numbers from text as well.
TEST_F(SQLite3Test, OnlyNullReadsAsTheStandIn)
{
    // Column N has integer affinity, so SQLite stores '12' as the integer 12. The value 2.9 cannot
    // be converted without loss, stays a real number and is cut to 2 when read as an integer. The
    // blob x'' is empty but not NULL, so it must read as empty text and not as "-".
    db.Execute(u"insert into T(NAME, N) values(NULL, NULL), ('', 0), ('0', '12'), (x'', -3), ('x', 2.9)");
    struct Expected {
        const char* text;
        int number;
        int numberOrSeven;
    };
    const Expected expected[] = {{"-", 0, 7}, {"", 0, 0}, {"0", 12, 12}, {"", -3, -3}, {"x", 2, 2}};
    CSQLite3Cursor cursor = db.QueryText(u"select NAME, N from T order by ID");
    for (const Expected& row : expected) {
        ASSERT_FALSE(cursor.AtEnd());
        EXPECT_STREQ(row.text, cursor.FieldTextOr(0, "-"));
        EXPECT_EQ(row.number, cursor.FieldInt(1));
        EXPECT_EQ(row.numberOrSeven, cursor.FieldInt(1, 7));
        EXPECT_EQ(row.numberOrSeven, cursor.FieldInt64(1, 7));
        cursor.Step();
    }
    EXPECT_TRUE(cursor.AtEnd());
}

TEST_F(SQLite3Test, FieldAccessChecksIndexAndName)
{
    db.Execute(u"insert into T(NAME, N) values(NULL, 5)");
    CSQLite3Cursor cursor = db.QueryText(u"select NAME, N from T");
    EXPECT_EQ(2, cursor.FieldCount());
    EXPECT_EQ(5, cursor.FieldType(0)) << "NULL";
    EXPECT_EQ(nullptr, cursor.FieldText(0));
    EXPECT_STREQ("none", cursor.FieldTextByName("NAME", "none"));
    EXPECT_EQ(CString(), cursor.FieldString(0));
    EXPECT_EQ(5, cursor.FieldIntByName("N"));
    // The query has two columns, so 0 and 1 are valid; -1 and 2 are the nearest values outside the
    // range.
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Invalid field index requested", ErrorText([&] { cursor.FieldText(-1); }));
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Invalid field index requested", ErrorText([&] { cursor.FieldText(2); }));
    // Name lookup is case-sensitive: "NAME" is found above, "name" is not.
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Invalid field name requested", ErrorText([&] { cursor.FieldIndex("name"); }));
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Invalid field name requested", ErrorText([&] { cursor.FieldIndex(nullptr); }));
    cursor.Finalize();
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer", ErrorText([&] { cursor.AtEnd(); }));
}

TEST_F(SQLite3Test, EmptyResultsAndScalarQueries)
{
    CSQLite3Cursor cursor = db.QueryText(u"select * from T");
    EXPECT_TRUE(cursor.AtEnd());
    // A scalar query needs at least one row. Selecting ID from the empty table gives none and
    // throws, while count(*) yields a row even for an empty table.
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Invalid scalar query", ErrorText([&] { db.QueryInt("select ID from T"); }));
    EXPECT_EQ(0, db.QueryInt("select count(*) from T"));
    EXPECT_TRUE(db.TableExists("T"));
    EXPECT_FALSE(db.TableExists("t2"));
    EXPECT_TRUE(db.CreateTableIfMissing("create table T2 (A)", "T2"));
    // T2 exists by now, so the result is true although this text is not valid SQL.
    EXPECT_TRUE(db.CreateTableIfMissing("this would fail", "T2"));
    EXPECT_TRUE(db.TableExists("T2"));
}

// Unlike QueryInt, these reads turn a missing row, a NULL or an SQL error into an empty string or
// 0. A caller therefore cannot tell these cases apart from the result. A closed connection still
// throws.
TEST_F(SQLite3Test, TableReadsTakeTheLastRowAndNeverThrowForSqlErrors)
{
    db.Execute(u"insert into T(NAME, N) values('one', 1), ('two', NULL), ('three', 3)");
    EXPECT_EQ(CString(u"three"), db.TableText(u"select NAME from T order by ID"));
    EXPECT_EQ(3, db.TableRowCount(u"select NAME from T"));
    EXPECT_EQ(0, db.TableInt(u"select N from T where NAME='two'")) << "NULL";
    EXPECT_EQ(3, db.TableInt(u"select max(N) from T"));
    EXPECT_EQ(3, db.TableLong(u"select count(*) from T"));
    EXPECT_EQ(CString(), db.TableText(u"select NAME from T where ID < 0"));
    EXPECT_EQ(CString(), db.TableText(u"select NOPE from NOWHERE"));
    EXPECT_EQ(0, db.TableRowCount(u"garbage"));
    EXPECT_EQ(0, db.TableInt(u"garbage"));
}

TEST_F(SQLite3Test, ErrorsCarryCodeAndMessage)
{
    EXPECT_EQ("SQLITE_ERROR[1]: near \"garbage\": syntax error", ErrorText([&] { db.Execute(u"garbage"); }));
    EXPECT_EQ("SQLITE_ERROR[1]: ", ErrorText([&] { db.QueryText(u"select from"); })) << "compile errors carry no text";
    db.Execute(u"create unique index U on T(NAME)");
    db.Execute(u"insert into T(NAME) values('x')");
    EXPECT_EQ(0u,
        ErrorText([&] { db.Execute(u"insert into T(NAME) values(?)", {u"x"}); }).rfind("SQLITE_CONSTRAINT[19]: ", 0));
}

TEST_F(SQLite3Test, BoundValuesAreStoredExactlyAndNeverRunAsSql)
{
    const CString tricky[] = {
        u"it's",
        u"100% of %s and %d",
        u"x'); drop table T; --",
        u"\"quoted\" 图片 \\ back",
        u"",
    };
    // The value 9 marks these rows so that the count below can find them. If the text were pasted
    // into the statement, the quotes would break it or the drop would remove T.
    for (const CString& text : tricky)
        EXPECT_EQ(1, db.Execute(u"insert into T(NAME, N) values(?, ?)", {text, 9}));
    EXPECT_EQ(5, db.QueryInt("select count(*) from T where N = ?", {9}));
    for (const CString& text : tricky) {
        EXPECT_EQ(text, db.TableText(u"select NAME from T where NAME = ?", {text}));
        // TableText also returns an empty string when no row matches, so for the empty entry only
        // this row count proves that it was stored and found.
        EXPECT_EQ(1, db.TableRowCount(u"select ID from T where NAME = ?", {text}));
    }
    // The leading zero byte shows that the blob is bound by its size: a value cut at the first
    // zero would not have length 4.
    const unsigned char bytes[] = {0, 1, 2, 255};
    db.Execute(u"create table B (DATA blob)");
    db.Execute(u"insert into B values(?)", {SQLite3Blob{bytes, sizeof bytes}});
    EXPECT_EQ(4, db.QueryInt("select length(DATA) from B"));
    // The operator "is" matches NULL, which "=" never does. All rows here have N = 9, so binding
    // nullptr must find none.
    EXPECT_EQ(0, db.QueryInt("select count(*) from T where N is ?", {nullptr}));
}

TEST_F(SQLite3Test, LastInsertRowIdAndChangesCount)
{
    db.Execute(u"insert into T(NAME) values('a')");
    EXPECT_EQ(1, db.LastInsertRowId());
    // Both statements in the string must run; stopping after the first would leave the last row id
    // at 2.
    db.Execute(u"insert into T(NAME) values('b'); insert into T(NAME) values('c');");
    EXPECT_EQ(3, db.LastInsertRowId());
    EXPECT_EQ(3, db.Execute(u"update T set N = 1"));
    EXPECT_EQ(1, db.Vacuum());
}

TEST_F(SQLite3Test, RolledBackTransactionLeavesNothing)
{
    db.BeginExclusiveTransaction();
    db.Execute(u"insert into T(NAME) values('gone')");
    EXPECT_EQ(0, db.RollbackTransaction());
    EXPECT_EQ(0, db.QueryInt("select count(*) from T"));
    // Rollback returns a nonzero code when there is nothing to roll back, whereas commit throws in
    // the same situation.
    EXPECT_NE(0, db.RollbackTransaction()) << "no transaction is active";
    EXPECT_EQ(0u, ErrorText([&] { db.CommitTransaction(); }).rfind("SQLITE_ERROR[1]: ", 0))
        << "a commit without a transaction is reported";
}

TEST_F(SQLite3Test, MovingACursorFinalisesTheOverwrittenStatement)
{
    db.Execute(u"insert into T(NAME) values('a'), ('b')");
    CSQLite3Cursor first = db.QueryText(u"select NAME from T order by ID");
    CSQLite3Cursor second = db.QueryText(u"select NAME from T order by ID desc");
    // The assignment has to finalise the statement that first held and take over the one from
    // second, whose descending order puts "b" first. Afterwards second is empty and throws when
    // used.
    first = std::move(second);
    EXPECT_STREQ("b", first.FieldText(0));
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer", ErrorText([&] { second.Step(); }));
    first.Finalize();
    db.Execute(u"drop table T"); // would fail with a statement still open on T
}

// The names of T in row order, "-" for NULL, read through a kept statement.
std::string KeptNames(CSQLite3Connection& db)
{
    std::string names;
    // This SQL text is the same as that of the outer query in the nested run below, which is what
    // makes both use one kept statement. Change the two together.
    db.QueryKept(
        "select NAME from T order by ID", {}, [&](const CSQLite3Cursor& row) { names += row.FieldTextOr(0, "-"); });
    return names;
}

TEST_F(SQLite3Test, AKeptStatementRunsAgainWithNothingLeftFromItsLastRun)
{
    const char* const insert = "insert into T(ID, NAME) values(?, ?)";
    EXPECT_EQ(1, db.ExecuteKept(insert, {1, u"a"}));
    // SQLite keeps bindings across a reset, so without clearing them this row would get the name
    // 'a' from the run before. The unbound second parameter is stored as NULL and shows as "-" in
    // "a-c".
    EXPECT_EQ(1, db.ExecuteKept(insert, {2})) << "the name of the last run is not bound again";
    EXPECT_EQ(0u, ErrorText([&] { db.ExecuteKept(insert, {1, u"again"}); }).rfind("SQLITE_CONSTRAINT[19]: ", 0));
    EXPECT_EQ(1, db.ExecuteKept(insert, {3, u"c"})) << "a failed run leaves the statement ready";
    EXPECT_EQ("a-c", KeptNames(db));
    EXPECT_EQ(
        0u, ErrorText([&] { db.ExecuteKept("insert into NOWHERE values(?)", {1}); }).rfind("SQLITE_ERROR[1]: ", 0));

    std::string pairs;
    // Each outer row adds its own name, then the whole inner list and a space: 'a' gives "aa-c ",
    // NULL gives "-a-c " and 'c' gives "ca-c ".
    db.QueryKept("select NAME from T order by ID", {},
        [&](const CSQLite3Cursor& outer) { pairs += outer.FieldTextOr(0, "-") + KeptNames(db) + " "; });
    EXPECT_EQ("aa-c -a-c ca-c ", pairs) << "a run inside a run of the same statement leaves the outer one alone";

    db.BeginExclusiveTransaction();
    db.ExecuteKept(insert, {4, u"d"});
    db.CommitTransaction();
    db.Execute(u"drop table T"); // would fail with a kept statement still running on T
}

TEST_F(SQLite3Test, AReopenedConnectionRunsItsKeptStatementsOnTheNewFile)
{
    const char* const insert = "insert into T(NAME) values(?)";
    db.ExecuteKept(insert, {u"old"});
    db.Close();
    db.Open(WideToUtf8(dir.File(u"other.db")));
    db.Execute(u"create table T (ID integer primary key, NAME text, N integer)");
    // The same SQL text was already kept for the first file. A prepared statement belongs to the
    // connection that compiled it, so it has to be prepared again after the reopen.
    db.ExecuteKept(insert, {u"new"});
    EXPECT_EQ("new", KeptNames(db));
    db.Close();
    db.Open(Path());
    // Back on the first file, only its own row is there, so "new" went to the other file alone.
    EXPECT_EQ("old", KeptNames(db));
}

TEST_F(SQLite3Test, CloseThreadConnectionsRevokesEveryConnectionOfThatThread)
{
    CSQLite3Connection second;
    second.Open(Path());
    const DWORD me = GetCurrentThreadId();
    EXPECT_EQ(2, CountThreadConnections(me));

    std::atomic<DWORD> otherThread{0};
    std::thread other([&] {
        CSQLite3Connection theirs;
        theirs.Open(Path());
        otherThread = GetCurrentThreadId();
        // The test thread is blocked in join meanwhile, so it is not using the connections being
        // closed under it.
        CloseThreadConnections(me);
        EXPECT_EQ(1, CountThreadConnections(GetCurrentThreadId())) << "other threads' connections stay";
        theirs.Close();
    });
    other.join();

    EXPECT_EQ(0, CountThreadConnections(me));
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Database not open", ErrorText([&] { db.Execute(u"select 1"); }));
    EXPECT_EQ("CPPSQLITE_ERROR[1000]: Database not open", ErrorText([&] { second.QueryText(u"select 1"); }));
    // Close must accept connections that another thread has already revoked.
    second.Close();
    db.Close();
    EXPECT_EQ(0, CountThreadConnections(otherThread));
}

TEST_F(SQLite3Test, InterruptedWorkerFailsAtItsNextStatement)
{
    // A worker in a long statement is cut short by CloseThreadConnections from another thread.
    for (int i = 0; i < 200; ++i)
        db.Execute(u"insert into T(N) values(?)", {i});
    std::atomic<DWORD> workerId{0};
    std::atomic<bool> started{false};
    std::string failure;
    // Declared after the variables its function captures by reference, so it is destroyed before
    // them.
    CWorkerThread worker;
    worker.Start([&] {
        CSQLite3Connection own;
        own.Open(Path());
        workerId = GetCurrentThreadId();
        started = true;
        // The join without a condition covers 200 * 200 * 200 = 8,000,000 combinations, long
        // enough to be caught midway. The loop has no exit of its own; only the exception ends it.
        failure = ErrorText([&] {
            for (;;)
                own.QueryInt("select count(*) from T a, T b, T c");
        });
        return DWORD{0};
    });
    // The worker sets started after it has opened its connection and stored its id, so workerId is
    // valid once this loop ends.
    while (!started)
        Sleep(1);
    Sleep(20);
    CloseThreadConnections(workerId);
    // The worker writes failure without a lock, so it may be read only after this wait succeeds.
    ASSERT_TRUE(worker.Wait(mlt::test::kWaitPatience));
    // Both outcomes are correct: a query cut off while running reports SQLITE_INTERRUPT, and a
    // close that lands between two queries makes the next one find the database not open.
    EXPECT_TRUE(failure == "CPPSQLITE_ERROR[1000]: Database not open" || failure.rfind("SQLITE_INTERRUPT", 0) == 0)
        << failure;
}

TEST_F(SQLite3Test, ConcurrentWritersThroughTheirOwnConnectionsLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kBatches = 25;
    constexpr int kRowsPerBatch = 8;
    std::vector<std::thread> writers;
    writers.reserve(kThreads);
    std::atomic<int> failures{0};
    // The index t is captured by value because the loop changes it while the writers run; they
    // store it in N to mark their rows.
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            CSQLite3Connection own;
            own.Open(Path());
            for (int b = 0; b < kBatches; ++b) {
                try {
                    own.BeginExclusiveTransaction();
                    for (int r = 0; r < kRowsPerBatch; ++r)
                        own.Execute(u"insert into T(NAME, N) values(?, ?)", {u"w", t});
                    own.CommitTransaction();
                } catch (const CSQLite3Exception& e) {
                    // If the begin itself failed there is no transaction, but rollback only
                    // returns a code, so nothing new is thrown out of the handler.
                    own.RollbackTransaction();
                    ++failures;
                    ADD_FAILURE() << e.ErrorMessage();
                }
            }
            own.Close();
        });
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(0, failures.load());
    // 4 threads * 25 batches * 8 rows make 800 rows in total, and 200 for each value of N below.
    EXPECT_EQ(kThreads * kBatches * kRowsPerBatch, db.QueryInt("select count(*) from T"));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(kBatches * kRowsPerBatch, db.QueryInt("select count(*) from T where N = ?", {t}));
}

TEST_F(SQLite3Test, ABusyDatabaseIsWaitedFor)
{
    CSQLite3Connection holder;
    holder.Open(Path());
    holder.BeginExclusiveTransaction();
    holder.Execute(u"insert into T(NAME) values('held')");
    std::thread release([&] {
        Sleep(150);
        holder.CommitTransaction();
        holder.Close();
    });
    db.BeginExclusiveTransaction(); // waits in the busy handler until the holder commits
    // Seeing the held row proves that the begin succeeded only after the other transaction had
    // been committed.
    EXPECT_EQ(1, db.QueryInt("select count(*) from T"));
    db.CommitTransaction();
    release.join();
}

TEST_F(SQLite3Test, ABeginOnTheUserInterfaceThreadGivesUpSoonWithDatabaseIsBusy)
{
    CSQLite3Connection holder;
    holder.Open(Path());
    holder.BeginExclusiveTransaction();
    std::atomic<bool> released{false};
    CEvent releaseNow;
    std::thread release([&] {
        // The wait is bounded so that a begin that keeps waiting for the lock cannot hang the
        // test: the lock is let go in the end, released becomes true and the check below fails.
        releaseNow.Wait(mlt::test::kWaitPatience);
        released = true;
        holder.CommitTransaction();
        holder.Close();
    });
    std::string failure;
    std::thread ui([&] {
        // Registers the thread it runs on, so a separate thread plays the user interface and the
        // test thread is not marked.
        RegisterUiThread();
        CSQLite3Connection own;
        own.Open(Path());
        failure = ErrorText([&] { own.BeginExclusiveTransaction(); });
    });
    ui.join();
    // Must be checked before releaseNow is set, because after that released may turn true at any
    // moment.
    EXPECT_FALSE(released) << "the user-interface thread waited for the other writer to finish";
    EXPECT_EQ("SQLITE_BUSY[5]: database is busy", failure);
    releaseNow.SetEvent();
    release.join();
}

// Last: the connection stays registered to the test thread until the program ends.
TEST(SQLite3ConnectionAtExit, AConnectionOfAStaticObjectClosesAtTheProgramsEnd)
{
    CTempFolder dir;
    g_connectionClosedAtExit.Open(WideToUtf8(dir.File(u"exit.db")));
    // Nothing here closes the connection. That happens when the static object is destroyed after
    // main, so trouble there would show in how the program exits and not as a failed expectation.
    EXPECT_TRUE(g_connectionClosedAtExit.IsOpen());
}

} // namespace
